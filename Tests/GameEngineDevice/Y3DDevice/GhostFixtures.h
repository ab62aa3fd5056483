#pragma once
// The fogged-building tests' model and types, shared by the CPU suites, the load fuzz target's seed
// and the GPU pictures.
//
// Model file "hut.y3d" over the model writer's tank tree: HLod "Hut" (a yellow HULL on the root and
// a MUZZLEFX01 cube on MUZZLE01) and HLod "HutB" (the same with a blue hull).
// Types: TestHut (IMMOBILE STRUCTURE, two model draws: Hut / HutB when DAMAGED, and Hut / no model
// when DAMAGED), TestTower (256 model draws of Hut).

#include "Tools/ModelWriter/ModelWriter.h"

#include <cstdint>
#include <string>

namespace Tests {

constexpr uint32_t HUT_YELLOW = 0xFFE0C020u;
constexpr uint32_t HUT_BLUE = 0xFF2040E0u;

inline std::string hutModelFile()
{
    ModelFileBuilder builder;
    builder.Hierarchy(Tank_Hierarchy());
    builder.Mesh(Glowing_Box_Mesh("HULL", "Hut", Vector3(0.0f, 0.0f, 1.0f), Vector3(2.0f, 2.0f, 1.0f), HUT_YELLOW));
    builder.Mesh(Glowing_Box_Mesh("HULLB", "Hut", Vector3(0.0f, 0.0f, 1.0f), Vector3(2.0f, 2.0f, 1.0f), HUT_BLUE));
    builder.Mesh(
        Glowing_Box_Mesh("MUZZLEFX01", "Hut", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.3f, 0.3f, 0.3f), 0xFFFFFFFFu));
    const auto hlod = [](const char* name, const char* hull) {
        HLodArrayDef level{3.4028235e38f, {{0, std::string("Hut.") + hull}, {5, "Hut.MUZZLEFX01"}}, {}};
        return HLodDef{0x10000, name, "Tank", {}, {level}, {}, {}};
    };
    builder.HLod(hlod("Hut", "HULL")).HLod(hlod("HutB", "HULLB"));
    return builder.Bytes();
}

inline std::string ghostTypes()
{
    std::string text = "Object TestHut\n  KindOf = STRUCTURE IMMOBILE\n"
                       "  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n  GeometryHeight = 10\n"
                       "  Draw = Y3DModelDraw ModuleTag_Draw\n"
                       "    DefaultConditionState\n      Model = Hut\n    End\n"
                       "    ConditionState = DAMAGED\n      Model = HutB\n    End\n  End\n"
                       "  Draw = Y3DModelDraw ModuleTag_Draw2\n"
                       "    DefaultConditionState\n      Model = Hut\n    End\n"
                       "    ConditionState = DAMAGED\n      Model = NONE\n    End\n  End\nEnd\n";
    text += "Object TestTower\n  KindOf = STRUCTURE IMMOBILE\n";
    for (int i = 0; i < 256; ++i)
        text += "  Draw = Y3DModelDraw ModuleTag_Tower" + std::to_string(i) +
                "\n    DefaultConditionState\n      Model = Hut\n    End\n  End\n";
    text += "End\n";
    return text;
}

} // namespace Tests
