#pragma once
// Four small draw kinds:
//  - Y3DTreeDraw and Y3DPropDraw draw nothing themselves: on their drawable's first placement away
//    from (0, 0) they hand the tree or prop once to the terrain render object, whose buffers draw
//    them in batches;
//  - Y3DSupplyDraw: a model draw whose numbered supply boxes ("<prefix>01", "<prefix>02", ...)
//    disappear as the pile empties (ceil(current / maximum x boxes) stay shown);
//  - Y3DScienceModelDraw: a model draw that hides itself from a local player in play who lacks the
//    required science (observers see it); it never shows a hidden model again itself.
//
// Main thread only.

#include "GameEngine/Common/RTS/Science.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTreeDrawModuleData.h"

#include <cstdint>

// The field table of the tree's data (its record is Y3DTreeDrawModuleData).
void buildTreeDrawFieldParse(FieldParseChain& chain);

class Y3DTreeDrawFields : public Y3DTreeDrawModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain) { buildTreeDrawFieldParse(chain); }
};

class Y3DTreeDraw : public DrawModule {
    MODULE_GLUE(Y3DTreeDraw, Y3DTreeDrawFields)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DTreeDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData) {}

    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;
    void xfer(Xfer& xfer) override;

    bool added() const { return m_added; }

private:
    bool m_added = false;
};

class Y3DPropDrawModuleData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString modelName;
};

class Y3DPropDraw : public DrawModule {
    MODULE_GLUE(Y3DPropDraw, Y3DPropDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DPropDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData) {}

    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;
    void xfer(Xfer& xfer) override;

    bool added() const { return m_added; }

private:
    bool m_added = false;
};

class Y3DSupplyDrawModuleData : public Y3DModelDrawModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString supplyBonePrefix;
};

class Y3DSupplyDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DSupplyDraw, Y3DSupplyDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DSupplyDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData) {}

    void updateDrawModuleSupplyStatus(int32_t current, int32_t maximum) override;
    void xfer(Xfer& xfer) override;

    // How many boxes stay shown for the amount (0 .. boxes; boxes is kept for a maximum of 0).
    static int32_t wantedBoxes(int32_t current, int32_t maximum, int32_t boxes, int32_t shown);

    int32_t boxCount() const { return m_boxCount; }
    int32_t boxesShown() const { return m_boxesShown; }

private:
    int32_t m_boxCount = -1;
    int32_t m_boxesShown = 0;
};

class Y3DScienceModelDrawModuleData : public Y3DModelDrawModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    ScienceType requiredScience = SCIENCE_INVALID;
};

class Y3DScienceModelDraw : public Y3DModelDraw {
    MODULE_GLUE(Y3DScienceModelDraw, Y3DScienceModelDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DScienceModelDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData) {}

    void doDrawModule(const Matrix3D* transform) override;
    void xfer(Xfer& xfer) override;
};
