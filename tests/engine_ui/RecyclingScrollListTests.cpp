#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/RecyclingScrollList.h"
#include "engine/ui/Register.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiDriver.h"

using namespace engine;
using namespace engine::ui;

namespace {

const Json kRowTemplate = Json::parse(R"({
    "name": "Row",
    "components": [
        { "type": "UiWidget", "fields": { "width": 100, "height": 100 } },
        { "type": "UiDragScrollView" }
    ]
})");

std::vector<int> Range(int first, int end) {
    std::vector<int> indices;
    for (int i = first; i < end; ++i) {
        indices.push_back(i);
    }
    return indices;
}

// A list in a clipping scroll view 300 x 500 whose top-left corner is the view's, recording
// the list's signals. Cells are 100 x 100; the layout is set by each test.
class RecyclingListTest : public UiFixture {
protected:
    RecyclingListTest() {
        RegisterUiComponents();
        viewObject = Make("View", nullptr);
        panel = viewObject->AddComponent<Panel>();
        panel->SetClipping(true);
        panel->SetBaseClipRegion(Vector4(glm::vec4(0.0f, 0.0f, 300.0f, 500.0f)));
        view = viewObject->AddComponent<ScrollView>();
        list = Make("List", viewObject, {-150.0f, 250.0f})->AddComponent<RecyclingScrollList>();
        list->SetCellSize(100.0f, 100.0f);
        list->SetArrangement(Grid::Arrangement::Vertical);
        list->OnItemInitialize.Add([this](SceneObject&) { ++initialised; });
        list->OnItemRefresh.Add([this](SceneObject&, int index) { refreshed.push_back(index); });
    }

    // One column scrolling down; a view of 5 rows, so 5 + 1 rows seen and a margin row each side.
    void Column(int count) { ASSERT_TRUE(list->Init(kRowTemplate, count, 0.0f)); }
    // Moves the content up by units (later items come into view).
    void ScrollBy(float units) { view->MoveRelative({0.0f, units}); }
    float ScrolledDown() const { return -panel->ClipOffset().y; }

    SceneObject* viewObject = nullptr;
    Panel* panel = nullptr;
    ScrollView* view = nullptr;
    RecyclingScrollList* list = nullptr;
    int initialised = 0;
    std::vector<int> refreshed;
};

TEST_F(RecyclingListTest, HolderCountStaysBoundedForTenThousandItems) {
    Column(10000);
    EXPECT_EQ(list->GetComponent<Widget>()->Height(), 1000000);
    EXPECT_EQ(list->BoundIndices(), Range(0, 6));
    std::size_t most = list->HolderCount();
    // A slow scroll over the first thousand rows, then jumps through the whole list.
    for (int frame = 0; frame < 2700; ++frame) {
        ScrollBy(37.0f);
        most = std::max(most, list->HolderCount());
    }
    for (const float position : {0.25f, 0.5f, 0.999f, 1.0f, 0.0f, 0.75f}) {
        list->SetNormalisedPosition(position);
        most = std::max(most, list->HolderCount());
    }
    EXPECT_LE(most, 8u);  // 5 rows in view + 1 partly seen + a margin row each side.
    EXPECT_EQ(initialised, static_cast<int>(list->HolderCount()));
    list->SetNormalisedPosition(1.0f);
    EXPECT_EQ(list->BoundIndices(), Range(9994, 10000));
    EXPECT_NEAR(list->NormalisedPosition(), 1.0f, 1e-4f);
}

TEST_F(RecyclingListTest, ScrollingRebindsTheItemsInViewPlusAMargin) {
    Column(100);
    struct Case {
        float scrolledTo;
        int first;
        int end;
    };
    const Case cases[] = {
        {0.0f, 0, 6},   {50.0f, 0, 7},    {100.0f, 0, 7},
        {250.0f, 1, 9}, {1000.0f, 9, 16}, {30.0f, 0, 7},
    };
    for (const Case& test : cases) {
        ScrollBy(test.scrolledTo - ScrolledDown());
        EXPECT_EQ(list->BoundIndices(), Range(test.first, test.end)) << test.scrolledTo;
        for (int index = test.first; index < test.end; ++index) {
            const SceneObject* holder = list->HolderOf(index);
            ASSERT_NE(holder, nullptr) << index;
            EXPECT_TRUE(holder->ActiveInHierarchy());
            EXPECT_FLOAT_EQ(holder->GetTransform().LocalPosition().y,
                            -100.0f * static_cast<float>(index) - 50.0f);
        }
    }
    EXPECT_LE(list->HolderCount(), 8u);
}

TEST_F(RecyclingListTest, OneLineOfScrollRecyclesTheLineThatLeft) {
    Column(100);
    ScrollBy(100.0f);
    SceneObject* first = list->HolderOf(0);
    refreshed.clear();
    ScrollBy(100.0f);  // Rows 1..7 wanted: row 0's holder now shows row 7.
    EXPECT_EQ(refreshed, (std::vector<int>{7}));
    EXPECT_EQ(list->HolderOf(7), first);
    EXPECT_EQ(list->IndexOf(*first), 7);
    EXPECT_EQ(initialised, 7);

    // Laying the holders out as a plain grid does not move them out of their cells.
    list->Reposition();
    EXPECT_FLOAT_EQ(first->GetTransform().LocalPosition().y, -750.0f);
}

TEST_F(RecyclingListTest, ZeroItemsMakeNothingUntilTheCountGrows) {
    Column(0);
    list->ScrollTo(3);
    list->SetNormalisedPosition(0.5f);
    runtime.Step(0.1f);
    EXPECT_EQ(list->HolderCount(), 0u);
    EXPECT_TRUE(refreshed.empty());
    EXPECT_EQ(list->GetComponent<Widget>()->Height(), 0);

    list->SetCount(3);
    EXPECT_EQ(list->BoundIndices(), Range(0, 3));
    EXPECT_EQ(refreshed, Range(0, 3));
}

TEST_F(RecyclingListTest, ShrinkingBelowTheHoldersInViewParksThemAndReturnsToTheTop) {
    Column(100);
    ScrollBy(5000.0f);
    ASSERT_EQ(list->BoundIndices(), Range(49, 56));
    refreshed.clear();
    list->SetCount(3);
    EXPECT_EQ(list->BoundIndices(), Range(0, 3));
    EXPECT_NEAR(ScrolledDown(), 0.0f, 1e-3f);
    for (const int index : refreshed) {
        EXPECT_LT(index, 3);
    }
    int active = 0;
    for (std::size_t i = 0; i < list->GetTransform().ChildCount(); ++i) {
        active += list->GetTransform().GetChild(i)->Object().ActiveSelf() ? 1 : 0;
    }
    EXPECT_EQ(active, 3);
}

TEST_F(RecyclingListTest, HandlersMayShrinkTheListOrDestroyHoldersMidWalk) {
    Column(0);
    bool destroyed = false;
    bool shrunk = false;
    std::vector<int> pastTheEnd;
    list->OnItemRefresh.Add([&](SceneObject& holder, int index) {
        if (shrunk && index >= 4) {
            pastTheEnd.push_back(index);
        }
        if (index == 2 && !destroyed) {
            destroyed = true;
            runtime.Destroy(&holder);
        }
        if (index == 4 && !shrunk) {
            shrunk = true;
            list->SetCount(4);  // While the walk still means to bind rows 5 and 6.
        }
    });
    list->SetCount(50);
    EXPECT_TRUE(pastTheEnd.empty());
    EXPECT_EQ(list->BoundIndices(), Range(0, 4));
    ASSERT_NE(list->HolderOf(2), nullptr);
    EXPECT_TRUE(list->HolderOf(2)->IsAlive());
    runtime.Step(0.1f);
    EXPECT_EQ(list->BoundIndices(), Range(0, 4));

    // A handler that destroys the whole list stops the walk.
    list->OnItemRefresh.Add([&](SceneObject&, int) { runtime.Destroy(&list->Object()); });
    list->SetCount(10);
    runtime.Step(0.1f);
    EXPECT_EQ(runtime.FindObject("List"), nullptr);
}

TEST_F(RecyclingListTest, ScrollToSpringsTheItemsLineToTheTopWithinTheContent) {
    Column(100);
    struct Case {
        int index;
        float scrolledTo;
    };
    const Case cases[] = {{40, 4000.0f}, {99, 9500.0f}, {-5, 0.0f}, {96, 9500.0f}, {7, 700.0f}};
    for (const Case& test : cases) {
        list->ScrollTo(test.index);
        for (int frame = 0; frame < 240 && view->IsSpringing(); ++frame) {
            runtime.Step(1.0f / 60.0f);
        }
        EXPECT_NEAR(ScrolledDown(), test.scrolledTo, 1e-3f) << test.index;
        EXPECT_NE(list->HolderOf(std::clamp(test.index, 0, 99)), nullptr);
    }
}

TEST_F(RecyclingListTest, GridLinesHoldSeveralItems) {
    // Three to a row, rows going down.
    list->SetArrangement(Grid::Arrangement::Horizontal);
    list->SetMaxPerLine(3);
    ASSERT_TRUE(list->Init(kRowTemplate, 31, 0.0f));
    EXPECT_TRUE(list->ScrollsVertically());
    EXPECT_EQ(list->BoundIndices(), Range(0, 18));
    EXPECT_EQ(list->CellCentre(4), Vector2(150.0f, -150.0f));
    ScrollBy(1000.0f);  // Rows 9..10 only: the last row holds item 30 alone.
    EXPECT_EQ(list->BoundIndices(), Range(27, 31));
}

// Pages 300 wide side by side in a view of one page, centred after a drag.
class CentredPagesTest : public RecyclingListTest {
protected:
    CentredPagesTest() {
        panel->SetBaseClipRegion(Vector4(glm::vec4(0.0f, 0.0f, 300.0f, 300.0f)));
        view->SetMovement(Movement::Horizontal);
        centre = viewObject->AddComponent<CenterOnChild>();
        list->GetTransform().SetLocalPosition(Vector3(-150.0f, 150.0f, 0.0f));
        list->SetCellSize(300.0f, 300.0f);
        list->SetArrangement(Grid::Arrangement::Horizontal);
        list->OnItemCentered.Add([this](int index) { centred.push_back(index); });
    }
    CenterOnChild* centre = nullptr;
    std::vector<int> centred;
};

TEST_F(CentredPagesTest, ADragEndsCentredOnTheNearestPageAndReportsItsIndex) {
    ASSERT_TRUE(list->Init(kRowTemplate, 10, 0.0f));
    EXPECT_FALSE(list->ScrollsVertically());
    UiDriver driver(runtime, *camera);
    struct Case {
        float drag;  // Pixels; one pixel is one unit here.
        int page;
    };
    // From page 0: 400 to the left brings the view's centre to 550, nearest page 1 (at 450).
    const Case cases[] = {{-400.0f, 1}, {-200.0f, 2}, {500.0f, 0}, {-2900.0f, 9}};
    for (const Case& test : cases) {
        // Pressed at the view's centre, on the page centred there.
        camera->PointerDown(0, Screen({0.0f, 0.0f}));
        camera->PointerMove(0, Screen({test.drag, 0.0f}));
        camera->PointerUp(0, Screen({test.drag, 0.0f}));
        driver.Step(180);
        EXPECT_EQ(list->CenteredIndex(), test.page) << test.drag;
        EXPECT_EQ(centred.back(), test.page);
        EXPECT_NEAR(panel->ClipOffset().x, 300.0f * static_cast<float>(test.page), 1e-3f);
    }
}

}  // namespace
