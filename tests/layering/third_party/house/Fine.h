#pragma once

#include <vector>

#include "engine/Physics.h"
