#pragma once
// Y3DShroud: the local player's shroud (clear, fogged, shrouded per partition cell) as a small
// R5G6B5 texture that the shroud pass projects onto the terrain and the fogged objects.
//
// Texel layout: cell (x, y) lies at texel (x + 1, y + 1); every other texel holds the border
// colour. A world point (wx, wy) maps to u = (wx + cell width - offset x) / (texture width x cell
// width), v likewise. Levels are written into a system-memory surface of cells X x (cells Y + 1)
// texels (the last row is scratch space for the border colour) and copied into the texture once
// per frame by render.
//
// Level to texel: level' = max(level, ShroudAlpha); 255 is white, otherwise each channel is
// trunc(trunc(c x 255) / 255 x level') of ShroudColor's channel c, packed as 5-6-5.
//
// The terrain render object owns one, calls init with every new height map and reset / release /
// reacquire around map changes and device resets. Main thread only; display-side values the
// simulation never reads.

#include <cstdint>

class CameraClass;
class TextureClass;
class WorldHeightMap;
struct CoreSurface;

class Y3DShroud {
public:
    static constexpr float DEFAULT_CELL_SIZE = 10.0f;
    static constexpr int32_t DEFAULT_FILTER_MODE = 3;

    Y3DShroud();
    ~Y3DShroud();
    Y3DShroud(const Y3DShroud&) = delete;
    Y3DShroud& operator=(const Y3DShroud&) = delete;

    // Cell sizes (<= 0: 10), the cell grid and texture size of the map (none: the grid stays, the
    // texture size becomes 0), a cleared source surface, the texture when its size changed; then the
    // partition manager pushes every cell's level again (main thread, between logic steps).
    void init(const WorldHeightMap* map, float cellWidth, float cellHeight);
    // One cell's texel; ignored outside the grid or without a source surface.
    void setShroudLevel(int32_t x, int32_t y, uint8_t level);
    void setBorderShroudLevel(uint8_t level);
    // Uploads the source surface into the texture (the border first when it is dirty).
    void render(CameraClass* camera);
    // What render does once the device is usable (tests on a recording render core call it).
    void upload();
    void releaseTexture();
    // Makes the texture again at the stored size (true when there is none to make).
    bool reacquireTexture();
    // Drops the source surface; levels and uploads do nothing until the next init.
    void reset();

    // Whether the texture as last uploaded is white over the world rectangle [x0, x1] x [y0, y1] and
    // two texels around it (the filter's reach), so that the shroud pass leaves the ground there as it
    // is: false when a level changed since the upload or the rectangle reaches the border or cells
    // past the texture.
    bool isClearOver(float x0, float y0, float x1, float y1) const;

    // The texel of `level` for the current ShroudColor and ShroudAlpha.
    static uint16_t levelTexel(uint8_t level);

    int32_t getCellsX() const { return m_cellsX; }
    int32_t getCellsY() const { return m_cellsY; }
    float getCellWidth() const { return m_cellWidth; }
    float getCellHeight() const { return m_cellHeight; }
    int32_t getTextureWidth() const { return m_textureWidth; }
    int32_t getTextureHeight() const { return m_textureHeight; }
    float getTextureOffsetX() const { return m_offsetX; }
    float getTextureOffsetY() const { return m_offsetY; }
    bool isBorderDirty() const { return m_borderDirty; }
    uint8_t getBorderLevel() const { return m_borderLevel; }
    TextureClass* peekTexture() const { return m_texture; }
    bool hasSourceSurface() const { return m_source != nullptr; }
    // The source texel of cell (x, y) (tests); 0 outside the grid.
    uint16_t sourceTexel(int32_t x, int32_t y) const;

private:
    bool createTexture();
    void fillBorder(CoreSurface* destination);
    void releaseSource();

    int32_t m_cellsX = 0;
    int32_t m_cellsY = 0;
    float m_cellWidth = DEFAULT_CELL_SIZE;
    float m_cellHeight = DEFAULT_CELL_SIZE;
    CoreSurface* m_source = nullptr;
    uint8_t* m_sourceBits = nullptr;
    int32_t m_sourcePitch = 0;
    TextureClass* m_texture = nullptr;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    int32_t m_filterMode = DEFAULT_FILTER_MODE;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    bool m_borderDirty = true;
    uint8_t m_borderLevel = 0;
    bool m_cappedLogged = false;
    bool m_uploadCurrent = false; // the texture holds the source's cells
    int32_t m_uploadedWidth = 0;
    int32_t m_uploadedHeight = 0;
};
