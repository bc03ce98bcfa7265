/*
 * Turns registered names into resource paths and creates scene objects from the blueprints found
 * there. Init fills three tables that live for the whole program, and the creating methods look
 * names up in them, so it has to run before anything is created by name. Most variants go through
 * one helper that creates the instance at the scene root, moves it under the parent and lets a
 * small function set the final local pose; they differ only in that function. UI views and placed
 * instances can instead be created directly under their parent.
 */
#include "core/data/AssetManager.h"

#include <functional>

#include "core/data/ReferencesManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace game {

namespace {
using engine::SceneObject;
using engine::Transform;

struct Tables {
    AssetManager::PathTable paths;
    AssetManager::PathTable materials;
    AssetManager::PathTable sounds;
};

Tables& All() {
    // Built on first use and kept until the program ends, so the entries outlast any single
    // runtime.
    static Tables tables;
    return tables;
}

std::optional<std::string> Lookup(const AssetManager::PathTable& table, std::string_view name) {
    // The table's transparent comparison lets find take the string_view without building a string.
    // A name registered with an empty path is still found; only an absent name gives nullopt.
    const auto it = table.find(name);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The blueprint's own local pose, read before instantiation so re-parenting cannot change it.
struct BlueprintPose {
    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::Identity();
    engine::Vector3 scale = engine::Vector3::One();
};

// Instantiates a registered name at the scene root, then moves it under parent keeping its
// world placement and lets `place` set the local pose from the blueprint's own.
SceneObject* Instantiate(std::string_view name, Transform* parent,
                         const std::function<void(Transform&, const BlueprintPose&)>& place) {
    engine::Runtime* runtime = engine::Runtime::Current();
    const auto path = Lookup(AssetManager::Paths(), name);
    // Silent on purpose of the contract: an unregistered name or no runtime gives nullptr without
    // a log, while a registered path that fails to load is logged below.
    if (!path || runtime == nullptr) {
        return nullptr;
    }
    if (runtime->GetResources().LoadBlueprint(*path) == nullptr) {
        engine::Log::Error(std::string(name) + " not exist");
        return nullptr;
    }
    SceneObject* instance = runtime->GetResources().Instantiate(*runtime, *path, nullptr);
    // Without a parent the function stops here and `place` is never called, so whatever pose the
    // caller wanted is not applied.
    if (instance == nullptr || parent == nullptr) {
        return instance;
    }
    Transform& transform = instance->GetTransform();
    // Copied while the instance is still at the root, because SetParent rewrites the local values
    // to keep the world placement. With the blueprint at (1, 2, 3) and an unrotated, unscaled
    // parent at (10, 0, 0), the local position becomes (-9, 2, 3) after the move, while `own`
    // still holds (1, 2, 3).
    const BlueprintPose own{transform.LocalPosition(), transform.LocalRotation(),
                            transform.LocalScale()};
    transform.SetParent(parent, true);
    place(transform, own);
    return instance;
}
}  // namespace

const AssetManager::PathTable& AssetManager::Paths() {
    return All().paths;
}

const AssetManager::PathTable& AssetManager::Materials() {
    return All().materials;
}

const AssetManager::PathTable& AssetManager::Sounds() {
    return All().sounds;
}

void AssetManager::Init(const ReferencesManager& references) {
    Tables& tables = All();
    const auto document = references.ReadJson(GameDataFile::Paths);
    // A missing document leaves the tables as they are. Nothing is cleared on a repeated Init
    // either: names absent from the new document keep their old paths.
    if (!document) {
        return;
    }
    const std::pair<const char*, PathTable*> groups[] = {
        {"prefabs", &tables.paths}, {"materials", &tables.materials}, {"sounds", &tables.sounds}};
    // The members are read in place: the same entries GetStringDictionary gives (a member that
    // is not text gives an empty path), without building that dictionary first.
    for (const auto& [key, table] : groups) {
        // A document that is not an object yields end() here, and the next test compares with
        // end() before it looks at the group, so the iterator is never read when nothing was
        // found.
        const auto group = document->is_object() ? document->find(key) : document->end();
        if (group == document->end() || !group->is_object()) {
            continue;
        }
        for (const auto& [name, path] : group->get_ref<const engine::Json::object_t&>()) {
            // get_ptr gives nullptr for a value of another type instead of throwing. An entry such
            // as "A": 5 is therefore registered with an empty path, and looking up "A" succeeds.
            const auto* text = path.get_ptr<const engine::Json::string_t*>();
            (*table)[name] = text != nullptr ? *text : std::string();
        }
    }
}

SceneObject* AssetManager::CreateChildObject(std::string_view name, Transform* parent) {
    engine::Runtime* runtime = engine::Runtime::Current();
    // Callers get nullptr when no runtime is current. No path table is used here, so this works
    // before Init.
    if (runtime == nullptr) {
        return nullptr;
    }
    // Without a name the object keeps the default one that blueprints use too.
    SceneObject* object =
        runtime->CreateObject(name.empty() ? "Object" : std::string(name), parent);
    Transform& transform = object->GetTransform();
    transform.SetLocalPosition(engine::Vector3());
    transform.SetLocalScale(engine::Vector3::One());
    transform.SetLocalEulerAngles(engine::Vector3());
    return object;
}

SceneObject* AssetManager::AddUiChild(Transform* parent, std::string_view name) {
    const auto path = Lookup(Paths(), name);
    if (!path) {
        // Unlike the Instantiate family, an unregistered name is logged here; the different
        // wording tells it apart from a path that does not load.
        engine::Log::Error(std::string(name) + " not exist in path");
        return nullptr;
    }
    return AddUiChildFromPath(parent, *path);
}

SceneObject* AssetManager::AddUiChildFromPath(Transform* parent, std::string_view path) {
    engine::Runtime* runtime = engine::Runtime::Current();
    if (runtime == nullptr || runtime->GetResources().LoadBlueprint(path) == nullptr) {
        engine::Log::Error(std::string(path) + " not exist");
        return nullptr;
    }
    // Created directly under the parent, so there is no world placement to preserve. The pose is
    // reset even when parent is null, which the shared helper would not do.
    SceneObject* instance = runtime->GetResources().Instantiate(*runtime, path, parent);
    if (instance != nullptr) {
        Transform& transform = instance->GetTransform();
        transform.SetLocalPosition(engine::Vector3());
        transform.SetLocalRotation(engine::Quaternion::Identity());
        transform.SetLocalScale(engine::Vector3::One());
    }
    return instance;
}

SceneObject* AssetManager::InstantiateWithReset(std::string_view name, Transform* parent,
                                                bool reset) {
    // With reset false the function does nothing, so the result of SetParent stands: the instance
    // keeps its world placement, and its local pose is whatever that means relative to the parent.
    return Instantiate(name, parent, [reset](Transform& transform, const BlueprintPose&) {
        if (reset) {
            transform.SetLocalPosition(engine::Vector3());
            transform.SetLocalRotation(engine::Quaternion::Identity());
            transform.SetLocalScale(engine::Vector3::One());
        }
    });
}

SceneObject* AssetManager::InstantiateResource(std::string_view name, Transform* parent) {
    return Instantiate(name, parent, [](Transform& transform, const BlueprintPose& own) {
        transform.SetLocalPosition(engine::Vector3());
        // Only the rotation and position are dropped; the scale comes from `own`, since the
        // transform's current one was adjusted for the parent's scale by the move.
        transform.SetLocalRotation(engine::Quaternion::Identity());
        transform.SetLocalScale(own.scale);
    });
}

SceneObject* AssetManager::InstantiateKeepPosition(std::string_view name, Transform* parent) {
    return Instantiate(name, parent, [](Transform& transform, const BlueprintPose& own) {
        transform.SetLocalPosition(own.position);
        transform.SetLocalRotation(engine::Quaternion::Identity());
        transform.SetLocalScale(own.scale);
    });
}

SceneObject* AssetManager::InstantiateKeepPose(std::string_view name, Transform* parent) {
    return Instantiate(name, parent, [](Transform& transform, const BlueprintPose& own) {
        transform.SetLocalPosition(own.position);
        transform.SetLocalRotation(own.rotation);
        transform.SetLocalScale(own.scale);
    });
}

SceneObject* AssetManager::InstantiatePlaced(std::string_view name, Transform* parent,
                                             const std::function<void(Transform&)>& place) {
    const auto keepPose = [](Transform& transform, const BlueprintPose& own) {
        transform.SetLocalPosition(own.position);
        transform.SetLocalRotation(own.rotation);
        transform.SetLocalScale(own.scale);
    };
    engine::Runtime* runtime = engine::Runtime::Current();
    // A missing, destroyed or inactive parent, or no runtime, takes the re-parenting path.
    if (parent == nullptr || parent->Object().IsDestroyed() ||
        !parent->Object().ActiveInHierarchy() || runtime == nullptr) {
        SceneObject* instance = Instantiate(name, parent, keepPose);
        if (instance != nullptr) {
            // Called here rather than inside keepPose because Instantiate skips its function when
            // there is no parent; this way `place` still runs. It must hold a callable, as an
            // empty std::function throws when called.
            place(instance->GetTransform());
        }
        return instance;
    }
    const auto path = Lookup(AssetManager::Paths(), name);
    if (!path) {
        return nullptr;
    }
    if (runtime->GetResources().LoadBlueprint(*path) == nullptr) {
        engine::Log::Error(std::string(name) + " not exist");
        return nullptr;
    }
    // The same setters as the re-parenting path, in the same order, give the same pose.
    return runtime->GetResources().Instantiate(*runtime, *path, parent, [&](Transform& transform) {
        // The instance was created under the parent without a move, so its local values are still
        // the blueprint's own.
        const BlueprintPose own{transform.LocalPosition(), transform.LocalRotation(),
                                transform.LocalScale()};
        keepPose(transform, own);
        place(transform);
    });
}

SceneObject* AssetManager::InstantiateWithPose(std::string_view name, Transform* parent,
                                               const engine::Vector3& position,
                                               const engine::Vector3& scale,
                                               const engine::Quaternion& rotation) {
    // Capturing by reference is enough: Instantiate calls the function before it returns and does
    // not keep it.
    return Instantiate(name, parent, [&](Transform& transform, const BlueprintPose&) {
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        transform.SetLocalScale(scale);
    });
}

const engine::Json* AssetManager::LoadResourceObject(std::string_view name) {
    engine::Runtime* runtime = engine::Runtime::Current();
    const auto path = Lookup(Paths(), name);
    if (!path || runtime == nullptr) {
        return nullptr;
    }
    const engine::Json* blueprint = runtime->GetResources().LoadBlueprint(*path);
    if (blueprint == nullptr) {
        engine::Log::Error(std::string(name) + " not exist");
    }
    return blueprint;
}

std::optional<std::string> AssetManager::LoadMaterial(std::string_view name) {
    engine::Runtime* runtime = engine::Runtime::Current();
    const auto path = Lookup(Materials(), name);
    if (!path || runtime == nullptr) {
        return std::nullopt;
    }
    // Table paths carry no extension: for "Materials/Rock" the test is on "Materials/Rock.json",
    // and "Materials/Rock" is returned. The material itself is not loaded here.
    if (!runtime->GetResources().Exists(*path + ".json")) {
        engine::Log::Error(std::string(name) + " not exist");
        return std::nullopt;
    }
    return path;
}

}  // namespace game
