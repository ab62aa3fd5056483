#pragma once
// DockUpdate: the common frame of the docks (supply warehouse and centre, repair pad, railed
// transport). It keeps a line of approach places in front of the dock, admits one docker at a time,
// hands out the entry, action and exit points from the owner's bones ("DockStart", "DockAction",
// "DockEnd", "DockWaiting01".. as the logic's bone source answers them), and marks the docking phases
// with model conditions on the dock and the docker. The kinds add the service (action) and answer
// the dock query; the frame has no pool of its own.
//
// Approach places: NumberApproachPositions of them, or with -1 ten to start with and one more for
// each docker that finds them all taken. The bones give at most ten places; further places stand at
// the dock's own position.
//
// Saves: version byte 2, UpdateModule's part, the three dock points, the number of approach places,
// the bones-read flag, the places (count, positions), their occupants (count, ids), their reached
// flags (count, flags), the active docker, docker-inside, crippled, dock-open, then (version 2) the
// number of approach bones. A load checks every count against the definition and the others.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <vector>

class DockUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    // -1: as many as needed.
    int32_t numberApproachPositions = 0;
    bool allowsPassthrough = true;
};

class DockUpdate : public UpdateModule, public DockUpdateInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // The places a dock with as many as needed starts with, and the most approach bones read.
    static constexpr int32_t DYNAMIC_APPROACH_START = 10;
    static constexpr int32_t MAX_APPROACH_BONES = 10;
    // The most places a load accepts for a dock with as many as needed.
    static constexpr int32_t MAX_LOADED_APPROACH_POSITIONS = 4096;

    DockUpdate(Thing* thing, const ModuleData* moduleData);

    const DockUpdateModuleData& getDockData() const
    {
        return *static_cast<const DockUpdateModuleData*>(getModuleData());
    }

    bool isClearToApproach(const Object& docker) const override;
    bool reserveApproachPosition(Object& docker, Coord3D& position, int32_t& index) override;
    bool advanceApproachPosition(Object& docker, Coord3D& position, int32_t& index) override;
    bool isClearToEnter(const Object& docker) const override;
    bool isClearToAdvance(const Object& docker, int32_t index) const override;
    void getEnterPosition(const Object& docker, Coord3D& position) const override;
    void getDockPosition(const Object& docker, Coord3D& position) const override;
    void getExitPosition(const Object& docker, Coord3D& position) const override;
    void onApproachReached(Object& docker) override;
    void onEnter(Object& docker) override;
    void onDock(Object& docker) override;
    void onExit(Object& docker) override;
    void cancelDock(Object& docker) override;
    bool isDockOpen() const override { return m_dockOpen; }
    void setDockOpen(bool open) override { m_dockOpen = open; }
    void setDockCrippled(bool crippled) override { m_dockCrippled = crippled; }
    bool isAllowPassthroughType() const override { return getDockData().allowsPassthrough; }

    ObjectID getActiveDocker() const { return m_activeDocker; }
    bool isDockerInside() const { return m_dockerInside; }
    bool isDockCrippled() const { return m_dockCrippled; }
    int32_t getApproachPositionCount() const { return static_cast<int32_t>(m_approachOccupants.size()); }
    ObjectID getApproachOccupant(int32_t index) const { return m_approachOccupants[static_cast<std::size_t>(index)]; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    bool isDynamic() const { return m_numberApproachPositions == -1; }
    // Reads the dock points and the approach bones once.
    void loadDockPositions() const;
    // The world point of approach place `index` for the docker, on a clear spot when one is found.
    Coord3D computeApproachPosition(int32_t index, const Object& docker) const;
    // The owner's transform applied to a point of its frame.
    Coord3D toWorld(const Coord3D& local) const;
    bool hasDockStart() const;
    void freePlacesOf(ObjectID docker);
    // The four docking conditions changed on the dock and, when given, on the docker.
    static void changeDockingConditions(Object* object, const ModelConditionFlags& clear,
                                        const ModelConditionFlags& set);

    mutable Coord3D m_enterPosition{};
    mutable Coord3D m_dockPosition{};
    mutable Coord3D m_exitPosition{};
    int32_t m_numberApproachPositions = 0;
    mutable int32_t m_numberApproachBones = -1;
    mutable bool m_positionsLoaded = false;
    mutable std::vector<Coord3D> m_approachPositions;
    std::vector<ObjectID> m_approachOccupants;
    std::vector<bool> m_approachReached;
    ObjectID m_activeDocker = INVALID_ID;
    bool m_dockerInside = false;
    bool m_dockCrippled = false;
    bool m_dockOpen = true;
};
