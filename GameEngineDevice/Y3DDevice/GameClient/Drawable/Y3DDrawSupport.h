#pragma once
// What the device layer's draw modules share: the scene they place their render objects in, the
// render object of a model name in a drawable's scale and colour, and the scaled transform they
// pose it with.
//
// Main thread only.

#include "BaseLib/Matrix3D.h"

#include <cstdint>

class AsciiString;
class Drawable;
class RenderObjClass;
class SimpleSceneClass;
struct DrawableRenderInfo;

// The scene of the world the draw modules add their render objects to (the display's 3D scene);
// null: the objects are made but placed in no scene.
extern SimpleSceneClass* TheDrawModuleScene;

// A new render object of the model through the asset manager (TheAssetManager) in the scale and
// colour (0: none), with the caller's reference; null for an empty or unknown name or without an
// asset manager. It joins TheDrawModuleScene with `info` as its user data and the identity
// transform.
RenderObjClass* createDrawModuleRenderObject(const AsciiString& modelName, float scale, uint32_t colour,
                                             DrawableRenderInfo* info);
// Takes the object out of its scene and drops the reference; nothing for null.
void releaseDrawModuleRenderObject(RenderObjClass*& object);
// The transform with its nine rotation entries times the scale (the translation kept).
Matrix3D scaledRotation(const Matrix3D& transform, float scale);
// Sets the object's transform: unchanged at scale 1, else with the nine rotation entries times the
// scale (the translation kept) and the scale handed to the object.
void poseDrawModuleRenderObject(RenderObjClass& object, const Matrix3D& transform, float scale);
