#pragma once

#include <optional>
#include <string>

#include "engine/Object.h"
#include "house/records/HouseSaveRecords.h"
#include "house/surfaces/InteractiveSurface.h"

namespace game {

class RoomController;

// What the wall, floor and ceiling controllers share: the piece's surface (on the same object),
// its id within the house, its room and its record.
template <class Record, BuildingPart kPart>
class PieceController : public engine::Component {
public:
    // The piece's id within the house, set in the scene.
    std::string UniqueId;

    InteractiveSurface* Surface() const { return m_surface; }
    RoomController* ParentRoom() const { return m_parentRoom; }

    // A piece without a stored record keeps its scene finish.
    void Init() {
        Prepare();
        if (m_surface != nullptr) {
            m_surface->Init();
        }
    }
    // Keeps the record and loads its surface record. A record without one (the writer always
    // writes one) loads nothing and keeps the scene's finish; the record is written back as it
    // was read until the surface is finished.
    void Load(const Record& record) {
        Prepare();
        m_saveModel = record;
        if (m_surface == nullptr) {
            return;
        }
        if (record.Surface) {
            m_surface->Load(*record.Surface);
        } else {
            m_surface->Init();
        }
    }
    const Record& BuildSaveModel() {
        const bool fresh = !m_saveModel;
        if (fresh) {
            m_saveModel.emplace();
            m_saveModel->UniqueId = UniqueId;
        }
        if (m_surface != nullptr) {
            const bool hadSurface = fresh || m_saveModel->Surface.has_value();
            const SurfaceSaveModel& surface = m_surface->BuildSaveModel();
            // A stored piece without a surface record stays so until its surface is finished.
            if (hadSurface || !m_surface->AppliedItem().IsNull()) {
                m_saveModel->Surface = surface;
            }
        }
        return *m_saveModel;
    }
    void Bind(RoomController* room) {
        m_parentRoom = room;
        if (m_surface != nullptr) {
            m_surface->SetParentRoom(room);
        }
    }

    // Takes the surface of its object, adding one when there is none, and sets its part.
    void Reset() {
        m_surface = GetComponent<InteractiveSurface>();
        if (m_surface == nullptr) {
            m_surface = Object().template AddComponent<InteractiveSurface>();
        }
        m_surface->Part = kPart;
    }

    void Awake() override { m_surface = GetComponent<InteractiveSurface>(); }
    void ReadFields(const engine::Json& fields) override;

protected:
    virtual void Prepare() {
        if (m_surface == nullptr) {
            m_surface = GetComponent<InteractiveSurface>();
        }
    }

private:
    InteractiveSurface* m_surface = nullptr;  // On the same object: it lives as long as this.
    RoomController* m_parentRoom = nullptr;
    std::optional<Record> m_saveModel;
};

class WallController : public PieceController<WallSaveModel, BuildingPart::Wall> {};

class CeilingController : public PieceController<CeilingSaveModel, BuildingPart::Ceiling> {};

// Floors sit on physics layer 9 and name the kind of floor that furniture rules ask for.
class FloorController : public PieceController<FloorSaveModel, BuildingPart::Floor> {
public:
    static constexpr int kFloorLayer = 9;

    std::string FloorType;

    void SetFloorLayer() { Object().SetLayer(kFloorLayer); }
    void ReadFields(const engine::Json& fields) override;

protected:
    void Prepare() override {
        SetFloorLayer();
        PieceController::Prepare();
    }
};

// Registers "InteractiveSurface", "WallController", "FloorController" and "CeilingController"
// for scene and blueprint files.
void RegisterSurfaceComponents();

}  // namespace game
