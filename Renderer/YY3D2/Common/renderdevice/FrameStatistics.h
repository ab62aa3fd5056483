#pragma once
// FrameStatistics: what the device layer drew in a frame (polygons, vertices, draw events), texture
// binds and, in mode 2, a per-texture report. Begin_Frame zeroes the counters; End_Frame builds the
// report and moves the counters to the last-frame getters. Render thread only.

#include <cstdint>
#include <string>
#include <vector>

class ShaderClass;
class TextureBaseClass;

class FrameStatistics {
public:
    enum Mode : uint32_t { MODE_OFF = 0, MODE_COUNT = 1, MODE_TEXTURE_REPORT = 2 };

    static void Begin_Frame();
    static void End_Frame();
    static void Set_Mode(uint32_t mode) { mode_ = mode; }
    static uint32_t Get_Mode() { return mode_; }
    static void Shutdown();

    static void Record_Set_Texture(const TextureBaseClass* texture);
    // Polygons of patched passes count k² times at patch level k while patches are on; answers the
    // counted polygons.
    static uint32_t Record_Draw(uint32_t polygons, uint32_t vertices, const ShaderClass& shader);
    static void Record_Batch_Draw(uint32_t polygons, uint32_t vertices);
    static void Record_Sorted_Draw(uint32_t polygons, uint32_t vertices);
    // A mesh deformed on the processor for a skin batch.
    static void Record_Processor_Skin(uint32_t polygons, uint32_t vertices);

    // The device layer's patch option and level.
    static void Set_Patches(bool on, uint32_t level)
    {
        patchesOn = on;
        patchLevel = level;
    }

    // ---- the last frame ----
    static uint32_t Get_Last_Frame_Polygons() { return last.polygons; }
    static uint32_t Get_Last_Frame_Vertices() { return last.vertices; }
    static uint32_t Get_Last_Frame_Draw_Events() { return last.drawEvents; }
    static uint32_t Get_Last_Frame_Batch_Draws() { return last.batchDraws; }
    static uint32_t Get_Last_Frame_Sorted_Polygons() { return last.sortedPolygons; }
    static uint32_t Get_Last_Frame_Skinned_Polygons() { return last.skinnedPolygons; }
    static uint32_t Get_Last_Frame_Skinned_Vertices() { return last.skinnedVertices; }
    static uint32_t Get_Last_Frame_Texture_Memory() { return last.textureMemory; }
    static uint32_t Get_Last_Frame_Texture_Binds() { return last.textureBinds; }
    static uint32_t Get_Last_Frame_Texture_Changes() { return last.textureChanges; }
    static uint32_t Get_Last_Frame_Textures() { return last.textures; }
    // The mode-2 report of the last frame (empty in the other modes).
    static const std::string& Get_Report() { return report; }

private:
    struct Counters {
        uint32_t textureBinds = 0;
        uint32_t textureChanges = 0;
        uint32_t textures = 0;
        uint32_t textureMemory = 0;
        uint32_t polygons = 0;
        uint32_t vertices = 0;
        uint32_t batchDraws = 0;
        uint32_t batchPolygons = 0;
        uint32_t batchVertices = 0;
        uint32_t sortedPolygons = 0;
        uint32_t sortedVertices = 0;
        uint32_t skinnedPolygons = 0;
        uint32_t skinnedVertices = 0;
        uint32_t drawEvents = 0;
    };
    struct TextureStatistics {
        const TextureBaseClass* texture;
        uint32_t refs;
        uint32_t changes;
    };

    static void Build_Report();

    static inline uint32_t mode_ = MODE_OFF;
    static inline bool patchesOn = false;
    static inline uint32_t patchLevel = 1;
    static Counters current;
    static Counters last;
    static inline const TextureBaseClass* previousBind = nullptr;
    static std::vector<TextureStatistics> table;
    static inline std::string report;
};
