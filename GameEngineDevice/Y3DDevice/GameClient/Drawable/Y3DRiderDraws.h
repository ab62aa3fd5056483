#pragma once
// Carriers and riders. A carrier's container (overlord, rider-change or helix) holds a rider
// object whose model sits on a bone of the carrier. The carrier's draw is one of the overlord kinds,
// which draw the carrier and then, in the same frame, the rider; the rider's draw,
// Y3DDependencyModelDraw, draws only right after its carrier has cleared it, so it always uses the
// carrier's bone positions of the current frame, whatever order the client draws drawables in.
//
//  - Y3DOverlordTankDraw, Y3DOverlordTruckDraw, Y3DOverlordAircraftDraw: the tank, truck or model
//    draw, then the rider: the carrier's tint envelope copied onto the rider's (when both have
//    one), the rider's dependency cleared and the rider drawn at once; hiding passes on.
//  - Y3DDependencyModelDraw: waits for its carrier; outside an enclosing container it takes the
//    carrier's bone named by "AttachToBoneInContainer" (else the carrier drawable's transform) and
//    the carrier's stealth look.
//
// Main thread only.

#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTankDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTruckDraw.h"

// The rider drawable of a carrier drawable, or null when a link is missing.
Drawable* riderDrawableOf(const Drawable* carrier);
// Copies the carrier's tint, clears the rider's dependency and draws it.
void drawRiderOf(Drawable* carrier);
void hideRiderOf(const Drawable* carrier, bool hidden);

// Riders of the three carrier kinds: the same data as their bases.
class Y3DOverlordTankDrawModuleData : public Y3DTankDrawModuleData {};
class Y3DOverlordTruckDrawModuleData : public Y3DTruckDrawModuleData {};
class Y3DOverlordAircraftDrawModuleData : public Y3DModelDrawModuleData {};

class Y3DOverlordTankDraw : public Y3DTankDraw {
    MODULE_GLUE(Y3DOverlordTankDraw, Y3DOverlordTankDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    Y3DOverlordTankDraw(Thing* thing, const ModuleData* moduleData) : Y3DTankDraw(thing, moduleData) {}
    void doDrawModule(const Matrix3D* transform) override;
    void setHidden(bool hidden) override;
    void xfer(Xfer& xfer) override;
};

class Y3DOverlordTruckDraw : public Y3DTruckDraw {
    MODULE_GLUE(Y3DOverlordTruckDraw, Y3DOverlordTruckDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    Y3DOverlordTruckDraw(Thing* thing, const ModuleData* moduleData) : Y3DTruckDraw(thing, moduleData) {}
    void doDrawModule(const Matrix3D* transform) override;
    void setHidden(bool hidden) override;
    void xfer(Xfer& xfer) override;
};

class Y3DOverlordAircraftDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DOverlordAircraftDraw, Y3DOverlordAircraftDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    Y3DOverlordAircraftDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData) {}
    void doDrawModule(const Matrix3D* transform) override;
    void setHidden(bool hidden) override;
    void xfer(Xfer& xfer) override;
};

class Y3DDependencyModelDrawModuleData : public Y3DModelDrawModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString attachToBoneInContainer;
};

class Y3DDependencyModelDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DDependencyModelDraw, Y3DDependencyModelDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    Y3DDependencyModelDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData) {}

    void doDrawModule(const Matrix3D* transform) override;
    void notifyDrawModuleDependencyCleared() override { m_dependencyCleared = true; }
    // Version byte 1, the model draw's block, then the dependency flag.
    void xfer(Xfer& xfer) override;

    bool dependencyCleared() const { return m_dependencyCleared; }
    // How many times the model was posed (for tests).
    uint32_t drawCount() const { return m_drawCount; }

protected:
    void adjustTransform(Matrix3D& transform) const override;

private:
    // The container of the drawable's object when it holds it without enclosing it, with a drawable.
    Drawable* openCarrier() const;

    bool m_dependencyCleared = false;
    uint32_t m_drawCount = 0;
};
