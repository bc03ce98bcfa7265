/*
 * Scrolls a list of rows by drags, scroll bar and direct calls, and checks where the content ends
 * up. Moving the view shifts its transform and the panel's clip offset by opposite amounts, so the
 * content slides while the visible window stays put. Gestures go through UiDriver, and springs
 * need further steps afterwards to settle. Later tests cover snapping to a row, a view scaled to
 * zero and a NaN scroll bar value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "engine/ui/Grid.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiDriver.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A vertical list of ten 100-unit rows in a view 300 high.
class ScrollTest : public UiFixture {
protected:
    ScrollTest() {
        viewObject = Make("View", nullptr);
        panel = viewObject->AddComponent<Panel>();
        panel->SetClipping(true);
        panel->SetBaseClipRegion(Vector4(glm::vec4(0.0f, 0.0f, 300.0f, 300.0f)));
        view = viewObject->AddComponent<ScrollView>();
        centre = viewObject->AddComponent<CenterOnChild>();
        // Off by default so that drags in the plain scrolling tests do not snap to a row; the
        // centring tests turn it on.
        centre->SetEnabled(false);
        // At y 100 the first row spans 50..150, so its top edge meets the top of the view, which
        // spans -150..150.
        SceneObject* gridObject = Make("Grid", viewObject, {0.0f, 100.0f});
        grid = gridObject->AddComponent<Grid>();
        grid->SetCellSize(300.0f, 100.0f);
        grid->SetArrangement(Grid::Arrangement::Vertical);
        for (int i = 0; i < 10; ++i) {
            Widget* row = MakeWidget("Row" + std::to_string(i), gridObject, {}, 100);
            row->SetWidth(300);
            row->Object().AddComponent<DragScrollView>();
        }
        // The rows were all made at the same spot; this spreads them into their cells.
        grid->Reposition();
    }

    // How far the content has moved up: 0 shows the first row, and 700 the last, as 1000 units of
    // rows less 300 of view leave 700 to scroll.
    float Top() const { return view->GetTransform().LocalPosition().y; }

    SceneObject* viewObject = nullptr;
    Panel* panel = nullptr;
    ScrollView* view = nullptr;
    CenterOnChild* centre = nullptr;
    Grid* grid = nullptr;
};

TEST_F(ScrollTest, GridPlacesRowsDownwards) {
    EXPECT_NEAR(grid->GetTransform().GetChild(3)->LocalPosition().y, -300.0f, 1e-4f);
    const auto bounds = view->ContentBounds();
    ASSERT_TRUE(bounds.has_value());
    // Row 9 is centred at 100 - 900 = -800, so its lower edge is at -850.
    EXPECT_EQ(*bounds, Rect::MinMaxRect(-150.0f, -850.0f, 150.0f, 150.0f));
}

TEST_F(ScrollTest, DragMovesContentAndClipTogetherThenSpringsBackInside) {
    UiDriver driver(runtime, *camera);
    int clipMoves = 0;
    panel->OnClipMove.Add([&] { ++clipMoves; });
    // Dragging down past the top opens a gap; on release it springs back to the top.
    ASSERT_TRUE(driver.Drag("UiRoot/View/Grid/Row1", {0.0f, -120.0f}));
    EXPECT_GT(clipMoves, 0);
    // The whole drag is applied even past the edge; only the release starts the way back.
    EXPECT_NEAR(Top(), -120.0f, 1e-3f);
    EXPECT_NEAR(panel->ClipOffset().y, 120.0f, 1e-3f);
    EXPECT_TRUE(view->IsSpringing());
    driver.Step(120);
    EXPECT_FALSE(view->IsSpringing());
    EXPECT_NEAR(Top(), 0.0f, 1e-3f);
    EXPECT_NEAR(panel->ClipOffset().y, 0.0f, 1e-3f);

    // Within bounds nothing springs.
    ASSERT_TRUE(driver.Drag("UiRoot/View/Grid/Row1", {0.0f, 200.0f}));
    EXPECT_FALSE(view->IsSpringing());
    EXPECT_NEAR(view->DragAmount().y, 200.0f / 700.0f, 1e-4f);

    // Far past the bottom, an instant restriction clamps to the last row.
    view->MoveRelative({0.0f, 5000.0f});
    // Returns true when it had to move the content, so the same call again gives false.
    EXPECT_TRUE(view->RestrictWithinBounds(true));
    EXPECT_NEAR(Top(), 700.0f, 1e-3f);
    EXPECT_NEAR(view->DragAmount().y, 1.0f, 1e-4f);
    EXPECT_FALSE(view->RestrictWithinBounds(true));
}

TEST_F(ScrollTest, ContentThatFitsDoesNotScroll) {
    // Three rows remain, 300 units high, exactly the height of the view.
    for (int i = 3; i < 10; ++i) {
        grid->GetTransform().GetChild(static_cast<std::size_t>(i))->Object().SetActive(false);
    }
    grid->Reposition();
    UiDriver driver(runtime, *camera);
    ASSERT_TRUE(driver.Drag("UiRoot/View/Grid/Row1", {0.0f, 150.0f}));
    EXPECT_NEAR(Top(), 0.0f, 1e-3f);
}

TEST_F(ScrollTest, CenterOnChildSnapsToNearestRowAndReportsIt) {
    centre->SetEnabled(true);
    std::vector<int> centred;
    int finished = 0;
    centre->OnCenter.Add([&](int index) { centred.push_back(index); });
    centre->OnFinished.Add([&] { ++finished; });
    UiDriver driver(runtime, *camera);
    // Row r sits at y 100 - 100 r; dragging up 330 brings row 4 (at y -300 + 330 = 30) nearest.
    ASSERT_TRUE(driver.Drag("UiRoot/View/Grid/Row1", {0.0f, 330.0f}));
    EXPECT_EQ(centred, (std::vector<int>{4}));
    driver.Step(120);
    EXPECT_EQ(finished, 1);
    // Row 4 lies at -300, so it is centred when the content is 300 up, 30 back from where the drag
    // left it.
    EXPECT_NEAR(Top(), 300.0f, 1e-3f);
    EXPECT_EQ(centre->Centered(), driver.Find("UiRoot/View/Grid/Row4"));
}

TEST_F(ScrollTest, ScrollBarFollowsTheViewAndMovesIt) {
    auto* barObject = Make("Bar", nullptr, {400.0f, 0.0f});
    auto* barWidget = barObject->AddComponent<Widget>();
    barWidget->SetSize(20, 300);
    auto* bar = barObject->AddComponent<ScrollBar>();
    bar->SetDirection(ScrollBar::Direction::Vertical);
    view->SetScrollBars(nullptr, bar);
    view->MoveRelative({0.0f, 350.0f});
    // 350 of the 700 units that can be scrolled is one half.
    EXPECT_NEAR(bar->Value(), 0.5f, 1e-4f);
    // The link works both ways: the bar followed the view above, and now the view follows the bar.
    bar->SetValue(1.0f);
    EXPECT_NEAR(Top(), 700.0f, 1e-3f);

    // Pressing the bar's top quarter sets a quarter.
    UiDriver driver(runtime, *camera);
    // The bar is 300 high around y 0, so its top is at 150 and y 75 lies (150 - 75) / 300 = 0.25
    // of the way down.
    driver.ClickAt(Screen({400.0f, 75.0f}));
    EXPECT_NEAR(bar->Value(), 0.25f, 1e-3f);
}

TEST_F(ScrollTest, CenteringAViewScaledToNothingLeavesItsPoseFinite) {
    centre->SetEnabled(true);
    // With no scale left, a world distance has no finite counterpart in the view's local space,
    // and centring must not write such a result to the pose or the clip offset.
    viewObject->GetTransform().SetLocalScale(Vector3::Zero());
    centre->CenterOn(*grid->GetTransform().GetChild(4));
    runtime.Step(0.1f);
    const Vector3 position = view->GetTransform().LocalPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    EXPECT_TRUE(std::isfinite(panel->ClipOffset().x) && std::isfinite(panel->ClipOffset().y));
}

}  // namespace

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using ScrollBarNumbersTest = UiFixture;

TEST_F(ScrollBarNumbersTest, ANaNValueIsRefusedAndRaisesNoChange) {
    auto* bar = Make("Bar", nullptr)->AddComponent<ui::ScrollBar>();
    bar->SetValue(0.25f);
    int changes = 0;
    bar->OnChange.Add([&] { ++changes; });
    // The bar must keep its old value: a stored NaN would spread to whatever is computed from it.
    bar->SetValue(kNaN);
    EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
    EXPECT_EQ(changes, 0);
}

}  // namespace
