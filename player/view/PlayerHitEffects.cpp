/*
 * Copies two particle paths from the resource's JSON; a missing or non-string field leaves its
 * path as it was.
 */
#include "player/view/PlayerHitEffects.h"

#include "engine/Json.h"

namespace game {

void PlayerHitEffects::ReadFields(const engine::Json& fields) {
    if (auto it = fields.find("BloodFxParticleGen"); it != fields.end() && it->is_string()) {
        m_blood = it->get<std::string>();
    }
    if (auto it = fields.find("SawdustFxParticleGen"); it != fields.end() && it->is_string()) {
        m_sawdust = it->get<std::string>();
    }
}

}  // namespace game
