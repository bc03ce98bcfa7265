#pragma once

#include <string>

#include "core/util/JsonExtensions.h"
#include "engine/Object.h"

namespace game {

// Names a door or window slot in the saved records; set when the scene is authored
// (field "UniqueId").
class UniqueIdComponent : public engine::Component {
public:
    std::string UniqueId;

    void ReadFields(const engine::Json& fields) override {
        UniqueId = JsonExtensions::GetString(fields, "UniqueId", "");
    }
};

}  // namespace game
