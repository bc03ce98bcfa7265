#pragma once

#include <string_view>

namespace game::SurfaceEvents {

// Raised on HouseEvents with the InteractiveSurface as data when a tool finished a surface.
inline constexpr std::string_view SurfaceChanged = "SurfaceChanged";

}  // namespace game::SurfaceEvents
