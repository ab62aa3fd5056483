#pragma once
// Airfield fixtures of the logic tests and fuzz targets: a jet's AI answers (TestJet, handed to a
// TestAIUpdate), the bones and definitions of a 2 x 2 airfield with runways and of a carrier deck
// of 2 x 3 spaces, and the aircraft they build.
//
// Airfield bones, in the airfield's frame: space (column c, row r) parks at (40c, 30r) facing +x
// with its hangar 10 behind (x - 10) and its prep point 10 ahead; runway c runs from (40c, 100) to
// (40c, 200); the helipad stands at (-30, 0).

#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScopedBoneTable.h"

#include <cstdint>
#include <string>

namespace Tests {

class TestJet : public JetAIUpdateInterface {
public:
    float getParkingOffset() const override { return parkingOffset; }
    bool hasFlag(int32_t bit) const override { return (flags >> bit) & 1u; }
    int32_t pendingCommandKind() const override { return hasFlag(PENDING_COMMAND) ? pendingKind : -1; }
    void clearPendingCommand() override { flags &= ~(1u << PENDING_COMMAND); }
    bool isReloadingAmmo() const override { return reloading; }
    void setFlag(int32_t bit, bool on) { flags = on ? flags | (1u << bit) : flags & ~(1u << bit); }

    float parkingOffset = 0.0f;
    uint32_t flags = 0;
    int32_t pendingKind = -1;
    bool reloading = false;
};

inline Coord3D airfieldParkingBone(int32_t column, int32_t row)
{
    return {40.0f * static_cast<float>(column), 30.0f * static_cast<float>(row), 0.0f};
}

inline void addAirfieldBones(ScopedBoneTable& bones, const char* type)
{
    std::vector<BoneTable::Bone> list;
    const auto add = [&list](const std::string& name, float x, float y) {
        list.push_back(ScopedBoneTable::bone(name.c_str(), x, y));
    };
    for (int32_t column = 1; column <= 2; ++column) {
        const std::string runway = "Runway" + std::to_string(column);
        for (int32_t row = 1; row <= 2; ++row) {
            const Coord3D at = airfieldParkingBone(column, row);
            add(runway + "Park" + std::to_string(row) + "Han", at.x - 10.0f, at.y);
            add(runway + "Parking" + std::to_string(row), at.x, at.y);
            add(runway + "Prep" + std::to_string(row), at.x + 10.0f, at.y);
        }
        add("RunwayStart" + std::to_string(column), 40.0f * static_cast<float>(column), 100.0f);
        add("RunwayEnd" + std::to_string(column), 40.0f * static_cast<float>(column), 200.0f);
    }
    add("HeliPark01", -30.0f, 0.0f);
    bones.add(type, std::move(list));
}

// The sample airfield's block with the airfield kind the aircraft look for. The sample data cannot
// carry it: the two games spell it differently ("FS_AIRFIELD", "AIRFIELD") and each program reads
// only its own names; the test programs read the expansion's. Unchanged when the block's kinds
// line differs (the aircraft then find no home).
inline std::string sampleAirfieldBlock(const std::string& structures)
{
    std::string block = objectBlock(structures, "SampleAirfield");
    const std::string kinds = "KindOf = STRUCTURE IMMOBILE";
    const std::size_t at = block.find(kinds);
    if (at != std::string::npos)
        block.insert(at + kinds.size(), " FS_AIRFIELD");
    return block;
}

// An airfield "Airfield" of 2 x 2 spaces with runways (module tag "ModuleTag_Parking") and a
// production queue; `parkingLines` are added to its parking module.
inline std::string airfieldDefinitions(const std::string& parkingLines = "")
{
    return "Object Airfield\n  KindOf = STRUCTURE FS_AIRFIELD\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
           "  Behavior = ProductionUpdate ModuleTag_Production\n  End\n"
           "  Behavior = ParkingPlaceBehavior ModuleTag_Parking\n    NumRows = 2\n    NumCols = 2\n"
           "    HasRunways = Yes\n    ApproachHeight = 50\n" +
           parkingLines + "  End\n  Geometry = BOX\n  GeometryMajorRadius = 60\n  GeometryMinorRadius = 60\nEnd\n";
}

// Carrier bones: space (runway r, slot s) stands at (20r, 30s); runway r takes off from (20r, 100)
// to (20r, 200); its taxi point is (20r, -20).
inline Coord3D deckSpace(int32_t runway, int32_t slot)
{
    return {20.0f * static_cast<float>(runway), 30.0f * static_cast<float>(slot), 0.0f};
}

inline void addCarrierBones(ScopedBoneTable& bones, const char* type)
{
    std::vector<BoneTable::Bone> list;
    const auto add = [&list](const std::string& name, float x, float y) {
        list.push_back(ScopedBoneTable::bone(name.c_str(), x, y));
    };
    for (int32_t runway = 1; runway <= 2; ++runway) {
        const std::string number = std::to_string(runway);
        for (int32_t slot = 1; slot <= 3; ++slot)
            add("Space" + number + std::to_string(slot), deckSpace(runway, slot).x, deckSpace(runway, slot).y);
        const float x = 20.0f * static_cast<float>(runway);
        add("TakeoffStart" + number, x, 100.0f);
        add("TakeoffEnd" + number, x, 200.0f);
        add("Taxi" + number, x, -20.0f);
    }
    bones.add(type, std::move(list));
}

// A carrier "Carrier" of 2 runways x 3 spaces filled with "Jet" (module tag "ModuleTag_Deck") and a
// production queue; `deckLines` are added to its deck module.
inline std::string carrierDefinitions(const std::string& deckLines = "")
{
    return "Object Carrier\n  KindOf = VEHICLE\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 5000\n    InitialHealth = 5000\n  End\n"
           "  Behavior = ProductionUpdate ModuleTag_Production\n  End\n"
           "  Behavior = FlightDeckBehavior ModuleTag_Deck\n    NumRunways = 2\n    NumSpacesPerRunway = 3\n"
           "    Runway1Spaces = Space11 Space12 Space13\n    Runway2Spaces = Space21 Space22 Space23\n"
           "    Runway1Takeoff = TakeoffStart1 TakeoffEnd1\n    Runway2Takeoff = TakeoffStart2 TakeoffEnd2\n"
           "    Runway1Taxi = Taxi1\n    Runway2Taxi = Taxi2\n    PayloadTemplate = Jet\n"
           "    LaunchRampDelay = 300\n    LaunchWaveDelay = 1000\n    LowerRampDelay = 200\n"
           "    DockAnimationDelay = 500\n    ReplacementDelay = 1000\n    ParkingCleanupPeriod = 100000\n" +
           deckLines + "  End\nEnd\n";
}

// The aircraft both build: "Jet" (50 of 100 health) and "Heli" (made at a helipad), and a
// "Target" to attack.
inline std::string aircraftDefinitions()
{
    return "Object Jet\n  KindOf = AIRCRAFT VEHICLE\n  BuildCost = 100\n  BuildTime = 0.1\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 50\n  End\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object Heli\n  KindOf = AIRCRAFT VEHICLE PRODUCED_AT_HELIPAD\n  BuildCost = 100\n  BuildTime = 0.1\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
           "Object Target\n  KindOf = VEHICLE\nEnd\n";
}

} // namespace Tests
