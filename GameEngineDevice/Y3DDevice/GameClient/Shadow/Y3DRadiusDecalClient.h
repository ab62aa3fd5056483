#pragma once
// Y3DRadiusDecalClient: the device side of the live radius decals (TheRadiusDecalClient while the
// device game client exists). Each decal the logic or the interface makes becomes a decal of the
// projected-shadow decal interface (TheProjectedDecalInterface) with angle 0, the colour drawn for
// its style and opacity, and the decal flag set. While no decal interface exists, nothing is drawn
// and every call does nothing. An owner-only decal of another player than the local one is not
// shown on this machine.
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/System/RadiusDecal.h"

#include <cstdint>
#include <map>

// The projected decals of the terrain's shadow drawing.
class ProjectedDecalInterface {
public:
    struct Request {
        AsciiString texture; // at most 63 characters
        uint32_t shadowType = 0;
        bool decalFlag = true;
        float sizeX = 0.0f;
        float sizeY = 0.0f;
    };
    class Decal {
    public:
        virtual ~Decal() = default;
        virtual void release() = 0;
        virtual void setAngle(float angle) = 0;
        virtual void setColor(Color colour) = 0;
        virtual void setPosition(const Coord3D& position) = 0;
    };
    virtual ~ProjectedDecalInterface() = default;
    // Null when the decal cannot be made.
    virtual Decal* addDecal(const Request& request) = 0;
};
extern ProjectedDecalInterface* TheProjectedDecalInterface;

class Y3DRadiusDecalClient final : public RadiusDecalClient {
public:
    // SHADOW_ALPHA_DECAL and SHADOW_ADDITIVE_DECAL of the shadow kinds.
    static constexpr uint32_t ALPHA_DECAL = 1u << 5;
    static constexpr uint32_t ADDITIVE_DECAL = 1u << 6;

    ~Y3DRadiusDecalClient() override;

    void addDecal(uintptr_t key, const Shape& shape, const Coord3D& position) override;
    void moveDecal(uintptr_t key, const Coord3D& position) override;
    void setDecalOpacity(uintptr_t key, uint8_t opacity) override;
    void removeDecal(uintptr_t key) override;

    // The colour drawn for a decal of `style` in `colour` (alpha byte cleared) at `opacity`: the
    // opacity as alpha for an alpha decal; for an additive one each colour byte scaled by
    // opacity / 255 with alpha 0; else the colour.
    static Color drawnColor(uint32_t style, Color colour, uint8_t opacity);
    std::size_t shownCount() const { return m_decals.size(); }

private:
    struct Shown {
        ProjectedDecalInterface::Decal* decal = nullptr;
        uint32_t style = 0;
        Color colour = 0;
    };
    std::map<uintptr_t, Shown> m_decals;
};
