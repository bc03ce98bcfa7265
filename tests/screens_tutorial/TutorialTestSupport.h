/*
 * Gives the tutorial tests an analytics client that keeps the times of closed tutorials, and a
 * helper that turns an object into the path the UI driver clicks.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Analytics.h"
#include "engine/Object.h"

namespace game::tutorial_test {

// Every "CloseTutorial" the game logs, with its "time_spent".
class RecordingAnalytics : public engine::IAnalyticsClient {
public:
    void CheckAndFixDependenciesAsync(
        std::function<void(engine::AnalyticsDependencyStatus)> done) override {
        // Answers within the call, so nothing has to be stepped or awaited.
        done(engine::AnalyticsDependencyStatus::Available);
    }
    void SetCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name,
                  const std::vector<engine::AnalyticsParameter>& parameters) override {
        if (name != "CloseTutorial") {
            return;
        }
        // A failed check returns before anything is stored, so timesSpent holds only values from
        // well-formed events.
        ASSERT_EQ(parameters.size(), 1u);
        ASSERT_EQ(parameters[0].name, "time_spent");
        timesSpent.push_back(std::get<double>(parameters[0].value));
    }
    std::vector<double> timesSpent;
};

// The "/"-separated path of names from the object's root down to the object.
inline std::string PathOf(const engine::SceneObject& object) {
    std::string path = object.Name();
    // Each ancestor's name goes in front, so a Button under Panel under Root gives
    // "Root/Panel/Button".
    for (const engine::Transform* parent = object.GetTransform().Parent(); parent != nullptr;
         parent = parent->Parent()) {
        path = parent->Object().Name() + "/" + path;
    }
    return path;
}

}  // namespace game::tutorial_test
