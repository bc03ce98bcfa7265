// Scrolling the toolkit's recycling scroll list through 60 frames: the cost per frame depends on
// the holders in view, not on the number of items.
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RecyclingScrollList.h"
#include "engine/ui/Register.h"
#include "engine/ui/ScrollView.h"

namespace {

// The template for a holder; its 100 x 100 size matches the cell size set on the list.
const engine::Json kRow = engine::Json::parse(R"({
    "name": "Row",
    "components": [ { "type": "UiWidget", "fields": { "width": 100, "height": 100 } } ]
})");

void BM_RecyclingListSixtyFrames(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    engine::ui::RegisterUiComponents();
    engine::Runtime runtime;
    engine::SceneObject* view = runtime.CreateObject("Scroll");
    auto* panel = view->AddComponent<engine::ui::Panel>();
    panel->SetClipping(true);
    // The window has room for three columns and ten full rows of 100-unit cells, whatever the item
    // count.
    panel->SetBaseClipRegion(engine::Vector4(0.0f, 0.0f, 300.0f, 1000.0f));
    auto* scrollView = view->AddComponent<engine::ui::ScrollView>();
    engine::SceneObject* listObject = runtime.CreateObject("List", &view->GetTransform());
    listObject->GetTransform().SetLocalPosition(engine::Vector3(-150.0f, 500.0f, 0.0f));
    auto* list = listObject->AddComponent<engine::ui::RecyclingScrollList>();
    list->SetCellSize(100.0f, 100.0f);
    list->SetArrangement(engine::ui::Grid::Arrangement::Horizontal);
    list->SetMaxPerLine(3);
    long refreshes = 0;
    // Added before Init, so refreshes raised while the list is first filled are counted as well.
    list->OnItemRefresh.Add([&refreshes](engine::SceneObject&, int) { ++refreshes; });
    list->Init(kRow, static_cast<int>(state.range(0)), 0.0f);

    for (auto _ : state) {
        // 60 frames scrolling down 37 units each, then back to the top.
        for (int frame = 0; frame < 60; ++frame) {
            // The 60 moves add up to 2,220 units. Even 100 items make 34 rows, or 3,400 units,
            // which leaves 2,400 to scroll past the 1,000-unit window, so the smallest case
            // doesn't reach the end.
            scrollView->MoveRelative({0.0f, 37.0f});
            runtime.Step(1.0f / 60.0f);
        }
        // The jump back is inside the timed loop: its cost and its refreshes count, and each round
        // starts from the same place.
        list->SetNormalisedPosition(0.0f);
    }
    state.counters["holders"] = static_cast<double>(list->HolderCount());
    // Divided by 60 here and by the iteration count through kAvgIterations, which gives refreshes
    // per frame.
    state.counters["refreshes/frame"] = benchmark::Counter(static_cast<double>(refreshes) / 60.0,
                                                           benchmark::Counter::kAvgIterations);
    engine::Log::SetSinkEnabled(true);
}

}  // namespace

BENCHMARK(BM_RecyclingListSixtyFrames)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
