#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "desktop/DesktopFixture.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/ui/Events.h"
#include "engine/ui/Widget.h"

using engine::Color;
using engine::Color32;
using engine::Vector3;

namespace {

bool Bluish(Color32 p) {
    return p.b > 60 && p.b > 2 * p.r && p.b > 2 * p.g;
}

bool Reddish(Color32 p) {
    return p.r > 60 && p.r > 2 * p.g && p.r > 2 * p.b;
}

// A room corner seen from 7 m: a grey floor, a blue-painted wall ahead and a label in the sky.
class TestRoom : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        engine::SceneObject* cameraObject = runtime.CreateObject("Camera");
        cameraObject->GetTransform().SetPosition({0.0f, 1.5f, -4.0f});
        cameraObject->AddComponent<engine::Camera>();
        engine::SceneObject* sun = runtime.CreateObject("Sun");
        sun->GetTransform().SetRotation(engine::Quaternion::Euler(50.0f, 0.0f, 0.0f));
        auto* light = sun->AddComponent<engine::Light>();
        light->type = engine::LightType::Directional;

        AddQuad("Floor", {-5, 0, -5}, {-5, 0, 3}, {5, 0, 3}, {5, 0, -5}, Color(0.6f, 0.6f, 0.6f));
        wall =
            AddQuad("Wall", {-5, 0, 3}, {-5, 3, 3}, {5, 3, 3}, {5, 0, 3}, Color(0.1f, 0.2f, 0.9f));
        // 400 units up: 267 pixels above the centre, in the sky.
        AddLabel(*AddUiRoot(), "Renovation", {0.0f, 400.0f}, 800, 100);
    }

    engine::MeshRenderer* wall = nullptr;
};

TEST_F(TestRoom, ShowsFloorPaintedWallAndLabel) {
    const engine::desktop::Image image = Frame();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);

    const Color32 sky = image.At(40, 30);
    const Color32 wallCentre = image.At(640, 360);
    const Color32 floor = image.At(640, 700);
    EXPECT_TRUE(Bluish(wallCentre))
        << int(wallCentre.r) << "," << int(wallCentre.g) << "," << int(wallCentre.b);
    // The wall ends at 5 m either side: at 7 m that is 1.24 of the half-width of 7.2 m.
    EXPECT_FALSE(Bluish(image.At(20, 360)));
    // Its top edge at 3 m: viewport 0.69, 223 pixels from the top.
    EXPECT_TRUE(Bluish(image.At(640, 235)));
    EXPECT_FALSE(Bluish(image.At(640, 210)));
    // The floor is lit grey, unlike the sky and the wall.
    EXPECT_NEAR(floor.r, floor.b, 8);
    EXPECT_GT(floor.r, 40);
    EXPECT_GT(PixelsUnlike(image, 630, 690, 650, 710, sky), 300);

    // The label's pixels stand out from the sky behind it, and nowhere else.
    EXPECT_GT(PixelsUnlike(image, 373, 60, 907, 127, sky), 400);
    EXPECT_EQ(PixelsUnlike(image, 40, 60, 300, 127, sky), 0);
    EXPECT_EQ(window->Stats().missingGlyphs, 0);
    EXPECT_EQ(window->Stats().meshDraws, 2);
}

TEST_F(TestRoom, RepaintShowsInTheNextFrame) {
    const engine::desktop::Image first = Frame();
    ASSERT_TRUE(Bluish(first.At(640, 360)));
    wall->SharedMaterial()->SetMainColor(Color(0.9f, 0.1f, 0.1f));
    EXPECT_TRUE(Reddish(Frame().At(640, 360)));
    // A hidden wall shows what is behind it: the sky.
    wall->Object().SetActive(false);
    EXPECT_EQ(Frame().At(640, 360), first.At(40, 30));
}

TEST_F(TestRoom, DecalShowsOverItsWallAndGlassDoesNotHideIt) {
    // A dirt decal 1 mm in front of the wall, made before the wall's own object draws.
    engine::MeshRenderer* decal = AddQuad("Decal", {-1, 1, 2.999f}, {-1, 2, 2.999f}, {1, 2, 2.999f},
                                          {1, 1, 2.999f}, Color(0.9f, 0.1f, 0.1f));
    decal->SharedMaterial()->renderQueue = 2001;
    const engine::desktop::Image image = Frame();
    // The decal spans 1 to 2 m up: viewport 0.48 to 0.56 at 7 m.
    EXPECT_TRUE(Reddish(image.At(640, 345))) << int(image.At(640, 345).r);
    EXPECT_TRUE(Bluish(image.At(640, 420)));
    // A see-through pane between the camera and the wall does not hide it.
    AddQuad("Glass", {-2, 0, 0}, {-2, 3, 0}, {2, 3, 0}, {2, 0, 0}, Color(1.0f, 1.0f, 1.0f, 0.3f))
        ->SharedMaterial()
        ->renderQueue = 1000;
    EXPECT_TRUE(Bluish(Frame().At(640, 420)));
}

// A wall texture with pixels shows through the mesh's texture coordinates, tinted by the
// colour; a texture whose pixels do not fill its size, or a mesh without coordinates, shows the
// plain colour.
TEST_F(TestRoom, TextureWithPixelsShowsOnTheWall) {
    auto texture = std::make_shared<engine::Texture>();
    texture->width = 2;
    texture->height = 1;
    texture->rgba = {255, 0, 0, 255, 0, 255, 0, 255};  // Red on the left, green on the right.
    wall->SharedMaterial()->SetMainColor(Color::White());
    wall->SharedMaterial()->SetTexture("_MainTex", texture);
    const auto mesh = wall->Object().GetComponent<engine::MeshFilter>()->SharedMesh();
    mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // 180 pixels either side of the centre are 2 m along the 10 m wall: mostly one texel each.
    engine::desktop::Image image = Frame();
    const Color32 left = image.At(640 - 180, 300);
    const Color32 right = image.At(640 + 180, 300);
    EXPECT_TRUE(Reddish(left)) << int(left.r) << "," << int(left.g) << "," << int(left.b);
    EXPECT_TRUE(right.g > 60 && right.g > 2 * right.r && right.g > 2 * right.b)
        << int(right.r) << "," << int(right.g) << "," << int(right.b);

    auto torn = std::make_shared<engine::Texture>(*texture);
    torn->rgba.resize(4);
    wall->SharedMaterial()->SetTexture("_MainTex", torn);
    image = Frame();
    EXPECT_FALSE(Reddish(image.At(640 - 180, 300)));
    EXPECT_EQ(image.At(640 - 180, 300), image.At(640 + 180, 300));
    wall->SharedMaterial()->SetTexture("_MainTex", texture);
    mesh->uv.clear();
    image = Frame();
    EXPECT_EQ(image.At(640 - 180, 300), image.At(640 + 180, 300));
}

// A paint stroke's material blends from its main texture to "_BlendTex" by "_Blend".
TEST_F(TestRoom, BlendTextureFadesInByTheBlendValue) {
    const auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto texture = std::make_shared<engine::Texture>();
        texture->width = 1;
        texture->height = 1;
        texture->rgba = {r, g, b, 255};
        return texture;
    };
    const std::shared_ptr<engine::Material> material = wall->SharedMaterial();
    material->SetMainColor(Color::White());
    material->SetTexture("_MainTex", solid(255, 0, 0));
    material->SetTexture("_BlendTex", solid(0, 0, 255));
    wall->Object().GetComponent<engine::MeshFilter>()->SharedMesh()->uv = {
        {0, 0}, {0, 1}, {1, 1}, {1, 0}};
    struct Case {
        float blend;
        bool red, blue;
    };
    for (const Case& c : {Case{0.0f, true, false}, Case{1.0f, false, true}}) {
        material->SetFloat("_Blend", c.blend);
        const Color32 p = Frame().At(640, 300);
        EXPECT_EQ(Reddish(p), c.red) << c.blend << ": " << int(p.r) << "," << int(p.b);
        EXPECT_EQ(Bluish(p), c.blue) << c.blend << ": " << int(p.r) << "," << int(p.b);
    }
    material->SetFloat("_Blend", 0.5f);
    const Color32 half = Frame().At(640, 300);
    EXPECT_GT(half.r, 30);
    EXPECT_GT(half.b, 30);
    EXPECT_NEAR(half.r, half.b, 30) << int(half.r) << "," << int(half.b);
}

// A puttied hole draws its patch only where the hole's outline ("_CutoutTexture") is opaque.
TEST_F(TestRoom, CutoutTextureCutsTheShape) {
    engine::MeshRenderer* patch = AddQuad("Patch", {-2, 1, 2.999f}, {-2, 2, 2.999f}, {2, 2, 2.999f},
                                          {2, 1, 2.999f}, Color(0.9f, 0.1f, 0.1f));
    patch->SharedMaterial()->renderQueue = 2001;
    patch->Object().GetComponent<engine::MeshFilter>()->SharedMesh()->uv = {
        {0, 0}, {0, 1}, {1, 1}, {1, 0}};
    auto outline = std::make_shared<engine::Texture>();
    outline->width = 2;
    outline->height = 1;
    outline->rgba = {255, 255, 255, 255, 255, 255, 255, 0};  // Opaque left, clear right.
    patch->SharedMaterial()->SetTexture("_CutoutTexture", outline);
    const engine::desktop::Image image = Frame();
    // The patch spans 4 m across: 90 pixels either side of the centre are 1 m in.
    EXPECT_TRUE(Reddish(image.At(640 - 90, 345)));
    EXPECT_TRUE(Bluish(image.At(640 + 90, 345)));
}

TEST_F(TestRoom, ScreenshotFileHoldsTheFrame) {
    const engine::desktop::Image image = Frame();
    const auto path = std::filesystem::temp_directory_path() /
                      ("renovation_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(engine::desktop::WritePng(image, path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    ASSERT_GT(bytes.size(), image.rgba.size());
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* kLanguages[] = {
    "English", "French",     "German",  "Indonesian", "Italian", "Japanese", "Korean",
    "Polish",  "Portuguese", "Russian", "Spanish",    "Thai",    "Turkish",
};

// The loader's caption in every display language draws glyphs from the installed fonts.
TEST_F(DesktopFixture, LoaderTextOfEveryLanguageDraws) {
    engine::SceneObject* root = AddUiRoot();
    engine::ui::Label* label = AddLabel(*root, "", {0.0f, 0.0f}, 1200, 200);
    const Color32 background = Frame().At(640, 360);
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        const engine::Json table = engine::Json::parse(
            ReadFile(std::string(RENOVATION_DATA_DIR) + "/localization/" + language + ".json"),
            nullptr, false);
        ASSERT_TRUE(table.is_object());
        const std::string text = table.value("ui-loading", "");
        ASSERT_FALSE(text.empty());
        label->SetText(text);
        const engine::desktop::Image image = Frame();
        EXPECT_GT(window->Stats().glyphs, 2);
        EXPECT_EQ(window->Stats().missingGlyphs, 0);
        EXPECT_GT(PixelsUnlike(image, 240, 293, 1040, 427, background), 300);
    }
}

// Moves its object along the "Vertical" and "Horizontal" axes of the input, 1 unit a second.
class AxisMover : public engine::Component {
public:
    engine::Input* input = nullptr;

protected:
    void Update(float dt) override {
        GetTransform().SetPosition(
            GetTransform().Position() +
            Vector3(input->GetAxis("Horizontal"), 0.0f, input->GetAxis("Vertical")) * dt);
    }
};

TEST_F(DesktopFixture, ScriptedEventsMoveAndPressAButton) {
    engine::Input input(runtime);
    window->SetInput(&input);
    auto* mover = runtime.CreateObject("Player")->AddComponent<AxisMover>();
    mover->input = &input;

    // A button 200 units square at the centre: pixels 573 to 706 either way.
    engine::SceneObject* root = AddUiRoot();
    engine::SceneObject* buttonObject = runtime.CreateObject("Button", &root->GetTransform());
    buttonObject->AddComponent<engine::ui::Widget>()->SetSize(200, 200);
    int clicks = 0;
    engine::ui::EventListener::Get(*buttonObject).OnClick.Add([&](engine::SceneObject&) {
        ++clicks;
    });

    ASSERT_TRUE(window->QueueEvents(R"([{"type": "key", "key": "W", "down": true}])"));
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(window->PumpEvents());
        runtime.Step(1.0f / 60.0f);
    }
    EXPECT_TRUE(input.GetKey(engine::KeyCode::W));
    EXPECT_NEAR(mover->GetTransform().Position().z, 0.5f, 0.02f);
    ASSERT_TRUE(window->QueueEvents(R"([{"type": "key", "key": "W", "down": false},
                                        {"type": "key", "key": "D", "down": true}])"));
    ASSERT_TRUE(window->PumpEvents());
    runtime.Step(1.0f / 60.0f);
    EXPECT_FALSE(input.GetKey(engine::KeyCode::W));
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);

    // A click beside the button misses it; one on it presses it.
    ASSERT_TRUE(window->QueueEvents(R"([
        {"type": "motion", "x": 100, "y": 100},
        {"type": "button", "button": 0, "down": true},
        {"type": "button", "button": 0, "down": false},
        {"type": "motion", "x": 650, "y": 380},
        {"type": "button", "button": 0, "down": true}])"));
    ASSERT_TRUE(window->PumpEvents());
    runtime.Step(1.0f / 60.0f);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(input.GetMouseButton(0));
    // Screen pixels from the bottom left.
    EXPECT_NEAR(input.MousePosition().x, 650.5f, 0.01f);
    EXPECT_NEAR(input.MousePosition().y, 720.0f - 380.5f, 0.01f);
    ASSERT_TRUE(window->QueueEvents(R"([{"type": "button", "button": 0, "down": false},
                                        {"type": "wheel", "y": 2}])"));
    ASSERT_TRUE(window->PumpEvents());
    runtime.Step(1.0f / 60.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 2.0f);

    // A quit request closes the window's loop.
    ASSERT_TRUE(window->QueueEvents(R"([{"type": "quit"}])"));
    EXPECT_FALSE(window->PumpEvents());
    window->SetInput(nullptr);
}

TEST_F(DesktopFixture, ControllerSticksAndButtonsAreTheNamedAxesAndButtons) {
    engine::Input input(runtime);
    window->SetInput(&input);
    ASSERT_TRUE(window->QueueEvents(R"([{"type": "stick", "stick": 1, "x": 0.5, "y": 1},
                                        {"type": "stick", "stick": 2, "x": -1, "y": 0.1},
                                        {"type": "pad", "button": "A", "down": true}])"));
    ASSERT_TRUE(window->PumpEvents());
    runtime.Step(1.0f / 60.0f);
    EXPECT_NEAR(input.GetAxis("Joystick Horizontal 1"), 0.5f, 1e-3f);
    EXPECT_NEAR(input.GetAxis("Joystick Vertical 1"), 1.0f, 1e-3f);
    EXPECT_NEAR(input.GetAxis("Joystick Horizontal 2"), -1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(input.GetAxis("Joystick Vertical 2"), 0.0f);  // Inside the dead zone.
    EXPECT_TRUE(input.GetButtonDown("Joystick A"));
    EXPECT_FALSE(input.GetButton("Joystick B"));
    ASSERT_TRUE(window->QueueEvents(R"([{"type": "pad", "button": "A", "down": false}])"));
    ASSERT_TRUE(window->PumpEvents());
    runtime.Step(1.0f / 60.0f);
    EXPECT_TRUE(input.GetButtonUp("Joystick A"));
    EXPECT_FALSE(window->QueueEvents(R"([{"type": "pad", "button": "Start"}])"));
    EXPECT_FALSE(window->QueueEvents(R"([{"type": "stick", "stick": 3}])"));
    window->SetInput(nullptr);
}

TEST_F(DesktopFixture, ResizeReachesInputUiAndTheFrame) {
    engine::Input input(runtime);
    window->SetInput(&input);
    engine::SceneObject* root = AddUiRoot();
    std::vector<engine::IntVector2> sizes;
    window->SetResizeListener([&](int width, int height) { sizes.push_back({width, height}); });
    ASSERT_EQ(sizes.size(), 1U);  // Told the size at once.

    ASSERT_TRUE(window->QueueEvents(R"([{"type": "resize", "width": 800, "height": 600}])"));
    for (int i = 0; i < 200 && window->Size().x != 800; ++i) {
        ASSERT_TRUE(window->PumpEvents());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(window->Size().x, 800);
    ASSERT_EQ(window->Size().y, 600);
    runtime.Step(1.0f / 60.0f);
    EXPECT_EQ(input.ScreenWidth(), 800);
    EXPECT_EQ(input.ScreenHeight(), 600);
    EXPECT_EQ(root->GetComponent<engine::ui::UiRoot>()->ScreenSize().x, 800);
    EXPECT_EQ(sizes.back().x, 800);
    const engine::desktop::Image image = Frame();
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    window->SetInput(nullptr);
}

// The keys the player's controls and the screens read reach the input as their key codes.
TEST_F(DesktopFixture, PlayerKeysReachTheInputAsKeyCodes) {
    engine::Input input(runtime);
    window->SetInput(&input);
    for (const char* name :
         {"W", "A", "S", "D", "LeftShift", "E", "Q", "Space", "P", "R", "Escape"}) {
        SCOPED_TRACE(name);
        const auto key = engine::KeyCodeFromName(name);
        ASSERT_TRUE(key);
        const std::string press = std::string(R"([{"type": "key", "key": ")") + name;
        ASSERT_TRUE(window->QueueEvents(press + R"(", "down": true}])"));
        ASSERT_TRUE(window->PumpEvents());
        runtime.Step(1.0f / 60.0f);
        EXPECT_TRUE(input.GetKeyDown(*key));
        ASSERT_TRUE(window->QueueEvents(press + R"(", "down": false}])"));
        ASSERT_TRUE(window->PumpEvents());
        runtime.Step(1.0f / 60.0f);
        EXPECT_TRUE(input.GetKeyUp(*key));
    }
    window->SetInput(nullptr);
}

// While the right button holds the mouse look, motion is the look axes and the left button
// uses (the key E) instead of pressing the screens.
TEST_F(DesktopFixture, MouseLookTurnsAndTheLeftButtonUses) {
    engine::Input input(runtime);
    window->SetInput(&input);
    engine::SceneObject* root = AddUiRoot();
    engine::SceneObject* buttonObject = runtime.CreateObject("Button", &root->GetTransform());
    buttonObject->AddComponent<engine::ui::Widget>()->SetSize(2000, 2000);
    int clicks = 0;
    engine::ui::EventListener::Get(*buttonObject).OnClick.Add([&](engine::SceneObject&) {
        ++clicks;
    });
    const auto frame = [&](const char* events) {
        ASSERT_TRUE(window->QueueEvents(events));
        ASSERT_TRUE(window->PumpEvents());
        runtime.Step(1.0f / 60.0f);
    };

    // Entering relative mode drops the motion events queued behind it, so the look starts a
    // frame earlier.
    frame(R"([{"type": "motion", "x": 640, "y": 360},
              {"type": "button", "button": 1, "down": true}])");
    frame(R"([{"type": "motion", "dx": 30, "dy": -20},
              {"type": "button", "button": 0, "down": true}])");
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 2.0f);  // Up is positive.
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::E));
    EXPECT_FALSE(input.GetMouseButton(0));
    // The key and the button together: E stays down until both let go.
    frame(R"([{"type": "key", "key": "E", "down": true},
              {"type": "button", "button": 0, "down": false}])");
    EXPECT_TRUE(input.GetKey(engine::KeyCode::E));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.0f);
    frame(R"([{"type": "key", "key": "E", "down": false}])");
    EXPECT_TRUE(input.GetKeyUp(engine::KeyCode::E));
    // A use press released after the look ended is still the use button's release.
    frame(R"([{"type": "button", "button": 0, "down": true},
              {"type": "button", "button": 1, "down": false}])");
    EXPECT_TRUE(input.GetKey(engine::KeyCode::E));
    frame(R"([{"type": "button", "button": 0, "down": false}])");
    EXPECT_FALSE(input.GetKey(engine::KeyCode::E));
    EXPECT_EQ(clicks, 0);
    // Without the look the left button presses the screens again.
    frame(R"([{"type": "motion", "x": 640, "y": 360},
              {"type": "button", "button": 0, "down": true},
              {"type": "button", "button": 0, "down": false}])");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input.GetKey(engine::KeyCode::E));
    window->SetInput(nullptr);
}

TEST_F(DesktopFixture, MalformedEventScriptsQueueNothing) {
    engine::Input input(runtime);
    window->SetInput(&input);
    for (const char* script : {"not json", R"({"type": "key"})",
                               R"([{"type": "key", "key": "W"}, {"type": "key", "key": "Nope"}])",
                               R"([{"type": "teleport"}])", R"([3])"}) {
        SCOPED_TRACE(script);
        EXPECT_FALSE(window->QueueEvents(script));
        ASSERT_TRUE(window->PumpEvents());
        runtime.Step(1.0f / 60.0f);
        EXPECT_FALSE(input.GetKey(engine::KeyCode::W));
    }
    window->SetInput(nullptr);
}

}  // namespace
