#pragma once
// DrawableRenderInfo: the user data draw modules attach to the render objects of a drawable, read by
// the game scene. Ghost objects carry one without a drawable. The render flags are written by the
// scene's visibility check each frame.

#include <cstdint>

class Drawable;
class GhostObject;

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
  Drawable* drawable = nullptr;
  GhostObject* ghostObject = nullptr;
  uint32_t renderFlags = RENDER_FLAG_NONE;
  // The logic frame this object was last drawn clear of the shroud (0: never), for the grace of
  // fogged objects.
  uint32_t lastSeenClear = 0;
};
