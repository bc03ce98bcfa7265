#include <string>

#include "core/camera/GameCamera.h"
#include "desktop/DesktopFixture.h"

using engine::CameraClearFlags;
using engine::Color;
using engine::Color32;

namespace {

constexpr int kWallLayer = 0;
constexpr int kPropLayer = 8;

bool Reddish(Color32 p) {
    return p.r > 60 && p.r > 2 * p.g && p.r > 2 * p.b;
}

bool Greenish(Color32 p) {
    return p.g > 60 && p.g > 2 * p.r && p.g > 2 * p.b;
}

std::string Rgb(Color32 p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// A red wall 7 m ahead on the default layer and, 1 m behind it, a smaller green board on a layer
// of its own, both lit by a sun; cameras are added by each test.
class CameraPasses : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        engine::SceneObject* sun = runtime.CreateObject("Sun");
        sun->GetTransform().SetRotation(engine::Quaternion::Euler(50.0f, 0.0f, 0.0f));
        sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
        AddQuad("Wall", {-20, -10, 3}, {-20, 10, 3}, {20, 10, 3}, {20, -10, 3},
                Color(1.0f, 0.0f, 0.0f));
        AddQuad("Board", {-1, 0.5f, 4}, {-1, 2.5f, 4}, {1, 2.5f, 4}, {1, 0.5f, 4},
                Color(0.0f, 1.0f, 0.0f))
            ->Object()
            .SetLayer(kPropLayer);
    }

    engine::Camera* AddCamera(const std::string& name, int mask, float depth) {
        engine::SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition({0.0f, 1.5f, -4.0f});
        auto* camera = object->AddComponent<engine::Camera>();
        camera->cullingMask = mask;
        camera->depth = depth;
        return camera;
    }
};

TEST_F(CameraPasses, CamerasWithDifferentMasksShowDifferentObjects) {
    // Side by side: the left half sees only the wall's layer, the right half only the board's,
    // which the wall in front would otherwise hide.
    engine::Camera* left = AddCamera("Left", 1 << kWallLayer, 0.0f);
    left->rect = {0.0f, 0.0f, 0.5f, 1.0f};
    engine::Camera* right = AddCamera("Right", 1 << kPropLayer, 1.0f);
    right->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    const engine::desktop::Image image = Frame();
    EXPECT_TRUE(Reddish(image.At(320, 360))) << Rgb(image.At(320, 360));
    EXPECT_TRUE(Greenish(image.At(960, 360))) << Rgb(image.At(960, 360));
    // Around the board the right camera shows the sky it cleared to, not the wall.
    EXPECT_FALSE(Reddish(image.At(1260, 20))) << Rgb(image.At(1260, 20));
    EXPECT_FALSE(Greenish(image.At(1260, 20)));
    EXPECT_EQ(window->Stats().meshDraws, 2);

    // A camera that draws no layer shows only what it clears to.
    right->cullingMask = 0;
    const engine::desktop::Image empty = Frame();
    EXPECT_EQ(empty.At(960, 360), image.At(1260, 20));
    EXPECT_EQ(window->Stats().meshDraws, 1);
}

// An overlay camera drawing the board over a base camera that sees the wall: what shows depends
// on the overlay's clear flags and on which camera draws later.
TEST_F(CameraPasses, ClearFlagsAndDepthOrderDecideWhatTheOverlayShows) {
    struct Case {
        const char* name;
        CameraClearFlags clear;
        float depth;
        bool boardShows;  // At the centre.
        bool wallShowsAround;
    };
    const Case cases[] = {
        // Only depth cleared: the board draws over the base camera's wall.
        {"depth only, after", CameraClearFlags::DepthOnly, 1.0f, true, true},
        // Depth kept: the board, behind the wall, stays hidden by it.
        {"nothing, after", CameraClearFlags::Nothing, 1.0f, false, true},
        {"skybox, after", CameraClearFlags::Skybox, 1.0f, true, false},
        {"solid colour, after", CameraClearFlags::SolidColor, 1.0f, true, false},
        // Drawn first, the base camera's clear wipes it.
        {"depth only, before", CameraClearFlags::DepthOnly, -1.0f, false, true},
    };
    AddCamera("Base", 1 << kWallLayer, 0.0f);
    engine::Camera* overlay = AddCamera("Overlay", 1 << kPropLayer, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay->clearFlags = c.clear;
        overlay->depth = c.depth;
        const engine::desktop::Image image = Frame();
        const Color32 centre = image.At(640, 360);
        const Color32 corner = image.At(20, 20);
        EXPECT_EQ(Greenish(centre), c.boardShows) << Rgb(centre);
        EXPECT_EQ(Reddish(centre), !c.boardShows) << Rgb(centre);
        EXPECT_EQ(Reddish(corner), c.wallShowsAround) << Rgb(corner);
    }
}

// The game's fog override beside a camera fogs that camera's pass alone.
TEST_F(CameraPasses, FogOverrideFogsOnlyItsCamera) {
    engine::Camera* left = AddCamera("Left", -1, 0.0f);
    left->rect = {0.0f, 0.0f, 0.5f, 1.0f};
    engine::Camera* right = AddCamera("Right", -1, 1.0f);
    right->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    auto* fog = left->Object().AddComponent<game::CameraFogOverride>();
    fog->FogColor = Color(0.0f, 0.0f, 1.0f);
    fog->FogStartDistance = 0.0f;
    fog->FogEndDistance = 1.0f;  // Everything past 1 m is the fog's colour.

    const engine::desktop::Image image = Frame();
    const Color32 fogged = image.At(320, 360);
    EXPECT_LT(fogged.r, 10) << Rgb(fogged);
    EXPECT_GT(fogged.b, 245) << Rgb(fogged);
    EXPECT_TRUE(Reddish(image.At(960, 360))) << Rgb(image.At(960, 360));

    // Switched off, it leaves the camera the run's fog (none).
    fog->SetEnabled(false);
    EXPECT_TRUE(Reddish(Frame().At(320, 360)));
}

}  // namespace
