/*
 * Prepares a runtime for widget tests: it registers the component types, then builds a table of
 * resource names and gives it to the asset manager through an archive. Tests call it before they
 * create anything by resource name.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace game::widgets_test {}  // namespace game::widgets_test

#include "core/data/AssetManager.h"
#include "core/data/ReferencesManager.h"
#include "core/save/GameSecrets.h"
#include "core_data/DataFixtures.h"
#include "engine/ui/Register.h"
#include "support/LogCapture.h"
#include "ui/RegisterUiViews.h"
#include "ui/WidgetComponents.h"

namespace game::widgets_test {

// The widget blueprints of the game under their resource names, plus test blueprints
// (name to object node), with every component type registered.
inline void InitWidgetPaths(engine::Runtime& runtime,
                            const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    engine::ui::RegisterUiComponents();
    RegisterUiViewComponents();
    RegisterWidgetComponents();
    engine::Json paths = {{"prefabs",
                           {{"ItemHolderTooltip", "prefabs/ui/widgets/ItemHolderTooltip"},
                            {"SlidePageButton", "prefabs/ui/widgets/SlidePageButton"},
                            {"SelectableListItem", "prefabs/ui/widgets/SelectableListItem"}}}};
    for (const auto& [name, node] : extra) {
        // Name and text must agree: "TestPage" maps to "test/TestPage", and its JSON is stored as
        // "resources/test/TestPage.json". An extra that reuses one of the names above replaces
        // that path.
        paths["prefabs"][name] = "test/" + name;
        runtime.GetResources().AddText("resources/test/" + name + ".json", node);
    }
    // The table is written out only after the extras are in it; a name added later would not be
    // found.
    ReferencesManager references(game::test::MakeArchive({{"Paths.json", paths.dump()}}),
                                 GameSecrets().archivePassword);
    AssetManager::Init(references);
}

}  // namespace game::widgets_test
