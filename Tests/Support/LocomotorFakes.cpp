// The out-of-line parts of the locomotor fakes (see LogicTestHarness.cpp).
#include "Tests/Support/LocomotorFakes.h"

namespace Tests {

void RecordingPhysics::applyDrivingForce(const Coord3D& force)
{
    // Zero forces are kept too, so `forces` counts the calls; pushes() is what filters them out.
    forces.push_back(force);
}

float RecordingPhysics::speedMagnitude() const
{
    return std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
}

// A negative speed gives a velocity against `facing`: speed -2 at facing 0 sets forwardSpeed to -2
// and velocity to (-2, 0, 0), for which speedMagnitude() answers 2.
void RecordingPhysics::moveAlong(float speed, float facing)
{
    forwardSpeed = speed;
    velocity = {speed * std::cos(facing), speed * std::sin(facing), 0.0f};
}

std::vector<Coord3D> RecordingPhysics::pushes() const
{
    std::vector<Coord3D> found;
    for (const Coord3D& force : forces)
        if (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f)
            found.push_back(force);
    return found;
}

bool RecordingPhysics::allFinite() const
{
    for (const Coord3D& force : forces)
        if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z))
            return false;
    return true;
}

// Writes the ground height on every path but the water height only when the answer is true. The
// rectangle's edges count as inside, and water exactly level with the ground counts as dry.
bool WaterRectTerrain::isUnderwater(float x, float y, float* waterZ, float* groundZ) const
{
    const float ground = getGroundHeight(x, y);
    if (groundZ != nullptr)
        *groundZ = ground;
    const bool inside = x >= water.lo.x && x <= water.hi.x && y >= water.lo.y && y <= water.hi.y;
    if (!inside || waterLevel <= ground)
        return false;
    if (waterZ != nullptr)
        *waterZ = waterLevel;
    return true;
}

LocomotorHarness::LocomotorHarness()
{
    // A pool row is added only if it is not there yet, so a second harness in the same program
    // leaves the rows alone.
    for (const char* pool : {"RecordingPhysics", "TestLocomotorAI"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
    // Both kinds must be registered before the load below, since Mover names them in its Behavior
    // lines.
    logic.modules.registerModuleKind(&RecordingPhysics::createInstance, &createModuleDataOf<ModuleData>,
                                     MODULE_KIND_BEHAVIOR, RecordingPhysics::KIND_NAME, MODULE_IFACE_UPDATE);
    logic.modules.registerModuleKind(&TestLocomotorAI::createInstance, &createModuleDataOf<ModuleData>,
                                     MODULE_KIND_BEHAVIOR, "TestLocomotorAI", 0);
    // The constructor of `logic` has already put its own flat terrain in these slots; this
    // replaces it.
    TheTerrainLogic = &terrain;
    TheThingTerrain = &terrain;
    logic.load("Object Mover\n"
               "  KindOf = VEHICLE\n"
               "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n"
               "  Body = ActiveBody ModuleTag_Body\n  End\n"
               "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
               "  Behavior = TestLocomotorAI ModuleTag_AI\n  End\n"
               "End\n");
}

LocomotorHarness::~LocomotorHarness()
{
    logic.logic.reset(); // the objects go before the terrain and the store
    // `terrain` is declared after `logic` and so is destroyed first; the slots go back to the flat
    // terrain, which lives until `logic` itself goes.
    TheTerrainLogic = &logic.terrain;
    TheThingTerrain = &logic.terrain;
}

ErrorCode LocomotorHarness::loadLocomotors(const std::string& text, INILoadMode mode)
{
    message.clear();
    return loadDefinitionText(definitionBlockTable(), text, &message, mode, "Locomotor.ini");
}

const LocomotorTemplate* LocomotorHarness::find(const char* name) const
{
    // An unknown name gives null; a known one is answered in its resolved() form.
    const LocomotorTemplate* found = store.findTemplate(TheNameKeyGenerator->nameToKey(name));
    return found != nullptr ? found->resolved() : nullptr;
}

Object* LocomotorHarness::mover(const Coord3D& position, float angle)
{
    Object* object = logic.create("Mover");
    object->setPosition(position);
    object->setFacingAngle(angle);
    return object;
}

} // namespace Tests
