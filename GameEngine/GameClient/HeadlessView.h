#pragma once
// HeadlessView: the tactical view of a run without a device-layer view. It is an orthographic,
// north-up view with one world unit per pixel: the pixel (screen x + dx, screen y + dy) looks at the
// world point (position x + dx, position y + dy), so the base lookAt (position = target minus half
// the view) stays exact. The angle, pitch and zoom are kept as state but do not change the
// conversions. Picking tests the ground point under the pixel against the footprints (bounding
// circles) of the drawables' objects.
//
// Main thread.

#include "GameEngine/GameClient/View.h"

class Thing;

class HeadlessView : public View {
public:
    // Pick bits of an object, from its kinds; a pick mask shares a bit with them to pick it.
    static constexpr int32_t PICK_SELECTABLE = 4;
    static constexpr int32_t PICK_SHRUBBERY = 8;
    static constexpr int32_t PICK_MINE = 16;
    static constexpr int32_t PICK_FORCEATTACKABLE = 32;

    Drawable* pickDrawable(const PixelPoint* pixel, bool forceAttack, int32_t pickTypeMask) override;
    int32_t iterateDrawablesInRegion(const PixelRegion* region, DrawableRegionCallback callback,
                                     void* userData) override;
    void forceRedraw() override {}
    Coord3D get3DCameraPosition() const override;
    // The screen position plus (world - position), rounded: 0 inside the view, 1 outside; 2 only
    // without a point or an output (the output untouched).
    int32_t worldToScreen(const Coord3D* world, PixelPoint* pixel) override;
    void reservedConversionSlot() override {}
    // The pixel's x and y on the ground, or on a bridge deck above the ground there.
    void screenToTerrain(const PixelPoint* pixel, Coord3D* world) override;
    void screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z) override;
    bool getAxisAlignedViewRegion(WorldBox& box) override;
    void drawView() override {}
    void updateView() override {}
    void setGuardBandBias(float x, float y) override { m_guardBandBias = {x, y}; }

    // The pick bits of a thing's kinds.
    static int32_t pickBitsOf(const Thing& thing);

private:
    Coord2D pixelToWorld(const PixelPoint& pixel) const;
};
