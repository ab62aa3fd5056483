/*
 * Animates and draws textured wave quads along the shore and lets them be placed, removed, saved
 * and loaded in an edit mode. Tracks live in one fixed pool, built by the manager's init, and move
 * between a free and an active list; a track must be allocated before its own init, which reads
 * the type set there. When water settings allow, a render call runs the edit mode if enabled,
 * advances the track clocks, then has each track write its quad into a shared vertex buffer. The
 * \".wak\" file beside the map stores just start, end and type, from which loading rebuilds the
 * rest.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Platform/Os/CursorState.h"
#include "Platform/Os/KeyboardSystem.h"
#include "Platform/Os/Processes.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

// The row number is the type stored in saved tracks, so reordering or removing rows changes the
// meaning of existing files. New rows belong at the end, together with the count.
const ShoreWaveType SHORE_WAVE_TYPES[SHORE_WAVE_TYPE_COUNT] = {
    {"Pond", 28.0f, 18.0f, 25.0f, 0.018f, 900, 0.01f, 0.18f, 1500, 0, "wave256.tga"},
    {"Ocean", 55.0f, 36.0f, 80.0f, 0.015f, 2000, 0.5f, 0.18f, 1000, 6267, "wave256.tga"},
    {"Close Ocean", 55.0f, 36.0f, 80.0f, 0.015f, 2000, 0.05f, 0.18f, 1000, 6267, "wave256.tga"},
    {"Close Ocean Double", 55.0f, 36.0f, 80.0f, 0.015f, 4000, 0.01f, 0.18f, 2000, 6267, "wave256.tga"},
    {"Radial", 55.0f, 27.0f, 80.0f, 0.015f, 2000, 0.01f, 8.0f, 2000, 5367, "wave256.tga"},
};

namespace {

using namespace Y3DDeviceStates;
namespace Stage = TerrainStageState;

constexpr uint32_t WAVE_SHADER = 0x984B3u & ~0x80000u; // the alpha preset without culling
constexpr uint32_t DEPTH_BIAS = 195;
// The render state takes the bits of a float in a uint32_t, hence the hexadecimal forms here and
// below.
constexpr uint32_t DEPTH_BIAS_WAVES = 0xB827C5ACu; // -0.00004
constexpr uint32_t DEPTH_BIAS_NONE = 0x80000000u;  // -0.0
// Raises the flat wave quad above the ground height it is placed at, so that the two do not share
// a depth.
constexpr float GROUND_LIFT = 1.5f;

// memcpy because the bytes come from a file buffer with no promise of alignment; a cast pointer
// would be undefined behaviour. The value is taken in the machine's own byte order, as appendBytes
// writes it.
float readFloat(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

int32_t readInt(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void appendBytes(std::vector<uint8_t>& out, const void* value, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    out.insert(out.end(), bytes, bytes + size);
}

// Where a file comes from: "" for a loose local file, else the archive that holds it.
AsciiString fileSource(const AsciiString& name)
{
    if (TheLocalFileSystem != nullptr && TheLocalFileSystem->doesFileExist(name.str()))
        return AsciiString();
    // The archive system is used without a null check, so callers must have tested it, as
    // loadTracksForMap does.
    return TheArchiveFileSystem->getArchiveFilenameForFile(name.str());
}

bool terrainHasShroud()
{
    return TheTerrainRenderObject != nullptr && TheTerrainRenderObject->getShroud() != nullptr;
}

// The edit mode's keys, in the order of the manager's latches.
enum EditKey : std::size_t { KEY_TOGGLE, KEY_PLACE, KEY_REMOVE, KEY_TYPE, KEY_SAVE, KEY_LOAD, EDIT_KEYS };
// Indexed by EditKey, so both lists must keep the same order.
constexpr uint32_t EDIT_VIRTUAL_KEYS[EDIT_KEYS] = {0x74, 0x75, 0x2E,
                                                   0x2D, 0x76, 0x77}; // F5, F6, Delete, Insert, F7, F8
constexpr uint32_t PREVIEW_COLOUR = 0xFFCCCCFFu;

// The engine's keys, cursor, terrain pick, messages and lines.
class EngineEditInput final : public ShoreWaveEditInput {
public:
    bool isKeyDown(uint32_t virtualKey) override { return m_keyboard.isKeyDown(virtualKey); }
    bool cursorPosition(int32_t& x, int32_t& y) override { return Os::cursorPosition(x, y); }
    bool terrainAt(int32_t x, int32_t y, Vector2& point) override
    {
        if (TheTacticalView == nullptr)
            return false;
        PixelPoint pixel{x, y};
        Coord3D world{};
        TheTacticalView->screenToTerrain(&pixel, &world);
        point = Vector2(world.x, world.y);
        return true;
    }
    void message(const std::string& text) override
    {
        if (TheInGameUI == nullptr)
            return;
        UnicodeString shown;
        shown.setFromAscii(AsciiString(text.c_str()));
        TheInGameUI->message(shown, 0);
    }
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float width, uint32_t colour) override
    {
        if (TheDisplay != nullptr)
            TheDisplay->drawLine(x0, y0, x1, y1, width, colour);
    }

private:
    Os::SdlKeyboardSystem m_keyboard;
};

// type must be a valid row of the table; the edit mode keeps it so by wrapping with the type
// count.
std::string waveTypeMessage(int32_t type)
{
    return std::string("Wave Type: ") + SHORE_WAVE_TYPES[type].name;
}

// The ".wak" name of the loaded map (its name cut to 255 characters); empty without one.
AsciiString mapTrackFileName()
{
    if (TheTerrainLogic == nullptr)
        return AsciiString();
    const std::string map(TheTerrainLogic->getSourceFilename().str());
    return ShoreWaveManager::trackFileName(AsciiString(map.substr(0, 255).c_str()));
}

} // namespace

// ---- one track ----

WaterTracksObj::~WaterTracksObj()
{
    Ref_Ptr_Release(texture);
}

// Derives the whole motion from the stop distance c, the front width d and the line from start to
// end. With c 10, speed 0.05 and approach distance 60, approachTime is 1000, deceleration
// -0.000125, and stopTime and returnTime are 400 each, for a cycle of 1800. c and speed must not
// be zero, since both are divisors.
void WaterTracksObj::init(float c, float d, const Vector2& from, const Vector2& to, const char* textureName,
                          int32_t offset)
{
    const ShoreWaveType& wave = SHORE_WAVE_TYPES[type];
    // Lets go of the texture from an earlier use before a new one is stored below, because tracks
    // are reused.
    Ref_Ptr_Release(texture);
    start = from;
    end = to;
    timeOffset = offset;
    time = offset;
    const float dx = to.X - from.X;
    const float dy = to.Y - from.Y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Equal start and end would divide by zero; the scale of 1 leaves the front direction at zero,
    // and the travel is set to zero as well.
    const float scale = length > 0.0f ? 1.0f / length : 1.0f;
    // The travel direction turned by a quarter, so the wave front lies across the way it moves.
    frontDirection = Vector2(dy * scale, -dx * scale);
    travel = length > 0.0f ? Vector2(wave.approachDistance * dx * scale, wave.approachDistance * dy * scale)
                           : Vector2(0.0f, 0.0f);
    // The wave sets out a full approach distance before start. It cruises to c short of start and
    // brakes over those last c units, so the front turns back exactly at start.
    launchPoint = Vector2(from.X - travel.X, from.Y - travel.Y);
    speed = wave.speed;
    fadeTime = wave.fadeTime;
    startWidth = d * wave.startWidthFraction;
    depth = startWidth * wave.depthFactor;
    frontWidth = d;
    stopDistance = c;
    approachDistance = wave.approachDistance;
    approachTime = (approachDistance - c) / speed;
    deceleration = -speed * speed / (2.0f * c);
    stopTime = 2.0f * c / speed;
    returnTime = std::sqrt(std::fabs(2.0f * c / deceleration));
    cycleLength = static_cast<int32_t>(returnTime + approachTime + stopTime);
    // Chosen so that the back edge, starting from rest when braking begins, covers the wave's
    // depth in stopTime.
    backAcceleration = 2.0f * depth / (stopTime * stopTime);
    holdTime = static_cast<float>(wave.holdTime);
    if (textureName != nullptr && std::string_view(textureName).size() == 11 &&
        AsciiString(textureName).compareNoCase("wave256.tga") == 0)
        texture = loadWaterTexture("wasser_brandung.dds", "wave256.tga");
    else if (TheAssetManager != nullptr && textureName != nullptr)
        texture = TheAssetManager->Get_Texture(textureName);
}

WaterTracksObj::Quad WaterTracksObj::currentQuad()
{
    // Wrapping happens here, not in advance, so calling this changes the track. Time past the end
    // of the cycle is dropped instead of carried over.
    if (time >= cycleLength)
        time = 0;
    const float t = static_cast<float>(time);
    const float length = std::sqrt(travel.X * travel.X + travel.Y * travel.Y);
    const Vector2 dir = length > 0.0f ? Vector2(travel.X / length, travel.Y / length) : Vector2(0.0f, 0.0f);
    const auto along = [&](float distance) {
        return Vector2(launchPoint.X + dir.X * distance, launchPoint.Y + dir.Y * distance);
    };
    Vector2 front, back;
    float widthScale = 1.0f;
    Quad quad;
    // Running in: front and back move at the same speed, the width grows from startWidth to
    // frontWidth, and the alpha rises from 0 to 1.
    if (t < approachTime) {
        const float p = t / approachTime;
        // The width as a fraction of frontWidth: with a front of 20 and a start of 5, halfway
        // gives 15 * 0.5 / 20 + 5 / 20 = 0.625, a width of 12.5.
        widthScale = (frontWidth - startWidth) * p / frontWidth + startWidth / frontWidth;
        front = along(speed * t);
        back = along(speed * t - depth);
        quad.alpha = p;
    } else {
        const float k = t - approachTime;
        // Constant braking: with the numbers given at init the front gains 0.05 * 400 - 0.5 *
        // 0.000125 * 400 * 400 = 10 units by stopTime, then slides back and is where braking began
        // after 800, the end of the cycle.
        front = along(speed * approachTime + speed * k + 0.5f * deceleration * k * k);
        // Until this moment the back edge speeds up toward the shore; afterwards it is drawn back
        // from the place it had reached. holdTime is not counted in cycleLength, so with a hold
        // longer than returnTime the cycle ends first.
        const float o = approachTime + stopTime + holdTime;
        const float s = t <= o ? 0.5f * backAcceleration * k * k
                               : 0.5f * backAcceleration * (stopTime + holdTime) * (stopTime + holdTime) +
                                     0.5f * deceleration * (t - o) * (t - o);
        back = along(speed * approachTime - depth + s);
        // Opaque until the front stops, then fading over fadeTime: 500 units after the stop with a
        // fadeTime of 2000 leaves 0.75.
        quad.alpha = 1.0f - std::min(1.0f, std::max(0.0f, k - stopTime) / static_cast<float>(fadeTime));
    }
    const float width = frontWidth * widthScale;
    const Vector2 side(frontDirection.X * width, frontDirection.Y * width);
    // Corners 0 and 1 are the back edge, 2 and 3 the front. The strip indices and the texture
    // coordinates in draw depend on this order.
    quad.corners[0] = Vector2(back.X - side.X / 2.0f, back.Y - side.Y / 2.0f);
    quad.corners[1] = Vector2(quad.corners[0].X + side.X, quad.corners[0].Y + side.Y);
    quad.corners[2] = Vector2(front.X - side.X / 2.0f, front.Y - side.Y / 2.0f);
    quad.corners[3] = Vector2(quad.corners[2].X + side.X, quad.corners[2].Y + side.Y);
    return quad;
}

// Appends one quad to the shared vertex buffer, draws it, and returns the first free vertex for
// the next track. If the buffer cannot be locked, nothing is drawn and the position does not move
// on.
int32_t WaterTracksObj::draw(DeviceVertexBufferClass* buffer, DeviceIndexBufferClass* strip, int32_t nextVertex)
{
    uint32_t flags = LOCK_NOOVERWRITE;
    // Near the end of the buffer, the discard flag asks for fresh memory and writing restarts at
    // 0. Otherwise the no-overwrite flag promises that vertices already handed to the device are
    // left alone, which holds because positions just move forward.
    if (nextVertex >= ShoreWaveManager::VERTEX_COUNT - 4) {
        flags = LOCK_DISCARD;
        nextVertex = 0;
    }
    void* data = nullptr;
    if (buffer == nullptr || buffer->Get_Core_Buffer() == nullptr ||
        RenderDevice::Lock_Vertex_Buffer(buffer->Get_Core_Buffer(),
                                         static_cast<uint32_t>(nextVertex) * sizeof(WaterWaveVertex),
                                         4 * sizeof(WaterWaveVertex), &data, flags) != YY3D_OK ||
        data == nullptr)
        return nextVertex;
    const Quad quad = currentQuad();
    // One ground height, taken at the first back corner, serves all four vertices, so the quad
    // stays level even on a sloping beach.
    const float z =
        (TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(quad.corners[0].X, quad.corners[0].Y) : 0.0f) +
        GROUND_LIFT;
    // White with the wave's alpha in the top byte, so the vertex colour changes the opacity and
    // not the tint.
    const uint32_t colour = static_cast<uint32_t>(static_cast<int32_t>(quad.alpha * 255.0f) & 0xFF) << 24 | 0xFFFFFFu;
    const float m = mirrored;
    // A mirrored value of 1 swaps left and right of the texture; v runs from the back edge to the
    // front.
    const float u[4] = {m, 1.0f - m, m, 1.0f - m};
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    auto* vertices = static_cast<WaterWaveVertex*>(data);
    for (int i = 0; i < 4; ++i)
        vertices[i] = {quad.corners[i].X, quad.corners[i].Y, z, colour, u[i], v[i]};
    RenderDevice::Unlock_Vertex_Buffer(buffer->Get_Core_Buffer());
    // The strip's indices are 0 to 3 for every track; this base offset moves them to the quad just
    // written. It is passed in 16 bits, which limits the size of the vertex buffer.
    RenderDevice::Set_Index_Buffer(strip, static_cast<uint16_t>(nextVertex));
    RenderDevice::Draw_Strip(0, 2, 0, 4);
    return nextVertex + 4;
}

// ---- the manager ----

ShoreWaveManager::ShoreWaveManager()
{
    // The newest manager is the current one; its water object owns it.
    TheShoreWaveManager = this;
}

ShoreWaveManager::~ShoreWaveManager()
{
    releaseAll();
    clearSingleton(TheShoreWaveManager, this);
}

// May be called again: the buffers are rebuilt each time, while the material and the pool are made
// once, so existing tracks survive.
void ShoreWaveManager::init()
{
    createBuffers();
    if (m_material == nullptr)
        m_material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    if (m_pool == nullptr && m_active == nullptr && m_free == nullptr) {
        m_pool = std::make_unique<WaterTracksObj[]>(POOL_SIZE);
        // Filled from the back, so the first track handed out is entry 0.
        for (int32_t i = POOL_SIZE - 1; i >= 0; --i) {
            m_pool[static_cast<std::size_t>(i)].next = m_free;
            m_free = &m_pool[static_cast<std::size_t>(i)];
        }
    }
}

void ShoreWaveManager::createBuffers()
{
    Ref_Ptr_Release(m_indexBuffer);
    Ref_Ptr_Release(m_vertexBuffer);
    m_indexBuffer = new DeviceIndexBufferClass(4, 0);
    {
        IndexBufferLockClass lock(m_indexBuffer, 0);
        if (uint16_t* indices = lock.Get_Index_Array(); indices != nullptr) {
            // Front and back corners alternate, as a strip needs: the triangles use corners 2, 0,
            // 3 and 0, 3, 1.
            const uint16_t strip[4] = {2, 0, 3, 1};
            std::copy(std::begin(strip), std::end(strip), indices);
        }
    }
    m_vertexBuffer = new DeviceVertexBufferClass(VERTEX_FORMAT, VERTEX_COUNT, USAGE_DYNAMIC, sizeof(WaterWaveVertex));
}

// Takes a track from the free list, or returns null when none is left. The caller must still run
// init on it. The active list stays grouped by type: a new track goes directly before the first of
// its type, or to the head if there is none.
WaterTracksObj* ShoreWaveManager::allocateTrack(int32_t type)
{
    WaterTracksObj* track = m_free;
    if (track == nullptr)
        return nullptr;
    m_free = track->next;
    track->type = type;
    WaterTracksObj* sameType = m_active;
    while (sameType != nullptr && sameType->type != type)
        sameType = sameType->next;
    if (sameType == nullptr || sameType == m_active) {
        track->previous = nullptr;
        track->next = m_active;
        if (m_active != nullptr)
            m_active->previous = track;
        m_active = track;
    } else {
        // Inserting in the middle: a list A A B B becomes A A B B B with the new one as the first
        // B. sameType is not the head here, so its previous pointer is not null.
        track->previous = sameType->previous;
        track->next = sameType;
        sameType->previous->next = track;
        sameType->previous = track;
    }
    track->active = true;
    // Resetting every clock to its own offset keeps each pair of first and second waves at its set
    // distance, and it means that adding a track visibly restarts the others.
    for (WaterTracksObj* t = m_active; t != nullptr; t = t->next)
        t->time = t->timeOffset; // all waves restart together
    return track;
}

// Unlinks a track and puts it at the head of the free list. Null is accepted, which the edit mode
// relies on for a missing second wave. Any other track must be on the active list: releasing one
// twice would link the free list to itself.
void ShoreWaveManager::releaseTrack(WaterTracksObj* track)
{
    if (track == nullptr)
        return;
    track->active = false;
    if (track->previous != nullptr)
        track->previous->next = track->next;
    else if (m_active == track)
        m_active = track->next;
    if (track->next != nullptr)
        track->next->previous = track->previous;
    track->previous = nullptr;
    // The same next pointer serves both lists, so the neighbours must be joined before this line
    // overwrites it.
    track->next = m_free;
    m_free = track;
    Ref_Ptr_Release(track->texture);
}

void ShoreWaveManager::clearTracks()
{
    while (m_active != nullptr)
        releaseTrack(m_active);
}

// The list heads point into the pool, so they are emptied before it is freed. With all three
// pointers null, init can build a new pool.
void ShoreWaveManager::releaseAll()
{
    clearTracks();
    m_free = nullptr;
    m_pool.reset();
    Ref_Ptr_Release(m_indexBuffer);
    Ref_Ptr_Release(m_material);
    Ref_Ptr_Release(m_vertexBuffer);
}

int32_t ShoreWaveManager::activeCount() const
{
    int32_t n = 0;
    for (const WaterTracksObj* t = m_active; t != nullptr; t = t->next)
        ++n;
    return n;
}

int32_t ShoreWaveManager::freeCount() const
{
    int32_t n = 0;
    for (const WaterTracksObj* t = m_free; t != nullptr; t = t->next)
        ++n;
    return n;
}

// Swaps the last four characters for the new ending, whatever they are: \"Maps/Bay/Bay.map\" gives
// \"Maps/Bay/Bay.wak\". Names of three characters or fewer give an empty result.
AsciiString ShoreWaveManager::trackFileName(const AsciiString& mapName)
{
    std::string name(mapName.str(), std::min<std::size_t>(static_cast<std::size_t>(mapName.getLength()), 255));
    if (name.size() <= 3)
        return AsciiString();
    name.resize(name.size() - std::min<std::size_t>(name.size(), 4));
    name += ".wak";
    return AsciiString(name.c_str());
}

// Adds the tracks of a saved block to those already active. Each record is two points as four
// floats and then the type; the record count stands in the last four bytes. Returns the number of
// records used, so a pair of waves counts once.
int32_t ShoreWaveManager::loadTracks(const uint8_t* data, std::size_t size)
{
    if (data == nullptr || size < 4)
        return 0;
    const int32_t stored = readInt(data + size - 4);
    // The stored count is capped by what the data can hold: 44 bytes leave room for (44 - 4) / 20
    // = 2 records even if the count says 5. A negative count gives none.
    const std::size_t records =
        std::min<std::size_t>(stored > 0 ? static_cast<std::size_t>(stored) : 0, (size - 4) / RECORD_BYTES);
    int32_t made = 0;
    bool mirror = true;
    for (std::size_t i = 0; i < records; ++i) {
        const uint8_t* record = data + i * RECORD_BYTES;
        const Vector2 start(readFloat(record), readFloat(record + 4));
        const Vector2 end(readFloat(record + 8), readFloat(record + 12));
        const int32_t type = readInt(record + 16);
        // A bad record is skipped and the rest still load. The type is checked before it is used
        // as a table index, and a non-finite point would spread through all of the motion.
        if (type < 0 || type >= SHORE_WAVE_TYPE_COUNT || !std::isfinite(start.X) || !std::isfinite(start.Y) ||
            !std::isfinite(end.X) || !std::isfinite(end.Y))
            continue;
        bool known = false;
        // A track with the same type and exactly equal ends is not added again, so loading the
        // same data twice changes nothing.
        for (const WaterTracksObj* t = m_active; t != nullptr && !known; t = t->next)
            known = t->type == type && t->start.X == start.X && t->start.Y == start.Y && t->end.X == end.X &&
                    t->end.Y == end.Y;
        if (known)
            continue;
        const ShoreWaveType& wave = SHORE_WAVE_TYPES[type];
        WaterTracksObj* first = allocateTrack(type);
        if (first == nullptr)
            break; // the pool is empty
        first->init(wave.stopDistance, wave.frontWidth, start, end, wave.texture, 0);
        first->mirrored = mirror ? 1.0f : 0.0f;
        // Types with an offset get a second wave on the same line, later in the cycle and mirrored
        // the other way. If the pool runs out here, the first wave stays alone.
        if (wave.secondWaveOffset != 0) {
            if (WaterTracksObj* second = allocateTrack(type); second != nullptr) {
                second->init(wave.stopDistance, wave.frontWidth, start, end, wave.texture, wave.secondWaveOffset);
                second->mirrored = mirror ? 0.0f : 1.0f;
            }
        }
        // Alternates between records that made a track, so neighbouring waves do not show the same
        // picture.
        mirror = !mirror;
        ++made;
    }
    return made;
}

// Writes the layout that loadTracks reads: 20 bytes per track and the count at the end. Three
// tracks give 64 bytes, none gives just the four count bytes.
std::vector<uint8_t> ShoreWaveManager::saveTracks() const
{
    std::vector<uint8_t> out;
    int32_t count = 0;
    for (const WaterTracksObj* t = m_active; t != nullptr; t = t->next) {
        // Second waves are left out because loading creates them again from the type's offset.
        if (t->timeOffset != 0)
            continue;
        const float values[4] = {t->start.X, t->start.Y, t->end.X, t->end.Y};
        appendBytes(out, values, sizeof(values));
        appendBytes(out, &t->type, sizeof(t->type));
        ++count;
    }
    appendBytes(out, &count, sizeof(count));
    return out;
}

// Adds to the active tracks without clearing them; a caller that wants a reload must call
// clearTracks first.
void ShoreWaveManager::loadTracksForMap()
{
    if (TheTerrainLogic == nullptr || TheFileSystem == nullptr)
        return;
    const AsciiString mapName =
        AsciiString(std::string(TheTerrainLogic->getSourceFilename().str()).substr(0, 255).c_str());
    const AsciiString name = mapTrackFileName();
    if (name.isEmpty())
        return;
    if (TheLocalFileSystem != nullptr && TheArchiveFileSystem != nullptr && TheFileSystem->doesFileExist(name.str()) &&
        fileSource(mapName).compareNoCase(fileSource(name).str()) != 0)
        return; // a ".wak" of another archive or folder never attaches to this map
    File* file = TheFileSystem->openFile(name.str(), File::READ | File::BINARY);
    if (file == nullptr)
        return;
    std::size_t size = 0;
    // This call also closes the file, so file must not be used afterwards.
    const std::unique_ptr<char[]> bytes = file->readEntireAndClose(&size);
    if (bytes != nullptr)
        loadTracks(reinterpret_cast<const uint8_t*>(bytes.get()), size);
}

void ShoreWaveManager::advance(int32_t dt)
{
    for (WaterTracksObj* t = m_active; t != nullptr;) {
        // The successor is read first because releaseTrack redirects next into the free list.
        WaterTracksObj* next = t->next;
        if (!t->active)
            releaseTrack(t);
        else
            t->time += dt;
        t = next;
    }
}

// Whole time units for this frame, 33 at normal speed. The fraction is carried over, so slow
// scales lose nothing: at 0.5 the first frame gives 16 and keeps 0.5, the next gives 17.
int32_t ShoreWaveManager::frameStep(float timeScale)
{
    const float step = (std::isfinite(timeScale) ? timeScale : 1.0f) * 33.0f + m_carry;
    const auto dt = static_cast<int32_t>(step);
    m_carry = step - static_cast<float>(dt);
    return dt;
}

void ShoreWaveManager::render(RenderInfoClass& info)
{
    const GlobalData* global = TheWritableGlobalData;
    if (global == nullptr || !global->showSoftWaterEdge ||
        WaterRenderObjClass::transparency().transparentWaterDepth == 0.0f)
        return;
    if (global->editWaterTracks)
        runEditMode();
    // The clocks run before the early returns below, so waves keep moving in time even in frames
    // that do not draw them.
    advance(frameStep(getFrameTimeScale()));
    if (isQualityWaterActive())
        return;
    info.Camera.Apply();
    if (m_active == nullptr || WaterRenderObjClass::isReflectionPass())
        return;
    m_nextVertex = 0xFFFF; // a fresh buffer at the first track
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Material(m_material);
    RenderDevice::Set_Shader(ShaderClass(WAVE_SHADER));
    RenderDevice::Set_Vertex_Buffer(m_vertexBuffer);
    // The bias pulls the waves slightly toward the viewer. It is global device state, so it is set
    // back after the loop.
    RenderDevice::Set_Render_State(DEPTH_BIAS, DEPTH_BIAS_WAVES);
    const bool shroud = terrainHasShroud();
    if (shroud) {
        Y3DShaderManager::setTexture(0, TheTerrainRenderObject->getShroud()->peekTexture());
        Y3DShaderManager::setShader(Y3DShaderManager::ST_SHROUD_TEXTURE, 1);
        Stage::setColor(1, Stage::OP_MODULATE, Stage::ARG_TEXTURE, Stage::ARG_CURRENT);
        RenderDevice::Set_Texture_Stage_State(1, Stage::ALPHA_OP, Stage::OP_MODULATE);
        // Waves lie above the ground, so an equal-depth test would reject them. The equal test is
        // put back before the shroud shader is reset.
        RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_LESS_EQUAL);
    }
    for (WaterTracksObj* t = m_active; t != nullptr; t = t->next) {
        RenderDevice::Set_Engine_Texture(0, t->texture);
        m_nextVertex = t->draw(m_vertexBuffer, m_indexBuffer, m_nextVertex);
    }
    RenderDevice::Set_Render_State(DEPTH_BIAS, DEPTH_BIAS_NONE);
    if (shroud) {
        RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_EQUAL);
        Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
    }
}

// ---- the edit mode ----

bool ShoreWaveManager::KeyLatch::pressed(bool down)
{
    // Reports a key once per press: it disarms on the first call with the key down and arms again
    // when the key is seen up.
    if (!down) {
        armed = true;
        return false;
    }
    const bool act = armed;
    armed = false;
    return act;
}

// Forgets the pending start and the last placed tracks without releasing them. Call it whenever
// those tracks may have gone back to the pool, or a later removal would release a track that is
// free or reused.
void ShoreWaveManager::forgetPlacement()
{
    m_startPlaced = false;
    m_lastPlaced[0] = nullptr;
    m_lastPlaced[1] = nullptr;
}

// One step of the editor, driven by key presses. Two place presses make a wave, the first setting
// one end of the front line and the second the other. Outside edit mode just the toggle key is
// looked at.
void ShoreWaveManager::runEditMode()
{
    static EngineEditInput engineInput;
    ShoreWaveEditInput& input = m_editInput != nullptr ? *m_editInput : engineInput;
    const auto pressed = [this, &input](EditKey key) {
        return m_keys[key].pressed(input.isKeyDown(EDIT_VIRTUAL_KEYS[key]));
    };
    if (pressed(KEY_TOGGLE)) {
        m_editing = !m_editing;
        if (m_editing) {
            input.message("Entering Water Track Edit Mode");
            input.message(waveTypeMessage(m_editType));
        } else {
            input.message("Leaving Water Track Edit Mode");
            m_startPlaced = false;
        }
    }
    if (!m_editing)
        return;
    int32_t x = 0;
    int32_t y = 0;
    Vector2 under;
    const bool pointed = input.cursorPosition(x, y) && input.terrainAt(x, y, under);
    // The key is polled before pointed is looked at, so a press away from the terrain is used up
    // instead of firing later when the cursor returns with the key still held.
    if (pressed(KEY_PLACE) && pointed) {
        if (!m_startPlaced) {
            m_start = under;
            m_startPixelX = x;
            m_startPixelY = y;
            m_startPlaced = true;
            input.message("Added Start");
        } else {
            const float dx = under.X - m_start.X;
            const float dy = under.Y - m_start.Y;
            const float length = std::sqrt(dx * dx + dy * dy);
            const ShoreWaveType& wave = SHORE_WAVE_TYPES[m_editType];
            // An end on the start gives the wave no direction: nothing is placed.
            WaterTracksObj* track = length > 0.0f ? allocateTrack(m_editType) : nullptr;
            if (track != nullptr) {
                const Vector2 middle((m_start.X + under.X) / 2.0f, (m_start.Y + under.Y) / 2.0f);
                // The drawn line is the wave front, so the travel goes from its middle at a right
                // angle, one unit long. Presses at (0, 0) and (20, 0) give middle (10, 0) and end
                // (10, 1); pressing in the other order sends the wave the opposite way.
                const Vector2 end(middle.X - dy / length, middle.Y + dx / length);
                track->init(wave.stopDistance, wave.frontWidth, middle, end, wave.texture, 0);
                m_lastPlaced[0] = track;
                m_lastPlaced[1] = nullptr;
                if (wave.secondWaveOffset != 0)
                    if (WaterTracksObj* second = allocateTrack(m_editType); second != nullptr) {
                        second->init(wave.stopDistance, wave.frontWidth, middle, end, wave.texture,
                                     wave.secondWaveOffset);
                        m_lastPlaced[1] = second;
                    }
                input.message("Added End");
            }
            m_startPlaced = false;
        }
    }
    // Undoes just the latest placement, both waves of it; a second press has nothing left to
    // remove.
    if (pressed(KEY_REMOVE) && m_lastPlaced[0] != nullptr) {
        releaseTrack(m_lastPlaced[0]);
        releaseTrack(m_lastPlaced[1]);
        forgetPlacement();
    }
    if (pressed(KEY_TYPE)) {
        m_editType = (m_editType + 1) % SHORE_WAVE_TYPE_COUNT;
        input.message(waveTypeMessage(m_editType));
    }
    if (pressed(KEY_SAVE))
        saveEditedTracks(input);
    if (pressed(KEY_LOAD)) {
        // Loading adds to what is there, so the old tracks go first. The remembered ones are then
        // stale, which is why the placement is forgotten as well.
        clearTracks();
        loadTracksForMap();
        forgetPlacement();
        input.message("Loaded Tracks");
    }
    if (m_startPlaced && pointed) {
        const float dx = under.X - m_start.X;
        const float dy = under.Y - m_start.Y;
        // The line shows while it is no longer than the type's front width. Its length does not
        // shape the wave, which gets frontWidth in any case.
        if (std::sqrt(dx * dx + dy * dy) <= SHORE_WAVE_TYPES[m_editType].frontWidth)
            input.drawLine(m_startPixelX, m_startPixelY, x, y, 1.0f, PREVIEW_COLOUR);
    }
}

// Turns a track file name into a full path, but only if it lies inside one of the given folders.
// Otherwise the result is empty and reason, if given, says why.
std::string ShoreWaveManager::savePathFor(const AsciiString& wakName, const std::vector<std::string>& folders,
                                          std::string* reason)
{
    namespace fs = std::filesystem;
    const auto refuse = [reason](const char* why) {
        if (reason != nullptr)
            *reason = why;
        return std::string();
    };
    if (wakName.isEmpty())
        return refuse("no map is loaded");
    std::string name(wakName.str());
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path path(name);
    if (path.is_relative()) {
        // A relative name may not climb out through \"..\"; this is checked on the parts of the
        // name before it is joined to a folder.
        for (const fs::path& part : path)
            if (part == "..")
                return refuse("the name leaves the game folder");
        path = TheLocalFileSystem != nullptr ? fs::path(TheLocalFileSystem->diskPathForWriting(wakName.str()))
                                             : fs::current_path() / path;
    }
    std::error_code error;
    // Resolves links and dot parts as far as the path exists, so the comparison below sees the
    // real place. The file itself need not exist yet.
    const fs::path real = fs::weakly_canonical(path, error);
    if (error)
        return refuse("the name is not a valid path");
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const fs::path root = fs::weakly_canonical(fs::path(folder), error);
        if (error)
            continue;
        // Compares whole path parts: for the folder /game, /game/maps/a.wak gives maps/a.wak and
        // passes, while /game2/a.wak gives ../game2/a.wak and does not. An empty result means the
        // two have no common root, and \".\" is the folder itself.
        const fs::path inside = real.lexically_relative(root);
        if (!inside.empty() && *inside.begin() != ".." && inside != ".")
            return real.string();
    }
    return refuse("the file lies outside the program folder and the user data folder");
}

void ShoreWaveManager::saveEditedTracks(ShoreWaveEditInput& input)
{
    // Saving also drops a half-placed wave, and the remove key no longer reaches the track placed
    // before it.
    forgetPlacement();
    const GlobalData* global = TheWritableGlobalData;
    const std::vector<std::string> folders = {Os::programFolder(),
                                              global != nullptr ? global->getUserDataFolder() : std::string()};
    std::string reason;
    const std::string path = savePathFor(mapTrackFileName(), folders, &reason);
    if (path.empty()) {
        input.message("Tracks Not Saved: " + reason);
        return;
    }
    const std::vector<uint8_t> bytes = saveTracks();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffered bytes, so the test below catches late write errors as
    // well as a failed open.
    out.close();
    if (!out) {
        input.message("Tracks Not Saved: " + path + " cannot be written");
        return;
    }
    input.message("Saved Tracks");
}
