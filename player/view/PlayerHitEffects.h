#pragma once

#include <string>
#include <string_view>

#include "engine/Object.h"

namespace game {

// The player's hit effects: two particle objects named in the player resource. Nothing plays
// them yet.
//
// Fields: "BloodFxParticleGen", "SawdustFxParticleGen": paths below the player object.
class PlayerHitEffects : public engine::Component {
public:
    const std::string& BloodFxParticleGen() const { return m_blood; }
    const std::string& SawdustFxParticleGen() const { return m_sawdust; }
    // Takes an effect name and does nothing.
    void Play(std::string_view effect) { (void)effect; }

    void ReadFields(const engine::Json& fields) override;

private:
    std::string m_blood;
    std::string m_sawdust;
};

}  // namespace game
