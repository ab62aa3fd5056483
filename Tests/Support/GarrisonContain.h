#pragma once
// A container module ("Garrison") that admits every unit and records what it takes in (the wishes
// noted are TestContain's record), for tests of units entering containers.

#include "GameEngine/Common/System/MemoryPool.h"
#include "Tests/Support/LogicTestHarness.h"

#include <vector>

namespace Tests {

class Garrison : public TestContain, public ContainAdmissionInterface {
    MODULE_GLUE(Garrison, ModuleData)
public:
    Garrison(Thing* thing, const ModuleData* data) : TestContain(thing, data) {}
    bool isValidContainerFor(const Object*, bool) const override { return true; }
    void addToContain(Object* object) override { takenIn.push_back(object->getID()); }
    std::vector<ObjectID> takenIn;

    // Makes "Garrison" a module kind of the harness.
    static void registerWith(LogicTestHarness& harness)
    {
        if (!theMemoryPoolRegistry().hasPoolSizeRow("Garrison"))
            theMemoryPoolRegistry().addPoolSizeRow("Garrison", 16, 16);
        harness.modules.registerModuleKind(&Garrison::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "Garrison", MODULE_IFACE_CONTAIN);
    }
    static Garrison& of(Object* object) { return *dynamic_cast<Garrison*>(object->getContain()); }
};

} // namespace Tests
