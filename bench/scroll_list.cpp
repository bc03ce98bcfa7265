// Scrolling an endless scroll list through 60 frames: the cost per frame depends on the holders
// in view, not on the number of items.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "ui/EndlessScrollList.h"

namespace {

// Being a component as well as an adapter gives it GetRuntime(), which CreateViewHolder needs to
// make its rows.
class CountingAdapter : public engine::Component, public game::EndlessScrollAdapter {
public:
    int count = 0;
    // Never reset, so binds made while the list is set up count along with those of the timed
    // frames.
    long binds = 0;

    int GetItemCount() override { return count; }
    engine::Transform* CreateViewHolder(engine::ui::ScrollView&,
                                        engine::SceneObject& parent) override {
        engine::SceneObject* holder = GetRuntime().CreateObject("Row", &parent.GetTransform());
        holder->AddComponent<engine::ui::Widget>()->SetSize(100, 100);
        return &holder->GetTransform();
    }
    void ActivateViewHolder(engine::Transform& holder) override { holder.Object().SetActive(true); }
    // The comparison adds 1 for a real item and 0 for a negative index.
    void BindViewHolder(engine::Transform&, int itemIndex) override { binds += itemIndex >= 0; }
    void DeactivateViewHolder(engine::Transform& holder) override {
        holder.Object().SetActive(false);
    }
};

void BM_ScrollSixtyFrames(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    engine::SceneObject* view = runtime.CreateObject("Scroll");
    auto* panel = view->AddComponent<engine::ui::Panel>();
    panel->SetClipping(true);
    panel->SetBaseClipRegion(engine::Vector4(0.0f, 0.0f, 300.0f, 1000.0f));
    view->AddComponent<engine::ui::ScrollView>();
    auto* adapter = view->AddComponent<CountingAdapter>();
    adapter->count = static_cast<int>(state.range(0));
    auto* list = runtime.CreateObject("List", &view->GetTransform())
                     ->AddComponent<game::EndlessScrollListWrapper>();
    list->SetLayout(3, 100.0f, 100.0f);
    list->Init();
    list->SetAdapter(adapter);
    // Read once the list is set up; every offset below is absolute from here, so iterations do not
    // drift.
    const float top = panel->ClipOffset().y;

    for (auto _ : state) {
        // 60 frames scrolling down 37 units each, then back to the top.
        for (int frame = 1; frame <= 60; ++frame) {
            // The last frame reaches 37 * 60 = 2220 units. Even 100 items, in 34 rows of three,
            // are 3400 units high, which leaves 2400 to scroll past a 1000-unit view, so the
            // smallest list does not run out.
            panel->SetClipOffset({0.0f, top - 37.0f * static_cast<float>(frame)});
            runtime.Step(1.0f / 60.0f);
        }
        // No frame is stepped here, so the jump back to the top is handled, and timed, in the next
        // iteration's first frame.
        panel->SetClipOffset({0.0f, top});
    }
    state.counters["holders"] = static_cast<double>(list->HolderCount());
    // Divided by 60 here and by the iterations through the flag: 540 binds over 3 iterations give
    // 3 per frame.
    state.counters["binds/frame"] = benchmark::Counter(static_cast<double>(adapter->binds) / 60.0,
                                                       benchmark::Counter::kAvgIterations);
    engine::Log::SetSinkEnabled(true);
}

}  // namespace

BENCHMARK(BM_ScrollSixtyFrames)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
