#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ReferencesManager;

// The resource-path tables of "Paths.json" and the ways the game creates objects from them.
// The tables are shared by all code; names are compared exactly.
class AssetManager : public engine::Component {
public:
    using PathTable = std::map<std::string, std::string, std::less<>>;

    static const PathTable& Paths();
    static const PathTable& Materials();
    static const PathTable& Sounds();

    // Fills the three tables from "Paths.json"; a later name replaces an earlier path.
    static void Init(const ReferencesManager& references);

    // A new empty object at local position 0, scale 1 and no rotation, under parent when given;
    // an empty name keeps the default object name.
    static engine::SceneObject* CreateChildObject(std::string_view name, engine::Transform* parent);

    // A UI view by name or path, added under parent with its local pose reset.
    static engine::SceneObject* AddUiChild(engine::Transform* parent, std::string_view name);
    static engine::SceneObject* AddUiChildFromPath(engine::Transform* parent,
                                                   std::string_view path);

    // Instances of registered resources. An unregistered name gives nullptr without a log; a
    // registered one that loads nothing is logged " not exist". Under a parent, the local pose
    // is set as each name says; without one the instance keeps the blueprint's own pose.
    static engine::SceneObject* InstantiateWithReset(std::string_view name,
                                                     engine::Transform* parent, bool reset);
    // Position 0, no rotation, the blueprint's own scale.
    static engine::SceneObject* InstantiateResource(std::string_view name,
                                                    engine::Transform* parent);
    // The blueprint's own position and scale, no rotation.
    static engine::SceneObject* InstantiateKeepPosition(std::string_view name,
                                                        engine::Transform* parent);
    // The blueprint's own position, rotation and scale.
    static engine::SceneObject* InstantiateKeepPose(std::string_view name,
                                                    engine::Transform* parent);
    // The blueprint's own pose under parent, then `place` sets where the instance stands. Under an
    // active parent this all happens before the instance's hooks run, so that its colliders are
    // built once, in place; otherwise it is InstantiateKeepPose followed by `place`.
    static engine::SceneObject* InstantiatePlaced(
        std::string_view name, engine::Transform* parent,
        const std::function<void(engine::Transform&)>& place);
    static engine::SceneObject* InstantiateWithPose(std::string_view name,
                                                    engine::Transform* parent,
                                                    const engine::Vector3& position,
                                                    const engine::Vector3& scale,
                                                    const engine::Quaternion& rotation);

    // The registered blueprint, not instantiated; nullptr when unregistered or not loadable.
    static const engine::Json* LoadResourceObject(std::string_view name);
    // The registered material's resource path when the resource exists.
    static std::optional<std::string> LoadMaterial(std::string_view name);
};

}  // namespace game
