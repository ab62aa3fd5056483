#pragma once
// TerrainTessellationMask: one byte per height-map cell that limits the render core's tessellation
// displacement near flat features (255 unrestricted, down to 0 on the feature). A static base holds
// the water (falloff over 4 cells) and the road and bridge segments of the map objects; each
// evaluation copies it and stamps the scorch marks and the structures, bridges and bridge towers,
// and uploads the copy.
//
// Cell (column c, row r) stands for world point ((c - border) x 10, (r - border) x 10). Stamps
// lower a cell to trunc(clamp((d - 3) / 8, 0, 1) x 255 + 0.5) from its distance d outside the
// shape, never raising one.
//
// The dynamic features are hashed (positions quantised to a quarter unit) on the first update and
// then every 31st; the mask is restamped and uploaded only when the hash changed. Main thread only,
// after the logic step (it reads the logic's object list).

#include <cstdint>
#include <vector>

class WorldHeightMap;

class TerrainTessellationMask {
public:
    // Updates between evaluations.
    static constexpr int32_t EVALUATION_INTERVAL = 30;

    // The per-frame entry: `scorches` holds `count` triples (x, y, radius).
    void update(const WorldHeightMap* map, const float* scorches, int32_t count);
    void buildBase(const WorldHeightMap* map);
    void release();

    void stampDisc(float x, float y, float radius);
    void stampBox(float x, float y, float angle, float halfLength, float halfWidth);
    void stampSegment(float x1, float y1, float x2, float y2, float halfWidth);

    // The falloff of a stamp at distance d (world units) outside the shape.
    static uint8_t falloff(float d);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    const std::vector<uint8_t>& baseMask() const { return m_base; }
    const std::vector<uint8_t>& workingMask() const { return m_working; }
    uint32_t lastHash() const { return m_lastHash; }
    int32_t underwaterCells() const { return m_underwaterCells; }
    int32_t segments() const { return m_segments; }

private:
    // Cells whose world points lie in [x0 - reach, x1 + reach] x [y0 - reach, y1 + reach], each
    // lowered to falloff(distance(point)).
    template <typename Distance>
    void stamp(float x0, float y0, float x1, float y1, float reach, Distance distance);
    void stampWater();
    uint32_t featureHash(const float* scorches, int32_t count) const;

    const WorldHeightMap* m_map = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_border = 0;
    std::vector<uint8_t> m_base;
    std::vector<uint8_t> m_working;
    std::vector<uint8_t>* m_target = nullptr;
    uint32_t m_lastHash = 0;
    int32_t m_countdown = 0;
    int32_t m_underwaterCells = 0;
    int32_t m_segments = 0;
};
