#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/save/SaveLoadManager.h"
#include "core_data/DataFixtures.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "house/records/RecordStore.h"

namespace game::test {

// A catalogue that knows a few items and nothing else.
inline const char* const kRecordItems = R"({
  "surfaces": {
    "brick": {"names": ["brick_wall"]},
    "paint": {"names": ["paint_white"]},
    "tile": {"names": ["tile_blue"]}
  },
  "items": {
    "sofa": {"names": ["sofa", "old_sofa"]},
    "lamp": {"names": ["ceiling_lamp"]},
    "bucket": {"names": ["paint_bucket"]},
    "bench": {"names": ["garden_bench"]}
  }
})";

class RecordCatalogue {
public:
    RecordCatalogue() : m_data(Documents{{"Items.json", kRecordItems}}) {}

private:
    LogCapture m_quiet;
    FixtureCatalogue m_data;
};

// What is logged while it lives.
class LogLines {
public:
    LogLines() {
        engine::Log::SetSinkEnabled(false);
        m_id = engine::Log::AddListener(
            [this](const engine::LogMessage& message) { m_messages.push_back(message); });
    }
    ~LogLines() {
        engine::Log::RemoveListener(m_id);
        engine::Log::SetSinkEnabled(true);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Messages containing text, of the given severity.
    int Count(const std::string& text, engine::LogSeverity severity) const {
        int count = 0;
        for (const auto& message : m_messages) {
            count +=
                message.severity == severity && message.message.find(text) != std::string::npos;
        }
        return count;
    }
    int Errors() const { return Count("", engine::LogSeverity::Error); }
    int Warnings() const { return Count("", engine::LogSeverity::Warning); }

private:
    engine::Log::ListenerId m_id = 0;
    std::vector<engine::LogMessage> m_messages;
};

// A scene component that owns one record.
class RecordOwner : public engine::Trackable, public ISaveableSceneComponent {
public:
    explicit RecordOwner(std::string key) : m_key(std::move(key)) {}
    std::string SaveKey() const override { return m_key; }
    std::string Serialize() override { return {}; }
    bool IsDirty() const override { return false; }
    void SetDirty(bool) override {}

private:
    std::string m_key;
};

// A saver over records held in memory, by save key. KeepUnparsable copies the stored bytes to
// Kept, as the file store does before the key is written again.
class MemorySaver {
public:
    RecordLoad LoadRecord(const ISaveableSceneComponent& owner) const {
        ++m_loads;
        const auto found = Records.find(owner.SaveKey());
        return found != Records.end() ? found->second : RecordLoad{};
    }
    void KeepUnparsable(const ISaveableSceneComponent& owner) {
        Kept[owner.SaveKey()] = Records.at(owner.SaveKey()).text;
    }

    void Store(const std::string& key, std::string text) {
        Records[key] = RecordLoad{RecordStatus::Read, std::move(text)};
    }
    void StoreUnreadable(const std::string& key) {
        Records[key] = RecordLoad{RecordStatus::Unreadable, {}};
    }

    std::map<std::string, RecordLoad> Records;
    std::map<std::string, std::string> Kept;
    int Loads() const { return m_loads; }

private:
    mutable int m_loads = 0;
};

}  // namespace game::test
