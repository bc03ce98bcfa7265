// Bakes the placement grids of the house levels into their scene files:
//
//   bake_grids OUT_DIR SCENE...
//
// Each SCENE file (a level as build_levels writes it) is loaded into a headless runtime of the
// house layer, as the game loads it, every grid baker in it bakes with the game's own bake, and
// the scene is written to OUT_DIR under the same file name with each baker's grid stored in its
// "_serializableNode", the cells packed. The rest of the scene is copied as it was read. So the
// game restores the grids a bake of the loaded level gives, to the bit, instead of casting rays
// when a new game starts; a baker without a stored grid still bakes on first use.
//
// A bake depends on the baker's own settings and on its surface colliders as the scene places
// them (the rays see only those colliders), so a level whose bakers or surfaces change later in
// the build would need baking again after that change; nothing in the game moves or reshapes a
// surface's own colliders after the level is loaded.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/flow/Boot.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "house/LevelItemsManagers.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileGridNode.h"
#include "house/grid/TileSurfaceBaker.h"
#include "ui/WidgetComponents.h"

namespace {

using engine::Json;

struct BakeError {
    std::string message;
};

// Components of the layers above the house that the levels carry: they load as inert stand-ins,
// as nothing of theirs touches a surface.
class AboveHouseStandIn : public engine::Component {};

// A private folder for the runtime, removed afterwards.
class Folder {
public:
    Folder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("bake_grids_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The baker's stored node with its cells packed.
Json PackedNode(game::TileSurfaceBaker& baker) {
    baker.OnBeforeSerialize();  // Stores the grid in the node.
    const game::TileGrid* grid = baker.GetGrid();
    if (grid == nullptr || !baker.SerializableNode() || !baker.SerializableNode()->TileNodes) {
        throw BakeError{"the baker of " + baker.Name() + " made no grid"};
    }
    game::TileGridSerializableNode node = *baker.SerializableNode();
    node.PackedTileNodes = game::TilePackedCells::Pack(*node.TileNodes, grid->Rows(), grid->Cols());
    node.TileNodes.reset();
    return game::TileGridNodeToJson(node);
}

// Walks the scene's objects beside the file's nodes (the loader keeps their order) and stores
// each baker's grid in the fields of its component entry. Returns the bakers done.
int StoreGrids(Json& node, engine::SceneObject& object) {
    if (node.value("name", std::string()) != object.Name()) {
        throw BakeError{"the loaded object " + object.Name() + " is not the file's " +
                        node.value("name", std::string())};
    }
    int done = 0;
    std::vector<game::TileSurfaceBaker*> bakers = object.GetComponents<game::TileSurfaceBaker>();
    std::size_t next = 0;
    if (const auto components = node.find("components"); components != node.end()) {
        for (Json& component : *components) {
            if (component.value("type", std::string()) != "TileSurfaceBaker") {
                continue;
            }
            if (next == bakers.size()) {
                throw BakeError{"a baker of " + object.Name() + " was not loaded"};
            }
            if (!component.contains("fields") || !component["fields"].is_object()) {
                component["fields"] = Json::object();
            }
            component["fields"]["_serializableNode"] = PackedNode(*bakers[next++]);
            ++done;
        }
    }
    if (next != bakers.size()) {
        throw BakeError{object.Name() + " has bakers the file does not list"};
    }
    const engine::Transform& transform = object.GetTransform();
    const auto children = node.find("children");
    const std::size_t listed = children != node.end() ? children->size() : 0;
    if (listed != transform.ChildCount()) {
        throw BakeError{object.Name() + " has " + std::to_string(transform.ChildCount()) +
                        " children loaded for " + std::to_string(listed) + " in the file"};
    }
    for (std::size_t i = 0; i < listed; ++i) {
        done += StoreGrids((*children)[i], transform.GetChild(i)->Object());
    }
    return done;
}

// The scene text with every baker's grid stored.
std::string BakeScene(const std::string& name, const std::string& text) {
    Json scene = Json::parse(text, nullptr, false);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        throw BakeError{"not a scene"};
    }
    Folder folder;
    engine::Runtime runtime(engine::RuntimeOptions{"", folder.Path().string(), 1});
    runtime.MakeCurrent();
    game::GameModules modules;
    modules.registerComponents = [] {
        game::RegisterWidgetComponents();
        game::RegisterHouseComponents();
        engine::ComponentRegistry::Register<AboveHouseStandIn>("DayNightCycleController");
    };
    game::RegisterGame(runtime, std::move(modules));
    // The text given here comes before any scene file of the same name under the roots.
    runtime.GetResources().AddText("scenes/" + name + ".json", text);
    if (!runtime.Scenes().LoadScene(name)) {
        throw BakeError{"the scene does not load"};
    }
    for (game::TileSurfaceBaker* baker : runtime.FindObjectsOfType<game::TileSurfaceBaker>(true)) {
        baker->Bake();
    }
    const std::vector<engine::SceneObject*> roots = runtime.Scenes().ActiveScene().RootObjects();
    Json& objects = scene["objects"];
    if (roots.size() != objects.size()) {
        throw BakeError{std::to_string(roots.size()) + " objects loaded for " +
                        std::to_string(objects.size()) + " in the file"};
    }
    int done = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        done += StoreGrids(objects[i], *roots[i]);
    }
    const std::size_t loaded = runtime.FindObjectsOfType<game::TileSurfaceBaker>(true).size();
    if (static_cast<std::size_t>(done) != loaded) {
        throw BakeError{std::to_string(done) + " grids stored of " + std::to_string(loaded)};
    }
    return scene.dump();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bake_grids OUT_DIR SCENE...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            std::cerr << "bake_grids: cannot read " << path << "\n";
            status = 1;
            continue;
        }
        // Written beside the output and moved over it whole, so a failed run leaves no scene
        // that looks up to date.
        const std::filesystem::path target = out / path.filename();
        std::filesystem::path partial = target;
        partial += ".partial";
        try {
            const std::string baked = BakeScene(path.stem().string(), text.str());
            {
                std::ofstream file(partial, std::ios::binary | std::ios::trunc);
                file << baked;
                if (!file.flush()) {
                    throw BakeError{"cannot write " + partial.string()};
                }
            }
            std::filesystem::rename(partial, target, error);
            if (error) {
                throw BakeError{"cannot write " + target.string()};
            }
        } catch (const BakeError& failure) {
            std::cerr << "bake_grids: " << path << ": " << failure.message << "\n";
            std::filesystem::remove(partial, error);
            std::filesystem::remove(target, error);
            status = 1;
        }
    }
    return status;
}
