#include <gmock/gmock.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/flow/LevelManager.h"
#include "engine/Random.h"
#include "player_handtools/ToolViewsFixture.h"

namespace game::held_test {
namespace {

using ::testing::IsEmpty;

// The level's lawn: the ground objects it owns, its cuts and regrows.
class TestLawn : public engine::Trackable, public ILawnGrass {
public:
    bool IsLawnGround(const engine::SceneObject& object) const override {
        return ground.count(&object) > 0;
    }
    bool TryTrimGrass(const engine::Vector3& point) override {
        trims.push_back(point);
        return overgrown > 0 && overgrown-- > 0;
    }
    void Regrow(const engine::Vector3& point) override { regrows.push_back(point); }

    std::set<const engine::SceneObject*> ground;
    int overgrown = 0;  // Cuts that still change a tile.
    std::vector<engine::Vector3> trims;
    std::vector<engine::Vector3> regrows;
};

class TestParticles : public engine::Component, public IParticleEffect {
public:
    void Play() override { playing = true; }
    void Stop() override {
        playing = false;
        ++stops;
    }
    bool IsPlaying() const override { return playing; }
    bool playing = false;
    int stops = 0;
};

// The level's environment, handing out the lawn set for it.
class TestEnvironment : public engine::Component,
                        public IEnvironmentManager,
                        public ILevelLawnSource {
public:
    void Initialize() override {}
    void PostLoad() override {}
    void Tick(float) override {}
    void Shutdown() override {}
    void UpdateGrass(int) override {}
    ILawnGrass* LevelLawnGrass() const override { return levelLawn; }
    static inline ILawnGrass* levelLawn = nullptr;
};

// A raised lawn in front of the player, where the tools' ray (2 m, 15 % up from the bottom of
// the view) meets it; a path beside it that is not lawn.
class LawnToolView : public ToolViewsTest {
protected:
    LawnToolView() {
        engine::ComponentRegistry::Register<TestParticles>("TestParticles");
        ground = testing::AddBox(runtime, "Lawn", engine::Vector3(0, 0.5f, -1.5f),
                                 engine::Vector3(3, 1, 3));
        lawn.ground.insert(ground);
    }
    template <class Kind>
    Kind& EquipOnLawn(const char* item) {
        auto& kind = Equip<Kind>(item);
        kind.ToolView()->SetLawn(&lawn);
        ui->events.clear();
        PastTheDelay();
        return kind;
    }

    TestLawn lawn;
    engine::SceneObject* ground = nullptr;
};

TEST_F(LawnToolView, TheRakeRegrowsTheAimedLawnEveryTenthOfASecondWhileInUse) {
    auto& rake = EquipOnLawn<RakeHeldItemController>("rake");
    RakeToolController& tool = *rake.ToolView();
    EXPECT_TRUE(tool.HitOnLawn());
    EXPECT_NEAR(tool.HitPoint().y, 1.0f, 1e-3f);  // On the lawn's top.
    Seconds(1.0f);
    EXPECT_THAT(lawn.regrows, IsEmpty());  // Idle: the lawn is only aimed at.

    SendPlayerEvent("StartUse");
    ASSERT_TRUE(In(rake, rake.Action()));
    Seconds(1.0f);
    EXPECT_GE(lawn.regrows.size(), 9u);
    EXPECT_LE(lawn.regrows.size(), 11u);
    EXPECT_NEAR(lawn.regrows.back().z, tool.HitPoint().z, 1e-4f);
    EXPECT_THAT(ui->events, IsEmpty());  // No hint, no progress.
    EXPECT_THAT(ui->progresses, IsEmpty());

    // Ground that is not lawn (a path): nothing more is regrown.
    lawn.ground.clear();
    Seconds(0.3f);
    const std::size_t regrown = lawn.regrows.size();
    Seconds(1.0f);
    EXPECT_FALSE(tool.HitOnLawn());
    EXPECT_EQ(lawn.regrows.size(), regrown);
}

TEST_F(LawnToolView, TheRakePlaysOneOfTwoSoundsOnItsAnimationEvent) {
    auto& rake = EquipOnLawn<RakeHeldItemController>("rake");
    engine::Random::Seed(3);
    std::set<int> drawn;
    for (int i = 0; i < 20; ++i) {
        const int before = rake.ToolView()->LastRakeSoundIndex();
        const int stopsBefore = Stops("raking_leaves_" + std::to_string(before));
        rake.View()->OnAnimationEvent("raking");
        // The last sound is stopped first (the first time "raking_leaves_0", never played).
        EXPECT_EQ(Stops("raking_leaves_" + std::to_string(before)), stopsBefore + 1);
        drawn.insert(rake.ToolView()->LastRakeSoundIndex());
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1}));
    EXPECT_EQ(Plays("raking_leaves_0") + Plays("raking_leaves_1"), 20);
}

TEST_F(LawnToolView, TheTrimmerCutsWhileInUseAndItsParticlesFollowTheCuts) {
    auto& trimmer = EquipOnLawn<GrassTrimmerHeldItemController>("trimmer");
    GrassTrimmerToolController& tool = *trimmer.ToolView();
    auto* particles = dynamic_cast<TestParticles*>(tool.GrassParticles());
    ASSERT_NE(particles, nullptr);
    Seconds(1.0f);
    EXPECT_THAT(lawn.trims, IsEmpty());

    lawn.overgrown = 3;
    SendPlayerEvent("StartUse");
    EXPECT_EQ(Plays("grass_trimmer_action_loop"), 1);
    EXPECT_TRUE(tool.Spinning());
    Frames(1);
    EXPECT_EQ(lawn.trims.size(), 1u);  // The trim timer had run out.
    EXPECT_TRUE(particles->playing);
    Seconds(0.25f);  // Two more cuts, every 0.1 s.
    EXPECT_EQ(lawn.trims.size(), 3u);
    EXPECT_TRUE(particles->playing);
    // Tiles already cut: the particles stop 0.2 s after the last real cut.
    Seconds(0.15f);
    EXPECT_TRUE(particles->playing);
    Seconds(0.15f);
    EXPECT_FALSE(particles->playing);
    EXPECT_GT(lawn.trims.size(), 3u);  // Tried on, every 0.1 s.

    // Letting go stops the particles at once, the spin where it is and the loop with a fade.
    lawn.overgrown = 100;
    Seconds(0.2f);
    ASSERT_TRUE(particles->playing);
    engine::Transform* head = tool.BladeTransform();
    ASSERT_NE(head, nullptr);
    SendPlayerEvent("StopUse");
    EXPECT_FALSE(tool.Spinning());
    const engine::Vector3 angle = head->LocalEulerAngles();
    Frames(1);
    EXPECT_FALSE(particles->playing);
    Seconds(0.5f);
    EXPECT_NEAR(head->LocalEulerAngles().y, angle.y, 1e-3f);
    const std::size_t trims = lawn.trims.size();
    Seconds(0.5f);
    EXPECT_EQ(lawn.trims.size(), trims);
    // The press stopped the loop before starting it (not playing: a warning) and the release
    // stopped it again.
    EXPECT_EQ(Stops("grass_trimmer_action_loop"), 2);
}

TEST_F(LawnToolView, TheTrimmerHeadSpinsWhileInUse) {
    auto& trimmer = EquipOnLawn<GrassTrimmerHeldItemController>("trimmer");
    engine::Transform* head = trimmer.ToolView()->BladeTransform();
    ASSERT_NE(head, nullptr);
    SendPlayerEvent("StartUse");
    // A turn of -360 degrees every 0.1 s: -60 degrees a frame, without end.
    for (int i = 0; i < 12; ++i) {
        const float before = head->LocalEulerAngles().y;
        Frames(1);
        const float turned = std::fmod(before - head->LocalEulerAngles().y + 720.0f, 360.0f);
        EXPECT_NEAR(turned, 60.0f, 0.5f) << "frame " << i;
    }
    EXPECT_TRUE(trimmer.ToolView()->Spinning());
}

TEST_F(LawnToolView, TheToolsTakeTheLawnOfTheRunningLevelsEnvironment) {
    engine::ComponentRegistry::Register<TestEnvironment>(
        std::string(GameplayManager::kEnvironmentManager));
    TestEnvironment::levelLawn = &lawn;
    auto* level = runtime.CreateObject("Level")->AddComponent<LevelManager>();
    level->MakeInstance();
    level->StartLevel();
    auto& rake = Equip<RakeHeldItemController>("rake");
    EXPECT_EQ(rake.ToolView()->Lawn(), &lawn);
    PastTheDelay();
    SendPlayerEvent("StartUse");
    Seconds(0.5f);
    EXPECT_FALSE(lawn.regrows.empty());
    TestEnvironment::levelLawn = nullptr;
}

TEST_F(LawnToolView, WithoutALawnTheToolsOnlyAnimate) {
    auto& rake = Equip<RakeHeldItemController>("rake");
    EXPECT_EQ(rake.ToolView()->Lawn(), nullptr);  // No level, no lawn.
    PastTheDelay();
    SendPlayerEvent("StartUse");
    Seconds(1.0f);
    EXPECT_FALSE(rake.ToolView()->HitOnLawn());
    EXPECT_THAT(lawn.regrows, IsEmpty());

    auto& trimmer = Equip<GrassTrimmerHeldItemController>("trimmer");
    PastTheDelay();
    SendPlayerEvent("StartUse");
    Seconds(1.0f);
    EXPECT_TRUE(trimmer.ToolView()->Spinning());
    EXPECT_THAT(lawn.trims, IsEmpty());
}

}  // namespace
}  // namespace game::held_test
