#pragma once

#include <string_view>

// The names of the house messages that mess objects raise.
namespace game::MessEvents {

inline constexpr std::string_view HoleClosed = "HoleClosed";
inline constexpr std::string_view HoleDestroy = "HoleDestroy";
inline constexpr std::string_view DestroyDirtySpot = "DestroyDirtySpot";
inline constexpr std::string_view DestroyGarbage = "DestroyGarbage";
inline constexpr std::string_view DestroyVacuumCleanerGarbage = "DestroyVacuumCleanerGarbage";

// The location id of garbage in the backyard.
inline constexpr std::string_view BackyardLocation = "backyard";

}  // namespace game::MessEvents
