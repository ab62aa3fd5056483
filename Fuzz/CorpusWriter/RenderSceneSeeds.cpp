// Seeds of the light and scene fuzz targets, written with the classes' own Save: a point, a
// directional and a spot light with far attenuation through the light factory, two lights in one
// file, and scene settings with fog; dazzle types as INI text (every key, lens flares, malformed
// rectangles, counts past their bounds); a saved dazzle and a saved render object.

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Persist.h"
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Tests/Support/MemoryFileClass.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Creates the target's folder on first use and replaces a file of the same name. The bytes are
// chunk data as well as text, so the stream is binary: no newline translation, and zero bytes
// inside the string are written too.
void Write_Render_Seed(const std::filesystem::path& root, const char* target, const std::string& name,
                       const std::string& bytes)
{
    const std::filesystem::path folder = root / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Returns a new light whose reference belongs to the caller, who gives it up with Release_Ref. The
// type decides which further settings are made, while far attenuation is chosen separately by the
// flag.
LightClass* Seed_Light(uint32_t type, bool far)
{
    auto* light = new LightClass(type);
    light->Set_Diffuse(Vector3(0.9f, 0.6f, 0.3f));
    light->Set_Intensity(0.8f);
    light->Set_Cast_Shadows(type == LightClass::DIRECTIONAL);
    // The three rows make a quarter turn about the X axis with a translation of 5, 6, 7: a point
    // (x, y, z) goes to (x + 5, 6 - z, y + 7).
    light->Set_Transform(Matrix3D(Vector4(1, 0, 0, 5), Vector4(0, 0, -1, 6), Vector4(0, 1, 0, 7)));
    if (far) {
        light->Set_Far_Attenuation(true);
        light->Set_Far_Attenuation_Range(10.0f, 40.0f);
    }
    if (type == LightClass::SPOT) {
        // The angle is in radians: 1.0471976 is a third of pi, or 60 degrees.
        light->Set_Spot_Angle(1.0471976f);
        light->Set_Spot_Direction(Vector3(0.0f, 0.0f, -1.0f));
    }
    return light;
}

// Saves the lights one after another into a single memory file and returns its bytes. The lights
// are only borrowed, so the same one can go into several files and stays the caller's to release.
std::string Lights_Saved(const std::vector<LightClass*>& lights)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    for (LightClass* light : lights)
        Light_Factory().Save(writer, light);
    return file.Data();
}

// LAMP_FLARE counts three flares but gives a location, size and colour for the first alone; its
// second rectangle has two of four numbers and its third has letters. HUGE claims a billion flares
// and describes none. MISSING_SECTION is listed without a section, and BEACON's fadeout starts and
// ends at 50, a range of length zero.
const char* const DazzleTypes = R"([Lensflares_List]
0=LAMP_FLARE
1=HUGE

[LAMP_FLARE]
TextureName=LampFlare.tga
FlareCount=3
FlareLocation1=0.5
FlareSize1=0.2
FlareColor1=1.0,0.9,0.7
FlareUV1=0.0,0.0,0.5,0.5
FlareUV2=0.25,0.5
FlareUV3=a,b,c,d

[HUGE]
FlareCount=1000000000

[Dazzles_List]
0=DEFAULT
1=BEACON
2=MISSING_SECTION

[DEFAULT]
UseCameraTranslation=1
DazzleTextureName=Dazzle.tga
HaloTextureName=Halo.tga
LensflareName=LAMP_FLARE
HaloIntensity=0.95
HaloIntensityPow=0.5
HaloScaleX=2
HaloScaleY=2
DazzleSizePow=0.9
DazzleIntensityPow=0.9
DazzleIntensity=0.9
DazzleArea=0.05
DazzleDirectionArea=0.5
DazzleDirection=0,0,1
DazzleTestColor=1,1,1
DazzleColor=1,0.95,0.8
HaloColor=1,0.9,0.7
DazzleScaleX=100
DazzleScaleY=25
FadeoutStart=25
FadeoutEnd=50
SizeOptimizationLimit=0.05
HistoryWeight=0.5
Radius=1
BlinkPeriod=0
BlinkOnTime=0

[BEACON]
DazzleArea=0
FadeoutStart=50
FadeoutEnd=50
BlinkPeriod=2
BlinkOnTime=0.5
)";

// The INI texts are only written out here, not loaded, so the dazzle saved below does not draw on
// the types they list.
void writeDazzleSeeds(const std::filesystem::path& root)
{
    Write_Render_Seed(root, "DazzleIniFuzzer", "types.ini", DazzleTypes);
    Write_Render_Seed(root, "DazzleIniFuzzer", "empty-lists.ini", "[Dazzles_List]\n[Lensflares_List]\n");

    SaveLoadSystemClass system;
    system.Register_Factory(RenderObjPersistFactoryClass::Instance());
    system.Register_Factory(DazzlePersistFactoryClass::Instance());
    auto* dazzle = new DazzleRenderObjClass(-1);
    dazzle->Set_Transform(Matrix3D(Vector4(1, 0, 0, 5), Vector4(0, 0, -1, 6), Vector4(0, 1, 0, 7)));
    auto* null = new Null3DObjClass("NULL");
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // Both objects go through one writer, so the file holds the dazzle first and the null object
    // straight after it.
    system.Save_Object(writer, *dazzle);
    system.Save_Object(writer, *null);
    Write_Render_Seed(root, "RenderPersistFuzzer", "dazzle-and-object.chunks", file.Data());
    dazzle->Release_Ref();
    null->Release_Ref();
}

} // namespace

// The point and spot lights are each saved twice, alone and together, so the lights are released
// only after the last of the four files.
void writeRenderSceneSeeds(const std::filesystem::path& root)
{
    LightClass* point = Seed_Light(LightClass::POINT, false);
    LightClass* directional = Seed_Light(LightClass::DIRECTIONAL, false);
    LightClass* spot = Seed_Light(LightClass::SPOT, true);
    Write_Render_Seed(root, "LightLoadFuzzer", "point.chunks", Lights_Saved({point}));
    Write_Render_Seed(root, "LightLoadFuzzer", "directional.chunks", Lights_Saved({directional}));
    Write_Render_Seed(root, "LightLoadFuzzer", "spot-far.chunks", Lights_Saved({spot}));
    Write_Render_Seed(root, "LightLoadFuzzer", "two-lights.chunks", Lights_Saved({point, spot}));
    for (LightClass* light : {point, directional, spot})
        light->Release_Ref();

    auto* scene = new SimpleSceneClass;
    scene->Set_Ambient_Light(Vector3(0.2f, 0.3f, 0.4f));
    scene->Set_Polygon_Mode(SceneClass::LINE);
    scene->Set_Fog_Enable(true);
    scene->Set_Fog_Color(Vector3(1.0f, 0.5f, 0.25f));
    scene->Set_Fog_Range(100.0f, 900.0f);
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // Save comes after all the setters, since the file can hold only what the scene has been given
    // by then.
    scene->Save(writer);
    Write_Render_Seed(root, "SceneLoadFuzzer", "fog.chunks", file.Data());
    scene->Release_Ref();

    writeDazzleSeeds(root);
}
