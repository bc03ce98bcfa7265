/*
 * Runs two runtimes side by side and checks that roots and atlases looked up through one do not
 * come from the other, while a lookup that names no runtime uses the newest.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Sprite.h"

using namespace engine;
using namespace engine::ui;

namespace {

using UiOfTwoRuntimes = UiFixture;

TEST_F(UiOfTwoRuntimes, RootsAndAtlasesAreFoundOnlyInTheirRuntime) {
    Runtime other;
    UiRoot* otherRoot = other.CreateObject("UiRoot")->AddComponent<UiRoot>();
    other.CreateObject("Icons")->AddComponent<Atlas>()->AddSprite("Coin", {8, 8});

    EXPECT_EQ(UiRoot::All(runtime), (std::vector<UiRoot*>{root}));
    EXPECT_EQ(UiRoot::All(other), (std::vector<UiRoot*>{otherRoot}));
    EXPECT_EQ(UiRoot::All(), (std::vector<UiRoot*>{otherRoot}));  // The newest is current.

    auto* sprite = Make("Sprite", nullptr)->AddComponent<Sprite>();
    sprite->SetAtlasName("Icons");
    EXPECT_EQ(sprite->GetAtlas(), nullptr);
    EXPECT_EQ(Atlas::Find(runtime, "Icons"), nullptr);
    EXPECT_NE(Atlas::Find("Icons"), nullptr);

    // Once its own runtime has an atlas of that name, the sprite finds it without being told the
    // name again.
    runtime.CreateObject("Icons")->AddComponent<Atlas>();
    EXPECT_EQ(&sprite->GetAtlas()->GetRuntime(), &runtime);
}

}  // namespace
