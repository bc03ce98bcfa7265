#pragma once

// The JSON node type by name only, for headers that pass nodes by reference or pointer; code
// that reads or builds nodes includes engine/Json.h.
#include <nlohmann/json_fwd.hpp>

namespace engine {

// JSON nodes keep the order of their document's members.
using Json = nlohmann::ordered_json;

}  // namespace engine
