#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Runtime;
}

namespace engine::ui {

// A named set of sprites with their native sizes in pixels. Its name is its object's name.
class Atlas : public Component {
public:
    Atlas();
    ~Atlas() override;

    const std::string& AtlasName() const { return Name(); }
    void AddSprite(std::string name, IntVector2 nativeSize);
    bool HasSprite(std::string_view name) const;
    std::optional<IntVector2> NativeSize(std::string_view name) const;
    const std::map<std::string, IntVector2, std::less<>>& Sprites() const { return m_sprites; }

    // The first live atlas of the runtime (by default the current one) with that name, in
    // creation order, or nullptr.
    static Atlas* Find(std::string_view name);
    static Atlas* Find(const Runtime& runtime, std::string_view name);

    // Builds the blueprint at path (see Resources) without putting it into the world. The caller
    // keeps the object for as long as its atlas is used; nullptr (logged) when the blueprint is
    // missing or carries no atlas.
    static std::unique_ptr<SceneObject> Load(Runtime& runtime, std::string_view path);

    // Fields: "sprites": { "<sprite name>": [width, height], ... }.
    void ReadFields(const Json& fields) override;

private:
    std::map<std::string, IntVector2, std::less<>> m_sprites;
};

}  // namespace engine::ui
