/*
 * Makes, poses and releases the render objects of the draw modules. An object is created with one
 * reference for the caller and placed in the shared scene if there is one. It is then posed as its
 * drawable moves, and it must be handed back through the release function, which clears the
 * caller's pointer.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"

SimpleSceneClass* TheDrawModuleScene = nullptr;

RenderObjClass* createDrawModuleRenderObject(const AsciiString& modelName, float scale, uint32_t colour,
                                             DrawableRenderInfo* info)
{
    if (modelName.isEmpty() || TheAssetManager == nullptr)
        return nullptr;
    // Only a Y3DAssetManager can make a variant in a given scale and colour. With another manager
    // the plain model is returned and both values are ignored.
    auto* game = dynamic_cast<Y3DAssetManager*>(TheAssetManager);
    RenderObjClass* object = game != nullptr ? game->Create_Render_Obj_Variant(modelName.str(), scale, colour)
                                             : TheAssetManager->Create_Render_Obj(modelName.str());
    if (object == nullptr)
        return nullptr;
    if (TheDrawModuleScene != nullptr)
        object->Add_To_Scene(TheDrawModuleScene);
    object->Set_User_Data(info);
    object->Set_Transform(Matrix3D());
    return object;
}

void releaseDrawModuleRenderObject(RenderObjClass*& object)
{
    if (object == nullptr)
        return;
    // The scene is left first, while the caller's reference still keeps the object alive.
    object->Remove_From_Scene();
    object->Release_Ref();
    object = nullptr;
}

Matrix3D scaledRotation(const Matrix3D& transform, float scale)
{
    Matrix3D scaled = transform;
    // Each row holds three rotation entries and the translation in W, which is left alone: at
    // scale 2 the row (1, 0, 0, 5) becomes (2, 0, 0, 5).
    for (Vector4& row : scaled.Row) {
        row.X *= scale;
        row.Y *= scale;
        row.Z *= scale;
    }
    return scaled;
}

void poseDrawModuleRenderObject(RenderObjClass& object, const Matrix3D& transform, float scale)
{
    if (scale == 1.0f) {
        object.Set_Transform(transform);
        return;
    }
    object.Set_Object_Scale(scale);
    object.Set_Transform(scaledRotation(transform, scale));
}
