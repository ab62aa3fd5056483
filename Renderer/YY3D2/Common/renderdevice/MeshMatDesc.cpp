/*
 * Holds the per-pass materials, shaders, textures, coordinates and vertex colours of one mesh, and
 * prepares them for drawing. Buffers are reference counted: some are shared between descriptions,
 * while copying a description duplicates its per-vertex and per-polygon arrays. Reset comes first,
 * because arrays made later take their size from its counts; the setters and Install_UV_Array then
 * fill in content. Init_Alternate merges two filled descriptions into a third. Post_Load_Process
 * comes last, pushing the colour and coordinate sources into the materials and multiplying
 * material colours into colour array 0.
 */
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"

#include <algorithm>
#include <cstring>

#include "BaseLib/Crc.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

// ---- element-owning buffers ----

namespace {

// Follows a base copy that duplicates only the pointers. Without the extra references both buffers
// would release the same ones in their destructors.
template <typename T>
void Add_Element_Refs(T* const* elements, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (elements[i] != nullptr)
            elements[i]->Add_Ref();
}

template <typename T>
void Release_Elements(T** elements, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        Ref_Ptr_Release(elements[i]);
}

// One 8-bit channel of a packed colour times a factor: channel / 255 x factor x 255, truncated and
// kept within 0..255 (a factor above 1 would otherwise wrap into the neighbouring channel); a
// factor that is not a number (a damaged material of a model file) gives 0.
uint32_t Scale_Channel(uint32_t colour, int shift, float factor)
{
    // With channel 200 and factor 2 the product is about 400, which the next line limits to 255.
    const float value = float((colour >> shift) & 0xFF) / 255.0f * factor * 255.0f;
    // The test is false for not-a-number and for negative values, so neither reaches the
    // conversion to an unsigned integer, which C++ leaves undefined for not-a-number and for
    // values of -1 or below.
    return (value > 0.0f ? uint32_t(std::min(value, 255.0f)) : 0u) << shift;
}

// Red, green and blue scaled by `rgb`, alpha by `alpha`.
uint32_t Scale_Color(uint32_t colour, const Vector3& rgb, float alpha)
{
    // Each scaled channel stays inside its own byte, so OR is enough to join them. For 0xFFFFFFFF,
    // rgb (1, 0.5, 0) and alpha 1 the result is 0xFFFF7F00, since 127.5 is truncated to 127.
    return Scale_Channel(colour, 24, alpha) | Scale_Channel(colour, 16, rgb.X) | Scale_Channel(colour, 8, rgb.Y) |
           Scale_Channel(colour, 0, rgb.Z);
}

bool Is_Non_Zero(const Vector3& colour)
{
    return colour.X != 0.0f || colour.Y != 0.0f || colour.Z != 0.0f;
}

} // namespace

TexBufferClass::TexBufferClass(int32_t count, const char* label) : ShareBufferClass<TextureClass*>(count, label) {}

TexBufferClass::TexBufferClass(const TexBufferClass& source) : ShareBufferClass<TextureClass*>(source)
{
    Add_Element_Refs(array, count);
}

// The elements have to be released here: this body runs before the base destructor, while the
// array still exists.
TexBufferClass::~TexBufferClass()
{
    Release_Elements(array, count);
}

void TexBufferClass::Set_Element(int32_t index, TextureClass* texture)
{
    Ref_Ptr_Set(array[index], texture);
}

MatBufferClass::MatBufferClass(int32_t count, const char* label) : ShareBufferClass<VertexMaterialClass*>(count, label)
{}

MatBufferClass::MatBufferClass(const MatBufferClass& source) : ShareBufferClass<VertexMaterialClass*>(source)
{
    Add_Element_Refs(array, count);
}

MatBufferClass::~MatBufferClass()
{
    Release_Elements(array, count);
}

void MatBufferClass::Set_Element(int32_t index, VertexMaterialClass* material)
{
    Ref_Ptr_Set(array[index], material);
}

// ---- life ----

MeshMatDescClass::MeshMatDescClass()
{
    // The member uvSource has no initializer in the class, so it must be filled here. Zero would
    // not do, because 0 names the first coordinate slot and -1 means no source.
    for (auto& pass : uvSource)
        std::fill(std::begin(pass), std::end(pass), -1);
}

// Delegating to the default constructor matters: the assignment starts with Release_All, which
// must find null pointers and not uninitialized ones.
MeshMatDescClass::MeshMatDescClass(const MeshMatDescClass& source) : MeshMatDescClass()
{
    *this = source;
}

MeshMatDescClass& MeshMatDescClass::operator=(const MeshMatDescClass& source)
{
    // Without this test, Release_All would drop the very buffers about to be copied.
    if (this == &source)
        return *this;
    // Has to come before the copying: the array pointers below are assigned plainly, and only
    // where the source has an array, so an old one would otherwise leak or stay in use.
    Release_All();
    passCount = source.passCount;
    vertexCount = source.vertexCount;
    polygonCount = source.polygonCount;
    // The buffer itself is shared, so colours written through Get_Color_Array or by
    // Fold_Material_Colors show in both descriptions.
    for (int32_t i = 0; i < MAX_COLOR_ARRAYS; ++i)
        Ref_Ptr_Set(colorArrays[i], source.colorArrays[i]);
    for (int32_t i = 0; i < MAX_UV_ARRAYS; ++i)
        Ref_Ptr_Set(uvArrays[i], source.uvArrays[i]);
    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        diffuseSource[pass] = source.diffuseSource[pass];
        emissiveSource[pass] = source.emissiveSource[pass];
        singleShader[pass] = source.singleShader[pass];
        Ref_Ptr_Set(singleMaterial[pass], source.singleMaterial[pass]);
        // The new array's initial reference belongs to this description. Set_Material on the copy
        // therefore leaves the source's array unchanged.
        if (source.materialArray[pass] != nullptr)
            materialArray[pass] = new MatBufferClass(*source.materialArray[pass]);
        if (source.shaderArray[pass] != nullptr)
            shaderArray[pass] = new ShareBufferClass<ShaderClass>(*source.shaderArray[pass]);
        for (int32_t stage = 0; stage < MAX_TEX_STAGES; ++stage) {
            uvSource[pass][stage] = source.uvSource[pass][stage];
            Ref_Ptr_Set(singleTexture[pass][stage], source.singleTexture[pass][stage]);
            if (source.textureArray[pass][stage] != nullptr)
                textureArray[pass][stage] = new TexBufferClass(*source.textureArray[pass][stage]);
        }
    }
    return *this;
}

MeshMatDescClass::~MeshMatDescClass()
{
    Release_All();
}

// Allocates nothing. The counts are stored unchecked, and the setters size their arrays from them
// on first use.
void MeshMatDescClass::Reset(int32_t newPolygonCount, int32_t newVertexCount, int32_t newPassCount)
{
    Release_All();
    polygonCount = newPolygonCount;
    vertexCount = newVertexCount;
    passCount = newPassCount;
}

// Leaves the three counts alone, so Reset, operator= and Init_Alternate store them afterwards.
void MeshMatDescClass::Release_All()
{
    for (auto& colours : colorArrays)
        Ref_Ptr_Release(colours);
    for (auto& buffer : uvArrays)
        Ref_Ptr_Release(buffer);
    // Covers all MAX_PASSES and not just passCount, because the setters accept a pass beyond the
    // current count.
    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        Ref_Ptr_Release(singleMaterial[pass]);
        Ref_Ptr_Release(materialArray[pass]);
        Ref_Ptr_Release(shaderArray[pass]);
        singleShader[pass] = ShaderClass(0);
        diffuseSource[pass] = 0;
        emissiveSource[pass] = 0;
        for (int32_t stage = 0; stage < MAX_TEX_STAGES; ++stage) {
            Ref_Ptr_Release(singleTexture[pass][stage]);
            Ref_Ptr_Release(textureArray[pass][stage]);
            uvSource[pass][stage] = -1;
        }
    }
}

// ---- getters ----

VertexMaterialClass* MeshMatDescClass::Peek_Material(int32_t vertex, int32_t pass) const
{
    // Once the pass has an array, a null element is returned as null; there is no fallback to the
    // single material.
    return materialArray[pass] != nullptr ? materialArray[pass]->Peek_Element(vertex) : singleMaterial[pass];
}

VertexMaterialClass* MeshMatDescClass::Get_Material(int32_t vertex, int32_t pass) const
{
    VertexMaterialClass* material = Peek_Material(vertex, pass);
    if (material != nullptr)
        material->Add_Ref();
    return material;
}

TextureClass* MeshMatDescClass::Peek_Texture(int32_t polygon, int32_t pass, int32_t stage) const
{
    const TexBufferClass* textures = textureArray[pass][stage];
    return textures != nullptr ? textures->Peek_Element(polygon) : singleTexture[pass][stage];
}

TextureClass* MeshMatDescClass::Get_Texture(int32_t polygon, int32_t pass, int32_t stage) const
{
    TextureClass* texture = Peek_Texture(polygon, pass, stage);
    if (texture != nullptr)
        texture->Add_Ref();
    return texture;
}

ShaderClass MeshMatDescClass::Get_Shader(int32_t polygon, int32_t pass) const
{
    return shaderArray[pass] != nullptr ? shaderArray[pass]->Get_Array()[polygon] : singleShader[pass];
}

// An existing array is returned as it is, whatever `create` says. The description keeps ownership,
// so the caller must not free the pointer or use it after the buffer is released.
uint32_t* MeshMatDescClass::Get_Color_Array(int32_t index, bool create)
{
    if (colorArrays[index] == nullptr && create)
        colorArrays[index] = new ShareBufferClass<uint32_t>(vertexCount);
    return colorArrays[index] != nullptr ? colorArrays[index]->Get_Array() : nullptr;
}

const Vector2* MeshMatDescClass::Get_UV_Array(int32_t pass, int32_t stage) const
{
    const int32_t source = uvSource[pass][stage];
    if (source < 0 || uvArrays[source] == nullptr)
        return nullptr;
    return uvArrays[source]->Get_Array();
}

// Looks at pointers only: a texture array whose elements are all null still counts as content,
// while counts, colour sources and coordinate sources are ignored.
bool MeshMatDescClass::Is_Empty() const
{
    for (const auto* colours : colorArrays)
        if (colours != nullptr)
            return false;
    for (const auto* buffer : uvArrays)
        if (buffer != nullptr)
            return false;
    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        if (singleMaterial[pass] != nullptr || materialArray[pass] != nullptr)
            return false;
        for (int32_t stage = 0; stage < MAX_TEX_STAGES; ++stage)
            if (singleTexture[pass][stage] != nullptr || textureArray[pass][stage] != nullptr)
                return false;
    }
    return true;
}

// ---- setters ----

void MeshMatDescClass::Set_Single_Material(VertexMaterialClass* material, int32_t pass)
{
    // Does not remove a material array. While the pass has one, Peek_Material keeps answering from
    // the array.
    Ref_Ptr_Set(singleMaterial[pass], material);
}

void MeshMatDescClass::Set_Single_Texture(TextureClass* texture, int32_t pass, int32_t stage)
{
    Ref_Ptr_Set(singleTexture[pass][stage], texture);
}

void MeshMatDescClass::Set_Material(int32_t vertex, VertexMaterialClass* material, int32_t pass)
{
    // From the first call on the array hides the single material, so vertices not yet set read as
    // null.
    if (materialArray[pass] == nullptr)
        materialArray[pass] = new MatBufferClass(vertexCount);
    materialArray[pass]->Set_Element(vertex, material);
}

void MeshMatDescClass::Set_Shader(int32_t polygon, ShaderClass shader, int32_t pass)
{
    // Polygons not yet set read as shader 0 from here on, even when the pass has another single
    // shader.
    if (shaderArray[pass] == nullptr)
        shaderArray[pass] = new ShareBufferClass<ShaderClass>(polygonCount);
    shaderArray[pass]->Get_Array()[polygon] = shader;
}

void MeshMatDescClass::Set_Texture(int32_t polygon, TextureClass* texture, int32_t pass, int32_t stage)
{
    if (textureArray[pass][stage] == nullptr)
        textureArray[pass][stage] = new TexBufferClass(polygonCount);
    textureArray[pass][stage]->Set_Element(polygon, texture);
}

// Stops at the first empty slot, which relies on slots being filled from the front without gaps.
// First_Empty_UV_Slot keeps that order, and Release_All empties all slots together.
int32_t MeshMatDescClass::Find_UV_Array(uint32_t crc) const
{
    for (int32_t slot = 0; slot < MAX_UV_ARRAYS && uvArrays[slot] != nullptr; ++slot)
        if (uvArrays[slot]->Get_CRC() == crc)
            return slot;
    return -1;
}

int32_t MeshMatDescClass::First_Empty_UV_Slot() const
{
    for (int32_t slot = 0; slot < MAX_UV_ARRAYS; ++slot)
        if (uvArrays[slot] == nullptr)
            return slot;
    return -1;
}

// With checksums A and B in slots 0 and 1, installing C fills slot 2, and installing A again only
// points the stage at slot 0. The coordinates are copied, so the caller keeps its own array.
void MeshMatDescClass::Install_UV_Array(int32_t pass, int32_t stage, const Vector2* coordinates, int32_t count)
{
    // A negative count converted straight to size_t would become a huge length.
    const size_t bytes = count > 0 ? size_t(count) * sizeof(Vector2) : 0;
    const uint32_t crc = Compute_CRC32(coordinates, bytes, 0);
    if (const int32_t found = Find_UV_Array(crc); found >= 0) {
        uvSource[pass][stage] = found;
        return;
    }
    const int32_t slot = First_Empty_UV_Slot();
    if (slot < 0)
        return;
    auto* buffer = new UVBufferClass(count);
    if (bytes > 0)
        std::memcpy(buffer->Get_Array(), coordinates, bytes);
    // Must follow the copy, since later Find_UV_Array calls compare this checksum.
    buffer->Update_CRC();
    // The slot is known to be empty and takes over the new buffer's initial reference, so neither
    // a release nor an Add_Ref is needed.
    uvArrays[slot] = buffer;
    uvSource[pass][stage] = slot;
}

// ---- for the mesh model ----

template <typename Visit>
void MeshMatDescClass::For_Each_Pass_Material(int32_t pass, Visit&& visit) const
{
    const MatBufferClass* materials = materialArray[pass];
    if (materials == nullptr) {
        if (singleMaterial[pass] != nullptr)
            visit(*singleMaterial[pass]);
        return;
    }
    // Only neighbours are compared, and a null ends a run: the elements A, A, B, null, B give the
    // visits A, B, B. A visitor must therefore tolerate seeing one material more than once.
    const VertexMaterialClass* previous = nullptr;
    for (int32_t i = 0; i < materials->Get_Count(); ++i) {
        VertexMaterialClass* material = materials->Peek_Element(i);
        if (material != nullptr && material != previous)
            visit(*material);
        previous = material;
    }
}

bool MeshMatDescClass::Do_Mappers_Need_Normals() const
{
    bool needed = false;
    // The second bound is needed because passCount is never checked against MAX_PASSES when set.
    for (int32_t pass = 0; pass < passCount && pass < MAX_PASSES; ++pass) {
        For_Each_Pass_Material(pass, [&](const VertexMaterialClass& material) {
            for (uint32_t stage = 0; stage < VertexMaterialClass::MAX_STAGES; ++stage) {
                const TextureMapperClass* mapper = material.Get_Mapper(stage);
                if (mapper != nullptr && mapper->Needs_Normals())
                    needed = true;
            }
        });
    }
    return needed;
}

void MeshMatDescClass::Init_Alternate(const MeshMatDescClass& defaultDesc, const MeshMatDescClass& alternateDesc)
{
    // Neither argument may be this object, as its content would be gone before it is read.
    Release_All();
    passCount = defaultDesc.passCount;
    vertexCount = defaultDesc.vertexCount;
    polygonCount = defaultDesc.polygonCount;
    for (int32_t i = 0; i < MAX_COLOR_ARRAYS; ++i) {
        ShareBufferClass<uint32_t>* colours =
            alternateDesc.colorArrays[i] != nullptr ? alternateDesc.colorArrays[i] : defaultDesc.colorArrays[i];
        Ref_Ptr_Set(colorArrays[i], colours);
    }
    // The alternate's buffers keep their slot numbers, so its coordinate sources can be taken over
    // unchanged below. Buffers from the default go after them.
    for (int32_t slot = 0; slot < MAX_UV_ARRAYS && alternateDesc.uvArrays[slot] != nullptr; ++slot)
        Ref_Ptr_Set(uvArrays[slot], alternateDesc.uvArrays[slot]);

    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        for (int32_t stage = 0; stage < MAX_TEX_STAGES; ++stage) {
            const int32_t alternateSource = alternateDesc.uvSource[pass][stage];
            const int32_t defaultSource = defaultDesc.uvSource[pass][stage];
            if (alternateSource != -1) {
                uvSource[pass][stage] = alternateSource;
            } else if (defaultSource != -1 && defaultDesc.uvArrays[defaultSource] != nullptr) {
                UVBufferClass* buffer = defaultDesc.uvArrays[defaultSource];
                // If the alternate fills slots 0 and 1 and this buffer matches neither, it goes
                // into slot 2; a later stage reading the same buffer finds it there by checksum.
                // With all slots taken, the source stays at the -1 left by Release_All.
                int32_t slot = Find_UV_Array(buffer->Get_CRC());
                if (slot < 0) {
                    slot = First_Empty_UV_Slot();
                    if (slot >= 0)
                        Ref_Ptr_Set(uvArrays[slot], buffer);
                }
                if (slot >= 0)
                    uvSource[pass][stage] = slot;
            }

            // Single texture and array are taken together from one description. Mixed, a default
            // array would hide the alternate's single texture, because Peek_Texture prefers the
            // array.
            const bool alternateHasTexture = alternateDesc.singleTexture[pass][stage] != nullptr ||
                                             alternateDesc.textureArray[pass][stage] != nullptr;
            const MeshMatDescClass& textureSource = alternateHasTexture ? alternateDesc : defaultDesc;
            Ref_Ptr_Set(singleTexture[pass][stage], textureSource.singleTexture[pass][stage]);
            // Shares the array, unlike operator=, so a later Set_Texture on one description shows
            // in the other.
            Ref_Ptr_Set(textureArray[pass][stage], textureSource.textureArray[pass][stage]);
        }

        // Zero in the alternate counts as not set and lets the default's value through.
        diffuseSource[pass] = alternateDesc.diffuseSource[pass] != 0 ? alternateDesc.diffuseSource[pass]
                                                                     : defaultDesc.diffuseSource[pass];
        emissiveSource[pass] = 0;
        singleShader[pass] = defaultDesc.singleShader[pass];
        Ref_Ptr_Set(shaderArray[pass], defaultDesc.shaderArray[pass]);

        if (alternateDesc.singleMaterial[pass] != nullptr || alternateDesc.materialArray[pass] != nullptr) {
            Ref_Ptr_Set(singleMaterial[pass], alternateDesc.singleMaterial[pass]);
            Ref_Ptr_Set(materialArray[pass], alternateDesc.materialArray[pass]);
        } else if (defaultDesc.singleMaterial[pass] != nullptr) {
            // A copy of its own, so the alternate look never advances the default's mappers.
            singleMaterial[pass] = new VertexMaterialClass(*defaultDesc.singleMaterial[pass]);
        }
    }
}

// The order matters: a pass needs a material before sources can be handed out, and the fold runs
// last because it replaces some of the sources set here.
void MeshMatDescClass::Post_Load_Process(bool lighting)
{
    for (int32_t pass = 0; pass < passCount && pass < MAX_PASSES; ++pass) {
        if (singleMaterial[pass] == nullptr && materialArray[pass] == nullptr)
            singleMaterial[pass] = new VertexMaterialClass();
        For_Each_Pass_Material(pass, [&](VertexMaterialClass& material) {
            material.Set_Diffuse_Color_Source(diffuseSource[pass]);
            material.Set_Emissive_Color_Source(emissiveSource[pass]);
            material.Set_Lighting(lighting);
            // A source of -1 becomes 0; converted directly it would turn into 4294967295.
            material.Set_UV_Source(0, uint32_t(std::max(uvSource[pass][0], 0)));
            material.Set_UV_Source(1, uint32_t(std::max(uvSource[pass][1], 0)));
        });
        if (colorArrays[0] != nullptr || colorArrays[1] != nullptr)
            Fold_Material_Colors(pass);
    }
}

// Works in place on colour array 0, so each run multiplies the colours again, in every description
// sharing that buffer.
void MeshMatDescClass::Fold_Material_Colors(int32_t pass)
{
    bool diffuse = false;
    bool ambient = false;
    bool emissive = false;
    // The material of the last vertex that has one: the ambient-only and emissive-only folds take
    // their colour from it.
    const VertexMaterialClass* last = nullptr;
    // The flags describe the whole pass: a single material with a non-zero diffuse colour decides
    // the case for all vertices.
    for (int32_t vertex = 0; vertex < vertexCount; ++vertex) {
        const VertexMaterialClass* material = Peek_Material(vertex, pass);
        if (material == nullptr)
            continue;
        diffuse |= Is_Non_Zero(material->Get_Diffuse());
        ambient |= Is_Non_Zero(material->Get_Ambient());
        emissive |= Is_Non_Zero(material->Get_Emissive());
        last = material;
    }

    uint32_t* colours0 = colorArrays[0] != nullptr ? colorArrays[0]->Get_Array() : nullptr;
    // The buffer may hold a different number of entries than vertexCount, so the smaller one
    // limits the loops.
    const int32_t colourCount = colorArrays[0] != nullptr ? std::min(vertexCount, colorArrays[0]->Get_Count()) : 0;
    if (diffuseSource[pass] != 0 && emissiveSource[pass] != 0 && colorArrays[1] != nullptr && colours0 != nullptr) {
        const uint32_t* colours1 = colorArrays[1]->Get_Array();
        const int32_t count = std::min(colourCount, colorArrays[1]->Get_Count());
        for (int32_t vertex = 0; vertex < count; ++vertex) {
            const uint32_t other = colours1[vertex];
            const Vector3 factor(float((other >> 16) & 0xFF) / 255.0f, float((other >> 8) & 0xFF) / 255.0f,
                                 float(other & 0xFF) / 255.0f);
            // Only red, green and blue are multiplied; alpha keeps its old bits. For example,
            // 0x80FFFFFF with 0x00FF0000 in array 1 gives 0x80FF0000.
            colours0[vertex] =
                (colours0[vertex] & 0xFF000000u) | (Scale_Color(colours0[vertex], factor, 1.0f) & 0xFFFFFFu);
        }
    }
    // Cleared only after the test above has read it, and also when no multiplication took place.
    emissiveSource[pass] = 0;
    if (diffuseSource[pass] == 0 || colours0 == nullptr)
        return;

    for (int32_t vertex = 0; vertex < colourCount; ++vertex) {
        VertexMaterialClass* material = Peek_Material(vertex, pass);
        if (material == nullptr)
            continue;
        Vector3 factor;
        uint32_t ambientSource = 0, diffuseSourceOut = 0;
        // Diffuse, with or without ambient, uses each vertex's own material. Emissive combined
        // with either of the others, or no non-zero colour at all, reaches the final branch and
        // leaves colours and material sources untouched.
        if (diffuse && !emissive) {
            factor = material->Get_Diffuse();
            ambientSource = ambient ? 1 : 0;
            diffuseSourceOut = 1;
        } else if (ambient && !diffuse && !emissive) {
            // `last` cannot be null here, because a flag is set only when the scan has met a
            // material.
            factor = last->Get_Ambient();
            ambientSource = 1;
        } else if (emissive && !diffuse && !ambient) {
            factor = last->Get_Emissive();
            diffuseSourceOut = 1;
        } else {
            continue;
        }
        // Opacity goes into alpha: 0xFF with opacity 0.5 becomes 0x7F.
        colours0[vertex] = Scale_Color(colours0[vertex], factor, material->Get_Opacity());
        // The flags no longer change in this loop, so a material used by many vertices receives
        // the same sources each time.
        material->Set_Ambient_Color_Source(ambientSource);
        material->Set_Diffuse_Color_Source(diffuseSourceOut);
        material->Set_Emissive_Color_Source(0);
    }
}
