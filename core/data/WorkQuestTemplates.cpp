/*
 * Turns quest entries into a tree of templates: a quest builds its rooms, and a room builds its
 * RoomTemplate and its tasks. The whole tree is read in the constructors, with defaults for
 * missing keys. Required items are resolved through ItemTemplatesProvider during construction and
 * kept as pointers that the tasks do not own.
 */
#include "core/data/WorkQuestTemplates.h"

#include <utility>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"

namespace game {

namespace {
using Json = engine::Json;
using JE = JsonExtensions;
}  // namespace

// The match is exact and case-sensitive, so "Place_Item" gives RemoveGarbage.
WorkTaskType ParseWorkTaskType(std::string_view text) {
    if (text == "remove_dirt") {
        return WorkTaskType::RemoveDirt;
    }
    if (text == "change_room_surface_item") {
        return WorkTaskType::ChangeRoomSurfaceItem;
    }
    if (text == "place_item") {
        return WorkTaskType::PlaceItem;
    }
    return WorkTaskType::RemoveGarbage;
}

WorkTaskTemplate::WorkTaskTemplate(const Json& entry)
    : m_taskId(JE::GetString(entry, "task_id", "")),
      m_taskType(ParseWorkTaskType(JE::GetString(entry, "task_type", ""))),
      m_requiredItem(&ItemTemplatesProvider::Instance().GetItem(
          JE::GetString(entry, "required_item", "ItemBaseNull"))),
      m_requiredCount(JE::GetInt(entry, "required_count", 0)) {}

// The room template takes a copy of roomId before m_roomId moves it away. That order comes from
// the member declarations, where m_roomTemplate stands before m_roomId; swapping them would hand
// the room template a moved-from string.
WorkQuestRoomTemplate::WorkQuestRoomTemplate(std::string roomId, const Json& entry)
    : m_roomTemplate(roomId, JE::GetObject(entry, "room_template")), m_roomId(std::move(roomId)) {
    for (const auto& [name, task] : JE::GetDictionary(entry, "room_tasks")) {
        // A task naming an unknown item keeps the null item (the provider warns).
        m_taskTemplates.emplace_back(task);
    }
}

WorkQuestTemplate::WorkQuestTemplate(std::string questId, const Json& entry)
    : m_questId(std::move(questId)),
      m_localizedName(JE::GetString(entry, "localized_name", "")),
      m_localizedDescription(JE::GetString(entry, "localized_description", "")),
      m_fullRewardPrice(JE::GetInt(entry, "full_reward_price", 0)) {
    for (const auto& [roomId, room] : JE::GetDictionary(entry, "room_templates")) {
        // Checked before building, so a room_template that is present but not an object also drops
        // the room.
        if (!JE::HasValue(room, "room_template") ||
            !JE::GetObject(room, "room_template").is_object()) {
            engine::Log::Error("Quest " + m_questId + ": room " + roomId +
                               " has no room_template, left out");
            continue;
        }
        m_roomTemplates.emplace_back(roomId, room);
    }
}

}  // namespace game
