#pragma once

#include <world/Yard.h>
