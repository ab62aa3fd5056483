#pragma once
// Y3DRadar: the minimap of the radar model drawn with the renderer. Three 128 x 128 pictures: the
// terrain (the map's terrain colours, water and bridges, shaded by height), the object overlay
// (rebuilt every sixth client frame, 2 x 2 texels per object) and the shroud overlay (painted cell
// by cell by the logic's shroud changes); on top of them reticles on heroes, the spinning event
// markers and the outline of the tactical view.
//
// The pictures are kept in memory (ARGB, texture row 0 = radar row 127, the top of the picture) and
// copied into their textures when drawn after a change, so the radar's rules run and are tested
// without a device. Sizes come from the logic's map extent: a map without extent (cell size 0)
// builds no terrain picture and draws nothing; world positions become cells through one saturating
// conversion, so far-away or non-finite positions never index outside a picture.
//
// The radar reads logic data (extent, water, bridges, objects, events) on the main thread between
// logic steps and writes nothing the logic reads.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameClient/Radar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Image;
class TerrainLogic;
class TextureClass;

class Y3DRadar : public Radar {
public:
    static constexpr int32_t TEXTURE_SIZE = 128;
    static constexpr int32_t OVERLAY_FRAMES = 6;  // client frames between overlay rebuilds
    static constexpr uint32_t MARKER_FRAMES = 45; // one turn of an event marker
    static constexpr uint32_t PULSE_FRAMES = 30;  // the alpha wave of detected stealth units
    static constexpr uint32_t BLACK = 0xFF000000u;
    static constexpr uint32_t EDGE_GREY = 0xFF323232u;
    static constexpr uint32_t VIEW_TOP = 0xFFE1E100u;    // (225, 225, 0)
    static constexpr uint32_t VIEW_BOTTOM = 0xFF9E9E00u; // (158, 158, 0)

    Y3DRadar();
    ~Y3DRadar() override;

    // ---- Radar model overrides.
    // The formats (first supported of 1, 3, 4, 5 for the terrain; of 2, 7 for overlay and shroud),
    // the three textures and their raw-texture images. Without a device the pictures still exist.
    void init() override;
    void reset() override;
    void update() override;
    void newMap(TerrainLogic* terrain) override;
    void refreshTerrain(TerrainLogic* terrain) override;
    using Radar::draw;
    void draw(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void clearShroud() override;
    // ShroudTarget: the logic's shroud cell status (1 clear .. 3 shrouded) as a level.
    void setShroudCell(int16_t x, int16_t y, int32_t status) override;

    // ---- The radar's own operations.
    void buildTerrainTexture(TerrainLogic* terrain);
    // Level 2 opaque black, 1 half (alpha 127), anything else transparent, over the radar cells the
    // shroud cell covers (the partition's cell size; nothing without one).
    void setShroudLevel(int32_t x, int32_t y, int32_t level);
    void beginSetShroudLevel();
    void endSetShroudLevel();
    void drawObjects(const RadarObject* list, bool rebuildHeroes);

    // The height shading of a colour (channels 0..1): below the pivot toward black by up to 0.6,
    // above it toward white by up to 0.95.
    static RGBColor shadeRadarColour(RGBColor colour, float value, float upper, float pivot, float lower);
    // The cell of a world coordinate: truncated, saturated to -1 .. 128 (so outside the picture on
    // either side); false for a cell size of 0 or a non-finite position.
    static bool cellOf(float world, float cellSize, int32_t& cell);
    // The alpha of a detected stealth unit at a logic frame: 32 .. 255 over 30 frames.
    static uint8_t pulseAlpha(uint32_t frame);
    // The marker's three corners in radar cells at logic frame `frame`, for a picture `width`
    // pixels wide; false for a slot that draws no marker.
    bool eventMarkerCorners(int32_t slot, uint32_t frame, int32_t width, Coord2D corners[3]) const;

    // ---- Reading the pictures (x, y in radar cells, row 0 the bottom).
    uint32_t terrainTexel(int32_t x, int32_t y) const { return texel(m_terrain, x, y); }
    uint32_t overlayTexel(int32_t x, int32_t y) const { return texel(m_overlay, x, y); }
    uint32_t shroudTexel(int32_t x, int32_t y) const { return texel(m_shroud, x, y); }
    // The whole terrain picture in texture order (row 0 the top of the picture).
    const std::vector<uint32_t>& terrainPicture() const { return m_terrain; }
    int32_t terrainFormat() const { return m_terrainFormat; }
    int32_t overlayFormat() const { return m_overlayFormat; }
    int32_t shroudFormat() const { return m_shroudFormat; }
    TextureClass* terrainTexture() const { return m_terrainTexture; }
    const Image* terrainImage() const { return m_terrainImage; }
    const Image* overlayImage() const { return m_overlayImage; }
    const Image* shroudImage() const { return m_shroudImage; }
    bool isTerrainDirty() const { return m_terrainDirty; }
    const std::vector<Coord3D>& heroes() const { return m_heroes; }
    // How often the view box shape was worked out from the view.
    int32_t viewBoxRefreshes() const { return m_viewBoxRefreshes; }
    // Copies changed pictures into their textures (draw does it first); after a device reset every
    // picture again.
    void uploadTextures();

    // Where "RadarEvent" goes (null: the audio manager). Not owned.
    void setEventSoundSink(ClientSoundSink* sink) { m_eventSounds = sink; }

private:
    // Three rows of what the terrain picture's 3 x 3 means read (kept between builds).
    struct TerrainRows;
    struct ViewBoxCache {
        float zoom = 0.0f;
        float angle = 0.0f;
        float pivotHeight = 0.0f;
        bool dirty = true;
        ICoord2D offsets[3]{};
    };

    static uint32_t texel(const std::vector<uint32_t>& picture, int32_t x, int32_t y);
    static void setTexel(std::vector<uint32_t>& picture, int32_t x, int32_t y, uint32_t colour);
    static int32_t firstSupportedFormat(std::initializer_list<int32_t> formats);
    void makeTexture(int32_t format, TextureClass*& texture, Image*& image, uint32_t addressMode);
    void releaseTextures();
    bool hasExtent() const { return xScale() > 0.0f && yScale() > 0.0f; }
    // The radar cell of a world point (saturating); false without extent.
    bool worldToCell(float x, float y, ICoord2D& cell) const;
    // The screen pixel of a radar cell (fractional cells allowed) in the picture (ul, size).
    static ICoord2D cellToPixel(float cx, float cy, const ICoord2D& ul, const ICoord2D& size);
    void drawEventMarker(int32_t slot, const ICoord2D& ul, const ICoord2D& size, int32_t width);
    void refreshViewBox();
    void drawViewBox(int32_t x, int32_t y, int32_t width, int32_t height, const ICoord2D& ul, const ICoord2D& size);
    // The segment clipped to the rectangle (edges included); false when nothing is left.
    static bool clipSegment(ICoord2D& a, ICoord2D& b, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void upload(TextureClass* texture, int32_t format, const std::vector<uint32_t>& picture) const;

    int32_t m_terrainFormat = 0;
    Image* m_terrainImage = nullptr;
    TextureClass* m_terrainTexture = nullptr;
    int32_t m_overlayFormat = 0;
    Image* m_overlayImage = nullptr;
    TextureClass* m_overlayTexture = nullptr;
    int32_t m_shroudFormat = 0;
    Image* m_shroudImage = nullptr;
    TextureClass* m_shroudTexture = nullptr;
    bool m_terrainDirty = true;
    bool m_shroudBatch = false;
    ViewBoxCache m_viewBox;
    std::vector<Coord3D> m_heroes;

    std::vector<uint32_t> m_terrain;
    std::unique_ptr<TerrainRows> m_rows;
    std::vector<uint32_t> m_overlay;
    std::vector<uint32_t> m_shroud;
    bool m_overlayDirty = true;
    bool m_shroudDirty = true;
    bool m_terrainUploadDirty = true;
    // The device reset count of the last upload: a reset may have given the textures back blank.
    uint32_t m_uploadResetCount = 0;
    int32_t m_viewBoxRefreshes = 0;
    ClientSoundSink* m_eventSounds = nullptr;
};
