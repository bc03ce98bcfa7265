/*
 * Runs the paint and putty buckets through the interaction cycle of BeginInteract, repeated
 * UpdateInteract and CompleteInteract, then reads back the takes left, the paint's height, the
 * hints and the interaction type. The fixture builds a bucket with a child paint mesh inside a
 * PreviewWorld, and a listener counts the update messages that completed takes send. Buckets get
 * their state either from Init or from Load, so a loading test must ask for one that has not been
 * initialised. The level tests step the runtime before reading the height, and a table at the end
 * checks the height rule alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "house/buckets/BucketPlacedControllers.h"
#include "house_previews/PreviewFixtures.h"

namespace game::test {
namespace {

namespace IT = InteractionTool;

using PaintBucket = PaintBucketPlacedController;
using PuttyBucket = PuttyBucketPlacedController;

// Counts the Updated messages on the surface-placing channel and keeps the sender of the latest
// one. It is subscribed exactly as long as it lives, so a test sees just the messages sent after
// its fixture was built.
class UpdatedMessages : public engine::Trackable, public IGameEventListener {
public:
    UpdatedMessages() {
        GameEventsManager::Instance().Subscribe(GameEventChannel::SurfacePlacingUpdateEvents, this);
    }
    ~UpdatedMessages() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::SurfacePlacingUpdateEvents,
                                                  this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        // The cast gives null for a message of another type, and other update types fail the
        // second test, so neither changes the count.
        const auto* typed = dynamic_cast<const SurfacePlacingUpdateMessage*>(&message);
        if (typed != nullptr && typed->UpdateType == SurfacePlacingUpdateType::Updated) {
            ++count;
            last = typed->SurfacePlacingItemPlacedController;
        }
    }
    int count = 0;
    SurfacePlacingItemPlacedController* last = nullptr;
};

class PaintBucketTest : public ::testing::Test {
protected:
    // Pass false for init when the test calls Load itself; the bucket then has its mesh and take
    // length but no item yet.
    PaintBucket* NewBucket(bool init = true) {
        engine::SceneObject* object = world.runtime.CreateObject("PaintBucket");
        engine::SceneObject* paint = world.runtime.CreateObject("Paint", &object->GetTransform());
        // 0.4 differs on purpose from the 0.46 that PaintLevelHeight gives for a full bucket, so a
        // test can tell whether Init moved the paint.
        paint->GetTransform().SetLocalPosition({0, 0.4f, 0});
        auto* renderer = paint->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<engine::Material>());
        auto* bucket = object->AddComponent<PaintBucket>();
        bucket->GetPaintInteractTime = 3.0f;
        bucket->TargetMeshRenderer = engine::Handle<engine::MeshRenderer>(renderer);
        if (init) {
            bucket->Init(PreviewWorld::Item("paint_blue"), false, nullptr);
        }
        return bucket;
    }
    // Completes one whole take: at coefficient 1, six half-second updates fill the 3 seconds.
    // BeginInteract has to come first, because UpdateInteract returns 0 when nothing has begun and
    // the loop would then never end.
    static void TakePaint(PaintBucket* bucket, float coefficient = 1.0f) {
        bucket->BeginInteract(coefficient, IT::PaintBucket, nullptr);
        while (bucket->UpdateInteract(0.5f) < 1.0f) {
        }
        bucket->CompleteInteract();
    }
    static float Level(PaintBucket* bucket) {
        return bucket->TargetMeshRenderer->GetTransform().LocalPosition().y;
    }
    // Steps 15 frames of 0.02, or 0.3 seconds, so the paint can reach its new height before Level
    // is read.
    void Settle() {
        for (int frame = 0; frame < 15; ++frame) {
            world.runtime.Step(0.02f);
        }
    }

    // Declared before world, so it is built first and destroyed last, and covers what the world
    // logs while it starts and ends. The listener comes after world and unsubscribes before the
    // world goes.
    LogCapture quiet{engine::LogSeverity::Error};
    PreviewWorld world;
    UpdatedMessages updated;
};

// The paint roller reads a bucket through its paint-bucket interface, found on the bucket's object.
TEST_F(PaintBucketTest, TheRollerReadsTheBucketsPaintTakesAndItem) {
    PaintBucket* bucket = NewBucket();
    const auto* seen = bucket->Object().GetComponent<IPaintBucket>();
    ASSERT_EQ(seen, bucket);
    EXPECT_EQ(seen->PaintColor(), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(seen->MainItem().Name(), "paint_blue");
    TakePaint(bucket);
    EXPECT_EQ(seen->CurrentRetries(), 2);
}

TEST_F(PaintBucketTest, ANewBucketGivesThreeTakesWithAFallingLevelThenRefuses) {
    PaintBucket* bucket = NewBucket();
    EXPECT_EQ(bucket->InteractiveType(), 130);
    EXPECT_EQ(bucket->GetHint(IT::PaintBucket), "ui-hint_collect_the_paint");
    EXPECT_EQ(bucket->GetHint(IT::Hands), "ui-hint_move_item");
    EXPECT_EQ(bucket->CurrentRetries(), 3);
    EXPECT_EQ(bucket->Color, engine::Color(0, 0, 1, 1));
    EXPECT_EQ(bucket->TargetMeshRenderer->Materials()[0]->GetMainColor(),
              engine::Color(0, 0, 1, 1));
    EXPECT_NEAR(Level(bucket), 0.4f, 1e-6f) << "a new bucket keeps the resource's level";

    // Heights for two and one takes left of three. The span from 0.028 to 0.46 is 0.432, so each
    // take lowers the paint by 0.144: 0.46, 0.316, 0.172.
    const float levels[] = {0.316f, 0.172f};
    for (int take = 0; take < 2; ++take) {
        TakePaint(bucket);
        Settle();
        EXPECT_EQ(bucket->CurrentRetries(), 2 - take);
        EXPECT_NEAR(Level(bucket), levels[take], 1e-4f) << "take " << take + 1;
    }
    TakePaint(bucket);
    EXPECT_EQ(bucket->CurrentRetries(), 0);
    EXPECT_FALSE(bucket->TargetMeshRenderer->Object().ActiveSelf()) << "empty: paint hidden";
    TakePaint(bucket);  // The roller refuses an empty bucket; a take that still lands stays at 0.
    EXPECT_EQ(bucket->CurrentRetries(), 0);
    // Four completed takes, four messages: the one that found the bucket empty is announced too.
    EXPECT_EQ(updated.count, 4);
    EXPECT_EQ(updated.last, bucket) << "the manager hears which item changed";
}

TEST_F(PaintBucketTest, TakesLeftSurviveSavingAndLoading) {
    PaintBucket* bucket = NewBucket();
    TakePaint(bucket);
    const engine::Json stored = bucket->Record().Write();
    EXPECT_EQ(stored.at("paint_bucket_retries_left"), 2);

    // This bucket never saw Init, so its takes, colour and paint height must all come from the
    // record and the item named in it.
    PaintBucket* loaded = NewBucket(false);
    loaded->Load(SurfacePlacingItemSaveModel(stored), nullptr);
    Settle();
    EXPECT_EQ(loaded->CurrentRetries(), 2);
    EXPECT_NEAR(Level(loaded), 0.316f, 1e-4f);
    EXPECT_EQ(loaded->Color, engine::Color(0, 0, 1, 1));
    EXPECT_EQ(loaded->TargetMeshRenderer->Materials()[0]->GetMainColor(),
              engine::Color(0, 0, 1, 1));
}

// A missing take count is read as 0 and not as the full three, and the paint is hidden just as
// after the last take.
TEST_F(PaintBucketTest, ARecordWithoutTakesLoadsEmpty) {
    PaintBucket* loaded = NewBucket(false);
    loaded->Load(SurfacePlacingItemSaveModel(
                     engine::Json::parse(R"({"item_name": "paint_blue", "is_free": false})")),
                 nullptr);
    EXPECT_EQ(loaded->CurrentRetries(), 0);
    EXPECT_FALSE(loaded->TargetMeshRenderer->Object().ActiveSelf());
}

// The coefficient multiplies the speed: 0.75 seconds at 2 is 1.5 of the 3 seconds, so progress is
// 0.5, then 1, and it stays at 1 afterwards.
TEST_F(PaintBucketTest, ATakeRunsAtTheToolsCoefficient) {
    PaintBucket* bucket = NewBucket();
    EXPECT_EQ(bucket->UpdateInteract(1.0f), 0.0f) << "nothing begun";
    bucket->BeginInteract(2.0f, IT::PaintBucket, nullptr);
    EXPECT_NEAR(bucket->UpdateInteract(0.75f), 0.5f, 1e-6f);
    EXPECT_NEAR(bucket->UpdateInteract(0.75f), 1.0f, 1e-6f);
    EXPECT_NEAR(bucket->UpdateInteract(0.75f), 1.0f, 1e-6f) << "clamped at the end";
}

// With a length of 0 there is nothing to divide the elapsed time by, so the first update must
// report a finished take, or TakePaint's kind of loop would hang.
TEST_F(PaintBucketTest, ATakeOfNoLengthIsDoneAtOnce) {
    PaintBucket* bucket = NewBucket();
    bucket->GetPaintInteractTime = 0.0f;
    bucket->BeginInteract(1.0f, IT::PaintBucket, nullptr);
    EXPECT_EQ(bucket->UpdateInteract(0.1f), 1.0f);
}

// The hands use a one-second hold instead of the paint time, so 0.5 and then 0.75 seconds add up
// to 1.25. Callers must compare with "at least 1", not "equal to 1".
TEST_F(PaintBucketTest, HoldingTheHandsForASecondMovesItAndNoToolCanUseIt) {
    PaintBucket* bucket = NewBucket();
    bucket->BeginInteract(1.0f, IT::Hands, nullptr);
    EXPECT_NEAR(bucket->UpdateInteract(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(bucket->UpdateInteract(0.75f), 1.25f, 1e-6f) << "not clamped, as the base";
    bucket->CompleteInteract();
    EXPECT_EQ(bucket->InteractiveType(), 1);
    EXPECT_EQ(bucket->CurrentRetries(), 3) << "moving takes no paint";
    EXPECT_EQ(updated.count, 0);
}

TEST_F(PaintBucketTest, PuttyNeverRunsOut) {
    engine::SceneObject* object = world.runtime.CreateObject("PuttyBucket");
    auto* bucket = object->AddComponent<PuttyBucket>();
    bucket->Init(PreviewWorld::Item("putty_bucket"), true, nullptr);
    EXPECT_EQ(bucket->InteractiveType(), 1026);
    EXPECT_EQ(bucket->GetHint(IT::PuttyBucket), "ui-hint_collect_the_putty");
    EXPECT_EQ(bucket->GetHint(IT::PaintBucket), "ui-hint_move_item");
    // Without a field in the resource a putty take lasts 2 seconds, so each second adds 0.5. Ten
    // rounds show that the interaction type stays the same however often putty is taken.
    for (int take = 0; take < 10; ++take) {
        bucket->BeginInteract(1.0f, IT::PuttyBucket, nullptr);
        EXPECT_NEAR(bucket->UpdateInteract(1.0f), 0.5f, 1e-6f);
        EXPECT_NEAR(bucket->UpdateInteract(1.0f), 1.0f, 1e-6f);
        bucket->CompleteInteract();
    }
    EXPECT_EQ(updated.count, 10);
    EXPECT_EQ(bucket->InteractiveType(), 1026);
    // Only the move with the hands changes the type; one second is enough to finish it.
    bucket->BeginInteract(1.0f, IT::Hands, nullptr);
    bucket->UpdateInteract(1.0f);
    bucket->CompleteInteract();
    EXPECT_EQ(bucket->InteractiveType(), 1);
}

TEST_F(PaintBucketTest, ResourceFieldsSetTheTakesTheirLengthAndThePaintSurface) {
    engine::SceneObject* object = world.runtime.CreateObject("PaintBucket");
    engine::SceneObject* paint = world.runtime.CreateObject("Paint", &object->GetTransform());
    auto* renderer = paint->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>());
    auto* bucket = object->AddComponent<PaintBucket>();
    // The fields are read before Init, because Init fills the takes from MaxRetries and paints the
    // mesh that "Paint" names among the children. With a length of 4, one second is then a quarter
    // of a take.
    bucket->ReadFields(engine::Json::parse(
        R"({"GetPaintInteractTime": 4, "MaxRetries": 5, "TargetMeshRenderer": "Paint"})"));
    bucket->Init(PreviewWorld::Item("paint_blue"), false, nullptr);
    EXPECT_EQ(bucket->CurrentRetries(), 5);
    EXPECT_EQ(bucket->TargetMeshRenderer.Get(), renderer);
    EXPECT_EQ(renderer->Materials()[0]->GetMainColor(), engine::Color(0, 0, 1, 1));
    bucket->BeginInteract(1.0f, IT::PaintBucket, nullptr);
    EXPECT_NEAR(bucket->UpdateInteract(1.0f), 0.25f, 1e-6f);

    auto* putty = world.runtime.CreateObject("PuttyBucket")->AddComponent<PuttyBucket>();
    putty->ReadFields(engine::Json::parse(R"({"InteractTime": 0.5})"));
    putty->BeginInteract(1.0f, IT::PuttyBucket, nullptr);
    EXPECT_NEAR(putty->UpdateInteract(0.25f), 0.5f, 1e-6f);
}

// Takes above the maximum count as full (5 of 3 gives 0.46), and a maximum of 0 gives the empty
// height instead of a division by zero.
TEST(PaintLevel, FollowsTheTakesLeft) {
    const struct {
        int takes, max;
        float level;
    } cases[] = {{3, 3, 0.46f},  {2, 3, 0.316f}, {1, 3, 0.172f},
                 {0, 3, 0.028f}, {5, 3, 0.46f},  {1, 0, 0.028f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(PaintLevelHeight(c.takes, c.max), c.level, 1e-5f) << c.takes << "/" << c.max;
    }
}

}  // namespace
}  // namespace game::test
