/*
 * Times how long a UiRoot takes to build its draw list when nearly all widgets lie outside a
 * clipped panel. Setup nests view, grid and rows under the root, lays the grid out and scrolls it,
 * all before the timed loop. The loop then rebuilds the same list from an unchanged tree, with no
 * runtime frame in between, and the size of the last build is reported as a counter.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRoot.h"

using namespace engine;
using namespace engine::ui;

// A screen of 2,000 widgets (1,000 rows of a sprite and a label) in a clipped scroll view, of
// which a few rows are visible.
static void BM_DrawListOfScrollView(benchmark::State& state) {
    Log::SetSinkEnabled(false);
    Runtime runtime;
    SceneObject* rootObject = runtime.CreateObject("UiRoot");
    UiRoot* root = rootObject->AddComponent<UiRoot>();
    rootObject->AddComponent<Panel>();
    SceneObject* viewObject = runtime.CreateObject("View", &rootObject->GetTransform());
    auto* panel = viewObject->AddComponent<Panel>();
    panel->SetClipping(true);
    panel->SetBaseClipRegion(Vector4(glm::vec4(0.0f, 0.0f, 600.0f, 800.0f)));
    auto* view = viewObject->AddComponent<ScrollView>();
    SceneObject* gridObject = runtime.CreateObject("Grid", &viewObject->GetTransform());
    auto* grid = gridObject->AddComponent<Grid>();
    grid->SetCellSize(600.0f, 100.0f);
    grid->SetArrangement(Grid::Arrangement::Vertical);
    for (int i = 0; i < 1000; ++i) {
        SceneObject* row =
            runtime.CreateObject("Row" + std::to_string(i), &gridObject->GetTransform());
        auto* background = row->AddComponent<Sprite>();
        background->SetSize(600, 90);
        background->SetAtlasName("Main");
        background->SetSpriteName("RowBackground");
        SceneObject* caption = runtime.CreateObject("Caption", &row->GetTransform());
        auto* label = caption->AddComponent<Label>();
        label->SetSize(500, 60);
        label->SetText("Item " + std::to_string(i));
    }
    // Needs the rows to exist already, and is called directly because no frame is stepped here
    // that could lay them out.
    grid->Reposition();
    // 20000 units are 200 cells of 100, so the view lands inside the list, with clipped rows on
    // both sides.
    view->MoveRelative({0.0f, 20000.0f});

    DrawList list;
    for (auto _ : state) {
        root->BuildDrawList(list);
        benchmark::DoNotOptimize(list.Size());
    }
    state.counters["drawn"] = static_cast<double>(list.Size());
    Log::SetSinkEnabled(true);
}
BENCHMARK(BM_DrawListOfScrollView)->Unit(benchmark::kMicrosecond);
