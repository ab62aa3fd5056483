#pragma once
// The on-screen icons of a drawable and the object state the overlay draws from.
//
// DrawableIconInfo (pool "DrawableIconInfo"): one running Anim2D per icon type, null while the icon
// is not shown, and the logic frame until which it is kept (KEEP_FOREVER: until a step removes it).
// The drawable makes it on first need and deletes it with itself.
//
// DrawableIconState: what Drawable::captureObjectState copies from the bound object after every
// logic step. The overlay reads only this copy, never the object, so every frame drawn until the
// next capture (render-only frames included) shows the same state.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <array>
#include <cstdint>

class Anim2D;
class AsciiString;

enum DrawableIconType : int32_t {
    ICON_INVALID = -1,
    ICON_DEFAULT_HEAL = 0,
    ICON_STRUCTURE_HEAL = 1,
    ICON_VEHICLE_HEAL = 2,
    ICON_DEMORALIZED_OBSOLETE = 3,
    ICON_BOMB_TIMED = 4,
    ICON_BOMB_REMOTE = 5,
    ICON_DISABLED = 6,
    ICON_BATTLEPLAN_BOMBARD = 7,
    ICON_BATTLEPLAN_HOLDTHELINE = 8,
    ICON_BATTLEPLAN_SEEKANDDESTROY = 9,
    ICON_EMOTICON = 10,
    ICON_ENTHUSIASTIC = 11,
    ICON_ENTHUSIASTIC_SUBLIMINAL = 12,
    ICON_CARBOMB = 13,
    ICON_TYPE_COUNT = 14,
};
// The names of the icon types in their order (also the names of their default animations).
extern const char* const DrawableIconTypeNames[ICON_TYPE_COUNT];
// Case-insensitive; ICON_INVALID for a name that is not an icon type.
DrawableIconType drawableIconTypeFromName(const AsciiString& name);

class DrawableIconInfo : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(DrawableIconInfo, "DrawableIconInfo")

public:
    static constexpr uint32_t KEEP_FOREVER = 0x3FFFFFFFu;

    DrawableIconInfo() = default;
    ~DrawableIconInfo() override;
    DrawableIconInfo(const DrawableIconInfo&) = delete;
    DrawableIconInfo& operator=(const DrawableIconInfo&) = delete;

    // Deletes every animation and zeroes every keep frame.
    void clear();
    // Deletes one animation and zeroes its keep frame.
    void killIcon(DrawableIconType type);

    std::array<Anim2D*, ICON_TYPE_COUNT> icons{}; // owned
    std::array<uint32_t, ICON_TYPE_COUNT> keepTill{};
};

struct DrawableIconState {
    bool hasObject = false;
    bool shroudStatusValid = false;
    int32_t shroudStatus = 0; // 1 clear to 4 shrouded, for the local player
    Coord3D position;
    Coord3D healthBoxPosition;
    bool hasHealthBox = false;
    float healthBoxHeight = 0.0f;
    float healthBoxWidth = 0.0f;
    float heightAbovePosition = 0.0f;
    float boundingSphereRadius = 0.0f;
    bool controlledByLocalPlayer = false;
    Color playerColor = 0;
    bool locallyControlled = false;
    int32_t groupNumber = -1; // hot-key squad 0..9 of a locally controlled object; -1 none
    uint32_t formationId = 0;
    bool effectivelyDead = false;
    bool ignoredInGui = false;
    bool noHealIcon = false;
    bool forceAttackable = false;
    uint64_t statusBits = 0; // the object's status bits
    bool hasAmmo = false;
    int32_t ammoClipSize = 0;
    int32_t ammoInClip = 0; // 0 while the weapon reloads
    bool hasPassengerPips = false;
    int32_t passengerPipCount = 0;
    int32_t passengerCount = 0;
    int32_t passengerInfantry = 0;
    bool hasBody = false;
    float health = 0.0f;
    float maxHealth = 0.0f;
    uint32_t lastHealFrame = 0;
    bool enthusiastic = false;
    bool subliminal = false;
    bool carBomb = false;
    bool hasStickyBomb = false;
    bool stickyBombTimed = false;
    uint32_t stickyBombDetonationFrame = 0;
    bool disabledForIcon = false; // hacked, EMP, paralyzed, underpowered or subdued
    bool disabledNotHeld = false;
    float constructionPercent = 0.0f;
    bool hasExperience = false;
    int32_t veterancyLevel = 0;
    Coord3D geometryCenter; // the centre of the object's geometry, where caption and construction text go
};
