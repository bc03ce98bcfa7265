#pragma once

#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/flow/LevelManager.h"
#include "core/io/SoundManager.h"
#include "core_data/DataFixtures.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/openables/DoorOpeners.h"

namespace game::test {

// The player's view as the level keeps it: only its transform matters here.
class StandInPlayerView : public engine::Component, public IPlayerView {
public:
    void Init(IPlayerEntity&) override {}
    void Dispose() override {}
    void SetLookSensitivity(float) override {}
};

// A running level with a player view, the update service and a sound manager whose effect
// sources keep every clip they were given (the clips are long), so the sounds played can be read.
class LevelWorld {
public:
    static constexpr int kFxSources = 8;

    LevelWorld()
        : m_quiet(),
          m_data(Documents{{"Items.json", "{}"},
                           {"Paths.json", R"({"prefabs": {"Player": "prefabs/Player"}})"}}) {
        runtime.MakeCurrent();
        AssetManager::Init(m_data.References());
        engine::ComponentRegistry::Register<StandInPlayerView>("StandInPlayerView");
        engine::Resources& resources = runtime.GetResources();
        resources.AddText("resources/prefabs/Player.json",
                          R"({"name": "Player", "components": [{"type": "StandInPlayerView"}]})");
        SoundManager::SoundTable table;
        for (const char* name :
             {"door_key_1", "door_key_2", "install_furniture", "garage_door_open_close"}) {
            resources.AddText(std::string("sounds/") + name + ".json", R"({"length": 1000})");
            table.emplace(name, std::string("sounds/") + name);
        }
        engine::SceneObject* root = runtime.CreateObject("Sounds");
        m_sources = root->AddComponent<SoundSources>();
        for (int i = 0; i < kFxSources; ++i) {
            engine::SceneObject* source = runtime.CreateObject("Fx", &root->GetTransform());
            source->AddComponent<engine::AudioSource>();
            m_sources->GameFxSources.emplace_back(source->AddComponent<SoundSourceController>());
        }
        runtime.CreateObject("GameManagerScripts")->AddComponent<SoundManager>()->Init(table);
        level = runtime.CreateObject("Level")->AddComponent<LevelManager>();
        level->MakeInstance();
        level->StartLevel();
    }

    // The player's view; the swing doors open away from it.
    engine::Transform& Player() const { return *PlayerViewTransform(); }

    // The names of the effects played so far, in source order.
    std::vector<std::string> Heard() const {
        std::vector<std::string> names;
        for (const auto& source : m_sources->GameFxSources) {
            if (source && source->IsBusy) {
                names.push_back(source->SoundName);
            }
        }
        return names;
    }
    int HeardCount(const std::string& name) const {
        int count = 0;
        for (const std::string& heard : Heard()) {
            count += heard == name;
        }
        return count;
    }

    // Runs frames of dt until seconds have passed.
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            runtime.Step(dt);
        }
    }

    engine::SceneObject* Make(const std::string& name, const engine::Vector3& position = {},
                              float yaw = 0) {
        engine::SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles({0, yaw, 0});
        return object;
    }

    engine::Runtime runtime;
    LevelManager* level = nullptr;

private:
    // Quiet while the level starts without the house managers, which these suites leave out.
    struct QuietLog {
        QuietLog() { engine::Log::SetSinkEnabled(false); }
        ~QuietLog() { engine::Log::SetSinkEnabled(true); }
    } m_quiet;
    FixtureCatalogue m_data;
    SoundSources* m_sources = nullptr;
};

// Whether two angles in degrees name the same direction.
inline bool SameAngle(float a, float b, float tolerance = 0.5f) {
    return engine::Mathf::Abs(engine::Mathf::DeltaAngle(a, b)) <= tolerance;
}

}  // namespace game::test
