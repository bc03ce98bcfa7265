#pragma once

#include <string>

#include "engine/Object.h"

// Scene components that the house levels are made of, besides the rooms and their pieces.

namespace game {

// A mesh given in the scene file: "vertices", "normals" (three numbers per vertex), "uv" (two per
// vertex) and "triangles" (three vertex indices each), all flat lists of numbers. Reading the
// fields gives the object's mesh filter (added when missing) that mesh; with "collider" true a
// mesh collider of the same triangles joins the object. A mesh whose lists don't match its
// vertex count, or whose triangles point past its vertices, is logged and left out.
class SceneMesh : public engine::Component {
public:
    void ReadFields(const engine::Json& fields) override;
};

// A volume of a house scene that keeps part of a new house's mess out of an area. When it first
// becomes active it puts its object and all of its descendants on the grid-baking layer (11),
// which the mess checks for dirt and garbage heaps leave out and the others count as blocked.
// The house destroys every volume once the house is built or restored.
class SpawnBlockerVolume : public engine::Component {
public:
    static constexpr int kLayer = 11;

protected:
    void OnEnable() override;

private:
    bool m_placed = false;
};

// Registers "SceneMesh" and "SpawnBlockerVolume" for scene and blueprint files.
void RegisterLevelPieceComponents();

}  // namespace game
