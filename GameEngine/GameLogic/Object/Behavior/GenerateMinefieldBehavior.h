#pragma once
// GenerateMinefieldBehavior: lays a field of MineName mines around its object (or around the target
// a payload was given) when its upgrade trigger fires, or, with GenerateOnlyOnDeath, when it dies;
// once, unless the EMP-mine upgrade re-arms it.
//  - BorderOnly: one ring DistanceAroundObject beyond the footprint; a box (unless AlwaysCircular)
//    gets a rectangle along its own rotated box, other shapes a circle of mines one mine diameter
//    apart starting at angle 0.
//  - SmartBorder: rings from the footprint (or, without SmartBorderSkipInterior, from a mine at the
//    centre) outward, two mine radii apart, until they reach DistanceAroundObject.
//  - Otherwise a random fill of MinesPerSquareFoot, mines kept two radii apart for up to 100 draws.
// A spot under water, on a cliff or covered by a structure (by more than SkipIfThisMuchUnderStructure
// of the mine) gets no mine. Each mine belongs to the object's player, has the object as its
// producer and scoots to its spot from the object. An Upgradable field keeps its mines' ids: when
// its object gets the EMP-mine upgrade, the survivors are removed and an UpgradedMineName field is
// laid on the next frame.
// Ring and fill counts are capped, so a huge field or a tiny mine cannot stall the logic; a mine type
// with no footprint is a definition error found after loading.
//
// Saves: version byte 2, BehaviorModule's part, the mix-in's part, generated, has target, upgraded,
// the target, the mine count and the ids. Version 1 writes the count in one byte; version 2 in two.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <vector>

class FXList;
class GeometryInfo;
class ThingTemplate;

class GenerateMinefieldBehaviorModuleData : public BehaviorModuleData {
public:
    GenerateMinefieldBehaviorModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }
    // A mine type without a footprint stops the start-up with the file and line that named it; an
    // Upgradable field whose fixed upgrade name names no upgrade is reported in the engine log.
    void checkNamesAfterLoad() const override;

    UpgradeMuxData upgradeMuxData;
    AsciiString mineName;
    AsciiString mineNameFile;
    uint32_t mineNameLine = 0;
    AsciiString upgradedMineName;
    AsciiString upgradedMineNameFile;
    uint32_t upgradedMineNameLine = 0;
    AsciiString upgradedTriggeredBy;
    const FXList* generationFX = nullptr;
    float distanceAroundObject = 0.0f;
    float minesPerSquareFoot = 0.0f;
    bool generateOnlyOnDeath = false;
    bool borderOnly = true;
    bool smartBorder = false;
    bool smartBorderSkipInterior = true;
    bool alwaysCircular = false;
    bool upgradable = false;
    float randomJitter = 0.0f;
    float skipIfThisMuchUnderStructure = 0.33f;
};

class GenerateMinefieldBehavior : public UpdateModule, public UpgradeMux, public DieModuleInterface {
    MODULE_GLUE(GenerateMinefieldBehavior, GenerateMinefieldBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // Caps of one ring or line, of the rings of a smart border and of a fill.
    static constexpr uint32_t MAX_RING_MINES = 1024;
    static constexpr uint32_t MAX_RINGS = 64;
    static constexpr uint32_t MAX_FILL_MINES = 4096;
    static constexpr int FILL_DRAWS = 100;

    GenerateMinefieldBehavior(Thing* thing, const ModuleData* moduleData);

    UpgradeModuleInterface* getUpgrade() override { return this; }
    DieModuleInterface* getDie() override { return this; }

    UpdateSleepTime update() override;
    void onDie(const DamageInfo& damage) override;
    void upgradeImplementation() override { placeMines(); }

    // The payload's drop point, or none: the field is then laid around the object.
    void setMinefieldTarget(const Coord3D* target);
    const std::vector<ObjectID>& getMineIDs() const { return m_mineIDs; }
    bool hasGenerated() const { return m_generated; }

    void crc(Xfer& xfer) override { crcUpgradeMux(xfer); }
    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }

private:
    void placeMines();
    void placeCircle(const ThingTemplate& mineType, const Coord3D& centre, float radius, float mineRadius);
    void placeRectangle(const ThingTemplate& mineType, float major, float minor, float mineRadius);
    void placeLine(const ThingTemplate& mineType, const Coord3D& from, const Coord3D& to, float mineRadius);
    void placeRing(const ThingTemplate& mineType, const Coord3D& centre, const GeometryInfo& geometry,
                   float mineRadius);
    void fill(const ThingTemplate& mineType, const Coord3D& centre, const GeometryInfo& area, float mineRadius);
    // The spot jittered by the data's share of the mine radius.
    void jitter(Coord3D& spot, float mineRadius) const;
    // The spot test, then the mine; null when the spot takes none.
    Object* placeMineAt(const Coord3D& spot, const ThingTemplate& mineType);

    Coord3D m_target{};
    bool m_hasTarget = false;
    bool m_generated = false;
    bool m_upgraded = false;
    std::vector<ObjectID> m_mineIDs;
};
