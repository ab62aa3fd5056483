/*
 * Builds house-coloured, rescaled and re-textured copies of models on top of the base manager and
 * keeps them for reuse. A variant request is turned into a name and looked up as a prototype; on a
 * miss the plain model is created, scaled, separated from shared data, re-textured, recoloured and
 * registered under that name. The order matters, since later steps rely on what earlier ones left
 * in the object. The mesh edits share one recursive walk, and a texture is swapped in the mesh's
 * model and material info together.
 */
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "GameEngineDevice/Y3DDevice/Assets/Y3DPrototype.h"
#include "Renderer/YY3D2/Common/renderdevice/Aggregate.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

AggregateLoaderClass aggregateLoader;
ParticleEmitterLoaderClass emitterLoader;

// Null text gives an empty string. Names that differ only in case give the same result, so they
// lead to the same variant or texture entry.
std::string Lower_Cut(const char* text, size_t limit)
{
    std::string lowered(text != nullptr ? text : "");
    if (lowered.size() > limit)
        lowered.resize(limit);
    // tolower is undefined for negative values other than EOF, so each char is made unsigned
    // first.
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

bool Is_House_Color_Texture(const TextureClass* texture)
{
    return texture != nullptr && strncasecmp(texture->Get_Texture_Name().c_str(), "TQC", 3) == 0;
}

// The part of the mesh's name after its first "." begins with "HOUSECOLOR".
bool Is_House_Color_Mesh(const RenderObjClass& mesh)
{
    const char* dot = std::strchr(mesh.Get_Name(), '.');
    return dot != nullptr && strncasecmp(dot + 1, "HOUSECOLOR", 10) == 0;
}

// Calls `step` with every mesh of the object: the object itself, or the sub-objects of a
// hierarchical LOD model, level by level; answers whether any call did.
template <typename Step>
bool For_Each_Mesh(RenderObjClass& object, const Step& step)
{
    if (object.Get_Class_Id() == RenderObjClass::CLASS_ID_MESH)
        return step(static_cast<MeshClass&>(object));
    if (object.Get_Class_Id() != RenderObjClass::CLASS_ID_HLOD)
        return false;
    bool any = false;
    for (int32_t i = 0; i < object.Get_Num_Sub_Objects(); ++i) {
        RenderObjClass* sub = object.Get_Sub_Object(i);
        if (sub == nullptr)
            continue;
        // The recursive call stands before the || so that a sub-object is still visited after an
        // earlier one has answered true. With the operands swapped, the walk would skip every mesh
        // after the first change.
        any = For_Each_Mesh(*sub, step) || any;
        // Get_Sub_Object hands out a reference, which is given back once the step is done with the
        // sub-object.
        sub->Release_Ref();
    }
    return any;
}

// The mesh's material info held for a scope.
class HeldMaterialInfo {
public:
    explicit HeldMaterialInfo(MeshClass& mesh) : info(mesh.Get_Material_Info()) {}
    ~HeldMaterialInfo()
    {
        if (info != nullptr)
            info->Release_Ref();
    }
    // A copy would release the same reference a second time, so copying is ruled out.
    HeldMaterialInfo(const HeldMaterialInfo&) = delete;
    HeldMaterialInfo& operator=(const HeldMaterialInfo&) = delete;
    MaterialInfoClass* operator->() const { return info; }
    explicit operator bool() const { return info != nullptr; }

private:
    MaterialInfoClass* info;
};

// Entry `index` of the mesh's material info becomes the new texture, in the model and in the info.
void Swap_Mesh_Texture(MeshClass& mesh, MaterialInfoClass& info, int32_t index, TextureClass* newTexture)
{
    // The old texture is read before anything changes: the model finds its uses by this pointer,
    // and after the info's replacement the index no longer yields it.
    TextureClass* oldTexture = info.Peek_Texture(index);
    if (MeshModelClass* model = mesh.Peek_Model())
        model->Replace_Texture(oldTexture, newTexture);
    info.Replace_Texture(index, newTexture);
}

} // namespace

Y3DAssetManager::Y3DAssetManager()
{
    // Both loaders are file-level objects, so the registered pointers stay valid after the
    // constructor returns.
    Register_Prototype_Loader(&aggregateLoader);
    Register_Prototype_Loader(&emitterLoader);
}

Y3DAssetManager::~Y3DAssetManager() = default;

// ---- overrides ----

bool Y3DAssetManager::Load_3D_Assets(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    // The length limit affects this lookup only; the base load below still receives the full file
    // name. "avtank.y3d" is looked up as "avtank".
    std::string base(fileName, strnlen(fileName, MAX_LOAD_NAME));
    if (const size_t dot = base.rfind('.'); dot != std::string::npos)
        base.resize(dot);
    // A name such as ".y3d" leaves an empty base, which is not looked up and goes straight to the
    // base load.
    if (!base.empty() && Find_Prototype(base.c_str()) != nullptr)
        return true;
    return YY3DAssetManager::Load_3D_Assets(fileName);
}

RenderObjClass* Y3DAssetManager::Create_Render_Obj(const char* name)
{
    return YY3DAssetManager::Create_Render_Obj(name);
}

HAnimClass* Y3DAssetManager::Get_HAnim(const char* name)
{
    return YY3DAssetManager::Get_HAnim(name);
}

TextureClass* Y3DAssetManager::Get_Texture(const char* name, uint32_t mipLevels, uint32_t format, bool allowCompression,
                                           bool noCreate, bool allowReduction)
{
    // A palette strip must keep its texels where the recolour looks for them.
    if (name != nullptr && strncasecmp(name, "TQCD", 4) == 0)
        allowReduction = false;
    return YY3DAssetManager::Get_Texture(name, mipLevels, format, allowCompression, noCreate, allowReduction);
}

// ---- variants ----

std::string Y3DAssetManager::Variant_Name(const char* model, float scale, uint32_t colour, const char* newTexture)
{
    char scaleText[32];
    // %g keeps six significant digits, so scales that agree that far share a variant. Model
    // "AVTank" at scale 1.5 in colour 0xFFFF0000 without a new texture becomes
    // "#-65536!1.5!#avtank".
    std::snprintf(scaleText, sizeof scaleText, "%g", double(scale));
    return "#" + std::to_string(int32_t(colour)) + "!" + scaleText + "!" + (newTexture != nullptr ? newTexture : "") +
           "#" + Lower_Cut(model, MAX_VARIANT_NAME);
}

std::string Y3DAssetManager::House_Color_Texture_Name(const char* texture, uint32_t colour)
{
    return "#" + std::to_string(int32_t(colour)) + "#" + Lower_Cut(texture, MAX_VARIANT_NAME);
}

RenderObjClass* Y3DAssetManager::Create_Render_Obj_Variant(const char* name, float scale, uint32_t colour,
                                                           const char* oldTexture, const char* newTexture)
{
    if (name == nullptr)
        return nullptr;
    // The top byte does not count as colour: 0xFF000000 asks for no colouring, just as 0 does.
    const bool coloured = (colour & 0xFFFFFFu) != 0;
    const bool swapped =
        oldTexture != nullptr && oldTexture[0] != '\0' && newTexture != nullptr && newTexture[0] != '\0';
    // A scale of 1.005 is within the tolerance, so by itself it leads to the plain object; 1.5
    // leads to a variant.
    const bool rescaled = std::fabs(scale - 1.0f) > SCALE_TOLERANCE;
    if (!coloured && !swapped && !rescaled)
        return Create_Render_Obj(name);

    // A new texture given without an old one is ignored, so it must not enter the name either.
    const std::string variantName = Variant_Name(name, scale, colour, swapped ? newTexture : nullptr);
    // A variant is registered only here, so it is looked up without the on-demand file load.
    if (RenderObjClass* made = Create_With_Depth_Guard(Find_Prototype(variantName.c_str()))) {
        made->Set_House_Color(colour);
        return made;
    }
    RenderObjClass* object = Create_With_Depth_Guard(Find_Prototype_On_Demand(name));
    if (object == nullptr)
        return nullptr;
    // Scaling comes first because Prepare_Variant skips Make_Unique for meshes of a rescaled
    // object.
    if (rescaled)
        object->Scale(scale);
    Prepare_Variant(*object, rescaled, coloured);
    // The swap runs before the recolouring, which picks textures by name: a new texture whose name
    // begins with "TQC" is then recoloured too.
    if (swapped) {
        TextureClass* from = Get_Texture(oldTexture, 0, 0, true, false, true);
        TextureClass* to = Get_Texture(newTexture, 0, 0, true, false, true);
        Replace_Texture_In_Render_Obj(*object, from, to);
        if (from != nullptr)
            from->Release_Ref();
        if (to != nullptr)
            to->Release_Ref();
    }
    if (coloured)
        Recolor_Render_Obj(*object, colour);
    auto* prototype = new Y3DPrototypeClass(object, variantName.c_str());
    // This gives up the method's own reference; the object is not touched again here.
    object->Release_Ref();
    if (!Add_Prototype(prototype))
        return nullptr;
    // The first request is served from the prototype just like later ones, so the caller never
    // receives the object that was edited above.
    RenderObjClass* made = Create_With_Depth_Guard(prototype);
    if (made != nullptr)
        made->Set_House_Color(colour);
    return made;
}

void Y3DAssetManager::Prepare_Variant(RenderObjClass& object, bool rescaled, bool coloured)
{
    if (!coloured)
        return;
    // Uses the same tests as Recolor_Render_Obj, so the meshes separated here are the ones it
    // would edit. If the two drift apart, recolouring could reach data shared with the plain
    // model.
    For_Each_Mesh(object, [rescaled](MeshClass& mesh) {
        const bool houseMesh = Is_House_Color_Mesh(mesh);
        bool houseTextures = false;
        if (HeldMaterialInfo info(mesh); info) {
            for (int32_t i = 0; i < info->Texture_Count(); ++i)
                houseTextures = houseTextures || Is_House_Color_Texture(info->Peek_Texture(i));
        }
        if (!houseMesh && !houseTextures)
            return false;
        // A rescale has made the model private already.
        if (!rescaled)
            mesh.Make_Unique();
        if (houseMesh) {
            // The info is fetched again because Make_Unique has run since the first look; the
            // materials must be those the mesh holds now. Meshes that take part only through
            // textures skip this, as their materials are not recoloured.
            HeldMaterialInfo info(mesh);
            for (int32_t i = 0; info && i < info->Vertex_Material_Count(); ++i)
                if (VertexMaterialClass* material = info->Peek_Vertex_Material(i))
                    material->Make_Unique();
        }
        return true;
    });
}

bool Y3DAssetManager::Recolor_Render_Obj(RenderObjClass& object, uint32_t colour)
{
    // The channels become fractions for the material calls: 0xFF8000 gives 1, about 0.502, and 0.
    const float r = float((colour >> 16) & 0xFF) / 255.0f;
    const float g = float((colour >> 8) & 0xFF) / 255.0f;
    const float b = float(colour & 0xFF) / 255.0f;
    return For_Each_Mesh(object, [&](MeshClass& mesh) {
        HeldMaterialInfo info(mesh);
        if (!info)
            return false;
        bool changed = false;
        if (Is_House_Color_Mesh(mesh)) {
            for (int32_t i = 0; i < info->Vertex_Material_Count(); ++i) {
                VertexMaterialClass* material = info->Peek_Vertex_Material(i);
                if (material == nullptr)
                    continue;
                material->Set_Ambient(r, g, b);
                material->Set_Diffuse(r, g, b);
                changed = true;
            }
        }
        for (int32_t i = 0; i < info->Texture_Count(); ++i) {
            TextureClass* texture = info->Peek_Texture(i);
            if (!Is_House_Color_Texture(texture))
                continue;
            const std::string houseName = House_Color_Texture_Name(texture->Get_Texture_Name().c_str(), colour);
            // noCreate is set, so this asks only for a texture already entered under the generated
            // name. A miss leads to Create_House_Color_Texture, which enters one for the next mesh
            // or model.
            TextureClass* house = YY3DAssetManager::Get_Texture(houseName.c_str(), 0, 0, true, true, true);
            if (house == nullptr)
                house = Create_House_Color_Texture(texture, colour);
            if (house == nullptr)
                continue;
            // The new texture's name begins with "#", so a later pass no longer takes this entry
            // for a house-colour source.
            Swap_Mesh_Texture(mesh, *info.operator->(), i, house);
            house->Release_Ref();
            changed = true;
        }
        return changed;
    });
}

bool Y3DAssetManager::Replace_Texture_In_Render_Obj(RenderObjClass& object, TextureClass* oldTexture,
                                                    TextureClass* newTexture)
{
    // Equal pointers are refused because the walk would otherwise report a replacement that
    // changed nothing.
    if (oldTexture == nullptr || newTexture == nullptr || oldTexture == newTexture)
        return false;
    return For_Each_Mesh(object, [&](MeshClass& mesh) {
        HeldMaterialInfo info(mesh);
        bool replaced = false;
        // The loop goes on after a match, since several entries may hold the same texture. A mesh
        // without material info answers false.
        for (int32_t i = 0; info && i < info->Texture_Count(); ++i) {
            if (info->Peek_Texture(i) != oldTexture)
                continue;
            Swap_Mesh_Texture(mesh, *info.operator->(), i, newTexture);
            replaced = true;
        }
        return replaced;
    });
}

// Edits the given object in place and registers no prototype, unlike Create_Render_Obj_Variant.
// Both names are resolved to textures first, because the uses are matched by pointer and not by
// name.
bool Y3DAssetManager::Replace_Texture_By_Name(RenderObjClass* object, const char* oldName, const char* newName)
{
    if (object == nullptr)
        return false;
    TextureClass* from = Get_Texture(oldName, 0, 0, true, false, true);
    TextureClass* to = Get_Texture(newName, 0, 0, true, false, true);
    const bool replaced = Replace_Texture_In_Render_Obj(*object, from, to);
    if (from != nullptr)
        from->Release_Ref();
    if (to != nullptr)
        to->Release_Ref();
    return replaced;
}
