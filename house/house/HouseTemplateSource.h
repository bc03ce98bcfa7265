#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/flow/GameLocationManager.h"

namespace game {

class RoomTemplate;

// What a new house is built from: the kind of the current location and, room by room, the
// templates of the house the player is in (own house) or of the running job's building (work).
class IHouseTemplateSource {
public:
    virtual ~IHouseTemplateSource() = default;
    // Nothing when no location is current.
    virtual std::optional<LocationType> CurrentLocationType() const = 0;
    // Room id and template, in template order; empty without a current house or quest.
    virtual std::vector<std::pair<std::string, const RoomTemplate*>> RoomTemplates(
        LocationType type) const = 0;
};

// The templates of the current location as the game data links them: the house template whose
// game location is the player's location, or the quest of the work location there. The location
// kind is the player's location hub's.
class CurrentLocationTemplates : public IHouseTemplateSource {
public:
    std::optional<LocationType> CurrentLocationType() const override;
    std::vector<std::pair<std::string, const RoomTemplate*>> RoomTemplates(
        LocationType type) const override;
};

}  // namespace game
