#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Events.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/Widget.h"

// A UI root (1080 units high on a 1920 x 1080 screen, so one pixel is one unit) with a base
// panel and a UI camera.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        engine::Log::SetSinkEnabled(false);
        rootObject = runtime.CreateObject("UiRoot");
        root = rootObject->AddComponent<engine::ui::UiRoot>();
        rootObject->AddComponent<engine::ui::Panel>();
        camera = runtime.CreateObject("UiCamera", &rootObject->GetTransform())
                     ->AddComponent<engine::ui::UiCamera>();
    }
    ~UiFixture() override { engine::Log::SetSinkEnabled(true); }

    engine::SceneObject* Make(const std::string& name, engine::SceneObject* parent,
                              engine::Vector2 position = {}) {
        engine::SceneObject* object =
            runtime.CreateObject(name, &(parent != nullptr ? parent : rootObject)->GetTransform());
        object->GetTransform().SetLocalPosition(engine::Vector3(position));
        return object;
    }

    // A widget of the given size and depth that takes clicks.
    template <class T = engine::ui::Widget>
    T* MakeWidget(const std::string& name, engine::SceneObject* parent, engine::Vector2 position,
                  int size, int depth = 0) {
        T* widget = Make(name, parent, position)->template AddComponent<T>();
        widget->SetSize(size, size);
        widget->SetDepth(depth);
        engine::ui::EventListener::Get(widget->Object());
        return widget;
    }

    // Screen pixel of a root-space point.
    engine::Vector2 Screen(engine::Vector2 point) const { return root->UiToScreen(point); }

    engine::Runtime runtime;
    engine::SceneObject* rootObject = nullptr;
    engine::ui::UiRoot* root = nullptr;
    engine::ui::UiCamera* camera = nullptr;
};
