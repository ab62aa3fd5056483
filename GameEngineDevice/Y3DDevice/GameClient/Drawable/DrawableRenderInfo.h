#pragma once
// DrawableRenderInfo: the user data draw modules attach to the render objects of a drawable, read by
// the game scene. Ghost objects carry one without a drawable. The render flags are written by the
// scene's visibility check each frame.

#include <cstdint>

#include "BaseLib/Vector3.h"

class Drawable;
class GhostObject;

// What the scene reads about the drawable behind one render object, in one record.
struct SceneObjectFacts {
    // Opacity x stealth factor.
    float effectiveOpacity = 1.0f;
    float glowOpacity = 0.0f;
    // Creation frame + the template's OcclusionDelay.
    uint32_t occlusionStart = 0;
    // The controlling player; -1 for none.
    int32_t playerIndex = -1;
    uint32_t playerColor = 0;
    // 0 when the cached shroud status is not valid, else 1 clear .. 4 shrouded.
    int32_t cachedShroud = 0;
    int32_t stealthLook = 0;
    Vector3 tint{0.0f, 0.0f, 0.0f};
    bool hasTint = false;
    bool hasDrawable = false;
    bool hasObject = false;
    bool hidden = false;
    bool stealthInvisible = false;
    bool shroudObscured = false;
    bool structure = false;
    // SCORE, SCORE_CREATE, SCORE_DESTROY or MP_COUNT_FOR_VICTORY.
    bool scoreKind = false;
    bool infantry = false;
    bool castsReflections = false;
    // The object status bit that lengthens the shroud grace.
    bool longShroudGrace = false;
    bool receivesDynamicLights = true;
};

struct DrawableRenderInfo {
    enum RenderFlags : uint32_t {
        RENDER_FLAG_NONE = 0,
        RENDER_FLAG_OCCLUDER = 0x2,
        RENDER_FLAG_OCCLUDEE = 0x4,
        RENDER_FLAG_TRANSLUCENT = 0x8,
        RENDER_FLAG_OTHER = 0x10,
        // Any of the four lists: such objects are drawn by the list passes, not the object loop.
        RENDER_FLAG_IN_LISTS = 0x1E,
    };

    // Saved as an object id by ghost objects.
    uint32_t id = 0;
    // The scene's words.
    uint32_t renderFlags = RENDER_FLAG_NONE;
    // The logic frame this object was last seen clear of the shroud (0: never), for the grace of
    // fogged objects.
    uint32_t lastSeenClear = 0;
    // The number of the visibility check that read `facts`.
    uint32_t factsCheck = 0;
    Drawable* drawable = nullptr;
    GhostObject* ghostObject = nullptr;
    // The facts read by the scene's last visibility check, valid for that check's passes only.
    SceneObjectFacts facts;
};
