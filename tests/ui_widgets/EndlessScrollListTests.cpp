/*
 * Checks a scroll list that shows many items with a few reused holders. Moving the panel's clip
 * changes the list's start line, and the list then binds new items to the holders that left the
 * view, through an adapter that records each bind. The holders form a ring: Pointer() tells which
 * one stands at the top left, so a scroll moves the pointer instead of shifting the holders. A
 * test builds the view, starts it with an item count, scrolls, and compares the binds with the
 * items that should have come into view.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "ui/EndlessScrollList.h"
#include "ui_widgets/WidgetTestSupport.h"

using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using game::EndlessScrollListWrapper;

namespace {

// Makes plain widget holders and records every bind as (holder name, item index).
class RecordingAdapter : public engine::Component, public game::EndlessScrollAdapter {
public:
    // Read through GetItemCount, so a test changes the number of items here and then calls
    // Refresh.
    int count = 0;
    std::vector<std::pair<std::string, int>> binds;

    int GetItemCount() override { return count; }
    Transform* CreateViewHolder(engine::ui::ScrollView&, SceneObject& parent) override {
        // The parent's child count goes into the name, so holders added one after another can be
        // told apart in the recorded binds.
        SceneObject* holder = GetRuntime().CreateObject(
            "Holder" + std::to_string(parent.GetTransform().ChildCount()), &parent.GetTransform());
        holder->AddComponent<engine::ui::Widget>();
        return &holder->GetTransform();
    }
    void ActivateViewHolder(Transform& holder) override { holder.Object().SetActive(true); }
    void BindViewHolder(Transform& holder, int itemIndex) override {
        binds.emplace_back(holder.Object().Name(), itemIndex);
    }
    void DeactivateViewHolder(Transform& holder) override { holder.Object().SetActive(false); }
};

// A clipping scroll view of the given view height with the list on a child object.
class ScrollListFixture : public ::testing::Test {
protected:
    // Can be called again within one test: the fields then point to the newest view, while the
    // earlier ones stay in the runtime.
    void Build(float viewHeight, int perLine, float cellHeight) {
        view = runtime.CreateObject("Scroll");
        panel = view->AddComponent<engine::ui::Panel>();
        panel->SetClipping(true);
        panel->SetBaseClipRegion(engine::Vector4(0.0f, 0.0f, 300.0f, viewHeight));
        view->AddComponent<engine::ui::ScrollView>();
        adapter = view->AddComponent<RecordingAdapter>();
        list = runtime.CreateObject("List", &view->GetTransform())
                   ->AddComponent<EndlessScrollListWrapper>();
        list->SetLayout(perLine, 100.0f, cellHeight);
    }
    // Init has to succeed before the adapter is set. The clip offset is read last, because the
    // scrolling helper measures from the top position the list has settled on.
    void Start(int items) {
        adapter->count = items;
        ASSERT_TRUE(list->Init());
        list->SetAdapter(adapter);
        topClip = panel->ClipOffset().y;
    }
    // Moves the clip as a drag would, a little past the top of line.
    void ScrollToLine(int line) {
        const float cell = list->CellHeight();
        panel->SetClipOffset({0.0f, topClip - cell * (static_cast<float>(line) + 0.75f)});
    }
    int ActiveHolders() const {
        int active = 0;
        for (std::size_t i = 0; i < list->HolderCount(); ++i) {
            active += list->Holder(i)->Object().ActiveSelf() ? 1 : 0;
        }
        return active;
    }
    std::vector<int> BoundItems() const {
        std::vector<int> items;
        for (const auto& bind : adapter->binds) {
            items.push_back(bind.second);
        }
        return items;
    }

    test_support::LogCapture log;
    engine::Runtime runtime;
    SceneObject* view = nullptr;
    engine::ui::Panel* panel = nullptr;
    RecordingAdapter* adapter = nullptr;
    EndlessScrollListWrapper* list = nullptr;
    float topClip = 0.0f;
};

// 1000 / 200 is 5, plus 2 makes 7. The halves go to the even neighbour: 2.5 becomes 2 and gives 4,
// while 3.5 becomes 4 and gives 6. With one item per line, holders and lines are equal in number.
TEST_F(ScrollListFixture, HolderLinesAreTheViewInCellsRoundedHalfToEvenPlusTwo) {
    struct Case {
        float view, cell;
        int lines;
    };
    for (const Case& c : {Case{1000, 200, 7}, Case{500, 200, 4}, Case{700, 200, 6}}) {
        Build(c.view, 1, c.cell);
        Start(100);
        EXPECT_EQ(list->TargetLineCount(), c.lines) << c.view;
        EXPECT_EQ(list->HolderCount(), static_cast<std::size_t>(c.lines));
    }
}

// Seven lines of two make 14 holders, but only the three with an item are active. All items fit in
// the view, so the highest start line is 0.
TEST_F(ScrollListFixture, FewItemsActivateOnlyTheirHolders) {
    Build(1000, 2, 200);
    Start(3);
    EXPECT_EQ(list->HolderCount(), 14u);
    EXPECT_EQ(ActiveHolders(), 3);
    EXPECT_EQ(list->MaxLineIndex(), 0);
    EXPECT_EQ(BoundItems(), (std::vector<int>{0, 1, 2}));
    // Line 1 holds the one item left, at the left of its line.
    const engine::Vector3 first = list->Holder(0)->LocalPosition();
    const engine::Vector3 third = list->Holder(2)->LocalPosition();
    EXPECT_FLOAT_EQ(third.x, first.x);
    EXPECT_FLOAT_EQ(third.y, first.y - 200.0f);
}

// 600 / 200 + 2 gives 5 lines, or 15 holders. The 30 items fill 10 lines, so the start line can go
// up to 10 - 5 = 5. One line down, holders 0 to 2 take items 15 to 17 and the pointer moves on by
// 3; scrolling back gives them items 0 to 2 again.
TEST_F(ScrollListFixture, ScrollingOneLineRebindsOnlyTheNewBottomLine) {
    Build(600, 3, 200);
    Start(30);
    ASSERT_EQ(list->BufferSize(), 15);
    ASSERT_EQ(list->MaxLineIndex(), 5);
    EXPECT_EQ(list->Pointer(), 0);
    // Holder 12 is the first one of the fifth and last line, as 4 * 3 = 12.
    const float bottomLineY = list->Holder(12)->LocalPosition().y;

    adapter->binds.clear();
    ScrollToLine(1);
    EXPECT_EQ(list->CurrentStartLineIndex(), 1);
    EXPECT_EQ(list->Pointer(), 3);
    EXPECT_EQ(BoundItems(), (std::vector<int>{15, 16, 17}));
    // The holders that showed the old top line move below the old bottom line.
    EXPECT_EQ(adapter->binds[0].first, list->Holder(0)->Object().Name());
    EXPECT_FLOAT_EQ(list->Holder(0)->LocalPosition().y, bottomLineY - 200.0f);

    adapter->binds.clear();
    ScrollToLine(0);
    EXPECT_EQ(list->Pointer(), 0);
    EXPECT_EQ(BoundItems(), (std::vector<int>{0, 1, 2}));
}

// 31 items need 11 lines, so the start line stops at 11 - 5 = 6 and the first item shown is 6 * 3
// = 18. Items 18 to 30 make 13 binds for 15 holders. The pointer wraps round the ring: 18 % 15 =
// 3.
TEST_F(ScrollListFixture, AFlingRebindsEveryLineAndStaysInsideTheItems) {
    Build(600, 3, 200);
    Start(31);
    adapter->binds.clear();
    ScrollToLine(40);  // Far past the end: the start line is clamped.
    EXPECT_EQ(list->CurrentStartLineIndex(), list->MaxLineIndex());
    EXPECT_EQ(list->MaxLineIndex(), 6);
    const std::vector<int> items = BoundItems();
    ASSERT_EQ(items.size(), 13u);  // Lines 6 to 10, the last holding one item.
    EXPECT_EQ(items.front(), 18);
    EXPECT_EQ(items.back(), 30);
    EXPECT_EQ(list->Pointer(), (6 * 3) % 15);
}

TEST_F(ScrollListFixture, RefreshReturnsToTheTopAndZeroItemsChangeNothing) {
    Build(600, 3, 200);
    Start(30);
    const engine::Vector2 clipAtTop = panel->ClipOffset();
    ScrollToLine(3);
    list->Refresh();
    EXPECT_EQ(panel->ClipOffset(), clipAtTop);
    EXPECT_EQ(list->CurrentStartLineIndex(), 0);
    EXPECT_EQ(list->Pointer(), 0);

    ScrollToLine(2);
    const float topBound = list->TopBound()->GetTransform().LocalPosition().y;
    adapter->binds.clear();
    adapter->count = 0;
    list->Refresh();
    EXPECT_TRUE(adapter->binds.empty());
    EXPECT_EQ(ActiveHolders(), 15);
    EXPECT_FLOAT_EQ(list->TopBound()->GetTransform().LocalPosition().y, topBound);
    EXPECT_EQ(list->CurrentStartLineIndex(), 2);
}

// No items per line, no cell height and a negative count are each refused with one logged error.
// Setting the adapter after the failed Init must not create holders either.
TEST_F(ScrollListFixture, UnusableLayoutIsRefused) {
    struct Case {
        int perLine;
        float cell;
    };
    for (const Case& c : {Case{0, 200}, Case{3, 0}, Case{-1, 200}}) {
        Build(600, c.perLine, c.cell);
        adapter->count = 10;
        EXPECT_FALSE(list->Init());
        list->SetAdapter(adapter);
        EXPECT_EQ(list->HolderCount(), 0u);
    }
    EXPECT_EQ(log.Errors(EndlessScrollListWrapper::kErrorLayout), 3);
}

// Ten lines of 200 make the content 2000 high, and the bounds sit at its ends, 1000 above and
// below the centre. Their width is that of a line: 3 * 100 = 300.
TEST_F(ScrollListFixture, TheBoundsSpanTheContent) {
    Build(600, 3, 200);
    Start(30);
    EXPECT_FLOAT_EQ(list->TopBound()->GetTransform().LocalPosition().y, 1000.0f);
    EXPECT_FLOAT_EQ(list->BottomBound()->GetTransform().LocalPosition().y, -1000.0f);
    EXPECT_EQ(list->TopBound()->Layer(), 5);
    EXPECT_EQ(list->TopBound()->GetComponent<engine::ui::Widget>()->Width(), 300);
}

}  // namespace

namespace {

// A list set up while its object is inactive never wakes, so its destroy hook never runs; the
// panel it follows must not call into it once it is freed.
TEST(EndlessScrollListLifetime, APanelOutlivingAListThatNeverWokeDoesNotCallIntoIt) {
    test_support::LogCapture log;
    engine::Runtime runtime;
    SceneObject* view = runtime.CreateObject("Scroll");
    auto* panel = view->AddComponent<engine::ui::Panel>();
    panel->SetClipping(true);
    panel->SetBaseClipRegion(engine::Vector4(0.0f, 0.0f, 300.0f, 300.0f));
    view->AddComponent<engine::ui::ScrollView>();
    SceneObject* listObject = runtime.CreateObject("List", &view->GetTransform());
    // Has to come before the component is added, as on an active object the list could wake.
    listObject->SetActive(false);
    auto* list = listObject->AddComponent<EndlessScrollListWrapper>();
    list->SetLayout(1, 100.0f, 100.0f);
    // Init works on the inactive object and ties the list to the panel, which is the link this
    // test is about.
    ASSERT_TRUE(list->Init());

    // The step after the destroy lets the runtime free the object, so the clip change below
    // happens when the list no longer exists.
    runtime.Destroy(listObject);
    runtime.Step(0.02f);
    // Under the address sanitizer a call into the freed list fails here.
    panel->SetClipOffset(Vector2(0.0f, 50.0f));
    // There is no value to compare: getting this far without a crash is the result.
    SUCCEED();
}

}  // namespace
