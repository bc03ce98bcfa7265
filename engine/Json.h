#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/JsonFwd.h"

namespace engine {

// The text parsed as one JSON document, exactly as Json::parse(text, nullptr, false) reads it (a
// discarded node when it is not valid JSON), but faster on the documents the game ships.
Json ParseJson(std::string_view text);

}  // namespace engine
