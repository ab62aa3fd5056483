/*
 * Keeps the state that keyframed primitive shapes carry from frame to frame: a box, a detail
 * level, an animation clock and the render state of the next draw. Setters that move or resize the
 * object refresh the cached box, and those that change visibility start or stop the clock. The
 * detail values are recomputed from the camera's screen size, and a visible object registers with
 * the optimizer; the level itself moves through the increment, decrement and set calls. The
 * definition reader fills a plain record, while Set_Common takes over a record's name, box and
 * texture.
 */
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveRenderObj.h"

#include <algorithm>
#include <cstring>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

// Takes the sub-chunks in the order they come. A definition without sub-chunk 1 still succeeds and
// leaves the record as the caller prepared it; a second one overwrites the first.
bool Read_Primitive_Definition(ChunkReaderClass& reader, void* record, uint32_t recordSize,
                               const std::function<bool(uint32_t id)>& channel, std::string& failure)
{
    failure.clear();
    LoaderDepthGuard guard(reader);
    while (reader.Next_Chunk()) {
        const uint32_t id = reader.Chunk_Id();
        if (id == 1) {
            // With a 68-byte record, a 60-byte chunk fills the first 60 bytes and a 100-byte chunk
            // gives only its first 68, so the read never runs past the record.
            const int count = int(std::min(reader.Chunk_Size(), recordSize));
            if (reader.Read_Bytes(record, count) != count) {
                failure = "the header is short";
                return false;
            }
        } else if (id >= 2 && id <= 5 && !channel(id)) {
            failure = "channel " + std::to_string(id) + " has a short key or key times that decrease";
            return false;
        }
        reader.Leave_Chunk();
    }
    return true;
}

// The value table has one entry for each level 0..maxLevel plus an end marker, so that
// Get_Next_LOD_Value can still read one entry further at the top level, where a new object starts.
PrimitiveRenderObjClass::PrimitiveRenderObjClass(const float* costTable, int32_t levels, bool animate)
    : costs(costTable), maxLevel(levels), animating(animate), lodLevel(levels), lodValues(size_t(levels) + 2)
{
    Calculate_LOD_Values(1.0f, lodValues.data());
    Update_Cached_Box();
}

PrimitiveRenderObjClass::~PrimitiveRenderObjClass()
{
    Ref_Ptr_Release(material);
    Ref_Ptr_Release(texture);
}

// The material pointer is not taken over and stays null here, so a derived copy has to supply its
// own.
PrimitiveRenderObjClass::PrimitiveRenderObjClass(const PrimitiveRenderObjClass& source, bool animate)
    : RenderObjClass(source), costs(source.costs), maxLevel(source.maxLevel), animating(animate),
      lodLevel(source.maxLevel), lodValues(size_t(source.maxLevel) + 2)
{
    Calculate_LOD_Values(1.0f, lodValues.data());
    Set_Name(source.Get_Name());
    attributes = source.attributes;
    shaderWord = source.shaderWord;
    cachedBox = source.cachedBox;
    animationTime = source.animationTime;
    animationDuration = source.animationDuration;
    centre = source.centre;
    extent = source.extent;
    Set_Texture(source.texture);
}

void PrimitiveRenderObjClass::Set_Common(const char* recordName, const float* recordCentre, const float* recordExtent,
                                         const char* textureName, size_t textureNameSize)
{
    Copy_Short_Name(name, recordName);
    centre = Vector3(recordCentre[0], recordCentre[1], recordCentre[2]);
    extent = Vector3(recordExtent[0], recordExtent[1], recordExtent[2]);
    Update_Cached_Box();
    char textureFile[32];
    Copy_Short_Name(textureFile, textureName, textureNameSize);
    // An empty name or an absent asset manager leaves the present texture in place, whereas a name
    // that finds nothing clears it.
    if (textureFile[0] != '\0' && TheAssetManager != nullptr) {
        TextureClass* found = TheAssetManager->Get_Texture(textureFile);
        Set_Texture(found);
        // Set_Texture holds a reference of its own, so the one that came with the lookup is given
        // back.
        if (found != nullptr)
            found->Release_Ref();
    }
}

void PrimitiveRenderObjClass::Set_Name(const char* text)
{
    Copy_Short_Name(name, text);
}

void PrimitiveRenderObjClass::Set_Texture(TextureClass* value)
{
    Ref_Ptr_Set(texture, value);
}

void PrimitiveRenderObjClass::Render_Special(SpecialRenderInfoClass& info)
{
    if (info.RenderType != SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID)
        return;
    auto* rasterizer = static_cast<ScreenIdRasterizerClass*>(info.SpecialData);
    if (rasterizer == nullptr)
        return;
    Matrix3D moved;
    moved.Set_Translation(Get_Transform().Get_Translation());
    rasterizer->Set_Model_Transform(moved);
}

void PrimitiveRenderObjClass::Set_Transform(const Matrix3D& matrix)
{
    // The base must store the matrix first, because the box is rebuilt from Get_Transform.
    RenderObjClass::Set_Transform(matrix);
    Update_Cached_Box();
}

bool PrimitiveRenderObjClass::Set_Position(const Vector3& position)
{
    const bool identity = RenderObjClass::Set_Position(position);
    Update_Cached_Box();
    return identity;
}

void PrimitiveRenderObjClass::Update_Cached_Box()
{
    cachedBox = AxisBoxClass(centre + Get_Transform().Get_Translation(), extent);
}

void PrimitiveRenderObjClass::Set_Local_Centre_Extent(const Vector3& newCentre, const Vector3& newExtent)
{
    centre = newCentre;
    extent = newExtent;
    Invalidate_Bounds();
    Update_Cached_Box();
}

void PrimitiveRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    // The radius is the half diagonal, so the sphere reaches the corners of the box: an extent of
    // (3, 4, 12) gives 13.
    sphere = SphereClass(centre, extent.Length());
}

void PrimitiveRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(centre, extent);
}

// ---- level of detail ----

void PrimitiveRenderObjClass::Calculate_LOD_Values(float screenSize, float* values) const
{
    values[0] = LOD_VALUE_LOWEST;
    // Level 0 has a fixed value, so costs[0] is never divided by; the costs from level 1 up must
    // not be zero.
    for (int32_t k = 1; k <= maxLevel; ++k) {
        const float c = costs[k];
        // With size and bias 1, a cost of 8 gives (1 - 0.5 / 64) / 8, about 0.124, and a cost of
        // 32 about 0.031. A larger screen size or bias raises these values in proportion.
        values[k] = (1.0f - 0.5f / (c * c)) * screenSize * lodBias / c;
    }
    values[maxLevel + 1] = LOD_VALUE_NONE;
}

void PrimitiveRenderObjClass::Update_LOD_Costs(CameraClass& camera)
{
    if (!Is_Not_Hidden())
        return;
    Calculate_LOD_Values(Get_Screen_Size(camera), lodValues.data());
}

float PrimitiveRenderObjClass::Accumulate_LOD_Cost()
{
    if (!Is_Not_Hidden())
        return 0.0f;
    LODOptimizer::Add_Object(this);
    return 0.0f;
}

// Stopping at maxLevel keeps the cost lookup and both value lookups, which index by lodLevel and
// lodLevel + 1, inside their tables.
void PrimitiveRenderObjClass::Increment_LOD()
{
    if (lodLevel < maxLevel)
        ++lodLevel;
}

void PrimitiveRenderObjClass::Decrement_LOD()
{
    if (lodLevel > 0)
        --lodLevel;
}

void PrimitiveRenderObjClass::Set_LOD_Level(int32_t level)
{
    lodLevel = std::clamp(level, 0, maxLevel);
}

// The caller provides maxLevel + 2 floats for the values, end marker included, and maxLevel + 1
// for the costs. The object's own value table is not changed.
int32_t PrimitiveRenderObjClass::Fill_LOD_Cost_Arrays(CameraClass& camera, float* values, float* costArray) const
{
    Calculate_LOD_Values(const_cast<PrimitiveRenderObjClass*>(this)->Get_Screen_Size(camera), values);
    std::copy(costs, costs + maxLevel + 1, costArray);
    return 0;
}

// ---- animation ----

void PrimitiveRenderObjClass::Animation_Switch()
{
    // Acts only when visibility and the animating flag disagree, so repeating a setter does not
    // rewind a running animation. The setters call the base first because this test reads the
    // state they have just stored.
    if (Is_Not_Hidden() && !animating) {
        animating = true;
        animationTime = 0.0f;
    } else if (!Is_Not_Hidden() && animating) {
        animating = false;
        animationTime = 0.0f;
    }
}

void PrimitiveRenderObjClass::Set_Shown(bool on)
{
    RenderObjClass::Set_Shown(on);
    Animation_Switch();
}

void PrimitiveRenderObjClass::Set_Hidden(bool on)
{
    RenderObjClass::Set_Hidden(on);
    Animation_Switch();
}

void PrimitiveRenderObjClass::Set_Hidden_By_Animation(bool on)
{
    RenderObjClass::Set_Hidden_By_Animation(on);
    Animation_Switch();
}

void PrimitiveRenderObjClass::Set_Forced_Shown(bool on)
{
    RenderObjClass::Set_Forced_Shown(on);
    Animation_Switch();
}

bool PrimitiveRenderObjClass::Advance_Time(bool looping)
{
    if (!animating)
        return false;
    if (animationDuration > 0.0f) {
        const uint32_t elapsed = YY3D::Get_Sync_Time() - YY3D::Get_Previous_Sync_Time();
        // Time counts passes, not seconds: 50 ms with a duration of 2 adds 0.05 / 2 = 0.025.
        animationTime += float(elapsed) * 0.001f / animationDuration;
    } else {
        animationTime = 1.0f;
    }
    // Subtracting keeps the excess, so 1.02 goes on at 0.02 without a jump; exactly 1 stays 1.
    if (looping && animationTime > 1.0f)
        animationTime -= 1.0f;
    return true;
}

// ---- drawing ----

bool PrimitiveRenderObjClass::Is_Additive_Word() const
{
    return ShaderClass(shaderWord).Get_Dst_Blend_Func() == 1;
}

bool PrimitiveRenderObjClass::Apply_Draw_State()
{
    // The texturing bit is written back into the stored word, so it follows the texture at each
    // draw, and a bit set through Set_Shader_Word does not survive this call.
    if (texture != nullptr)
        shaderWord |= ShaderClass::TEXTURING;
    else
        shaderWord &= ~ShaderClass::TEXTURING;
    const ShaderClass shader(shaderWord);
    RenderDevice::Set_Shader(shader);
    RenderDevice::Set_Engine_Texture(0, texture);
    RenderDevice::Set_Material(material);
    return Is_Sorted_Primitive(shader);
}
