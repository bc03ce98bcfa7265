/*
 * Loads scenes by name and announces the matching record of the scene list. ReadSceneList fills a
 * static table that GetSceneData and CompleteLoad search. StartLoad runs LoadSceneOperation, which
 * polls the engine's operation once a frame, feeds the progress sink and ends in either the
 * failure sink or CompleteLoad. The list has to be read before a load completes, or the scene's
 * record is not found.
 */
#include "core/flow/SceneLoader.h"

#include <vector>

#include "core/data/ReferencesManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace game {

namespace {

// Built on first use and shared by all loaders of the process. The transparent std::less<> lets
// find take a string_view without making a string.
std::map<std::string, SceneData, std::less<>>& SceneTable() {
    static std::map<std::string, SceneData, std::less<>> table;
    return table;
}
}  // namespace

SceneType ParseSceneType(std::string_view text) {
    if (text == "Core") {
        return SceneType::Core;
    }
    if (text == "GlobalWorld") {
        return SceneType::GlobalWorld;
    }
    return SceneType::GameLevel;
}

SceneLoader::~SceneLoader() = default;

SceneLoader* SceneLoader::Instance() {
    return engine::CurrentService<SceneLoader>();
}

void SceneLoader::Init() {
    GetRuntime().Services().Register(*this);
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        ReadSceneList(*references);
    }
}

void SceneLoader::ReadSceneList(const ReferencesManager& references) {
    auto& table = SceneTable();
    // The old list goes before the new one is read, so a document that can't be read leaves the
    // table empty.
    table.clear();
    const auto document = references.ReadJson(GameDataFile::ScenesData);
    if (!document) {
        return;
    }
    for (const auto& [key, entry] : JsonExtensions::ToDictionary(*document)) {
        SceneData data{JsonExtensions::GetString(entry, "SceneName", ""),
                       ParseSceneType(JsonExtensions::GetString(entry, "SceneType", ""))};
        table[data.SceneName] = data;
    }
}

std::optional<SceneData> SceneLoader::GetSceneData(std::string_view sceneName) {
    const auto& table = SceneTable();
    if (const auto it = table.find(sceneName); it != table.end()) {
        return it->second;
    }
    engine::Log::Error("Scene is not in list - " + std::string(sceneName));
    return std::nullopt;
}

void SceneLoader::StartLoad(const std::string& sceneName) {
    StartRoutine(LoadSceneOperation(sceneName));
}

// The name is taken by value so that the coroutine frame keeps it across its waits.
engine::Routine SceneLoader::LoadSceneOperation(std::string sceneName) {
    co_await engine::NextFrame{};
    const auto operation =
        GetRuntime().Scenes().LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
    while (true) {
        // Completion is sampled before progress is reported, so the sink also gets a value in the
        // pass that finishes, ahead of either outcome.
        const bool done = operation->IsDone();
        if (m_progressSink) {
            m_progressSink(operation->Progress());
        }
        if (done && operation->Failed()) {
            engine::Log::Error("Scene load failed - " + sceneName);
            if (m_failureSink) {
                // The copy keeps the running function alive if the sink replaces itself through
                // SetFailureSink.
                const FailureSink sink = m_failureSink;
                sink(sceneName);
            }
            co_return;
        }
        if (done) {
            CompleteLoad(sceneName);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void SceneLoader::CompleteLoad(const std::string& sceneName) {
    const auto& table = SceneTable();
    const auto it = table.find(sceneName);
    if (it == table.end()) {
        engine::Log::Error("Scene is not in list - " + sceneName);
        return;
    }
    m_currentSceneData = it->second;
    // A subscriber may subscribe or unsubscribe others: walk a snapshot of the ids.
    std::vector<int> ids;
    for (const auto& [id, callback] : m_onSceneLoadComplete) {
        ids.push_back(id);
    }
    // A copy, because a subscriber that calls ReadSceneList clears the table and would invalidate
    // the iterator.
    const SceneData data = it->second;
    for (const int id : ids) {
        // Looked up again because an earlier callback may have removed it: with ids 1, 2 and 3, if
        // 1 removes 2, the walk goes on to 3. One added during the walk waits for the next load.
        if (const auto found = m_onSceneLoadComplete.find(id);
            found != m_onSceneLoadComplete.end()) {
            // Copied so that a subscriber may remove itself while it runs, which erases the stored
            // function.
            const LoadCompleteCallback callback = found->second;
            callback(data);
        }
    }
}

int SceneLoader::AddOnSceneLoadComplete(LoadCompleteCallback callback) {
    // Ids count up and are not reused after a removal, so the ordered map calls subscribers in the
    // order they joined.
    const int id = m_nextCallbackId++;
    m_onSceneLoadComplete.emplace(id, std::move(callback));
    return id;
}

void SceneLoader::RemoveOnSceneLoadComplete(int id) {
    m_onSceneLoadComplete.erase(id);
}

}  // namespace game
