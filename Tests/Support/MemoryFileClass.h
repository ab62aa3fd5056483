/*
 * Keeps file contents in strings so that code written against FileClass can read, write and seek
 * without a disk. Read, Write and Seek share one position, which Open sets back to the start; Read
 * and Write move nothing until the file is open. The factory puts itself in TheFileFactory, so
 * lookups through that global reach its named strings, and each lookup hands out a new file object
 * over its own copy.
 */
#pragma once
// In-memory files for tests and fuzz targets of the renderer's file users: a FileClass over a byte
// string, and a file factory that serves named byte strings.

#include "BaseLib/File.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace Tests {

class MemoryFileClass : public FileClass {
public:
    explicit MemoryFileClass(std::string bytes = {}, std::string name = "memory")
        : Bytes(std::move(bytes)), Name(std::move(name))
    {}

    // The file's content (what was written).
    const std::string& Data() const { return Bytes; }
    // Writes fail after this many bytes of file (-1 = no limit), to model a full disk.
    void Limit_Size(int bytes) { SizeLimit = bytes; }

    const char* File_Name() const override { return Name.c_str(); }
    void Set_Name(const char* name) override { Name = name ? name : ""; }
    bool Create() override
    {
        Bytes.clear();
        return true;
    }
    bool Delete() override
    {
        Bytes.clear();
        return true;
    }
    // Stays true after Delete, which only empties the bytes.
    bool Is_Available() override { return true; }
    bool Is_Open() const override { return Open_; }
    int Open(const char* name, int rights = READ) override
    {
        Set_Name(name);
        return Open(rights);
    }
    int Open(int rights = READ) override
    {
        // Write-only access starts from an empty file; opening with READ as well keeps the bytes,
        // so they can be changed in place.
        if (rights & WRITE && !(rights & READ))
            Bytes.clear();
        Open_ = true;
        Position = 0;
        return 1;
    }
    int Read(void* buffer, int size) override
    {
        if (!Open_ || size <= 0)
            return 0;
        // A read near the end is cut short: with 10 bytes and the position at 8, asking for 5
        // gives 2, and the next read gives 0.
        const int count = std::min<int>(size, static_cast<int>(Bytes.size()) - Position);
        std::memcpy(buffer, Bytes.data() + Position, static_cast<size_t>(count));
        Position += count;
        return count;
    }
    int Seek(int offset, int origin = SEEK_CUR) override
    {
        const long long base = origin == SEEK_SET   ? 0
                               : origin == SEEK_END ? static_cast<long long>(Bytes.size())
                                                    : Position;
        Position = static_cast<int>(std::clamp<long long>(base + offset, 0, static_cast<long long>(Bytes.size())));
        return Open_ ? Position : -1;
    }
    int Size() override { return static_cast<int>(Bytes.size()); }
    int Write(const void* buffer, int size) override
    {
        if (!Open_ || size <= 0)
            return 0;
        // With a limit of 10 and the position at 8, a write of 5 stores 2 and returns 2; at or
        // past the limit it returns 0.
        if (SizeLimit >= 0)
            size = std::clamp(SizeLimit - Position, 0, size);
        // Grows only when the write passes the end, so overwriting the middle keeps the tail.
        if (Bytes.size() < static_cast<size_t>(Position + size))
            Bytes.resize(static_cast<size_t>(Position + size));
        std::memcpy(Bytes.data() + Position, buffer, static_cast<size_t>(size));
        Position += size;
        return size;
    }
    void Close() override { Open_ = false; }
    uint64_t Get_Date_Time() override { return 0; }
    bool Set_Date_Time(uint64_t) override { return false; }
    int Error() const override { return 0; }

private:
    std::string Bytes;
    std::string Name;
    int Position = 0;
    int SizeLimit = -1;
    bool Open_ = false;
};

// Serves the files added to it by name; installs itself as the renderer's file factory for its
// lifetime.
class MemoryFileFactoryClass : public FileFactoryClass {
public:
    MemoryFileFactoryClass() : Previous(TheFileFactory) { TheFileFactory = this; }
    // Factories that overlap must go in reverse order of construction, or the global is left
    // pointing at the wrong one.
    ~MemoryFileFactoryClass() override { TheFileFactory = Previous; }

    void Add(const std::string& name, std::string bytes) { Files[name] = std::move(bytes); }

    FileClass* Get_File(const char* name) override
    {
        const auto found = Files.find(name ? name : "");
        // What is written to the returned file does not reach Files. The caller owns the object
        // until it passes it to Return_File.
        return found == Files.end() ? nullptr : new MemoryFileClass(found->second, found->first);
    }
    void Return_File(FileClass* file) override { delete file; }

private:
    FileFactoryClass* Previous;
    std::map<std::string, std::string> Files;
};

} // namespace Tests
