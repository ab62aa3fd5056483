#pragma once
// DrawableRenderInfo: the user data draw modules attach to the render objects of a drawable, read by
// the game scene. Ghost objects carry one without a drawable. The render flags are written by the
// scene's visibility check each frame.

#include <cstdint>

#include "Renderer/BaseLib/Vector3.h"

class Drawable;
class GhostObject;

// What the scene reads about the drawable behind one render object, in one record. Kept small:
// the scene reads one per object in view every frame, so it shares a cache line with the render
// flags of its DrawableRenderInfo.
struct SceneObjectFacts {
  // Opacity x stealth factor.
  float effectiveOpacity = 1.0f;
  float glowOpacity = 0.0f;
  // Creation frame + the template's OcclusionDelay.
  uint32_t occlusionStart = 0;
  uint32_t playerColor = 0;
  Vector3 tint{0.0f, 0.0f, 0.0f};
  // The controlling player; -1 for none.
  int16_t playerIndex = -1;
  // 0 when the cached shroud status is not valid, else 1 clear .. 4 shrouded.
  int8_t cachedShroud = 0;
  int8_t stealthLook = 0;
  bool hasTint : 1 = false;
  bool hasDrawable : 1 = false;
  bool hasObject : 1 = false;
  bool hidden : 1 = false;
  bool stealthInvisible : 1 = false;
  bool shroudObscured : 1 = false;
  bool structure : 1 = false;
  // SCORE, SCORE_CREATE, SCORE_DESTROY or MP_COUNT_FOR_VICTORY.
  bool scoreKind : 1 = false;
  bool infantry : 1 = false;
  bool castsReflections : 1 = false;
  // The object status bit that lengthens the shroud grace.
  bool longShroudGrace : 1 = false;
  bool receivesDynamicLights : 1 = true;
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

  // The facts read by the scene's last visibility check, valid for that check's passes only; with
  // the fields the check writes beside them.
  SceneObjectFacts facts;
  uint32_t factsCheck = 0;
  uint32_t renderFlags = RENDER_FLAG_NONE;
  // The logic frame this object was last drawn clear of the shroud (0: never), for the grace of
  // fogged objects.
  uint32_t lastSeenClear = 0;
  // Saved as an object id by ghost objects.
  uint32_t id = 0;
  Drawable* drawable = nullptr;
  GhostObject* ghostObject = nullptr;
};
