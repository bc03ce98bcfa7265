#pragma once

#include <nlohmann/json.hpp>

namespace engine {

// JSON nodes keep the order of their document's members.
using Json = nlohmann::ordered_json;

}  // namespace engine
