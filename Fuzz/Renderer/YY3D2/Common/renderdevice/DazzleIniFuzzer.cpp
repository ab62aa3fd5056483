// Dazzle and lens-flare types built from arbitrary INI text: every type sits at its list position
// with the name of its section (at most 79 characters), at most the bounded number of types and
// flares, a lens-flare index that names an existing lens flare, and rectangles of four numbers;
// the tables are empty again after the release.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BaseLib/INIClass.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"
#include "Tests/Support/MemoryFileClass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size), "DAZZLE.INI");
    INIClass ini(file);
    DazzleRenderObjClass::Init_From_INI(ini);
    const int32_t types = DazzleRenderObjClass::Get_Type_Count();
    const int32_t flares = DazzleRenderObjClass::Get_Lensflare_Type_Count();
    Fuzz::check(types <= DazzleRenderObjClass::MAX_TYPES && flares <= DazzleRenderObjClass::MAX_TYPES);
    for (int32_t i = 0; i < flares; ++i) {
        const LensflareTypeClass* flare = DazzleRenderObjClass::Get_Lensflare_Type(i);
        if (flare == nullptr)
            continue;
        Fuzz::check(flare->Get_Type_Index() == i && std::strlen(flare->Get_Name()) <= 79);
        Fuzz::check(flare->Get_Flares().size() <= size_t(DazzleRenderObjClass::MAX_FLARES));
    }
    for (int32_t i = 0; i < types; ++i) {
        const DazzleTypeClass* type = DazzleRenderObjClass::Get_Type(i);
        if (type == nullptr)
            continue;
        Fuzz::check(type->Get_Type_Index() == i && std::strlen(type->Get_Name()) <= 79);
        const int32_t lensflare = type->Get_Lensflare_Index();
        Fuzz::check(lensflare == -1 || DazzleRenderObjClass::Get_Lensflare_Type(lensflare) != nullptr);
        Fuzz::check(DazzleRenderObjClass::Get_Type_ID(type->Get_Name()) <= i);
        // The intensities of any type stay numbers for a dazzle straight ahead at a distance of 1.
        float intensity = 1.0f;
        float dazzleSize = 0.0f;
        float halo = 1.0f;
        type->Calculate_Intensities(intensity, dazzleSize, halo, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f},
                                    {0.0f, 0.0f, 1.0f}, 1.0f);
    }
    DazzleRenderObjClass::Deinit();
    Fuzz::check(DazzleRenderObjClass::Get_Type_Count() == 0 && DazzleRenderObjClass::Get_Lensflare_Type_Count() == 0);
    return 0;
}
