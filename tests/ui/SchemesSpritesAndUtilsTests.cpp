/*
 * Checks the data behind the UI's look, colour schemes and sprite keys, and then the small helpers
 * and camera components around it. The scheme and sprite managers are reached through their
 * classes rather than through an object a test owns, so each test first loads them with JSON
 * written in place. Bad input is expected to log a message and give a defined fallback, which
 * LogCapture lets the tests confirm. The numeric helpers and graphics levels are run from tables.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiViewFixture.h"
#include "core/camera/GameCamera.h"
#include "core/util/MaterialLink.h"
#include "engine/Random.h"
#include "engine/ui/Sprite.h"
#include "ui/ColorSchemes.h"
#include "ui/SpritesData.h"
#include "ui/UiUtils.h"

namespace game::test {
namespace {

using engine::Color;
using engine::Vector3;

engine::Json Schemes(const char* names) {
    return engine::Json::parse(names);
}

TEST(ColorSchemes, LookupsByScheme) {
    LogCapture log;
    ColorSchemesManager::Init(Schemes(R"({"color_schemes": {
        "default": {"text": "#FF0000", "only_default": "#00FF00"},
        "light_blue": {"text": "#0000FF", "text": "#000000", "bad": "not a colour", "half": "#FFFFFF80"},
        "dark": {"text": "#101010"}}})"));
    // No scheme has been chosen yet: light_blue is picked at loading when the data has it. The
    // next test's data lacks it and starts on "default".
    EXPECT_EQ(ColorSchemesManager::CurrentScheme().Name, "light_blue");
    // An unreadable colour and an unknown name both give white. Eight digits carry alpha last: 80
    // in hex is 128, hence 128 / 255. In "#101010" each channel is 16 / 255.
    const struct {
        const char* scheme;
        const char* colour;
        Color expected;
    } cases[] = {
        {"light_blue", "text", Color::Black()},  // the later value wins
        {"light_blue", "bad", Color::White()},
        {"light_blue", "half", Color(1, 1, 1, 128.0f / 255.0f)},
        {"light_blue", "selected_tool_icon", Color::White()},
        {"dark", "text", Color(16 / 255.0f, 16 / 255.0f, 16 / 255.0f)},
        {"missing", "only_default", Color::Green()},  // falls back to "default"
    };
    for (const auto& c : cases) {
        // Choosing a scheme that does not exist is allowed; lookups then go to "default".
        ColorSchemesManager::SetCurrentScheme(c.scheme);
        EXPECT_EQ(ColorSchemesManager::GetColor(c.colour), c.expected) << c.scheme << c.colour;
    }
    // The loop ended on another scheme, and the message names the one in force.
    ColorSchemesManager::SetCurrentScheme("light_blue");
    ColorSchemesManager::GetColor("selected_tool_icon");
    EXPECT_TRUE(log.Contains("Color selected_tool_icon not find in light_blue scheme"));
}

TEST(ColorSchemes, SettersLeaveAuthoredColoursUnderTheDefaultScheme) {
    ColorSchemesManager::Init(Schemes(R"({"color_schemes": {
        "default": {"text": "#00FF00"}, "dark": {"text": "#0000FF"}}})"));
    EXPECT_EQ(ColorSchemesManager::CurrentScheme().Name, "default");
    engine::Runtime runtime;
    engine::SceneObject* object = runtime.CreateObject("Label");
    auto* widget = object->AddComponent<engine::ui::Widget>();
    // Red appears in neither scheme, so any overwriting of the widget's colour would show.
    widget->SetColor(Color::Red());
    auto* setter = object->AddComponent<UiColorSchemeSetter>();  // applies when enabled
    setter->SetWidgetType("text");
    // Although "default" defines "text" as green, applying it leaves the widget's own colour
    // alone. Only another scheme, such as "dark" below, replaces it.
    setter->Apply();
    EXPECT_EQ(widget->GetColor(), Color::Red());

    ColorSchemesManager::SetCurrentScheme("dark");
    setter->Apply();
    EXPECT_EQ(widget->GetColor(), Color::Blue());
}

class SpriteDataTest : public UiViewFixture {
protected:
    // Supplies an atlas whose resource is called atlas_resource while its object is called
    // ui_atlas, so that the test can tell which of the two names a lookup uses. Its one sprite,
    // coin, is 64 by 32.
    SpriteDataTest()
        : UiViewFixture({{"atlas_resource", R"({"name": "ui_atlas", "components": [
                            {"type": "UiAtlas", "fields": {"sprites": {"coin": [64, 32]}}}]})"}}) {}
};

TEST_F(SpriteDataTest, SetSpriteByKeyWithKnownUnknownAndEmptyKeys) {
    LogCapture log;
    SpritesDataManager::InitFrom(engine::Json::parse(R"({
        "spritesData": {"money": {"sprite_name": "coin", "atlas_name": "ui_atlas"},
                        "lost": {"sprite_name": "ghost", "atlas_name": "atlas_resource"}},
        "atlases_data": {"atlases": ["atlas_resource", "missing_atlas"]}})"));
    // An atlas that fails to load is logged and does not stop the others: ui_atlas is used just
    // below.
    EXPECT_TRUE(log.Contains("Atlas missing_atlascan't load"));

    auto* sprite = runtime.CreateObject("Icon")->AddComponent<engine::ui::Sprite>();
    UiUtils::SetSpriteByKey(sprite, "money");
    EXPECT_EQ(sprite->SpriteName(), "coin");
    ASSERT_NE(sprite->GetAtlas(), nullptr);
    EXPECT_EQ(sprite->GetAtlas()->AtlasName(), "ui_atlas");  // stored under the object's name

    // Neither an unknown nor an empty key may disturb the sprite: both are logged, and it still
    // shows coin afterwards.
    UiUtils::SetSpriteByKey(sprite, "nope");
    UiUtils::SetSpriteByKey(sprite, "");
    EXPECT_TRUE(log.Contains("SpriteData key NOT FOUND nope"));
    EXPECT_TRUE(log.Contains("spriteDataKey is Null"));
    EXPECT_EQ(sprite->SpriteName(), "coin");

    // The atlas lookup fails, yet the sprite name is still set to the one stored under the key.
    UiUtils::SetSpriteByKey(sprite, "lost");  // the resource name is not the atlas name
    EXPECT_TRUE(log.Contains("Atlas atlas_resource not found"));
    EXPECT_EQ(sprite->SpriteName(), "ghost");
    EXPECT_EQ(UiUtils::GetSpriteName("money"), "coin");
    EXPECT_EQ(UiUtils::GetSpriteName("nope"), "");

    // The failed lookup above came last, so a known atlas and sprite are put back before sizes are
    // measured.
    sprite->SetAtlas(SpritesDataManager::Instance().GetAtlas("ui_atlas"));
    sprite->SetSpriteName("coin");
    // The height is given and the width follows from the sprite's own 64:32 shape: 50 high makes
    // 100 wide. A limit of 80 cuts the width and brings the height down to 40 to keep the shape; a
    // limit of 0 means none.
    for (const auto& [maxWidth, width, height] : {std::tuple{0, 100, 50}, std::tuple{80, 80, 40}}) {
        // A square start shows that the proportions come from the atlas and not from the widget's
        // current size.
        sprite->SetSize(1, 1);
        UiUtils::ResizeSprite(*sprite, 50, maxWidth);
        EXPECT_EQ(sprite->Width(), width) << maxWidth;
        EXPECT_EQ(sprite->Height(), height) << maxWidth;
    }
}

// Despite its name the surface slopes: the height is x + 100, so the right y can be worked out
// from any random x.
class FlatTerrain : public ITerrainSurface {
public:
    std::optional<engine::Bounds> ColliderBounds() const override { return bounds; }
    float SampleHeight(const Vector3& point) const override { return point.x + 100.0f; }
    // Has no value until a test sets it, which plays a terrain without a collider.
    std::optional<engine::Bounds> bounds;
};

TEST(Utilities, TableOfCases) {
    // WrapAngle shifts by full turns and keeps both ends: 190 - 360 = -170, -540 + 360 = -180, and
    // 180 stays. LerpInt drops the fraction, 2.7 becoming 2, and returns the first value when it
    // is the larger, as 10 to 4 shows. MoveTowards steps by the third argument over the fourth: 5
    // - 3 / 2 = 3.5. It stops at the target, so 1 moving by 3 towards 2 gives 2.
    const struct {
        const char* what;
        float actual;
        float expected;
    } cases[] = {
        {"WrapAngle(190)", UiUtils::WrapAngle(190.0f), -170.0},
        {"WrapAngle(-540)", UiUtils::WrapAngle(-540.0f), -180.0},
        {"WrapAngle(180)", UiUtils::WrapAngle(180.0f), 180.0},
        {"LerpInt(10, 4, 0.5)", float(UiUtils::LerpInt(10, 4, 0.5f)), 10},
        {"LerpInt(4, 10, 0.5)", float(UiUtils::LerpInt(4, 10, 0.5f)), 7},
        {"LerpInt(0, 3, 0.9)", float(UiUtils::LerpInt(0, 3, 0.9f)), 2},
        {"ClampUnit(-3)", UiUtils::ClampUnit(-3.0f), -1.0},
        {"MoveTowards(5, 0, 3, 2)", UiUtils::MoveTowards(5.0f, 0.0f, 3.0f, 2.0f), 3.5},
        {"MoveTowards(1, 2, 3, 1)", UiUtils::MoveTowards(1.0f, 2.0f, 3.0f, 1.0f), 2.0},
        {"MoveTowards(2, 2, 3, 1)", UiUtils::MoveTowards(2.0f, 2.0f, 3.0f, 1.0f), 2.0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.actual, c.expected) << c.what;
    }
    // Fractions of a second are dropped, and so are whole days: 25 hours read as 1. Ticks run at
    // ten million a second, so 37,230,000,000 of them are 3723 s, or 1 h 2 min 3 s.
    const struct {
        const char* what;
        std::string actual;
        std::string expected;
    } texts[] = {
        {"FormatSeconds(62.5)", UiUtils::FormatSeconds(62.5f), "h: 0 m: 1 s: 2"},
        {"a day and an hour", UiUtils::FormatSeconds(25.0f * 3600.0f), "h: 1 m: 0 s: 0"},
        {"FormatTime ticks", UiUtils::FormatTime(37'230'000'000LL), "h: 1 m: 2 s: 3"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(t.actual, t.expected) << t.what;
    }
    EXPECT_EQ(UiUtils::AbsVector(Vector3(-1, 2, -3)), Vector3(1, 2, 3));
    EXPECT_EQ(UiUtils::WrapEulerAngles(Vector3(190, -190, 10)), Vector3(-170, 170, 10));

    // A fixed seed makes the random points the same on every run.
    engine::Random::Seed(7);
    // The first vector is the centre and the second the full size, so the point may lie half the
    // size to either side: x from 9 to 11, y within 2 and z within 3 of zero.
    const Vector3 inBox = UiUtils::RandomPointInBox(Vector3(10, 0, 0), Vector3(2, 4, 6));
    EXPECT_TRUE(inBox.x >= 9 && inBox.x <= 11 && std::fabs(inBox.y) <= 2 &&
                std::fabs(inBox.z) <= 3);
    FlatTerrain terrain;
    // Without a terrain, or with one that has no bounds, the result is the zero vector.
    EXPECT_EQ(UiUtils::RandomPointOnTerrain(nullptr), Vector3());
    EXPECT_EQ(UiUtils::RandomPointOnTerrain(&terrain), Vector3());
    terrain.bounds = engine::Bounds(Vector3(0, 50, 0), Vector3(10, 10, 10));
    const Vector3 onTerrain = UiUtils::RandomPointOnTerrain(&terrain);
    // The box lies around y = 50 while the slope is near 100, so a matching y must come from
    // SampleHeight.
    EXPECT_FLOAT_EQ(onTerrain.y, onTerrain.x + 100.0f);
}

TEST(GameCamera, ImprovedGraphicsLevels) {
    engine::Runtime runtime;
    engine::SceneObject* object = runtime.CreateObject("WorldCamera");
    auto* world = object->AddComponent<engine::Camera>();
    auto* hands =
        runtime.CreateObject("Hands", &object->GetTransform())->AddComponent<engine::Camera>();
    // Any component that can be switched on and off will do here, since the test reads nothing but
    // Enabled().
    auto* post = runtime.CreateObject("Post")->AddComponent<engine::Light>();
    auto* controller = object->AddComponent<GameCameraController>();
    controller->SetHandsCamera(hands);
    controller->SetPostProcessing(post);
    using engine::RenderingPath;
    // Post-processing is on at level 2 alone, and even 3 turns it off. Deferred shading holds from
    // level 1 up, while zero and below use Forward. One controller runs all the steps, so going
    // from 2 to 1 also shows post-processing being switched off again.
    const struct {
        int level;
        bool post;
        RenderingPath path;
    } steps[] = {{2, true, RenderingPath::DeferredShading},
                 {1, false, RenderingPath::DeferredShading},
                 {3, false, RenderingPath::DeferredShading},
                 {0, false, RenderingPath::Forward},
                 {-1, false, RenderingPath::Forward}};
    for (const auto& s : steps) {
        controller->ApplyImprovedGraphics(s.level);
        EXPECT_EQ(post->Enabled(), s.post) << s.level;
        EXPECT_EQ(world->renderingPath, s.path) << s.level;
        EXPECT_EQ(hands->renderingPath, s.path) << s.level;
    }
}

TEST(GameCamera, FogOverrideAndMaterialLink) {
    engine::Runtime runtime;
    engine::SceneObject* object = runtime.CreateObject("Camera");
    auto* fog = object->AddComponent<CameraFogOverride>();
    fog->FogStartDistance = 5;
    fog->FogEndDistance = 50;
    engine::RenderSettings settings;
    // Fog starts off and in another mode, so that what the override changes, and what it gives
    // back, can be seen.
    settings.fog = false;
    settings.fogMode = engine::FogMode::Exponential;
    fog->OnPreRender(settings);
    EXPECT_TRUE(settings.fog);
    EXPECT_FLOAT_EQ(settings.fogEndDistance, 50.0f);
    // Ends the override for this render: the fog flag returns to false, whereas the mode is Linear
    // afterwards even though it began as Exponential.
    fog->OnPostRender(settings);
    EXPECT_FALSE(settings.fog);
    EXPECT_FLOAT_EQ(settings.fogEndDistance, 300.0f);
    EXPECT_EQ(settings.fogMode, engine::FogMode::Linear);

    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    auto wall = std::make_shared<engine::Material>("wall");
    renderer->SetSharedMaterials({wall, std::make_shared<engine::Material>("floor")});
    MaterialLink link;
    link.Renderer.Reset(renderer);
    link.Index = 1;
    link.RestoreSharedMaterial();  // nothing cached: the slot becomes empty
    EXPECT_EQ(renderer->SharedMaterials()[1], nullptr);
    link.Index = 0;
    // From here the link remembers wall. Painting slot 0 and restoring must bring back that same
    // object, not an equal copy.
    link.CacheSharedMaterial();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>("paint"));
    link.RestoreSharedMaterial();
    EXPECT_EQ(link.GetSharedMaterial(), wall);
    EXPECT_NE(link.GetMaterial(), wall);  // a private copy

    LogCapture log;
    // The renderer has two slots, so index 5 is past the end: the result is null with a log entry.
    link.Index = 5;
    EXPECT_EQ(link.GetSharedMaterial(), nullptr);
    EXPECT_TRUE(log.Contains("is no material slot"));
}

}  // namespace
}  // namespace game::test
