#pragma once
// Y3DDefaultDraw: shows one fixed model for a drawable: its type's own model (the types made from a
// bare model file name one). A type without one gets a draw that makes and does nothing.
//
// Y3DDebrisDraw: a piece of debris thrown by an object-creation list. Its model and colour are set
// after creation (DebrisDrawInterface); it plays an initial animation once, loops a flying one and
// plays a final one once when the piece lands (phase 0, 1, 2). "STOP" as the final animation holds
// the flying one at its first frame instead. Phases and counts advance only in real frames, never
// in the render-only frames between two logic steps.
//
// The default draw's model casts a volume shadow; a debris piece the shadow of the type it is given
// with its model (none for type 0). Both come from the shadow manager, when there is one, and
// follow the draw's shadow and shroud flags.
//
// Main thread only.

#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"

#include <array>

class HAnimClass;
class RenderObjClass;
class Shadow;

class Y3DDefaultDraw : public DrawModule {
    MODULE_GLUE(Y3DDefaultDraw, ModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DDefaultDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DDefaultDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;
    void setShadowsEnabled(bool enabled) override;
    void setFullyObscuredByShroud(bool obscured) override;

    // Version byte 1, then DrawModule's.
    void xfer(Xfer& xfer) override;

    RenderObjClass* renderObject() const { return m_renderObject; }
    Shadow* shadow() const { return m_shadow; }

private:
    DrawableRenderInfo m_renderInfo;
    RenderObjClass* m_renderObject = nullptr; // one reference
    Shadow* m_shadow = nullptr;               // the shadow manager's
    bool m_shadowsEnabled = true;
    bool m_obscuredByShroud = false;
};

class Y3DDebrisDraw : public DrawModule, public DebrisDrawInterface {
    MODULE_GLUE(Y3DDebrisDraw, ModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    enum Phase : int32_t { PHASE_INITIAL = 0, PHASE_FLYING = 1, PHASE_FINAL = 2 };

    Y3DDebrisDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DDebrisDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;
    void setShadowsEnabled(bool enabled) override;
    void setFullyObscuredByShroud(bool obscured) override;
    DebrisDrawInterface* getDebrisDrawInterface() override { return this; }

    void setModelName(const AsciiString& name, Color colour, int32_t shadowType) override;
    void setAnimNames(const AsciiString& initial, const AsciiString& flying, const AsciiString& final,
                      const FXList* finalFX) override;

    // Version byte 1, DrawModule's part, then the model name and colour, the three animation names,
    // the phase, the draw count and the final hold. Loading makes the model and the animations again
    // (without shadow and final effect list).
    void xfer(Xfer& xfer) override;

    RenderObjClass* renderObject() const { return m_renderObject; }
    Shadow* shadow() const { return m_shadow; }
    int32_t phase() const { return m_phase; }
    int32_t drawCount() const { return m_drawCount; }
    bool finalHold() const { return m_finalHold; }
    HAnimClass* animation(int32_t phase) const { return m_animations[static_cast<std::size_t>(phase)]; }

private:
    void releaseAnimations();

    AsciiString m_modelName;
    Color m_modelColour = 0;
    std::array<AsciiString, 3> m_animationNames;
    DrawableRenderInfo m_renderInfo;
    RenderObjClass* m_renderObject = nullptr;  // one reference
    std::array<HAnimClass*, 3> m_animations{}; // one reference each
    Shadow* m_shadow = nullptr;                // the shadow manager's
    const FXList* m_finalFX = nullptr;         // not owned
    int32_t m_phase = PHASE_INITIAL;
    int32_t m_drawCount = 0;
    bool m_finalHold = false;
    bool m_shadowsEnabled = true;
    bool m_obscuredByShroud = false;
};
