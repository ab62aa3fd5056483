// Parses arbitrary INI text and reads every entry with every getter.
#include "BaseLib/INIClass.h"
#include "BaseLib/Straw.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    INIClass ini;
    BufferStraw straw(data, static_cast<int>(size));
    ini.Load(straw);
    // Section names are not listed; try the common one and every key of the first sections.
    const char* sections[] = {"Args", "Metal00", ""};
    for (const char* section : sections) {
        for (int i = 0; i < ini.Entry_Count(section); ++i) {
            const char* key = ini.Get_Entry(section, i);
            char buffer[16];
            ini.Get_Float(section, key, 0.0f);
            ini.Get_Int(section, key, 0);
            ini.Get_Bool(section, key, false);
            ini.Get_String(section, key, "", buffer, sizeof(buffer));
            ini.Get_String(section, key, nullptr);
            ini.Get_Point(section, key);
        }
    }
    return 0;
}
