#pragma once
// Y3DTankDraw: a model draw that scrolls the texture of its tread meshes and throws dirt from both
// treads while the tank moves. Treads are the mesh sub-objects whose name continues after its first
// '.' with "TREADS" (any case); the letter after it picks the side (L left, R right, anything else
// neither). Up to four tread records are kept, one per offset-mapped vertex material of a tread
// mesh; each record's texture offset is handed to its mesh through MeshClass::Set_UV_Offset.
//
// Animation only: the draw reads the object's physics and AI and never writes logic state. The dirt
// systems follow the drawable, are kept out of save games and are made again after a load. Tread
// offsets live in memory only.
//
// Main thread only.

#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"

#include <array>
#include <cstdint>

class MeshClass;
class ParticleSystem;

// The tread fields of the tank and the tank-truck data.
struct TreadFields {
    // The field table, at offsets within this record.
    static const FieldParse* fieldTable();

    AsciiString treadDebrisLeft{"TrackDebrisDirtLeft"};
    AsciiString treadDebrisRight{"TrackDebrisDirtRight"};
    float treadAnimationRate = 0.0f; // texture offset per frame; 0: treads never scroll
    float treadPivotSpeedFraction = 0.6f;
    float treadDriveSpeedFraction = 0.3f;
};

class Y3DTankDrawModuleData : public Y3DModelDrawModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    TreadFields treads;
};

// The tread records of a tank-like draw, shared by the tank and the tank-truck kinds.
class TreadSet {
public:
    static constexpr int32_t MAX_TREADS = 4;
    enum Side : int32_t { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_NEITHER = 2 };
    struct Tread {
        MeshClass* mesh = nullptr; // one reference
        int32_t side = SIDE_NEITHER;
        float u = 0.0f;
        float v = 0.0f;
    };

    TreadSet() = default;
    TreadSet(const TreadSet&) = delete;
    TreadSet& operator=(const TreadSet&) = delete;
    ~TreadSet() { clear(); }

    // The side of a sub-object name, or -1 when the name names no tread.
    static int32_t sideOfName(const char* name);
    // Drops the records; with a rate other than 0 collects the treads of the object's sub-objects
    // (their offset mappers stop scrolling on their own). Remembers the object either way.
    void collect(RenderObjClass* object, float rate);
    void clear();
    // Left treads + offset, right treads - offset, others unchanged; U kept in [0, 1), V 0.
    void pivot(float offset);
    // Every tread's U becomes frac(U - rate), V 0.
    void driveForward(float rate);

    int32_t count() const { return m_count; }
    const Tread& tread(int32_t index) const { return m_treads[static_cast<std::size_t>(index)]; }
    const RenderObjClass* collectedFor() const { return m_collectedFor; }

private:
    void apply(Tread& tread);

    std::array<Tread, MAX_TREADS> m_treads{};
    int32_t m_count = 0;
    const RenderObjClass* m_collectedFor = nullptr; // not owned; compared only
};

// True while a frozen camera move, the script debugger or frozen script time holds the vehicle
// draws' own animation.
bool vehicleDrawsHeld();

class Y3DTankDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DTankDraw, Y3DTankDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DTankDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DTankDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void setFullyObscuredByShroud(bool obscured) override;
    void setHidden(bool hidden) override;
    // Version byte 1, then the model draw's block.
    void xfer(Xfer& xfer) override;
    // The dirt systems stop following and are destroyed, then made again.
    void loadPostProcess() override;

    const TreadSet& treads() const { return m_treads; }
    ParticleSystem* treadDebris(int32_t side) const { return side == 0 ? m_debrisLeft : m_debrisRight; }
    const Coord3D& lastFacing() const { return m_lastFacing; }

protected:
    void onRenderObjectReplaced() override;

private:
    void createTreadDebris();
    void stopTreadDebris();
    void destroyTreadDebris();
    void animateTreads();

    ParticleSystem* m_debrisLeft = nullptr;  // the particle manager's
    ParticleSystem* m_debrisRight = nullptr; // the particle manager's
    TreadSet m_treads;
    Coord3D m_lastFacing{1.0f, 0.0f, 0.0f};
    bool m_obscured = false;
};

// The data factory of the kinds whose data derives from the model draw's: the record read from the
// block, which must define at least one condition state.
ModuleData* createModelDrawKindDataCheck(ModuleData* data, INI* ini);
template <class XD>
ModuleData* createModelDrawKindData(INI* ini)
{
    return createModelDrawKindDataCheck(createModuleDataOf<XD>(ini), ini);
}
