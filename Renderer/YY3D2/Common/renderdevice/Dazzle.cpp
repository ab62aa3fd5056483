/*
 * Keeps two file-level tables of types read from an INI file, and runs render objects that refer
 * to a dazzle type by its index. An object looks its type up again whenever it needs it, so after
 * the tables are cleared it simply does nothing in its render calls. The tables have to be filled
 * before objects are made or loaded, since names are turned into indices and the radius is copied
 * at that moment. Set_Transform supplies the world direction that Render passes to the type's
 * intensity calculation, and Render keeps the smoothed result for the getters.
 */
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/File.h"
#include "BaseLib/INIClass.h"
#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// The position in a table is the type's index. A slot may be null when its entry was skipped or
// refused, so lookups have to test the pointer as well as the range.
std::vector<std::unique_ptr<DazzleTypeClass>> dazzleTypes;
std::vector<std::unique_ptr<LensflareTypeClass>> lensflareTypes;

// The file the renderer reads the types from.
constexpr const char* DAZZLE_INI = "DAZZLE.INI";

// NaN comes out as 0, because std::max keeps its first argument when the comparison is false.
// Calculate_Intensities can produce one as 0/0 when an area setting is 0.
float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Each entry of the list section names a section (at most 79 characters); `build` makes the type of
// entry i from it. Entries past the table's bound are refused.
template <typename Build>
void For_Each_Listed_Section(const INIClass& ini, const char* list, Build&& build)
{
    const int count = ini.Entry_Count(list);
    for (int i = 0; i < count; ++i) {
        // Stops at the first entry past the bound, so the warning is logged once per list however
        // long the list is.
        if (i >= DazzleRenderObjClass::MAX_TYPES) {
            logFormat(LogCategory::Client, LogLevel::Warn, "%s: %d entries, only the first %d are read", list, count,
                      DazzleRenderObjClass::MAX_TYPES);
            return;
        }
        // A skipped entry still uses up its index, so the later types keep the position they have
        // in the list.
        const char* key = ini.Get_Entry(list, i);
        if (key == nullptr)
            continue;
        char section[DazzleRenderObjClass::MAX_SECTION_NAME + 1] = {};
        ini.Get_String(list, key, "", section, int(sizeof(section)));
        build(i, section);
    }
}

// Storing at index 3 of an empty table makes four slots, with 0 to 2 null. Storing at a used index
// destroys the type that was there, so pointers got from Get_Type must not be kept across a new
// read.
template <typename T>
void Store_At(std::vector<std::unique_ptr<T>>& table, int index, std::unique_ptr<T> type)
{
    if (table.size() < size_t(index) + 1)
        table.resize(size_t(index) + 1);
    table[size_t(index)] = std::move(type);
}

std::string Numbered(const char* key, int n)
{
    return std::string(key) + std::to_string(n);
}

void Read_Lensflare(const INIClass& ini, int index, const char* section)
{
    const StringClass texture = ini.Get_String(section, "TextureName", "");
    const int count = ini.Get_Int(section, "FlareCount", 0);
    // Tested before the vector is sized, so a negative or huge count cannot drive the allocation.
    // Returning here stores nothing for this index.
    if (count < 0 || count > DazzleRenderObjClass::MAX_FLARES) {
        logFormat(LogCategory::Client, LogLevel::Warn,
                  "lens flare \"%s\": FlareCount %d is outside 0..%d; it is not read", section, count,
                  DazzleRenderObjClass::MAX_FLARES);
        return;
    }
    std::vector<LensflareTypeClass::Flare> flares(static_cast<size_t>(count));
    // The keys count from 1 and the vector from 0: FlareSize1 belongs to flares[0].
    for (int n = 1; n <= count; ++n) {
        LensflareTypeClass::Flare& flare = flares[size_t(n - 1)];
        flare.Location = ini.Get_Float(section, Numbered("FlareLocation", n).c_str(), 0.0f);
        flare.Size = ini.Get_Float(section, Numbered("FlareSize", n).c_str(), 1.0f);
        flare.Color = ini.Get_Point(section, Numbered("FlareColor", n).c_str(), Vector3(1.0f, 1.0f, 1.0f));
        const StringClass uv = ini.Get_String(section, Numbered("FlareUV", n).c_str(), "");
        // The values are parsed into a local array so that an incomplete list, such as three
        // numbers, leaves the default rectangle 0,0,1,1 whole instead of half overwritten.
        float rect[4];
        if (std::sscanf(uv.Peek_Buffer(), "%f,%f,%f,%f", &rect[0], &rect[1], &rect[2], &rect[3]) == 4)
            std::copy(rect, rect + 4, flare.UV);
    }
    Store_At(lensflareTypes, index,
             std::make_unique<LensflareTypeClass>(index, section, texture.Peek_Buffer(), std::move(flares)));
}

void Read_Dazzle(const INIClass& ini, int index, const char* section)
{
    DazzleTypeClass::Settings s;
    s.UseCameraTranslation = ini.Get_Int(section, "UseCameraTranslation", 1) != 0;
    s.DazzleTextureName = ini.Get_String(section, "DazzleTextureName", "");
    s.HaloTextureName = ini.Get_String(section, "HaloTextureName", "");
    s.LensflareName = ini.Get_String(section, "LensflareName", "");
    // The field's present value is passed as the fallback, so a key absent from the section keeps
    // the default given in Settings.
    auto number = [&](const char* key, float& value) { value = ini.Get_Float(section, key, value); };
    number("HaloIntensity", s.HaloIntensity);
    number("HaloIntensityPow", s.HaloIntensityPow);
    number("HaloScaleX", s.HaloScaleX);
    number("HaloScaleY", s.HaloScaleY);
    number("DazzleSizePow", s.DazzleSizePow);
    number("DazzleIntensityPow", s.DazzleIntensityPow);
    number("DazzleIntensity", s.DazzleIntensity);
    number("DazzleArea", s.DazzleArea);
    number("DazzleDirectionArea", s.DazzleDirectionArea);
    s.DazzleDirection = ini.Get_Point(section, "DazzleDirection", s.DazzleDirection);
    s.DazzleTestColor = ini.Get_Point(section, "DazzleTestColor", s.DazzleTestColor);
    s.DazzleColor = ini.Get_Point(section, "DazzleColor", s.DazzleColor);
    s.HaloColor = ini.Get_Point(section, "HaloColor", s.HaloColor);
    number("DazzleScaleX", s.DazzleScaleX);
    number("DazzleScaleY", s.DazzleScaleY);
    number("FadeoutStart", s.FadeoutStart);
    number("FadeoutEnd", s.FadeoutEnd);
    number("SizeOptimizationLimit", s.SizeOptimizationLimit);
    number("HistoryWeight", s.HistoryWeight);
    number("Radius", s.Radius);
    number("BlinkPeriod", s.BlinkPeriod);
    number("BlinkOnTime", s.BlinkOnTime);
    // The lens flare's name is resolved to an index once, here. The first match wins, and -1 stays
    // when no stored lens flare has the name.
    int32_t lensflare = -1;
    for (size_t i = 0; i < lensflareTypes.size(); ++i)
        if (lensflareTypes[i] != nullptr && s.LensflareName == lensflareTypes[i]->Get_Name()) {
            lensflare = int32_t(i);
            break;
        }
    Store_At(dazzleTypes, index, std::make_unique<DazzleTypeClass>(s, index, section, lensflare));
}

} // namespace

// ---- types ----

DazzleTypeClass::DazzleTypeClass(const Settings& settings, int32_t typeIndex, const char* name, int32_t lensflareIndex)
    : settings(settings), typeIndex(typeIndex), name(name), lensflareIndex(lensflareIndex),
      fadeoutEndSquared(settings.FadeoutEnd * settings.FadeoutEnd),
      fadeoutStartSquared(settings.FadeoutStart * settings.FadeoutStart)
{}

void DazzleTypeClass::Calculate_Intensities(float& intensity, float& size, float& halo, const Vector3& c,
                                            const Vector3& w, const Vector3& u, float s) const
{
    // The cosine of the angle between the view direction and the line from camera to dazzle: 1
    // when the camera looks straight at it, negative when it is behind.
    const float a = -Vector3::Dot_Product(c, u);
    // Comparing squares avoids a square root for distant dazzles. The size is left as the caller
    // passed it.
    if (settings.UseCameraTranslation && s > fadeoutEndSquared) {
        // Beyond the end of the fade-out neither the dazzle nor its halo shows.
        intensity = 0.0f;
        halo = 0.0f;
        return;
    }
    // Maps the cosine to 0..1 over the last DazzleArea below 1. With an area of 0.05, a cosine of
    // 0.98 gives (0.98 - 0.95) / 0.05 = 0.6, and 0.95 or less gives 0.
    float f = Clamp01((a - (1.0f - settings.DazzleArea)) / settings.DazzleArea);
    // The same mapping for how squarely the dazzle's own direction faces the camera: with an area
    // of 0.5, a cosine of 0.75 halves the strength. An area of 0 or less turns this test off and
    // the dazzle shines in every direction.
    const float d = settings.DazzleDirectionArea;
    if (d > 0.0f)
        f *= Clamp01((-Vector3::Dot_Product(c, w) - (1.0f - d)) / d);
    if (f > 0.0f) {
        size = std::pow(f, settings.DazzleSizePow);
        intensity = std::pow(f, settings.DazzleIntensityPow);
    } else {
        // The size is not written here, so a dazzle that goes dark keeps the size passed in while
        // its strength fades.
        intensity = 0.0f;
    }
    // A power near 0 leaves the halo independent of the viewing angle. Otherwise a cosine of 0 or
    // less gives no halo, which also keeps std::pow from taking a fractional power of a negative
    // number.
    if (settings.HaloIntensityPow > 0.0001f)
        halo = a > 0.0f ? halo * std::pow(a, settings.HaloIntensityPow) : 0.0f;
    intensity *= settings.DazzleIntensity;
    halo *= settings.HaloIntensity;
    // Linear fade between the two distances: with start 25 and end 50, a distance of 30 gives 1 -
    // 5/25 = 0.8. Equal distances cannot divide by zero here, because the test at the top has
    // returned already.
    if (settings.UseCameraTranslation && s > fadeoutStartSquared) {
        const float g = 1.0f - (std::sqrt(s) - settings.FadeoutStart) / (settings.FadeoutEnd - settings.FadeoutStart);
        intensity *= g;
        halo *= g;
    }
}

LensflareTypeClass::LensflareTypeClass(int32_t typeIndex, const char* name, const char* textureName,
                                       std::vector<Flare> flares)
    : typeIndex(typeIndex), name(name), textureName(textureName), flares(std::move(flares))
{}

void DazzleRenderObjClass::Init_From_INI(const INIClass& ini)
{
    if (ini.Section_Count() == 0)
        return;
    // Lens flares go first because Read_Dazzle searches their table; in the other order the
    // dazzles would be stored with lens-flare index -1.
    For_Each_Listed_Section(ini, "Lensflares_List",
                            [&](int i, const char* section) { Read_Lensflare(ini, i, section); });
    For_Each_Listed_Section(ini, "Dazzles_List", [&](int i, const char* section) { Read_Dazzle(ini, i, section); });
}

void DazzleRenderObjClass::Deinit()
{
    // Objects still alive hold only an index, so they find no type from now on. Pointers handed
    // out by Get_Type or Get_Lensflare_Type become invalid.
    dazzleTypes.clear();
    dazzleTypes.shrink_to_fit();
    lensflareTypes.clear();
    lensflareTypes.shrink_to_fit();
}

int32_t DazzleRenderObjClass::Get_Type_ID(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < dazzleTypes.size(); ++i)
        if (dazzleTypes[i] != nullptr && std::strcmp(dazzleTypes[i]->Get_Name(), name) == 0)
            return int32_t(i);
    return -1;
}

const DazzleTypeClass* DazzleRenderObjClass::Get_Type(int32_t index)
{
    // Null both for an index outside the table and for an empty slot. Dazzles of type -1 depend on
    // this to stay inert.
    return index >= 0 && size_t(index) < dazzleTypes.size() ? dazzleTypes[size_t(index)].get() : nullptr;
}

int32_t DazzleRenderObjClass::Get_Type_Count()
{
    return int32_t(dazzleTypes.size());
}

const LensflareTypeClass* DazzleRenderObjClass::Get_Lensflare_Type(int32_t index)
{
    return index >= 0 && size_t(index) < lensflareTypes.size() ? lensflareTypes[size_t(index)].get() : nullptr;
}

int32_t DazzleRenderObjClass::Get_Lensflare_Type_Count()
{
    return int32_t(lensflareTypes.size());
}

void Init_Dazzle_Types()
{
    if (TheFileFactory == nullptr)
        return;
    FileClass* file = TheFileFactory->Get_File(DAZZLE_INI);
    if (file == nullptr)
        return;
    // The INI object lives in this inner block, so it is destroyed before the file goes back to
    // the factory. The file is returned whether or not it was available.
    if (file->Is_Available()) {
        INIClass ini(*file);
        DazzleRenderObjClass::Init_From_INI(ini);
    }
    TheFileFactory->Return_File(file);
}

void Release_Dazzle_Types()
{
    DazzleRenderObjClass::Deinit();
}

// ---- the render object ----

DazzleRenderObjClass::DazzleRenderObjClass(int32_t typeIndex)
    : typeIndex(typeIndex), creationTime(YY3D::Get_Sync_Time())
{
    // Copied once: reading the types again later does not change the radius of existing dazzles.
    // Without a type it stays 0 and the bounds shrink to a point.
    if (const DazzleTypeClass* type = Get_Type(typeIndex))
        radius = type->Get_Settings().Radius;
}

// The creation time is taken anew, so a copy starts its own blink cycle instead of sharing the
// source's phase.
DazzleRenderObjClass::DazzleRenderObjClass(const DazzleRenderObjClass& source)
    : RenderObjClass(source), name(source.name), typeIndex(source.typeIndex), currentIntensity(source.currentIntensity),
      currentSize(source.currentSize), worldDirection(source.worldDirection), scale(source.scale),
      radius(source.radius), creationTime(YY3D::Get_Sync_Time())
{}

RenderObjClass* DazzleRenderObjClass::Clone() const
{
    return new DazzleRenderObjClass(*this);
}

void DazzleRenderObjClass::Set_Transform(const Matrix3D& matrix)
{
    RenderObjClass::Set_Transform(matrix);
    // Only the rotation applies to a direction. Until this has run with a valid type,
    // worldDirection keeps its initial zero or the value copied from the source.
    if (const DazzleTypeClass* type = Get_Type(typeIndex))
        worldDirection = matrix.Rotate_Vector(type->Get_Settings().DazzleDirection);
}

void DazzleRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    // Scale() acts on the sphere and the box only; the intensities and the screen-ID quad do not
    // read it.
    sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), radius * scale);
}

void DazzleRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    const float extent = radius * scale;
    box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(extent, extent, extent));
}

float DazzleRenderObjClass::Compute_Visibility(RenderInfoClass& info, const Vector3& position)
{
    // A dazzle inside another object may have no scene of its own, so the search climbs through
    // the containers and the nearest one with a scene answers. Get_Scene hands out a reference,
    // which has to be released before returning.
    for (RenderObjClass* object = this; object != nullptr; object = object->Get_Container()) {
        SceneClass* scene = object->Get_Scene();
        if (scene == nullptr)
            continue;
        const float visibility = scene->Compute_Point_Visibility(info, position);
        scene->Release_Ref();
        return visibility;
    }
    return 1.0f;
}

void DazzleRenderObjClass::Render(RenderInfoClass& info)
{
    const DazzleTypeClass* type = Get_Type(typeIndex);
    // Returning here or at the blink test leaves the stored intensity, size and halo from the last
    // full pass untouched.
    if (Is_Hidden() || !RenderDevice::Is_Default_Render_Target() || type == nullptr)
        return;
    const DazzleTypeClass::Settings& settings = type->Get_Settings();
    const uint32_t now = YY3D::Get_Sync_Time();
    // With a period of 2 and an on-time of 0.5, a dazzle 2.3 into its life is at 0.3 and goes on;
    // at 3.0 it is at 1.0 and stops here. The unsigned subtraction stays right when the clock
    // wraps.
    if (settings.BlinkPeriod > 0.0f &&
        std::fmod(float(now - creationTime) / 1000.0f, settings.BlinkPeriod) > settings.BlinkOnTime)
        return;

    Matrix4x4 view;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    // The negated third row of the view matrix is the direction the camera looks in, in world
    // space.
    const Vector3 cameraDirection{-view[2].X, -view[2].Y, -view[2].Z};
    const Vector3 position = Get_Position();
    const Vector3 v = info.Camera.Get_Position() - position;
    const float s = Vector3::Dot_Product(v, v);
    // With the camera exactly on the dazzle the vector stays zero, which avoids dividing by zero.
    const Vector3 u = s > 0.0f ? v / std::sqrt(s) : v;
    float intensity = 1.0f;
    // Starts from the stored size because Calculate_Intensities writes a size only when the dazzle
    // has some strength.
    float size = currentSize;
    float halo = 1.0f;
    type->Calculate_Intensities(intensity, size, halo, cameraDirection, worldDirection, u, s);
    float visibility = 0.0f;
    // The scene is asked only when there is something to show. Otherwise visibility stays 0, which
    // selects the fade-out below.
    if (intensity > 0.0f) {
        visibility = Compute_Visibility(info, position);
        intensity *= visibility;
    }
    if (visibility != 0.0f) {
        currentIntensity = intensity;
        currentSize = size;
    } else {
        // The weight is raised to the elapsed time, so the fade depends on time and not on frame
        // rate: two steps of 1 equal one step of 2. With a weight of 0.5, one unit takes 0.8 to
        // 0.4 when the new intensity is 0. The minimum of 1 keeps the fade moving when the clock
        // has not advanced.
        const uint32_t elapsed = std::max<uint32_t>(1, now - YY3D::Get_Previous_Sync_Time());
        const float r = std::pow(settings.HistoryWeight, float(elapsed));
        currentIntensity = r * currentIntensity + (1.0f - r) * intensity;
        // Repeated multiplication only approaches zero, so small remainders are cut off to end the
        // fade.
        if (currentIntensity < 0.05f)
            currentIntensity = 0.0f;
        currentSize = r * currentSize + (1.0f - r) * size;
    }
    // The halo is stored as calculated, without visibility or smoothing.
    currentHalo = halo;
}

void DazzleRenderObjClass::Render_Special(SpecialRenderInfoClass& info)
{
    if (info.RenderType != SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID)
        return;
    // The cast is valid only because the render type was tested first; other passes put other
    // objects in SpecialData.
    auto* rasterizer = static_cast<ScreenIdRasterizerClass*>(info.SpecialData);
    const DazzleTypeClass* type = Get_Type(typeIndex);
    if (rasterizer == nullptr || type == nullptr)
        return;
    const DazzleTypeClass::Settings& settings = type->Get_Settings();
    const Vector3 position = Get_Position();
    const Vector3 eye = info.Camera.Get_Position();
    // Set to false again at the end, not back to its former value, so a caller that had it on must
    // set it again.
    rasterizer->Get_Buffer().TwoSided = true;
    Matrix3D facing;
    Matrix3D::Look_At(facing, position, eye, 0.0f);
    rasterizer->Set_Model_Transform(facing);
    Vector2 viewMin;
    Vector2 viewMax;
    info.Camera.Get_View_Plane(viewMin, viewMax);
    // A halo scale below 0.001 gives way to the dazzle scale if that is larger: halo 0 and dazzle
    // 100 give 100, while a halo of 2 stays 2.
    const float x =
        settings.HaloScaleX < 0.001f ? std::max(settings.HaloScaleX, settings.DazzleScaleX) : settings.HaloScaleX;
    const float y =
        settings.HaloScaleY < 0.001f ? std::max(settings.HaloScaleY, settings.DazzleScaleY) : settings.HaloScaleY;
    // The half sizes grow with distance, so the quad takes up the same share of the view near or
    // far.
    const float e = Vector3::Distance(position, eye);
    const float l = e * x / (viewMax.X - viewMin.X);
    const float m = e * y / (viewMax.Y - viewMin.Y);
    const Vector3 points[4] = {{l, m, 0.0f}, {l, -m, 0.0f}, {-l, -m, 0.0f}, {-l, m, 0.0f}};
    const Vector3i16 triangles[2] = {{0, 1, 2}, {0, 2, 3}};
    // The box around the sphere of radius 1.1 × the quad's half diagonal.
    const float r = 1.1f * std::sqrt(l * l + m * m);
    // The corners are in the quad's own space and are placed by the model transform, while the box
    // is centred on the world position. Half sizes 3 and 4 give a diagonal of 5 and a box extent
    // of 5.5, enough for any rotation.
    rasterizer->Render_Triangles(points, 4, triangles, 2, AxisBoxClass(position, Vector3(r, r, r)));
    rasterizer->Get_Buffer().TwoSided = false;
}

// ---- loading ----

RenderObjClass* DazzlePrototypeClass::Create()
{
    // The index was resolved when the prototype was loaded, so it refers to whatever type holds
    // that slot now.
    auto* dazzle = new DazzleRenderObjClass(typeIndex);
    dazzle->Set_Name(name.Peek_Buffer());
    return dazzle;
}

PrototypeClass* DazzleLoaderClass::Load(ChunkReaderClass& reader)
{
    std::string name;
    std::string typeName;
    while (reader.Next_Chunk()) {
        const uint32_t id = reader.Chunk_Id();
        if (id == CHUNK_DAZZLE_NAME || id == CHUNK_DAZZLE_TYPE) {
            // The sub-chunk up to its first zero, at most MAX_NAME bytes of it.
            std::string text(std::min<uint32_t>(reader.Bytes_Held(), MAX_NAME), '\0');
            // A short read discards the whole text rather than keeping part of a name.
            if (!text.empty() && reader.Read_Bytes(text.data(), int(text.size())) != int(text.size()))
                text.clear();
            text.resize(std::strlen(text.c_str()));
            (id == CHUNK_DAZZLE_NAME ? name : typeName) = text;
        }
        reader.Leave_Chunk();
    }
    // Looked up after the loop so that the two sub-chunks may come in either order. The types must
    // be loaded by now, or every name falls back to index 0.
    const int32_t type = DazzleRenderObjClass::Get_Type_ID(typeName.c_str());
    return new DazzlePrototypeClass(name.c_str(), type == -1 ? 0 : type);
}

// ---- persistence ----

const PersistFactoryClass& DazzleRenderObjClass::Get_Factory() const
{
    return DazzlePersistFactoryClass::Instance();
}

const DazzlePersistFactoryClass& DazzlePersistFactoryClass::Instance()
{
    static const DazzlePersistFactoryClass factory;
    return factory;
}

bool DazzlePersistFactoryClass::Save(ChunkWriterClass& writer, PersistClass* persist) const
{
    auto* dazzle = static_cast<DazzleRenderObjClass*>(persist);
    float transform[12];
    RenderObjPersist::Copy_Transform(transform, dazzle->Get_Transform());
    const uint64_t identity = Saved_Identity_Of(dazzle);
    const DazzleTypeClass* type = DazzleRenderObjClass::Get_Type(dazzle->Get_Dazzle_Type());
    // A micro chunk holds at most 255 bytes.
    char name[255] = {};
    // Copies at most 254 characters into a zeroed array, so the terminator is always present and
    // the write below is at most 255 bytes.
    std::strncpy(name, type != nullptr ? type->Get_Name() : "DEFAULT", sizeof(name) - 1);
    if (!writer.Start_Chunk(OBJECT_CHUNK))
        return false;
    const bool written =
        RenderObjPersist::Write_Micro_Chunk(writer, MICRO_IDENTITY, &identity, sizeof(identity)) &&
        RenderObjPersist::Write_Micro_Chunk(writer, MICRO_TRANSFORM, transform, RenderObjPersist::TRANSFORM_BYTES) &&
        RenderObjPersist::Write_Micro_Chunk(writer, MICRO_TYPE_NAME, name, int(std::strlen(name)) + 1);
    // Finish_Chunk stands first so that the chunk is closed even when a write failed; with the
    // operands swapped it would be skipped.
    return writer.Finish_Chunk() && written;
}

PersistClass* DazzlePersistFactoryClass::Load(ChunkReaderClass& reader) const
{
    uint64_t identity = 0;
    char name[256] = {};
    float transform[12];
    RenderObjPersist::Copy_Transform(transform, Matrix3D());
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == OBJECT_CHUNK) {
            while (reader.Next_Micro_Chunk()) {
                const int size = reader.Micro_Chunk_Size();
                switch (reader.Micro_Chunk_Id()) {
                // The smaller of the two sizes is read, so an oversized chunk cannot write past
                // the variable.
                case MICRO_IDENTITY: reader.Read_Bytes(&identity, std::min<int>(size, sizeof(identity))); break;
                case MICRO_TRANSFORM:
                    // A transform of any other size is ignored and the default-constructed one
                    // stays.
                    if (size == RenderObjPersist::TRANSFORM_BYTES)
                        reader.Read_Bytes(transform, RenderObjPersist::TRANSFORM_BYTES);
                    break;
                // Clearing also matters when the name occurs twice: a shorter second name must not
                // keep the tail of the first.
                case MICRO_TYPE_NAME:
                    // At most 255 bytes and a terminator that is always there.
                    std::memset(name, 0, sizeof(name));
                    reader.Read_Bytes(name, size);
                    break;
                default: break;
                }
                reader.Leave_Micro_Chunk();
            }
        }
        reader.Leave_Chunk();
    }
    auto* dazzle = new DazzleRenderObjClass(DazzleRenderObjClass::Get_Type_ID(name));
    // Runs after construction with the type known, because it also derives the world direction
    // from the type's settings.
    dazzle->Set_Transform(RenderObjPersist::Transform_Of(transform));
    // Ties the identity written by Save to the new object, so that saved pointers to the old one
    // can be redirected.
    Register_Remapped_Pointer(identity, dazzle);
    return dazzle;
}
