#pragma once
// The renderer library's string. The text lives in a block from the engine's size-bucket allocator
// behind a small header that holds the block's capacity and a cached length; a cached length of 0
// means "not known" and is recomputed with strlen (text written through Get_Buffer). All empty
// strings without a buffer of their own share one constant empty text.
//
// Not thread-safe per object; different objects may be used on different threads.

#include <cstdarg>
#include <cstdint>
#include <memory>

class StringClass {
public:
    StringClass() = default;
    StringClass(const char* text);
    // Copy. With `forceCopy` clear an empty source shares the empty text; with it set the copy
    // always gets a buffer of its own.
    StringClass(const StringClass& source, bool forceCopy = false);
    StringClass(StringClass&& source) noexcept;
    ~StringClass() { Release_Buffer(); }

    StringClass& operator=(const char* text);
    StringClass& operator=(const StringClass& source);
    StringClass& operator=(StringClass&& source) noexcept;
    StringClass& operator+=(const char* text);
    StringClass& operator+=(const StringClass& text) { return *this += text.Peek_Buffer(); }
    friend StringClass operator+(const StringClass& a, const char* b);

    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    const char* Peek_Buffer() const { return Buffer; }
    operator const char*() const { return Buffer; }
    int Get_Length() const;
    bool Is_Empty() const { return Buffer[0] == '\0'; }

    // Replaces the text with the printf-formatted one; returns its length. The format must come
    // from code: text from data is never a format.
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Format_Args(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // A new buffer with room for `length` characters and an empty text (the old text is freed).
    void Allocate_Buffer(int length);
    // Room for at least `length` characters, keeping the text.
    void Reserve_Keep(int length);
    // Room for at least `length` characters, the text emptied.
    void Reserve_Empty(int length);
    // Frees the own buffer; the string becomes the shared empty text.
    void Release_Buffer();

    // Writable text with room for `length` characters (keeping the text); the caller writes a
    // zero-terminated text of at most `length` characters. The length is recomputed on next use.
    char* Get_Buffer(int length);

private:
    struct HeaderRecord {
        uint32_t Capacity;       // characters the buffer holds, without the terminator
        mutable uint32_t Length; // cached length; 0 = unknown
    };

    HeaderRecord* Header() const { return reinterpret_cast<HeaderRecord*>(Buffer) - 1; }
    bool Has_Own_Buffer() const { return Buffer != EmptyText; }
    uint32_t Capacity() const { return Has_Own_Buffer() ? Header()->Capacity : 0; }
    void Assign(const char* text, size_t length);
    void Set_Length(size_t length);

    static char EmptyText[1];
    char* Buffer = EmptyText;
};

// A copy of `text` made with operator new (strlen + 1 bytes); null for a null text.
std::unique_ptr<char[]> Duplicate_String(const char* text);
