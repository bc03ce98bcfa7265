#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/data/LocationTemplates.h"
#include "engine/Json.h"

namespace game {

enum class WorkTaskType : std::int32_t {
    RemoveGarbage = 0,
    RemoveDirt = 1,
    ChangeRoomSurfaceItem = 2,
    PlaceItem = 3
};

// "remove_garbage", "remove_dirt", "change_room_surface_item", "place_item"; anything else is
// RemoveGarbage.
WorkTaskType ParseWorkTaskType(std::string_view text);

// One paid task of a room.
class WorkTaskTemplate {
public:
    explicit WorkTaskTemplate(const engine::Json& entry);

    const std::string& TaskId() const { return m_taskId; }
    WorkTaskType TaskType() const { return m_taskType; }
    // The null template when the task needs no item.
    const ItemBase& RequiredItem() const { return *m_requiredItem; }
    int RequiredCount() const { return m_requiredCount; }
    // Surface and placing tasks cannot be done without a known item.

private:
    std::string m_taskId;
    WorkTaskType m_taskType;
    const ItemBase* m_requiredItem;
    int m_requiredCount;
};

// One room of a job: its tasks and how the room is set up.
class WorkQuestRoomTemplate {
public:
    // Tasks that need an item but name no known one are logged and left out.
    WorkQuestRoomTemplate(std::string roomId, const engine::Json& entry);

    const std::vector<WorkTaskTemplate>& TaskTemplates() const { return m_taskTemplates; }
    const game::RoomTemplate& RoomTemplate() const { return m_roomTemplate; }
    const std::string& RoomId() const { return m_roomId; }

private:
    std::vector<WorkTaskTemplate> m_taskTemplates;
    game::RoomTemplate m_roomTemplate;
    std::string m_roomId;
};

// One renovation job of "work_quests".
class WorkQuestTemplate : public TemplateBase {
public:
    // Rooms without a "room_template" object are logged and left out.
    WorkQuestTemplate(std::string questId, const engine::Json& entry);

    const std::string& QuestId() const { return m_questId; }
    const std::string& LocalizedName() const { return m_localizedName; }
    const std::string& LocalizedDescription() const { return m_localizedDescription; }
    int FullRewardPrice() const { return m_fullRewardPrice; }
    const std::vector<WorkQuestRoomTemplate>& RoomTemplates() const { return m_roomTemplates; }

private:
    std::string m_questId;
    std::string m_localizedName;
    std::string m_localizedDescription;
    int m_fullRewardPrice;
    std::vector<WorkQuestRoomTemplate> m_roomTemplates;
};

}  // namespace game
