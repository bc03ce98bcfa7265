/*
 * Builds small widget trees, flattens them into a draw list and checks what the items carry:
 * colour, order, clip region and content. The draw list tests set up panels and widgets first,
 * then call BuildDrawList on the root and read the items it produced. The anchor test instead
 * steps the runtime so that a resize of the target reaches the widget anchored to it, and the
 * atlas test uses a runtime of its own with an atlas fed in as text.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Resources.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Register.h"
#include "engine/ui/Sprite.h"

using namespace engine;
using namespace engine::ui;

namespace {

class DrawListTest : public UiFixture {};

TEST_F(DrawListTest, AlphaMultipliesDownPanelsAndWidgets) {
    SceneObject* faded = Make("Faded", nullptr);
    faded->AddComponent<Panel>()->SetAlpha(0.5f);
    auto* group = MakeWidget("Group", faded, {}, 10);
    group->SetAlpha(0.5f);
    auto* sprite = MakeWidget<Sprite>("Sprite", &group->Object(), {}, 10);
    sprite->SetColor(Color(1.0f, 0.0f, 0.0f, 0.8f));

    DrawList list;
    root->BuildDrawList(list);
    // An ASSERT and not an EXPECT, because the item is dereferenced right after.
    const DrawItem* item = list.Find(*sprite);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, DrawKind::Rectangle);
    // Panel 0.5 times group 0.5 times the sprite's own 0.8 gives 0.2. Red stays at 1, so alpha is
    // not multiplied into the colour.
    EXPECT_NEAR(item->color.a, 0.5f * 0.5f * 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(item->color.r, 1.0f);
}

TEST_F(DrawListTest, OrdersByPanelDepthThenWidgetDepthAndCarriesClipAndContent) {
    SceneObject* front = Make("Front", nullptr);
    // Front is made before Back yet must come last in the list, so creation order cannot pass for
    // panel depth.
    front->AddComponent<Panel>()->SetDepth(5);
    SceneObject* back = Make("Back", nullptr);
    auto* clip = back->AddComponent<Panel>();
    clip->SetClipping(true);
    // The region is centre x, centre y, width, height: 300 x 200 around the origin is the
    // -150..150 by -100..100 expected below.
    clip->SetBaseClipRegion(Vector4(glm::vec4(0.0f, 0.0f, 300.0f, 200.0f)));
    auto* label = MakeWidget<Label>("Label", front, {}, 50);
    label->SetText("Hello");
    label->SetFont("Main");
    label->SetFontSize(32);
    auto* upper = MakeWidget<Sprite>("Upper", back, {}, 50, 3);
    upper->SetAtlasName("Icons");
    upper->SetSpriteName("Coin");
    upper->SetFillAmount(0.25f);
    auto* lower = MakeWidget<Sprite>("Lower", back, {}, 50, 1);
    MakeWidget<Sprite>("Outside", back, {1000.0f, 0.0f}, 50, 1);

    DrawList list;
    root->BuildDrawList(list);
    ASSERT_EQ(list.Size(), 3u);  // The sprite outside the clip region is not drawn.
    EXPECT_TRUE(list.Items()[0].widget.SameAs(lower));
    EXPECT_TRUE(list.Items()[1].widget.SameAs(upper));
    EXPECT_TRUE(list.Items()[2].widget.SameAs(label));

    const DrawItem& sprite = list.Items()[1];
    EXPECT_EQ(sprite.kind, DrawKind::Sprite);
    EXPECT_EQ(sprite.atlas, "Icons");
    EXPECT_EQ(sprite.sprite, "Coin");
    EXPECT_FLOAT_EQ(sprite.fillAmount, 0.25f);
    EXPECT_TRUE(sprite.clipped);
    EXPECT_EQ(sprite.clip, Rect::MinMaxRect(-150.0f, -100.0f, 150.0f, 100.0f));

    const DrawItem& text = list.Items()[2];
    EXPECT_EQ(text.kind, DrawKind::Text);
    EXPECT_EQ(text.text, "Hello");
    EXPECT_EQ(text.font, "Main");
    EXPECT_EQ(text.fontSize, 32);
    EXPECT_FALSE(text.clipped);
    EXPECT_TRUE(text.corners[0] == glm::vec2(-25.0f, -25.0f));
}

TEST_F(DrawListTest, AnchoredWidgetFollowsItsTargetWithOffsets) {
    auto* target = MakeWidget("Target", nullptr, {}, 200);
    auto* inset = MakeWidget("Inset", nullptr, {}, 10);
    inset->AnchorTo(target->Object());
    // The order is left, bottom, right, top. A 400 x 100 target spans x -200..200 and y -50..50,
    // so the edges land at -190, -30, 190 and 50: 380 x 80, centred at y 10.
    inset->SetAnchorOffsets(10.0f, 20.0f, -10.0f, 0.0f);
    int changes = 0;
    inset->OnDimensionsChanged.Add([&] { ++changes; });
    target->SetSize(400, 100);
    runtime.Step(0.016f);
    EXPECT_EQ(inset->Size(), (IntVector2{380, 80}));
    EXPECT_NEAR(inset->GetTransform().LocalPosition().y, 10.0f, 1e-4f);
    // Width and height both change, yet listeners hear of it once.
    EXPECT_EQ(changes, 1);
}

TEST(Atlas, SpritesTakeNativeSizeFromAtlasLoadedWithoutInstantiation) {
    Log::SetSinkEnabled(false);
    Runtime runtime;
    ui::RegisterUiComponents();
    runtime.GetResources().AddText(
        "resources/Atlases/Main.json",
        R"({"name": "MainAtlas", "components": [{"type": "UiAtlas", "fields": {"sprites": {"Coin": [64, 32]}}}]})");
    EXPECT_EQ(Atlas::Load(runtime, "Atlases/Missing"), nullptr);
    std::unique_ptr<SceneObject> atlasObject = Atlas::Load(runtime, "Atlases/Main");
    ASSERT_NE(atlasObject, nullptr);
    EXPECT_EQ(runtime.FindObject("MainAtlas", true), nullptr);

    auto* sprite = runtime.CreateObject("Sprite")->AddComponent<Sprite>();
    // The sprite names the atlas by its object name, not by the resource path used to load it.
    sprite->SetAtlasName("MainAtlas");
    sprite->SetSpriteName("Coin");
    sprite->MakePixelPerfect();
    EXPECT_EQ(sprite->Size(), (IntVector2{64, 32}));

    // The sprite outlives its atlas here and must then resolve to null rather than keep a stale
    // pointer.
    atlasObject.reset();
    EXPECT_EQ(sprite->GetAtlas(), nullptr);
    Log::SetSinkEnabled(true);
}

}  // namespace
