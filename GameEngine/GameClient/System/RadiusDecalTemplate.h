#pragma once
// RadiusDecalTemplate: the definition of a circular decal laid on the ground around a position (a
// delivery or attack-area marker, a special power's aiming area). It is read as a nested block of
// other definitions ("DeliveryDecal" of a payload delivery or an attack, the interface's radius
// cursors), closed by its own "End". The live decal made from it is a RadiusDecal.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class INI;
class Xfer;
class RadiusDecal;
struct RadiusDecalOwner;

// SHADOW_ALPHA_DECAL: bit 5 of the shadow kinds (ShadowTypeNames).
constexpr uint32_t RADIUS_DECAL_DEFAULT_STYLE = 1u << 5;

struct RadiusDecalTemplate {
    AsciiString texture;                         // Texture: texture file name; empty shows nothing
    uint32_t style = RADIUS_DECAL_DEFAULT_STYLE; // Style: shadow-kind bits
    float opacityMin = 1.0f;                     // OpacityMin, percent as a fraction
    float opacityMax = 1.0f;                     // OpacityMax
    uint32_t opacityThrobTime = 30;              // OpacityThrobTime, logic frames
    Color color = 0;                             // Color; 0: the owning player's colour
    bool onlyVisibleToOwningPlayer = true;       // OnlyVisibleToOwningPlayer

    // Back to the values above.
    void setDefaults() { *this = RadiusDecalTemplate(); }

    // Makes `decal` a live decal of this template at the position with that radius for `owner`
    // (RadiusDecal.h). The decal is cleared first and stays empty without an owner, without a
    // texture or with a radius not above 0.
    void createDecal(const Coord3D& position, float radius, const RadiusDecalOwner* owner, RadiusDecal& decal) const;

    // Save: version byte 1, texture, style (4 raw bytes), opacityMin, opacityMax, opacityThrobTime,
    // color, the owner-only flag.
    void xfer(Xfer& xfer);

    // The field table of the nested block (7 rows).
    static const FieldParse* getFieldParse();
    // Field parser of a row naming a nested decal block: reads the block's fields up to its "End"
    // into the RadiusDecalTemplate at `store`.
    static void parseRadiusDecalTemplate(INI& ini, void* instance, void* store, const void* userData);
};
