/*
 * Keeps the tables of terrain shaders and screen filters, and owns the surfaces needed to draw a
 * frame into a texture and copy it back. init makes the render target and lets each candidate
 * register itself; later calls find shaders and filters by number and treat an unknown number as
 * nothing to do. A filtered frame goes through beginRenderToTexture, the scene, endRenderToTexture
 * and then a quad over the view. The current shader and pass are remembered so that repeated
 * requests cost nothing. Cloud drift, shroud placement and the two fades are also shared state
 * here, while textures handed in are held as plain pointers.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "BaseLib/File.h"
#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScreenFilters.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

Y3DShaderManager::Fade Y3DShaderManager::blackAndWhiteFade;
Y3DShaderManager::Fade Y3DShaderManager::crossFade;
Vector3 Y3DShaderManager::viewFilterPosition{0.0f, 0.0f, 0.0f};
bool Y3DShaderManager::viewFilterPositionPending = false;

using namespace Y3DDeviceStates;

namespace {

// Turns a world distance into texture coordinates: the texture repeats every 315 units, so a point
// at x = 630 gets u = 2 before any offset.
constexpr float CLOUD_SCALE = 1.0f / 315.0f;

// The candidates, made once; each registers what it serves.
struct Candidates {
    // Pixel and two-stage variants serve as first choice and fallback: init tries them in this
    // order and stops at the first whose init succeeds.
    TerrainSetShader terrainPixel{TerrainShaderKind::TerrainPixel};
    TerrainSetShader terrainTwoStage{TerrainShaderKind::TerrainStages};
    TerrainSetShader shroud{TerrainShaderKind::Shroud};
    TerrainSetShader roadPixel{TerrainShaderKind::RoadPixel};
    TerrainSetShader roadTwoStage{TerrainShaderKind::RoadStages};
    TerrainSetShader mask{TerrainShaderKind::Mask};
    TerrainSetShader cloud{TerrainShaderKind::Cloud};
    ScreenDefaultFilter defaultFilter;
    ScreenBWFilter blackAndWhite;
    ScreenMotionBlurFilter motionBlur;
    ScreenCrossFadeFilter crossFade;
};

Candidates& The_Candidates()
{
    // Built at the first call and kept until the program ends, so the raw pointers in the shader
    // and filter tables stay valid as long as they are registered.
    static Candidates candidates;
    return candidates;
}

void Identity(float m[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

// Brings a value back into [-1, 1] by steps of 1.
float Wrap_Unit(float value)
{
    // Takes off whole units, so a repeating texture shows no jump: 1.25 becomes 0.25 and -1.02
    // becomes -0.02. Exactly 1 or -1 is left alone.
    while (value > 1.0f)
        value -= 1.0f;
    while (value < -1.0f)
        value += 1.0f;
    return value;
}

// The whole text of a shader file: through the game's file system when it exists, else through the
// renderer's file factory (the one its shader cache reads). False for a missing, empty or unreadable
// file.
bool Read_Shader_Text(const char* path, std::string& text)
{
    text.clear();
    // Once the game's file system exists it alone decides: a file it can't open is a failure, with
    // no second try through the factory.
    if (TheFileSystem != nullptr) {
        File* file = TheFileSystem->openFile(path);
        if (file == nullptr)
            return false;
        text.resize(file->size());
        const int read = text.empty() ? 0 : file->read(text.data(), static_cast<int>(text.size()));
        file->close();
        // The string was sized before reading, so a short read would leave zero bytes at its end;
        // anything but a full read is refused.
        return read > 0 && static_cast<size_t>(read) == text.size();
    }
    FileFactoryClass& factory = Current_File_Factory();
    FileClass* file = factory.Get_File(path);
    if (file == nullptr)
        return false;
    if (file->Is_Available() && file->Open(FileClass::READ) != 0) {
        const int size = file->Size();
        if (size > 0) {
            text.resize(static_cast<size_t>(size));
            const int read = file->Read(text.data(), size);
            // Here a short read is accepted and the string cut to what arrived; a failed read
            // empties it, which makes the function return false.
            text.resize(read > 0 ? static_cast<size_t>(read) : 0);
        }
        file->Close();
    }
    // Runs even when the file was unavailable or didn't open, since whatever Get_File handed out
    // has to go back to the factory.
    factory.Return_File(file);
    return !text.empty();
}

// At 0 the filtering functions below don't touch the mip bias state at all.
float Texture_Mip_Bias()
{
    return 0.0f;
}
// A level below 2 means no anisotropic filtering: applyTextureFiltering then leaves the min, mag
// and mip filters as they were bound.
int32_t Terrain_Anisotropy()
{
    return 1;
}

} // namespace

// Copes with a partly filled set, because init calls it after failing at any step. Clearing the
// pointers makes a second call harmless and makes beginRenderToTexture refuse to start.
void Y3DShaderManager::releaseSurfaces()
{
    if (renderTargetSurface != nullptr)
        RenderDevice::Release_Surface(renderTargetSurface);
    if (depthStencil != nullptr)
        RenderDevice::Release_Surface(depthStencil);
    if (backBuffer != nullptr)
        RenderDevice::Release_Surface(backBuffer);
    if (renderTargetTexture != nullptr)
        renderTargetTexture->Release_Ref();
    renderTargetSurface = nullptr;
    depthStencil = nullptr;
    backBuffer = nullptr;
    renderTargetTexture = nullptr;
}

// Expects the four surface pointers to be empty, since they are overwritten without a release;
// call shutdown before running it again, for instance after the back buffer changed size.
void Y3DShaderManager::init()
{
    // The render target: same size and format as the back buffer.
    const char* failedStep = nullptr;
    YY3DSurfaceDesc desc{};
    if (RenderDevice::Get_Render_Target(&backBuffer) < 0 || backBuffer == nullptr) {
        failedStep = "taking the back buffer";
    } else if (RenderDevice::Get_Surface_Desc(backBuffer, &desc) < 0) {
        failedStep = "reading the back buffer's description";
    } else {
        CoreTexture* target = nullptr;
        if (RenderDevice::Create_Render_Target(desc.width, desc.height, desc.format, &target) < 0 ||
            target == nullptr) {
            failedStep = "creating the render-target texture";
        } else {
            // Stored in the member before the next steps run, so releaseSurfaces can drop the
            // texture if taking its surface or the depth-stencil fails.
            renderTargetTexture = new TextureClass(target);
            if (RenderDevice::Get_Surface_Level(target, 0, &renderTargetSurface) < 0 || renderTargetSurface == nullptr)
                failedStep = "taking the render target's surface";
            else if (RenderDevice::Get_Depth_Stencil_Surface(&depthStencil) < 0 || depthStencil == nullptr)
                failedStep = "taking the depth-stencil surface";
        }
    }
    if (failedStep != nullptr) {
        // The filters stay off; the shader set does not need the target.
        logText(LogCategory::Client, LogLevel::Warn, std::string("screen filters off: failed ") + failedStep);
        releaseSurfaces();
    }

    // Reached with or without a render target. A candidate that fails its init doesn't stop the
    // ones after it.
    Candidates& candidates = The_Candidates();
    for (Y3DShaderInterface* shader : {static_cast<Y3DShaderInterface*>(&candidates.terrainPixel),
                                       static_cast<Y3DShaderInterface*>(&candidates.terrainTwoStage)})
        if (shader->init())
            break;
    candidates.shroud.init();
    for (Y3DShaderInterface* shader : {static_cast<Y3DShaderInterface*>(&candidates.roadPixel),
                                       static_cast<Y3DShaderInterface*>(&candidates.roadTwoStage)})
        if (shader->init())
            break;
    candidates.mask.init();
    candidates.cloud.init();
    candidates.defaultFilter.init();
    candidates.blackAndWhite.init();
    candidates.motionBlur.init();
    candidates.crossFade.init();
}

void Y3DShaderManager::shutdown()
{
    releaseSurfaces();
    renderingToTexture = false;
    currentShader = ST_INVALID;
    currentPass = 0;
    currentFilter = FT_NULL;
    // Works by slot, not by object: a shader registered under several numbers has its shutdown
    // called once for each, so that method must stand repeated calls.
    for (int32_t i = 0; i < ST_COUNT; ++i) {
        if (shaders[i] != nullptr)
            shaders[i]->shutdown();
        shaders[i] = nullptr;
        passCounts[i] = 0;
    }
    for (Y3DFilterInterface*& filter : filters) {
        if (filter != nullptr)
            filter->shutdown();
        filter = nullptr;
    }
    // Only forgets the inputs. They were stored without taking a reference, so there is none to
    // release.
    for (TextureClass*& texture : textures)
        texture = nullptr;
}

// Numbers outside the table are ignored. A later registration replaces the earlier one without
// shutting it down.
void Y3DShaderManager::registerShader(int32_t number, Y3DShaderInterface* shader, int32_t passes)
{
    if (number <= ST_INVALID || number >= ST_COUNT)
        return;
    shaders[number] = shader;
    passCounts[number] = passes;
}

Y3DShaderInterface* Y3DShaderManager::peekShader(int32_t number)
{
    return number > ST_INVALID && number < ST_COUNT ? shaders[number] : nullptr;
}

int32_t Y3DShaderManager::setShader(int32_t number, int32_t pass)
{
    // The same number and pass again returns 1 without touching the device. Code that changes
    // device states behind the manager's back must call resetShader first, or the shader's states
    // aren't applied again.
    if (number == currentShader && pass == currentPass)
        return 1;
    currentShader = number;
    currentPass = pass;
    Y3DShaderInterface* shader = peekShader(number);
    return shader != nullptr ? shader->set(pass) : 0;
}

void Y3DShaderManager::resetShader(int32_t number)
{
    // With no shader active nothing is reset, so a repeated call does no harm.
    if (currentShader == ST_INVALID)
        return;
    if (Y3DShaderInterface* shader = peekShader(number))
        shader->reset();
    // Forgetting the number makes the next setShader run in full, even for the same shader and
    // pass.
    currentShader = ST_INVALID;
}

// Gives 0 for a number out of range or without a shader, so a loop over the passes simply doesn't
// run.
int32_t Y3DShaderManager::getShaderPasses(int32_t number)
{
    return number > ST_INVALID && number < ST_COUNT ? passCounts[number] : 0;
}

// The pointer is borrowed: the caller keeps the texture alive until the slot is replaced or
// cleared.
void Y3DShaderManager::setTexture(int32_t index, TextureClass* texture)
{
    if (index >= 0 && index < MAX_TEXTURE_INPUTS)
        textures[index] = texture;
}

TextureClass* Y3DShaderManager::getShaderTexture(int32_t index)
{
    return index >= 0 && index < MAX_TEXTURE_INPUTS ? textures[index] : nullptr;
}

// Builds the source path by dropping the extension, adding the sm4 folder before the base name and
// appending the stage's suffix: "shaders\terrain.pso" for a pixel shader gives
// "shaders\sm4\terrain.ps.hlsl". False for null arguments, a name that is too long or a buffer
// that is too small; path is then left unwritten.
bool Y3DShaderManager::shaderSourcePath(const char* fileName, bool vertex, char* path, uint32_t capacity)
{
    if (fileName == nullptr || path == nullptr || capacity == 0)
        return false;
    std::string name(fileName);
    if (name.size() > static_cast<size_t>(MAX_SHADER_NAME))
        return false;
    auto endsWith = [&](const char* tail) {
        const size_t length = std::strlen(tail);
        return name.size() >= length && name.compare(name.size() - length, length, tail) == 0;
    };
    const size_t folderEnd = name.find_last_of("\\/");
    const size_t baseStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    // The double suffix goes as one piece of 8 characters; cutting at the last dot would leave
    // "terrain.ps". The new suffix follows the vertex flag, whatever the old one said.
    if (endsWith(".ps.hlsl") || endsWith(".vs.hlsl")) {
        name.resize(name.size() - 8);
    } else if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot >= baseStart) {
        name.resize(dot);
    }
    name.insert(baseStart, "sm4\\");
    name += vertex ? ".vs.hlsl" : ".ps.hlsl";
    if (name.size() + 1 > capacity)
        return false;
    std::memcpy(path, name.c_str(), name.size() + 1);
    return true;
}

// Returns 0 on success and FAILURE otherwise. The handle is emptied first, so it stays null on
// every failure. On success it holds a CoreVertexShader or a CorePixelShader depending on the
// vertex flag, and the caller must cast it back to that same type.
int32_t Y3DShaderManager::loadShaderFile(const char* fileName, bool vertex, void** handle)
{
    if (handle != nullptr)
        *handle = nullptr;
    // The path grows by at most 4 characters for the folder and 8 for the suffix, plus the
    // terminator: 13 in all, so 16 spare bytes are enough for the longest accepted name.
    char path[MAX_SHADER_NAME + 16];
    if (!shaderSourcePath(fileName, vertex, path, sizeof(path)))
        return FAILURE;
    std::string text;
    if (!Read_Shader_Text(path, text))
        return FAILURE;
    const char* source = text.c_str();
    const auto size = static_cast<uint32_t>(text.size());
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    if (backend == nullptr)
        return FAILURE;
    YY3DResult result;
    if (vertex) {
        CoreVertexShader* shader = nullptr;
        result = backend->Create_Vertex_Shader(source, size, path, &shader);
        if (result >= 0 && handle != nullptr)
            *handle = shader;
    } else {
        CorePixelShader* shader = nullptr;
        result = backend->Create_Pixel_Shader(source, size, path, &shader);
        if (result >= 0 && handle != nullptr)
            *handle = shader;
    }
    return result >= 0 ? 0 : FAILURE;
}

void Y3DShaderManager::applyTextureFiltering(uint32_t stage)
{
    const GlobalData* data = TheWritableGlobalData;
    const float bias = Texture_Mip_Bias();
    // Sampler states are 32-bit integers, so the float is passed as its bit pattern, not converted
    // to a whole number.
    if (bias != 0.0f)
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIP_BIAS, std::bit_cast<uint32_t>(bias));
    const int32_t level = Terrain_Anisotropy();
    if (level >= 2 && data != nullptr && (data->bilinearTerrainTex || data->trilinearTerrainTex)) {
        uint32_t maximum = static_cast<uint32_t>(level);
        // A device limit of 0 is skipped rather than used as a maximum. A level of 32 becomes 8 on
        // a device that reports 8, and 16 on one that reports 0.
        if (Device_Caps::Get_Max_Anisotropy() != 0)
            maximum = std::min(maximum, Device_Caps::Get_Max_Anisotropy());
        maximum = std::min(maximum, 16u);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIN_FILTER, FILTER_ANISOTROPIC);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MAG_FILTER, FILTER_LINEAR);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIP_FILTER, FILTER_LINEAR);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MAX_ANISOTROPY, maximum);
    }
}

void Y3DShaderManager::resetTextureFiltering(uint32_t stage)
{
    if (Texture_Mip_Bias() != 0.0f)
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIP_BIAS, 0);
    if (Terrain_Anisotropy() > 1) {
        const uint32_t device = Device_Caps::Get_Max_Anisotropy();
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MAX_ANISOTROPY, device == 0 ? 1u : std::min(device, 16u));
    }
}

// Only stores the placement; nothing reaches the device until setShroudTextureStage. The texture
// is borrowed, and passing null turns the shroud stage off.
void Y3DShaderManager::setShroudTexture(TextureClass* texture, float cellWidth, float cellHeight, float offsetX,
                                        float offsetY, uint32_t textureWidth, uint32_t textureHeight)
{
    shroudTexture = texture;
    shroudCell[0] = cellWidth;
    shroudCell[1] = cellHeight;
    shroudOffset[0] = offsetX;
    shroudOffset[1] = offsetY;
    shroudSize[0] = textureWidth;
    shroudSize[1] = textureHeight;
}

bool Y3DShaderManager::setShroudTextureStage(uint32_t stage)
{
    if (shroudTexture == nullptr)
        return false;
    TerrainStageState::bindShroud(stage, shroudTexture, shroudCell, shroudOffset, shroudSize, true);
    return true;
}

// Also resets the time base, so the first updateCloudTransform measures from here and the clouds
// don't leap by the time that passed before.
void Y3DShaderManager::restartClouds()
{
    cloudSpeed[0] = -0.02f;
    cloudSpeed[1] = -0.03f;
    cloudOffset[0] = 0.0f;
    cloudOffset[1] = 0.0f;
    cloudLastCall = engineClock().multimediaTimeMs();
}

// Drift follows elapsed time, not the number of calls: at -0.02 per second, ten seconds move u by
// -0.2 however many frames were drawn. A null transform still advances the clouds.
void Y3DShaderManager::updateCloudTransform(float transform[4][4], const float inverseView[4][4])
{
    const uint32_t now = engineClock().multimediaTimeMs();
    const float seconds = static_cast<float>(Os::elapsedMilliseconds(now, cloudLastCall)) / 1000.0f;
    cloudLastCall = now;
    cloudOffset[0] = Wrap_Unit(cloudOffset[0] + cloudSpeed[0] * seconds);
    cloudOffset[1] = Wrap_Unit(cloudOffset[1] + cloudSpeed[1] * seconds);
    if (transform == nullptr)
        return;
    float scaleMove[4][4];
    Identity(scaleMove);
    scaleMove[0][0] = CLOUD_SCALE;
    scaleMove[1][1] = CLOUD_SCALE;
    // The offset sits in the fourth row because positions are row vectors here. It is added after
    // scaling, so it counts in texture repeats, not in world units.
    scaleMove[3][0] = cloudOffset[0];
    scaleMove[3][1] = cloudOffset[1];
    // With an inverse view, camera-space positions are first taken back to world space, which ties
    // the pattern to the ground instead of the camera. Without one, the input must already be in
    // world space.
    if (inverseView != nullptr)
        multiplyMatrix4(inverseView, transform, scaleMove);
    else
        std::memcpy(transform, scaleMove, sizeof(scaleMove));
}

// Same scale as the clouds but no offset, so this pattern stays fixed on the terrain while the
// clouds drift over it. Unlike updateCloudTransform, it needs a non-null transform.
void Y3DShaderManager::noiseTransform(float transform[4][4], const float inverseView[4][4])
{
    float scale[4][4];
    Identity(scale);
    scale[0][0] = CLOUD_SCALE;
    scale[1][1] = CLOUD_SCALE;
    if (inverseView != nullptr)
        multiplyMatrix4(inverseView, transform, scale);
    else
        std::memcpy(transform, scale, sizeof(scale));
}

void Y3DShaderManager::registerFilter(int32_t index, Y3DFilterInterface* filter)
{
    if (index > FT_NULL && index < FT_COUNT)
        filters[index] = filter;
}

Y3DFilterInterface* Y3DShaderManager::peekFilter(int32_t index)
{
    return index > FT_NULL && index < FT_COUNT ? filters[index] : nullptr;
}

// The filter becomes current only once its preRender agrees; on a refusal currentFilter keeps its
// old value.
bool Y3DShaderManager::filterPreRender(int32_t index, bool& skipScene, int32_t& passMode)
{
    Y3DFilterInterface* filter = peekFilter(index);
    if (filter == nullptr || !filter->preRender(skipScene, passMode))
        return false;
    currentFilter = index;
    return true;
}

// If the filter has gone since preRender, currentFilter is cleared here so that it doesn't name an
// empty slot.
bool Y3DShaderManager::filterPostRender(int32_t index, int32_t mode, const float scrollDelta[2], bool& extraPass)
{
    Y3DFilterInterface* filter = peekFilter(index);
    if (filter == nullptr) {
        currentFilter = FT_NULL;
        return false;
    }
    return filter->postRender(mode, scrollDelta, extraPass);
}

bool Y3DShaderManager::filterSetup(int32_t index, int32_t mode)
{
    Y3DFilterInterface* filter = peekFilter(index);
    return filter != nullptr && filter->setup(mode);
}

// Both fades get the same settings and start again from counter 0, even if one was still running.
void Y3DShaderManager::setFadeParameters(int32_t frames, int32_t direction)
{
    for (Fade* fade : {&blackAndWhiteFade, &crossFade}) {
        fade->frames = frames;
        fade->direction = direction;
        fade->counter = 0;
    }
}

bool Y3DShaderManager::beginRenderToTexture()
{
    // Refuses a nested start and a missing target. Call endRenderToTexture only to match a start
    // that returned true.
    if (renderingToTexture || renderTargetSurface == nullptr || depthStencil == nullptr)
        return false;
    RenderDevice::Set_Render_Target_With_Depth(renderTargetSurface, depthStencil);
    renderingToTexture = true;
    if (TheWritableGlobalData == nullptr || !TheWritableGlobalData->showSoftWaterEdge)
        return true;
    // The water's soft edge reads the frame's alpha: start it at opaque.
    RenderDevice::Clear(true, false, 0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

TextureClass* Y3DShaderManager::endRenderToTexture()
{
    if (!renderingToTexture)
        return nullptr;
    // The back buffer must be bound again before the texture is drawn, because a texture can't be
    // sampled while it is the render target. The depth-stencil is the one used for the scene, so
    // its contents carry over.
    RenderDevice::Set_Render_Target_With_Depth(backBuffer, depthStencil);
    TerrainStageState::resetStageZeroSampler();
    renderingToTexture = false;
    // The caller gets a borrowed pointer with no added reference, and null when no matching start
    // succeeded.
    return renderTargetTexture;
}

// Each source overrides the one before: device resolution, then the display's size, then the
// tactical view's own rectangle. A 1024 x 600 view at (0, 0) on a 1024 x 768 display gives height
// 600 and displayHeight 768.
void Y3DShaderManager::viewRectangle(float& x, float& y, float& width, float& height, float& displayWidth,
                                     float& displayHeight)
{
    int32_t w = 0, h = 0, bits = 0;
    bool windowed = false;
    RenderDevice::Get_Render_Target_Resolution(w, h, bits, windowed);
    displayWidth = static_cast<float>(w);
    displayHeight = static_cast<float>(h);
    if (TheDisplay != nullptr) {
        displayWidth = static_cast<float>(TheDisplay->width());
        displayHeight = static_cast<float>(TheDisplay->height());
    }
    x = 0.0f;
    y = 0.0f;
    width = displayWidth;
    height = displayHeight;
    if (TheTacticalView != nullptr) {
        int32_t left = 0, top = 0;
        TheTacticalView->getScreenPosition(&left, &top);
        x = static_cast<float>(left);
        y = static_cast<float>(top);
        width = static_cast<float>(TheTacticalView->getWidth());
        height = static_cast<float>(TheTacticalView->getHeight());
    }
}

void Y3DShaderManager::drawViewQuad(float uScale, float vScale)
{
    float x, y, width, height, displayWidth, displayHeight;
    viewRectangle(x, y, width, height, displayWidth, displayHeight);
    // Without a usable display size there is nothing to place the quad against, so nothing is
    // drawn.
    if (displayWidth <= 0.0f || displayHeight <= 0.0f)
        return;
    ScreenQuad::draw(x, y, width, height, displayWidth, displayHeight, 0xFFFFFFFFu, uScale, vScale, 0.5f, 0.5f);
}
