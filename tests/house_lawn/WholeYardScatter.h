#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessSpawning.h"

namespace game::test {

// The yard scatter's reference: count pieces drawn from the global random source, each made at
// the outside space and placed where a whole-yard check of the grid for its size puts it; a piece
// that finds no room is switched off. placed(piece, name) sees every placed piece.
template <class Placed>
void ScatterWithWholeYardChecks(OutsideSpaceManager& yard, TileSurfaceBaker& baker, int count,
                                Placed&& placed) {
    for (int n = 0; n < count; ++n) {
        const std::string name =
            OutsideSpaceManager::GarbageResourceName(engine::Random::Range(0, 14));
        GarbageItem* piece =
            SpawnGarbage(name, &yard.GetTransform(), yard.GetTransform().Position(),
                         engine::Vector3(), "backyard");
        ASSERT_NE(piece, nullptr) << name;
        const float m = piece->Bounds.Size().Magnitude();
        TileGrid& grid = *baker.Check(m, -5);
        const int cells = std::max(1, static_cast<int>(std::ceil(m / grid.Step())));
        const std::vector<engine::Vector4> rects = grid.FreeRects(cells, cells);
        if (rects.empty()) {
            piece->Object().SetActive(false);
            continue;
        }
        const engine::Vector4& rect = rects[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(rects.size())))];
        const TileCell& cell = grid.GetCell(static_cast<int>(rect.x + rect.z * 0.5f),
                                            static_cast<int>(rect.y + rect.w * 0.5f));
        const engine::Quaternion rotation = engine::Random::RotationUniform();
        piece->GetTransform().SetPositionAndRotation(
            cell.Center - grid.YAxis() * (m * 0.5f) - rotation * piece->Bounds.center, rotation);
        placed(*piece, name);
    }
}

}  // namespace game::test
