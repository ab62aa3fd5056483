// Format texts come from data (string tables, maps, mods): the checked formatter must stay inside
// its buffer and terminate it for any format and any mix of arguments.
#include "GameEngine/Common/System/StringFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Char>
void check(const Char* output, std::size_t capacity, std::size_t length)
{
    if (capacity == 0 ? length != 0 : (length >= capacity || output[length] != Char(0)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t capacity = size > 0 ? data[0] % 64 : 16;
    const std::string narrowFormat(reinterpret_cast<const char*>(data), size);
    std::u16string wideFormat(size / 2, u'\0');
    std::memcpy(wideFormat.data(), data, wideFormat.size() * 2);

    const int number = -123456;
    const double real = 1.0e300;
    const void* pointer = data;
    char narrow[64];
    char16_t wide[64];
    check(narrow, capacity,
          formatChecked(narrow, capacity, narrowFormat.c_str(), number, "text", u"wide", real, 'c', pointer,
                        uint64_t(7), nullptr));
    check(wide, capacity,
          formatChecked(wide, capacity, wideFormat.c_str(), u"wide", number, "text", real, u'w', pointer,
                        static_cast<const char*>(nullptr)));
    check(narrow, sizeof(narrow), formatChecked(narrow, sizeof(narrow), narrowFormat.c_str()));
    return 0;
}
