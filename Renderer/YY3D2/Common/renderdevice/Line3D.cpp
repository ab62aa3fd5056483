/*
 * Builds a box of eight corners along the local x axis and draws it as twelve triangles in one
 * colour. The stored length and width must stay in step with the corners, because a reset scales
 * by the ratio of new size to stored size. Resets and scales end in Bounds_Changed, so the bounds
 * follow the shape.
 */
#include "Renderer/YY3D2/Common/renderdevice/Line3D.h"

#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Indices follow the bit coding of Build_Corners, two triangles to a face: {3, 5, 1} and {7, 5, 3}
// use only corners with bit 0 set, the +y side. Changing that coding means changing this table.
constexpr uint16_t LINE_TRIANGLES[12][3] = {{3, 5, 1}, {7, 5, 3}, {1, 5, 0}, {5, 4, 0}, {4, 2, 0}, {4, 6, 2},
                                            {7, 3, 2}, {6, 7, 2}, {7, 6, 5}, {5, 6, 4}, {2, 3, 1}, {2, 1, 0}};

} // namespace

Line3DClass::Line3DClass(const Vector3& start, const Vector3& end, float lineWidth, float red, float green, float blue,
                         float alpha)
    : length((end - start).Length()), width(lineWidth), colour(red, green, blue)
{
    Build_Corners();
    Set_Opacity(alpha);
    Matrix3D placed;
    Matrix3D::Object_Look_At(placed, start, end, 0.0f);
    Set_Transform(placed);
}

Line3DClass::Line3DClass(const Line3DClass& source)
    : Y3DMPO(), RenderObjClass(source), length(source.length), width(source.width), shaderWord(source.shaderWord),
      colour(source.colour), opacity(source.opacity)
{
    // Copied rather than rebuilt: uneven scaling can give the corners a z thickness that width
    // does not record.
    for (int i = 0; i < 8; ++i)
        corners[i] = source.corners[i];
}

void Line3DClass::Build_Corners()
{
    const float h = width * 0.5f;
    // Bit 2 picks the far end, bit 0 the y side and bit 1 the z side. With length 10 and width 2,
    // corner 5 (binary 101) is (10, 1, -1).
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3((i & 4) != 0 ? length : 0.0f, (i & 1) != 0 ? h : -h, (i & 2) != 0 ? h : -h);
}

void Line3DClass::Set_Opacity(float value)
{
    const bool translucent = value < 1.0f;
    shaderWord = translucent ? PRIMITIVE_TRANSLUCENT_WORD : ShaderClass::OPAQUE_DEFAULT;
    Set_Sort_Level(translucent ? 1 : 0);
    opacity = value;
}

void Line3DClass::Place(const Vector3& start, const Vector3& end)
{
    Matrix3D placed;
    Matrix3D::Object_Look_At(placed, start, end, 0.0f);
    Set_Transform(placed);
    Bounds_Changed();
}

void Line3DClass::Bounds_Changed()
{
    // Marks the line's own bounds stale first, so a container that reads them while updating does
    // not get old ones.
    Invalidate_Bounds();
    if (container != nullptr)
        container->Update_Local_Bounds();
}

void Line3DClass::Reset(const Vector3& start, const Vector3& end)
{
    float newLength = (end - start).Length();
    if (newLength == 0.0f)
        newLength = MIN_LENGTH;
    // Stretches the existing corners: going from length 4 to 10 scales x by 2.5.
    Scale_Non_Uniform(newLength / length, 1.0f, 1.0f);
    // The scaling has already multiplied length; storing the exact value keeps rounding from
    // building up over many resets.
    length = newLength;
    Place(start, end);
}

void Line3DClass::Reset(const Vector3& start, const Vector3& end, float newWidth)
{
    float newLength = (end - start).Length();
    if (newLength == 0.0f)
        newLength = MIN_LENGTH;
    // The stored width is a divisor here, so it must not be zero.
    Scale_Non_Uniform(newLength / length, newWidth / width, newWidth / width);
    length = newLength;
    width = newWidth;
    Place(start, end);
}

void Line3DClass::Scale_Non_Uniform(float x, float y, float z)
{
    for (Vector3& corner : corners)
        corner = Vector3(corner.X * x, corner.Y * y, corner.Z * z);
    length *= x;
    // Width follows the y factor only; the z factor shows in the corners alone.
    width *= y;
    Bounds_Changed();
}

void Line3DClass::Scale(float factor)
{
    for (Vector3& corner : corners)
        corner = corner * factor;
    length *= factor;
    width *= factor;
    Bounds_Changed();
}

void Line3DClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere = SphereClass(Vector3(length * 0.5f, 0.0f, 0.0f), length * 0.5f);
}

void Line3DClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(Vector3(length * 0.5f, 0.0f, 0.0f), Vector3(length * 0.5f, 0.0f, 0.0f));
}

void Line3DClass::Render(RenderInfoClass&)
{
    if (!Is_Not_Hidden())
        return;
    // With the lists enabled, a line with a non-zero sort level only queues itself here and
    // touches no device state.
    if (YY3D::Are_Static_Sort_Lists_Enabled() && Get_Sort_Level() != 0) {
        YY3D::Add_To_Static_Sort_List(this, uint32_t(Get_Sort_Level()));
        return;
    }
    RenderDevice::Set_Shader(ShaderClass(shaderWord));
    RenderDevice::Set_Engine_Texture(0, nullptr);
    VertexMaterialClass* preset = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(preset);
    // Gives back the reference from Get_Preset once the device has been handed the material.
    if (preset != nullptr)
        preset->Release_Ref();
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Get_Transform());
    // Packed once and given to all eight vertices, which makes the line one solid colour.
    const uint32_t packed = Pack_Primitive_Colour(colour.X, colour.Y, colour.Z, opacity);
    PrimitiveVertex vertices[8];
    for (int i = 0; i < 8; ++i) {
        vertices[i].position = corners[i];
        vertices[i].colour = packed;
    }
    Draw_Primitive_Triangles(vertices, 8, &LINE_TRIANGLES[0][0], 12, false, false, false, Get_Bounding_Sphere());
}
