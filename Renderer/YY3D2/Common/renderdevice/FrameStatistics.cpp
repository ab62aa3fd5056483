/*
 * Gathers per-frame drawing figures in static counters that the record calls raise while a frame
 * is drawn. A frame is bracketed by Begin_Frame, which zeroes the running set, and End_Frame,
 * which writes the report and copies the running set to the one the getters read. Texture binds
 * also feed a table of plain pointers, and the report asks each listed texture for its name and
 * size, so a texture bound in a frame must stay alive until End_Frame has run.
 */
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"

#include <algorithm>
#include <cstdio>

#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

FrameStatistics::Counters FrameStatistics::current;
FrameStatistics::Counters FrameStatistics::last;
std::vector<FrameStatistics::TextureStatistics> FrameStatistics::table;

void FrameStatistics::Begin_Frame()
{
    current = Counters{};
    // With no previous bind, the first non-null texture of a frame counts as a change even if the
    // last frame ended with it.
    previousBind = nullptr;
    table.clear();
    table.shrink_to_fit();
}

void FrameStatistics::End_Frame()
{
    Build_Report();
    last = current;
}

void FrameStatistics::Shutdown()
{
    table.clear();
    table.shrink_to_fit();
    report.clear();
    report.shrink_to_fit();
    previousBind = nullptr;
}

// Binding A, A, B, A in mode 2 gives 4 binds and 3 changes, with A at 3 refs and 2 changes and B
// at 1 and 1. A null texture counts as a bind but gets no table entry.
void FrameStatistics::Record_Set_Texture(const TextureBaseClass* texture)
{
    ++current.textureBinds;
    const bool changed = texture != previousBind;
    if (changed)
        ++current.textureChanges;
    if (mode_ != MODE_OFF && texture != nullptr) {
        auto entry = std::find_if(table.begin(), table.end(), [texture](const TextureStatistics& statistics) {
            return statistics.texture == texture;
        });
        if (entry != table.end()) {
            // In mode 1 the table only serves to count each texture and its memory once, so refs
            // and changes stay at 1.
            if (mode_ == MODE_TEXTURE_REPORT) {
                ++entry->refs;
                if (changed)
                    ++entry->changes;
            }
        } else {
            table.push_back(TextureStatistics{texture, 1, 1});
            ++current.textures;
            current.textureMemory += texture->Get_Texture_Memory_Usage();
        }
    }
    previousBind = texture;
}

uint32_t FrameStatistics::Record_Draw(uint32_t polygons, uint32_t vertices, const ShaderClass& shader)
{
    uint32_t counted = polygons;
    // 10 patched polygons at level 3 count as 10 × 3 × 3 = 90; the vertices are added unscaled.
    if ((shader.Get_Bits() & ShaderClass::PATCH_FLAG) != 0 && patchesOn)
        counted = polygons * patchLevel * patchLevel;
    current.polygons += counted;
    current.vertices += vertices;
    ++current.drawEvents;
    return counted;
}

void FrameStatistics::Record_Batch_Draw(uint32_t polygons, uint32_t vertices)
{
    // Batch polygons and vertices stay out of the general totals; only the draw event is shared
    // with them.
    current.batchPolygons += polygons;
    current.batchVertices += vertices;
    ++current.batchDraws;
    ++current.drawEvents;
}

void FrameStatistics::Record_Processor_Skin(uint32_t polygons, uint32_t vertices)
{
    current.skinnedPolygons += polygons;
    current.skinnedVertices += vertices;
}

void FrameStatistics::Record_Sorted_Draw(uint32_t polygons, uint32_t vertices)
{
    current.sortedPolygons += polygons;
    current.sortedVertices += vertices;
    ++current.drawEvents;
}

void FrameStatistics::Build_Report()
{
    report.clear();
    if (mode_ != MODE_TEXTURE_REPORT)
        return;
    char line[512];
    std::snprintf(line, sizeof line,
                  "Set_Device_Texture count: %u\nactual changes: %u\n\nid      refs changes  size      name\n"
                  "--------------------------------------\n",
                  current.textureBinds, current.textureChanges);
    report += line;
    for (const TextureStatistics& entry : table) {
        std::snprintf(line, sizeof line, "%4.4d  %3.3d   %3.3d     %s ", 0, static_cast<int>(entry.refs),
                      static_cast<int>(entry.changes), "  ");
        report += line;
        report += entry.texture->Is_Ready() ? "  " : "*";
        std::snprintf(line, sizeof line, "%4.4dkb         ",
                      static_cast<int>(entry.texture->Get_Texture_Memory_Usage() / 1024));
        report += line;
        // The name is appended directly, so its length is not bound by the line buffer.
        report += entry.texture->Get_Texture_Name();
        report += '\n';
    }
    report += "\nid              = id of texture. Use with command 'flash_texture [id]'\n";
    report += "refs          = # of times texture is used when rendering\n";
    report += "changes    = # of times texture change needed - BAD IF HIGH!\n";
    report += "red         = texture reduction factor\n";
    report += "size          = amount of memory needed for texture\n";
    report += "(w/o red)     = size of reduction not used\n";
    report += "percent    = savings of reduction system, in percents\n";
    report += "\n* = not loaded yet\n";
    report += '\n';
}
