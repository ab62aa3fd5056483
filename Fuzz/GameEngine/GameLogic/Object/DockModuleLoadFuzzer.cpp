// The save blocks of the supply warehouse, supply centre, repair and railed transport docks, the
// airfield and the carrier deck: any bytes loaded into one of them on a live object with trucks in
// its line or aircraft on its spaces must load or be refused with a save code, a transfer status or
// an engine error code, never crash. A load that succeeds is followed by frames in which every truck
// of a line asks the dock for its place and points and docks, every aircraft asks for its space,
// runway and paths, a new aircraft leaves through the exit and the carrier is ordered to attack;
// then, while the object lives (an emptied warehouse may remove itself), a save.
#include "Fuzz/GameEngine/GameLogic/Object/DockModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void exerciseDock(Fuzz::DockModuleWorld& world, Object& dock)
{
    DockUpdate& frameOf = *Tests::DamageTestHarness::module<DockUpdate>(&dock);
    for (int32_t place = 0; place < frameOf.getApproachPositionCount(); ++place) {
        Object* truck = world.harness.logic.findObjectByID(frameOf.getApproachOccupant(place));
        if (truck == nullptr)
            continue;
        Coord3D position;
        int32_t slot = place;
        frameOf.isClearToAdvance(*truck, slot);
        frameOf.advanceApproachPosition(*truck, position, slot);
        frameOf.getEnterPosition(*truck, position);
    }
    if (Object* docker = world.harness.logic.findObjectByID(frameOf.getActiveDocker())) {
        if (frameOf.isDockerInside())
            frameOf.action(*docker, nullptr);
        else
            frameOf.cancelDock(*docker);
    }
    if (RailedTransportDockUpdateInterface* railed =
            dock.findModuleByNameKey(frameOf.getModuleNameKey())->getRailedTransportDockUpdate())
        railed->unloadSinglePassenger();
}

// Every parked aircraft asks for its space, runway and paths; one more leaves through the exit.
template <typename Parking>
void exerciseParking(Fuzz::DockModuleWorld& world, Parking& parking, int32_t spaces)
{
    for (int32_t space = 0; space < spaces; ++space) {
        const ObjectID id = parking.getSpaceOccupant(space);
        ParkingPlaceInfo info;
        parking.calcPPInfo(id, info);
        parking.reserveRunway(id, (space & 1) != 0);
        Coord3D moved;
        int32_t from = -1;
        int32_t to = -1;
        parking.reassignParkingSpace(id, moved, from, to);
        parking.getRunwayTaxiPoints(id);
        parking.getRunwayCreationPoints(id);
        parking.transferRunwayReservationToNextInLineForTakeoff(id);
        parking.getSpaceIndex(id);
    }
    for (int32_t runway = 0; runway < parking.getRunwayCount(); ++runway)
        parking.getRunwayReservation(runway, RESERVATION_LANDING);
    Object* jet = world.harness.place("Jet", 0, {0.0f, -50.0f, 0.0f});
    if (parking.hasAvailableSpaceFor(jet->getTemplate()))
        parking.exitObjectThroughDoor(jet, parking.reserveExitDoor(jet->getTemplate(), nullptr));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::DockModuleWorld> world = std::make_unique<Fuzz::DockModuleWorld>();
    const std::size_t index = data[0] % Fuzz::LOADED_DOCK_TYPES.size();
    Object* object = world->place(index);
    const ObjectID id = object->getID();
    if (Fuzz::loadModuleBlock(Fuzz::DockModuleWorld::module(*object, index), data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame) {
            Object* alive = world->harness.logic.findObjectByID(id);
            if (alive == nullptr)
                break;
            if (index == Fuzz::AIRFIELD_INDEX) {
                auto& parking = *Tests::DamageTestHarness::module<ParkingPlaceBehavior>(alive);
                exerciseParking(*world, parking, parking.getSpaceCount());
            } else if (index == Fuzz::CARRIER_INDEX) {
                auto& deck = *Tests::DamageTestHarness::module<FlightDeckBehavior>(alive);
                exerciseParking(*world, deck, deck.getSpaceCount());
                AICommandRecord attack(AICMD_ATTACK_POSITION, CMD_FROM_PLAYER);
                deck.dispatchCommand(attack);
            } else {
                exerciseDock(*world, *alive);
            }
            world->harness.runFrame();
        }
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::DockModuleWorld::module(*alive, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
