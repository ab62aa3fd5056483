#pragma once
// The engine's checked formatter: printf-style formatting of narrow (char) and UTF-16 (char16_t)
// text that is safe for format texts coming from data (string tables, maps, mods).
//
// Contract:
// - Each conversion is checked against the type of the argument actually passed. A conversion whose
//   argument is missing or of another kind (text for %d, a number for %s, narrow text for %ls...)
//   is written literally ("%d") and the argument is still consumed, so later conversions keep their
//   positions. "%n" is never carried out: it is written literally.
// - Output stops at the buffer's capacity (the terminator always fits); nothing throws.
// - Text conversions have their Windows meaning:
//     narrow format: %s %hs = narrow text, %ls %ws %S = UTF-16 text; %c %hc = char, %lc %wc %C = char16_t
//     UTF-16 format: %s %ls %ws = UTF-16 text, %hs %S = narrow text; %c %lc %wc = char16_t, %hc %C = char
//   Narrow text in UTF-16 output is widened byte by byte; UTF-16 text in narrow output keeps units
//   below 256 and writes "?" for the others. A null text pointer prints "(null)".
// - Integer conversions (d i u x X o) take any integer, bool, enum or char argument; the value keeps
//   its own width (h and hh narrow it to 16 and 8 bits), the conversion gives the signedness.
//   Floating conversions (f F e E g G a A) take float or double. %p takes a pointer and prints 16
//   upper-case hexadecimal digits. '*' width or precision takes an integer argument.
// - Width and precision are limited to 2,047. "%c" of a zero character writes nothing.
//
// Usage: formatChecked(buffer, capacity, "player%d", index) → number of characters written.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A UTF-16 unit as one 8-bit character: units below 256 are kept, every other unit becomes '?'.
constexpr char narrowCharacter(char16_t unit)
{
    return unit < 256 ? static_cast<char>(unit) : '?';
}

// One argument as the formatter sees it. Built by makeFormatArg; other types (for example the
// engine strings) add their own makeFormatArg overload beside their class.
struct FormatArg {
    enum class Kind : uint8_t { SignedInt, UnsignedInt, Float, NarrowChar, WideChar, NarrowText, WideText, Pointer };

    Kind kind;
    uint8_t bits; // width in bits of an integer or character argument
    union {
        int64_t signedValue;
        uint64_t unsignedValue;
        double floatValue;
        const char* narrowText;
        const char16_t* wideText;
        const void* pointer;
    };
};

template <typename T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) constexpr FormatArg makeFormatArg(T value)
{
    FormatArg arg{};
    arg.bits = static_cast<uint8_t>(sizeof(T) * 8);
    if constexpr (std::is_same_v<T, char>) {
        arg.kind = FormatArg::Kind::NarrowChar;
        arg.unsignedValue = static_cast<unsigned char>(value);
    } else if constexpr (std::is_same_v<T, char16_t>) {
        arg.kind = FormatArg::Kind::WideChar;
        arg.unsignedValue = value;
    } else if constexpr (std::is_enum_v<T>) {
        using Underlying = std::underlying_type_t<T>;
        return makeFormatArg(static_cast<Underlying>(value));
    } else if constexpr (std::is_signed_v<T>) {
        arg.kind = FormatArg::Kind::SignedInt;
        arg.signedValue = value;
    } else {
        arg.kind = FormatArg::Kind::UnsignedInt;
        arg.unsignedValue = value;
    }
    return arg;
}

template <typename T>
requires std::is_floating_point_v<T>
constexpr FormatArg makeFormatArg(T value)
{
    FormatArg arg{};
    arg.kind = FormatArg::Kind::Float;
    arg.floatValue = static_cast<double>(value);
    return arg;
}

inline FormatArg makeFormatArg(const char* text)
{
    FormatArg arg{};
    arg.kind = FormatArg::Kind::NarrowText;
    arg.narrowText = text;
    return arg;
}

inline FormatArg makeFormatArg(const char16_t* text)
{
    FormatArg arg{};
    arg.kind = FormatArg::Kind::WideText;
    arg.wideText = text;
    return arg;
}

template <typename T>
requires(!std::is_same_v<std::remove_cv_t<T>, char> && !std::is_same_v<std::remove_cv_t<T>, char16_t> &&
         !std::is_same_v<std::remove_cv_t<T>, wchar_t>) FormatArg makeFormatArg(T* pointer)
{
    FormatArg arg{};
    arg.kind = FormatArg::Kind::Pointer;
    arg.pointer = pointer;
    return arg;
}

inline FormatArg makeFormatArg(std::nullptr_t)
{
    FormatArg arg{};
    arg.kind = FormatArg::Kind::Pointer;
    arg.pointer = nullptr;
    return arg;
}

// Formats into output (capacity characters including the terminator; capacity 0 writes nothing).
// Returns the number of characters written before the terminator.
std::size_t formatArgs(char* output, std::size_t capacity, const char* format, const FormatArg* args,
                       std::size_t argCount);
std::size_t formatArgs(char16_t* output, std::size_t capacity, const char16_t* format, const FormatArg* args,
                       std::size_t argCount);

template <typename Char, typename... Args>
requires(std::is_same_v<Char, char> || std::is_same_v<Char, char16_t>) std::size_t
    formatChecked(Char* output, std::size_t capacity, const Char* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(output, capacity, format, nullptr, 0);
    } else {
        const FormatArg packed[] = {makeFormatArg(args)...};
        return formatArgs(output, capacity, format, packed, sizeof...(Args));
    }
}
