#pragma once

#include <string>

#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Object.h"
#include "house/items/ItemsManagers.h"

namespace game {

// A level manager with one save record per location. Until the house is modelled it keeps its
// record's text as it was loaded; a location without a record starts a fresh one, which the
// next save writes. A record that can't be read or is not a JSON object is left on disk
// untouched (and copied aside); the manager then never writes it.
class LevelItemsManager : public engine::Component,
                          public ILevelItemsManager,
                          public ISaveableSceneComponent {
public:
    // Registers with the scene saver.
    void Init() override;
    // Reads this location's record.
    void Load() override;
    // Leaves the scene saver and destroys its own object.
    void Teardown() override;

    std::string Serialize() override { return m_record; }
    bool IsDirty() const override { return m_dirty && m_usable; }
    void SetDirty(bool dirty) override { m_dirty = dirty && m_usable; }

    bool Loaded() const { return m_loaded; }

private:
    std::string m_record = "{}";
    bool m_dirty = false;
    bool m_registered = false;
    bool m_loaded = false;
    bool m_usable = true;  // False once its record proved damaged: it is never written.
};

// Registers the house components under their type names.
void RegisterHouseComponents();

}  // namespace game
