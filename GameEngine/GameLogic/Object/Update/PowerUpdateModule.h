#pragma once
// SpecialPowerUpdateModule: the base of the update modules that carry out a special power over many
// frames. The object's special-power module offers each initiation to the first of them whose
// science test passes; a module that accepts runs the power in its updates. The base answers the
// science test for every kind (no extra science, or one the controlling player owns) and leaves the
// rest of the interface to the kinds.
//
// Saves: version byte 1, then UpdateModule's part.

#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class SpecialPowerUpdateModule : public UpdateModule, public SpecialPowerUpdateInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    SpecialPowerUpdateInterface* getSpecialPowerUpdate() override { return this; }
    bool doesSpecialPowerUpdatePassScienceTest() const override;

    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }

protected:
    SpecialPowerUpdateModule(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}
};
