#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JsonFwd.h"
#include "engine/Object.h"

namespace engine {

class Runtime;

// Maps component type names, as scene and blueprint files name them, to factories. Fields are read
// by the component's own ReadFields.
class ComponentRegistry {
public:
    using Factory = std::function<Component*(SceneObject&)>;

    template <class T>
    static void Register(const std::string& typeName) {
        Add(typeName,
            [](SceneObject& object) -> Component* { return object.template AddComponent<T>(); });
    }
    static void Add(const std::string& typeName, Factory factory);
    static bool Has(const std::string& typeName);
    // Adds the named component to the object; nullptr (logged) for an unknown type.
    static Component* Create(std::string_view typeName, SceneObject& object);
};

// Text, binary and blueprint resources by relative path, searched in registered in-memory
// resources first, then in each root folder in order. Paths that leave the roots are refused.
//
// Object node format (scene files and blueprints):
// { "name": "Door", "active": true, "layer": 0, "survivesLoads": false,
//   "position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees), "scale": [x, y, z],
//   "components": [ { "type": "TypeName", "enabled": true, "fields": { ... } } ],
//   "children": [ <object node>, ... ] }
// A scene file is { "objects": [ <object node>, ... ] }; a blueprint file is one object node.
class Resources {
public:
    explicit Resources(std::vector<std::filesystem::path> roots);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    void AddRoot(std::filesystem::path root);
    const std::vector<std::filesystem::path>& Roots() const { return m_roots; }

    void AddText(std::string path, std::string text);
    void AddBytes(std::string path, std::vector<std::uint8_t> bytes);
    bool Exists(std::string_view path) const;
    std::optional<std::string> LoadText(std::string_view path) const;
    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path) const;

    // Blueprints live at "resources/<path>.json"; parsed once and cached.
    const Json* LoadBlueprint(std::string_view path);
    // Instantiates a blueprint under parent (nullptr: a root of the active scene).
    SceneObject* Instantiate(Runtime& runtime, std::string_view path, Transform* parent);
    // The same, with pose called on the assembled object's transform as if it were already under
    // parent (its world setters place it relative to parent) before it joins the world, so that
    // its hooks, and the colliders they build, see it where it stands.
    SceneObject* Instantiate(Runtime& runtime, std::string_view path, Transform* parent,
                             const std::function<void(Transform&)>& pose);

    // Builds an object tree from an object node, outside the world (no hooks run yet).
    static std::unique_ptr<SceneObject> BuildObject(Runtime& runtime, const Json& node,
                                                    std::string_view origin);

private:
    std::optional<std::filesystem::path> Resolve(std::string_view path) const;
    // The file at path in the first root that holds it, read whole.
    template <class Buffer>
    std::optional<Buffer> ReadFromRoots(std::string_view path) const;

    std::vector<std::filesystem::path> m_roots;
    std::map<std::string, std::string, std::less<>> m_texts;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_bytes;
    std::map<std::string, std::unique_ptr<Json>, std::less<>> m_blueprints;
    std::vector<std::unique_ptr<Json>> m_retiredBlueprints;  // Replaced by AddText.
};

}  // namespace engine
