#pragma once
// Shore waves: textured quads that roll in along a line from the water, slow down on the beach,
// fade and start again. ShoreWaveManager (TheShoreWaveManager) owns a pool of 2,000 tracks
// (WaterTracksObj), the active ones grouped by wave type, one 4,000-vertex buffer all tracks of a
// frame share and one four-index strip. The water object creates it, asks it to read the map's
// ".wak" file after the terrain loaded and draws it last in its render pass.
//
// The ".wak" file (little-endian): records of start x, start y, end x, end y (floats) and the wave
// type (int 0..4), then the record count. It is outside input: the count is bounded by the bytes
// the file holds, records of another type or with non-finite points are dropped, and a file from
// another archive or folder than the map is ignored.
//
// Times in milliseconds, distances in world units. Main thread only.

#include "BaseLib/Vector2.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeviceIndexBufferClass;
class DeviceVertexBufferClass;
class RenderInfoClass;
class TextureClass;
class VertexMaterialClass;

struct ShoreWaveType {
    const char* name;
    float frontWidth;       // d
    float stopDistance;     // c
    float approachDistance; // D
    float speed;            // E, units per ms
    int32_t fadeTime;
    float startWidthFraction;
    float depthFactor;
    int32_t holdTime;
    int32_t secondWaveOffset; // 0: one track per wave
    const char* texture;
};
inline constexpr int32_t SHORE_WAVE_TYPE_COUNT = 5;
extern const ShoreWaveType SHORE_WAVE_TYPES[SHORE_WAVE_TYPE_COUNT];

// One wave track.
class WaterTracksObj {
public:
    WaterTracksObj() = default;
    ~WaterTracksObj();
    WaterTracksObj(const WaterTracksObj&) = delete;
    WaterTracksObj& operator=(const WaterTracksObj&) = delete;

    // Sets the track up for its type (set before) with the type's stop distance c and front width d.
    void init(float stopDistance, float frontWidth, const Vector2& start, const Vector2& end, const char* texture,
              int32_t timeOffset);

    // The quad at the track's time (a time at or past the cycle length starts the cycle again):
    // back-left, back-right, front-left, front-right and the alpha 0..1.
    struct Quad {
        Vector2 corners[4];
        float alpha = 0.0f;
    };
    Quad currentQuad();
    // Writes and draws the quad into `buffer` at `nextVertex`; answers the next free vertex.
    int32_t draw(DeviceVertexBufferClass* buffer, DeviceIndexBufferClass* strip, int32_t nextVertex);

    int32_t type = 0;
    bool active = false;
    Vector2 launchPoint, travel, frontDirection, start, end;
    int32_t timeOffset = 0;
    int32_t fadeTime = 0;
    int32_t cycleLength = 0;
    int32_t time = 0;
    float startWidth = 0.0f, depth = 0.0f, frontWidth = 0.0f, stopDistance = 0.0f, speed = 0.0f;
    float approachDistance = 0.0f, approachTime = 0.0f, deceleration = 0.0f, stopTime = 0.0f, returnTime = 0.0f;
    float backAcceleration = 0.0f, holdTime = 0.0f;
    float mirrored = 0.0f; // 1: the texture's u runs the other way
    TextureClass* texture = nullptr;
    WaterTracksObj* next = nullptr;
    WaterTracksObj* previous = nullptr;
};

// What the edit mode reads and where it shows things: the keys (virtual key codes), the cursor in
// the main window's client pixels, the terrain under a pixel, the in-game messages and the
// display's lines. The engine's own reads SDL's state through Platform/Os; tests script a fake.
class ShoreWaveEditInput {
public:
    virtual ~ShoreWaveEditInput() = default;
    virtual bool isKeyDown(uint32_t virtualKey) = 0;
    virtual bool cursorPosition(int32_t& x, int32_t& y) = 0;
    virtual bool terrainAt(int32_t x, int32_t y, Vector2& point) = 0;
    virtual void message(const std::string& text) = 0;
    virtual void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float width, uint32_t colour) = 0;
};

class ShoreWaveManager {
public:
    static constexpr int32_t POOL_SIZE = 2000;
    static constexpr int32_t VERTEX_COUNT = 4000;
    static constexpr uint32_t VERTEX_FORMAT = 0x142; // position, diffuse, one coordinate pair
    static constexpr std::size_t RECORD_BYTES = 20;

    ShoreWaveManager();
    ~ShoreWaveManager();
    ShoreWaveManager(const ShoreWaveManager&) = delete;
    ShoreWaveManager& operator=(const ShoreWaveManager&) = delete;

    void init();
    void createBuffers();
    WaterTracksObj* allocateTrack(int32_t type);
    void releaseTrack(WaterTracksObj* track);
    void clearTracks();
    void releaseAll();

    // The map's ".wak" file: read when it comes from where the map comes from.
    void loadTracksForMap();
    // The ".wak" name of a map file: its last four characters replaced; empty for 3 characters or fewer.
    static AsciiString trackFileName(const AsciiString& mapName);
    // Adds the tracks of a ".wak" file's bytes; answers the records that got tracks.
    int32_t loadTracks(const uint8_t* data, std::size_t size);
    // The bytes of a ".wak" file for every first wave of the active list.
    std::vector<uint8_t> saveTracks() const;

    // Advances every active track by `dt` ms (a track whose active flag was cleared goes to the pool).
    void advance(int32_t dt);
    // The time step of one rendered frame: frame time scale x 33 ms with the remainder carried.
    int32_t frameStep(float timeScale);
    void render(RenderInfoClass& info);

    // --- The edit mode (the global data's editWaterTracks, switch -uferwellenEditor): F5 on and off,
    // F6 start and end of a wave, Delete the last wave, Insert the next wave type, F7 save, F8 reload.
    // Each key acts once per press. Null input: the engine's own.
    void setEditInput(ShoreWaveEditInput* input) { m_editInput = input; }
    void runEditMode();
    bool isEditing() const { return m_editing; }
    int32_t editWaveType() const { return m_editType; }
    // The disk path the ".wak" name may be saved to: inside the program folder or the user data
    // folder once symbolic links are resolved (a relative name below the local file system's root);
    // empty with the reason otherwise.
    static std::string savePathFor(const AsciiString& wakName, const std::vector<std::string>& folders,
                                   std::string* reason);

    WaterTracksObj* firstActive() const { return m_active; }
    int32_t activeCount() const;
    int32_t freeCount() const;

private:
    std::unique_ptr<WaterTracksObj[]> m_pool;
    WaterTracksObj* m_active = nullptr;
    WaterTracksObj* m_free = nullptr;
    DeviceVertexBufferClass* m_vertexBuffer = nullptr;
    DeviceIndexBufferClass* m_indexBuffer = nullptr;
    VertexMaterialClass* m_material = nullptr;
    int32_t m_nextVertex = 0;
    float m_carry = 0.0f;
    // Edit mode.
    struct KeyLatch {
        bool armed = true;
        // True once per press: when the key is down and was up before.
        bool pressed(bool down);
    };
    void forgetPlacement();
    void saveEditedTracks(ShoreWaveEditInput& input);
    ShoreWaveEditInput* m_editInput = nullptr;
    bool m_editing = false;
    int32_t m_editType = 1;
    bool m_startPlaced = false;
    Vector2 m_start;
    int32_t m_startPixelX = 0, m_startPixelY = 0;
    WaterTracksObj* m_lastPlaced[2] = {nullptr, nullptr};
    KeyLatch m_keys[6];
};
