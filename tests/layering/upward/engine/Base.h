#pragma once

// Bottom of the fixture tree.
struct Base {};
