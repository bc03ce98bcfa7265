#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/VirtualDisplay.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/desktop/Desktop.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"

// A 1280 x 720 window on a virtual display of its own, over an empty runtime. The test is
// skipped when no virtual display can start.
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        START_VIRTUAL_DISPLAY(display);
        engine::desktop::WindowOptions options;
        options.vsync = false;
        window = engine::desktop::DesktopWindow::Open(runtime, options);
        ASSERT_TRUE(window) << "the window does not open on the virtual display";
        ASSERT_EQ(window->Size().x, 1280);
        ASSERT_EQ(window->Size().y, 720);
    }
    void TearDown() override { window.reset(); }

    // A flat quad of one colour; corners in order around it.
    engine::MeshRenderer* AddQuad(const std::string& name, engine::Vector3 a, engine::Vector3 b,
                                  engine::Vector3 c, engine::Vector3 d, engine::Color color) {
        engine::SceneObject* object = runtime.CreateObject(name);
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = {a, b, c, d};
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        object->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        auto material = std::make_shared<engine::Material>("Standard");
        material->SetMainColor(color);
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    // A UI root 1080 units high (1.5 units a pixel on the 720-pixel window).
    engine::SceneObject* AddUiRoot() {
        engine::SceneObject* rootObject = runtime.CreateObject("UiRoot");
        rootObject->AddComponent<engine::ui::UiRoot>()->SetManualHeight(1080);
        rootObject->AddComponent<engine::ui::Panel>();
        runtime.CreateObject("UiCamera", &rootObject->GetTransform())
            ->AddComponent<engine::ui::UiCamera>();
        return rootObject;
    }

    engine::ui::Label* AddLabel(engine::SceneObject& root, const std::string& text,
                                engine::Vector2 position, int width, int height) {
        engine::SceneObject* object = runtime.CreateObject("Label", &root.GetTransform());
        object->GetTransform().SetLocalPosition(engine::Vector3(position));
        auto* label = object->AddComponent<engine::ui::Label>();
        label->SetSize(width, height);
        label->SetText(text);
        label->SetFontSize(48);
        label->SetColor(engine::Color::White());
        return label;
    }

    engine::desktop::Image Frame() {
        runtime.Step(1.0f / 60.0f);
        window->Render();
        return window->Capture();
    }

    VirtualDisplay display;  // Outlives the window.
    engine::Runtime runtime;
    std::unique_ptr<engine::desktop::DesktopWindow> window;
};

// Pixels of the image rectangle (from the top left) that differ from background in some channel
// by more than tolerance.
inline int PixelsUnlike(const engine::desktop::Image& image, int x0, int y0, int x1, int y1,
                        engine::Color32 background, int tolerance = 40) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const engine::Color32 p = image.At(x, y);
            if (std::abs(p.r - background.r) > tolerance ||
                std::abs(p.g - background.g) > tolerance ||
                std::abs(p.b - background.b) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}
