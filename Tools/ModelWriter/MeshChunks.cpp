// The mesh chunks of the model writer.
#include "Tools/ModelWriter/ModelWriter.h"

#include <cmath>

#include "Tools/ModelWriter/WriterFields.h"

using namespace ModelWriterFields;

namespace {

// Cuts longer text to 16 bytes and pads shorter text with zeros, so the fields after a name stay
// at fixed offsets. "HOUSECOLOR" becomes 10 letters and 6 zeros; a name of 16 or more characters
// fills the field and leaves no terminator.
std::string Fixed_Name(const std::string& text)
{
    std::string field = text.substr(0, std::min<size_t>(text.size(), 16));
    field.resize(16, '\0');
    return field;
}

void Put_Vector(std::string& out, const Vector3& v)
{
    Put_F32(out, v.X);
    Put_F32(out, v.Y);
    Put_F32(out, v.Z);
}

// c_str() guarantees a zero byte just past the text, so copying size() + 1 bytes takes the
// terminator along. Empty text still yields one byte.
std::string Terminated(const std::string& text)
{
    return std::string(text.c_str(), text.size() + 1);
}

} // namespace

// Optional header values win over the ones derived from the shape, and neither is checked against
// the other. The record comes to 116 bytes: 57 up to the sort level, zeros up to 76, then the box,
// the sphere centre and the radius.
ChunkNode Mesh_Header_Chunk(const MeshHeaderDef& header, const MeshShapeDef& shape)
{
    Vector3 low(0.0f, 0.0f, 0.0f);
    Vector3 high(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < shape.Vertices.size(); ++i) {
        const Vector3& v = shape.Vertices[i];
        // The bounds start from the first vertex rather than the origin. Vertices spanning x = 5
        // to 7 must give low.X = 5, not 0. A shape with no vertices keeps both corners at zero.
        if (i == 0)
            low = high = v;
        low = Vector3(std::min(low.X, v.X), std::min(low.Y, v.Y), std::min(low.Z, v.Z));
        high = Vector3(std::max(high.X, v.X), std::max(high.Y, v.Y), std::max(high.Z, v.Z));
    }
    // The sphere is derived from the vertex bounds even when BoxMin or BoxMax is overridden, so a
    // caller who changes the box sets the sphere separately.
    const Vector3 center = (low + high) * 0.5f;
    const Vector3 half = (high - low) * 0.5f;
    std::string bytes;
    Put_U32(bytes, header.Version);
    Put_U32(bytes, header.Attributes);
    bytes += Fixed_Name(header.Name);
    bytes += Fixed_Name(header.Container);
    Put_U32(bytes, header.PolygonCount.value_or(uint32_t(shape.Triangles.size())));
    Put_U32(bytes, header.VertexCount.value_or(uint32_t(shape.Vertices.size())));
    Put_U32(bytes, header.LegacyMaterialCount);
    Put_U32(bytes, 0);
    Put_U8(bytes, header.SortLevel);
    bytes.resize(76, '\0');
    Put_Vector(bytes, header.BoxMin.value_or(low));
    Put_Vector(bytes, header.BoxMax.value_or(high));
    Put_Vector(bytes, header.SphereCenter.value_or(center));
    // The default radius is half the box diagonal, which reaches every corner of the box. Half
    // extents of (1, 1, 1) give about 1.732.
    Put_F32(bytes, header.SphereRadius.value_or(std::sqrt(half.X * half.X + half.Y * half.Y + half.Z * half.Z)));
    return {0x1F, bytes, {}};
}

ChunkNode Mesh_Vector_Chunk(uint32_t id, const std::vector<Vector3>& vectors)
{
    std::string bytes;
    for (const Vector3& v : vectors)
        Put_Vector(bytes, v);
    return {id, bytes, {}};
}

// Each triangle takes 32 bytes: three 32-bit vertex indices, the surface type and four floats
// written as zero.
ChunkNode Mesh_Triangles_Chunk(const MeshShapeDef& shape)
{
    std::string bytes;
    for (size_t t = 0; t < shape.Triangles.size(); ++t) {
        for (int corner = 0; corner < 3; ++corner)
            Put_U32(bytes, shape.Triangles[t][corner]);
        // SurfaceTypes may be shorter than Triangles; the triangles past its end get type 0.
        Put_U32(bytes, t < shape.SurfaceTypes.size() ? shape.SurfaceTypes[t] : 0);
        for (int i = 0; i < 4; ++i)
            Put_F32(bytes, 0.0f);
    }
    return {0x20, bytes, {}};
}

ChunkNode Mesh_Words_Chunk(uint32_t id, const std::vector<uint32_t>& words)
{
    std::string bytes;
    for (uint32_t word : words)
        Put_U32(bytes, word);
    return {id, bytes, {}};
}

ChunkNode Mesh_Halves_Chunk(uint32_t id, const std::vector<uint16_t>& halves)
{
    std::string bytes;
    for (uint16_t half : halves)
        Put_U16(bytes, half);
    return {id, bytes, {}};
}

// Each colour holds red in its top byte and goes out from the top byte down, so 0xFF0000FF is
// written as FF 00 00 FF.
ChunkNode Mesh_Colors_Chunk(uint32_t id, const std::vector<uint32_t>& rgba)
{
    std::string bytes;
    for (uint32_t colour : rgba) {
        Put_U8(bytes, colour >> 24);
        Put_U8(bytes, colour >> 16);
        Put_U8(bytes, colour >> 8);
        Put_U8(bytes, colour);
    }
    return {id, bytes, {}};
}

ChunkNode Mesh_UV_Chunk(uint32_t id, const std::vector<std::pair<float, float>>& coordinates)
{
    std::string bytes;
    for (const auto& [u, v] : coordinates) {
        Put_F32(bytes, u);
        Put_F32(bytes, v);
    }
    return {id, bytes, {}};
}

ChunkNode Mesh_Influences_Chunk(const std::vector<uint16_t>& pivots)
{
    std::string bytes;
    for (uint16_t pivot : pivots) {
        Put_U16(bytes, pivot);
        // Two bytes of pivot and six of zeros make a fixed 8 bytes for each entry.
        bytes.append(6, '\0');
    }
    return {0x0E, bytes, {}};
}

ChunkNode Material_Info_Chunk(uint32_t passes, uint32_t materials, uint32_t shaders, uint32_t textures)
{
    std::string bytes;
    for (uint32_t value : {passes, materials, shaders, textures})
        Put_U32(bytes, value);
    return {0x28, bytes, {}};
}

ChunkNode Shaders_Chunk(const std::vector<ShaderRecordDef>& shaders)
{
    std::string bytes;
    for (const ShaderRecordDef& shader : shaders) {
        // One shader is 16 bytes, and the place in this list is the byte's offset in the record.
        // The constants need their uint8_t casts because a braced list in a range-for must hold a
        // single type.
        for (uint8_t value : {shader.DepthCompare, shader.DepthMask, uint8_t(1), shader.DestBlend, uint8_t(0),
                              shader.PriGradient, shader.SecGradient, shader.SrcBlend, shader.Texturing, uint8_t(0),
                              uint8_t(0), uint8_t(0), shader.AlphaTest, uint8_t(0), uint8_t(0), uint8_t(0)})
            Put_U8(bytes, value);
    }
    return {0x29, bytes, {}};
}

ChunkNode Container_Chunk(uint32_t id, std::vector<ChunkNode> children)
{
    return {id, {}, std::move(children)};
}

// Builds a container with the name and a 44-byte record, plus a child for each map whose name is
// not empty. The resize calls both zero the skipped bytes and move the next field to its offset,
// so they must stay between the writes they separate.
ChunkNode Legacy_Material_Chunk(const LegacyMaterialDef& material)
{
    std::string record;
    Put_U32(record, material.Attributes);
    for (int i = 0; i < 3; ++i)
        Put_U8(record, material.Diffuse[i]);
    Put_U8(record, 0);
    record.resize(20, '\0');
    // The second diffuse factor white, so the diffuse colour is the one given.
    for (int i = 0; i < 3; ++i)
        Put_U8(record, 255);
    record.resize(28, '\0');
    Put_F32(record, 1.0f);
    Put_F32(record, 1.0f);
    record.resize(44, '\0');
    ChunkNode chunk{0x16, {}, {{0x17, Terminated(material.Name), {}}, {0x18, record, {}}}};
    // Both maps share one layout, a terminated name and eight zero bytes, and differ only in the
    // id of the enclosing chunk.
    auto map = [](uint32_t id, const std::string& name) {
        return ChunkNode{id, {}, {{0x1A, Terminated(name), {}}, {0x1B, std::string(8, '\0'), {}}}};
    };
    if (!material.Map.empty())
        chunk.Children.push_back(map(0x19, material.Map));
    if (!material.SecondMap.empty())
        chunk.Children.push_back(map(0x1E, material.SecondMap));
    return chunk;
}

// Children go out in a fixed order: header, vertices, normals if asked for, triangles, then the
// caller's own chunks as listed.
ChunkNode Mesh_Chunk(const MeshDef& mesh)
{
    ChunkNode chunk{
        0x0, {}, {Mesh_Header_Chunk(mesh.Header, mesh.Shape), Mesh_Vector_Chunk(0x02, mesh.Shape.Vertices)}};
    // These normals ignore the triangles: each points from the average of all vertices to its own
    // vertex. A corner of a cube gets about 0.577 on each axis, signed by its side.
    if (mesh.Normals) {
        Vector3 center(0.0f, 0.0f, 0.0f);
        for (const Vector3& v : mesh.Shape.Vertices)
            center += v;
        // Without this check an empty mesh would divide by zero.
        if (!mesh.Shape.Vertices.empty())
            center *= 1.0f / float(mesh.Shape.Vertices.size());
        std::vector<Vector3> normals;
        for (const Vector3& v : mesh.Shape.Vertices) {
            Vector3 n = v - center;
            const float length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
            // A vertex lying exactly on the average has no direction, so it gets straight up
            // instead of a division by zero.
            normals.push_back(length > 0.0f ? n * (1.0f / length) : Vector3(0.0f, 0.0f, 1.0f));
        }
        chunk.Children.push_back(Mesh_Vector_Chunk(0x03, normals));
    }
    chunk.Children.push_back(Mesh_Triangles_Chunk(mesh.Shape));
    for (const ChunkNode& child : mesh.Chunks)
        chunk.Children.push_back(child);
    return chunk;
}

namespace {

// A box (centre, half extents) with one untextured pass of the material.
MeshDef Plain_Box_Mesh(const std::string& name, const std::string& container, const Vector3& centre,
                       const Vector3& extent, const VertexMaterialDef& material)
{
    MeshDef mesh;
    mesh.Header.Name = name;
    mesh.Header.Container = container;
    mesh.Shape = Box_Shape(centre, extent);
    // The counts given to Material_Info_Chunk must agree with what follows: one pass container,
    // one material, one shader and no texture chunk.
    mesh.Chunks = {Material_Info_Chunk(1, 1, 1, 0), Container_Chunk(0x2A, {Vertex_Material_Chunk(material)}),
                   Shaders_Chunk({ShaderRecordDef{}}),
                   Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Words_Chunk(0x3A, {0})})};
    return mesh;
}

} // namespace

// The colour is packed as 0xRRGGBB and its top byte is ignored: 0xFF8000 gives an emissive of 255,
// 128, 0. Ambient and diffuse are zeroed so that they add nothing to it.
MeshDef Glowing_Box_Mesh(const std::string& name, const std::string& container, const Vector3& centre,
                         const Vector3& extent, uint32_t colour)
{
    VertexMaterialDef material;
    material.Name = name + "Material";
    material.Ambient[0] = material.Ambient[1] = material.Ambient[2] = 0;
    material.Diffuse[0] = material.Diffuse[1] = material.Diffuse[2] = 0;
    material.Emissive[0] = static_cast<uint8_t>(colour >> 16);
    material.Emissive[1] = static_cast<uint8_t>(colour >> 8);
    material.Emissive[2] = static_cast<uint8_t>(colour);
    return Plain_Box_Mesh(name, container, centre, extent, material);
}

MeshDef House_Color_Box_Mesh(const std::string& container, const Vector3& centre, const Vector3& extent)
{
    VertexMaterialDef material;
    material.Name = "HOUSECOLORMaterial";
    return Plain_Box_Mesh("HOUSECOLOR", container, centre, extent, material);
}

MeshDef Cube_Mesh(const std::string& name, const std::string& container, const std::string& texture)
{
    MeshDef mesh;
    mesh.Header.Name = name;
    mesh.Header.Container = container;
    mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    std::vector<uint32_t> colours;
    std::vector<std::pair<float, float>> coordinates;
    for (size_t v = 0; v < mesh.Shape.Vertices.size(); ++v) {
        // The shift binds tighter than the OR, so vertices cycle through 0xFF0000FF, 0x00FF00FF
        // and 0x0000FFFF: red, green and blue, each with a last byte of 255.
        colours.push_back(0xFF000000u >> (8 * (v % 3)) | 0xFF);
        // Maps positions from -1..1 to 0..1, which holds only while the cube has half extents of 1
        // around the origin. Z is left out, so corners 0 and 4, one above the other, share
        // coordinates.
        coordinates.push_back({mesh.Shape.Vertices[v].X * 0.5f + 0.5f, mesh.Shape.Vertices[v].Y * 0.5f + 0.5f});
    }
    VertexMaterialDef material;
    material.Name = "CubeMaterial";
    ChunkNode textures{0x30, {}, {{0x31, {}, {{0x32, Terminated(texture), {}}}}}};
    // The texture count of 1, the Texturing flag, the texture container and the 0x48 container
    // with the coordinates belong together; a change to one needs the others changed too.
    mesh.Chunks = {Mesh_Colors_Chunk(0x0D, colours),
                   Material_Info_Chunk(1, 1, 1, 1),
                   Container_Chunk(0x2A, {Vertex_Material_Chunk(material)}),
                   Shaders_Chunk({ShaderRecordDef{.Texturing = 1}}),
                   textures,
                   Container_Chunk(
                       0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Words_Chunk(0x3A, {0}),
                              Container_Chunk(0x48, {Mesh_Words_Chunk(0x49, {0}), Mesh_UV_Chunk(0x4A, coordinates)})})};
    return mesh;
}

std::string Sample_Cube_File()
{
    ModelFileBuilder file;
    file.Mesh(Cube_Mesh("Cube"));
    return file.Bytes();
}
