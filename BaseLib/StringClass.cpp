/*
 * Implements a string as one pointer to text with a capacity and length header right before it, or
 * to a shared empty text when it owns nothing. Writes that fit are done in place; larger texts are
 * built in a temporary string and moved in, so a source lying in the old buffer stays readable
 * until it is copied. Set_Length then keeps the terminator and the cached length in step. Text
 * written through Get_Buffer leaves the cached length at 0 until Get_Length scans it.
 */
#include "BaseLib/StringClass.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMemory.h"

#include <cstdio>
#include <cstring>
#include <utility>

// Ownership is decided by comparing Buffer with this address, so a string with its own buffer but
// no text still counts as owning. This byte must stay zero and must not reach freeBytes.
char StringClass::EmptyText[1] = {'\0'};

namespace {

// Longest text a string may hold; longer requests are "string too long".
constexpr size_t MaxStringLength = 0x7FFFFFF0u;

} // namespace

StringClass::StringClass(const char* text)
{
    if (text)
        Assign(text, std::strlen(text));
}

StringClass::StringClass(const StringClass& source, bool forceCopy)
{
    const int length = source.Get_Length();
    if (length > 0 || forceCopy) {
        // The copy gets room for the source's text, not the source's full capacity.
        Allocate_Buffer(length);
        Assign(source.Buffer, static_cast<size_t>(length));
    }
}

StringClass::StringClass(StringClass&& source) noexcept : Buffer(std::exchange(source.Buffer, EmptyText)) {}

StringClass& StringClass::operator=(const char* text)
{
    if (text != Buffer)
        Assign(text ? text : "", text ? std::strlen(text) : 0);
    return *this;
}

StringClass& StringClass::operator=(const StringClass& source)
{
    if (this != &source)
        Assign(source.Buffer, static_cast<size_t>(source.Get_Length()));
    return *this;
}

StringClass& StringClass::operator=(StringClass&& source) noexcept
{
    if (this != &source) {
        Release_Buffer();
        Buffer = std::exchange(source.Buffer, EmptyText);
    }
    return *this;
}

StringClass& StringClass::operator+=(const char* text)
{
    if (!text || !*text)
        return *this;
    const size_t oldLength = static_cast<size_t>(Get_Length());
    const size_t addLength = std::strlen(text);
    if (addLength > MaxStringLength - oldLength)
        throw ERROR_OUT_OF_MEMORY;
    const size_t newLength = oldLength + addLength;
    if (newLength > Capacity()) {
        // Build the new text before freeing the old buffer: `text` may point into it.
        StringClass grown;
        grown.Allocate_Buffer(static_cast<int>(newLength));
        std::memcpy(grown.Buffer, Buffer, oldLength);
        std::memcpy(grown.Buffer + oldLength, text, addLength);
        grown.Set_Length(newLength);
        *this = std::move(grown);
    } else {
        // For s += s with "abc" in a buffer of 8, three characters go to offset 3. That overwrites
        // the old terminator, which is harmless because addLength was measured before; Set_Length
        // writes the new one.
        std::memmove(Buffer + oldLength, text, addLength);
        Set_Length(newLength);
    }
    return *this;
}

StringClass operator+(const StringClass& a, const char* b)
{
    StringClass result(a);
    result += b;
    return result;
}

bool StringClass::operator==(const char* text) const
{
    return std::strcmp(Buffer, text ? text : "") == 0;
}

int StringClass::Get_Length() const
{
    if (!Has_Own_Buffer())
        return 0;
    // An empty text caches 0 as well, so it is looked at again on each call, at the cost of one
    // character. The capacity bounds the scan.
    if (Header()->Length == 0)
        Header()->Length = static_cast<uint32_t>(strnlen(Buffer, Header()->Capacity));
    return static_cast<int>(Header()->Length);
}

int StringClass::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = Format_Args(format, args);
    va_end(args);
    return length;
}

int StringClass::Format_Args(const char* format, va_list args)
{
    // The measuring pass uses up its va_list, so it works on a copy and args stays fresh for the
    // real pass.
    va_list measure;
    va_copy(measure, args);
    const int length = format ? std::vsnprintf(nullptr, 0, format, measure) : -1;
    va_end(measure);
    // A failed format and an empty result both end as an empty text and 0.
    if (length <= 0) {
        Assign("", 0);
        return 0;
    }
    // Formatted into a new buffer: the arguments may point into this string.
    StringClass formatted;
    formatted.Allocate_Buffer(length);
    std::vsnprintf(formatted.Buffer, static_cast<size_t>(length) + 1, format, args);
    formatted.Set_Length(static_cast<size_t>(length));
    *this = std::move(formatted);
    return length;
}

void StringClass::Allocate_Buffer(int length)
{
    const size_t capacity = length > 0 ? static_cast<size_t>(length) : 0;
    if (capacity > MaxStringLength)
        throw ERROR_OUT_OF_MEMORY;
    // For 5 characters the block is 8 header bytes + 5 + 1 for the terminator = 14.
    void* block = allocateBytesZeroed(sizeof(HeaderRecord) + capacity + 1);
    Release_Buffer();
    HeaderRecord* header = static_cast<HeaderRecord*>(block);
    header->Capacity = static_cast<uint32_t>(capacity);
    header->Length = 0;
    Buffer = reinterpret_cast<char*>(header + 1);
}

void StringClass::Reserve_Keep(int length)
{
    if (length <= 0 || static_cast<uint32_t>(length) <= Capacity())
        return;
    StringClass grown;
    grown.Allocate_Buffer(length);
    const size_t oldLength = static_cast<size_t>(Get_Length());
    std::memcpy(grown.Buffer, Buffer, oldLength);
    grown.Set_Length(oldLength);
    *this = std::move(grown);
}

void StringClass::Reserve_Empty(int length)
{
    if (length > 0 && static_cast<uint32_t>(length) > Capacity())
        Allocate_Buffer(length);
    else if (Has_Own_Buffer())
        Set_Length(0);
}

void StringClass::Release_Buffer()
{
    if (Has_Own_Buffer())
        freeBytes(Header());
    Buffer = EmptyText;
}

char* StringClass::Get_Buffer(int length)
{
    // The shared text must not be handed out for writing, so even length 0 gets a block, with room
    // for the terminator.
    if (!Has_Own_Buffer())
        Allocate_Buffer(length);
    else
        Reserve_Keep(length);
    Header()->Length = 0;
    return Buffer;
}

void StringClass::Assign(const char* text, size_t length)
{
    if (length == 0) {
        if (Has_Own_Buffer())
            Set_Length(0);
        return;
    }
    if (length > MaxStringLength)
        throw ERROR_OUT_OF_MEMORY;
    // Capacity is 0 without an own buffer, so a string on the shared text takes this branch and
    // the shared byte is not written.
    if (length > Capacity()) {
        StringClass copy;
        copy.Allocate_Buffer(static_cast<int>(length));
        std::memcpy(copy.Buffer, text, length);
        copy.Set_Length(length);
        *this = std::move(copy);
        return;
    }
    std::memmove(Buffer, text, length);
    Set_Length(length);
}

// Needs an own buffer and a length of at most Capacity; the terminator goes into the extra byte
// after the text.
void StringClass::Set_Length(size_t length)
{
    Buffer[length] = '\0';
    Header()->Length = static_cast<uint32_t>(length);
}

std::unique_ptr<char[]> Duplicate_String(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}
