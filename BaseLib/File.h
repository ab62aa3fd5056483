#pragma once
// Files of the renderer library: the abstract FileClass, the files over operating-system handles
// (RawFileClass, BufferedFileClass) and the file factories that hand out files by name.
//
// Sizes and positions are 32-bit (files up to 2 GiB). Nothing here throws: failures are return
// values, and Error() keeps the last operating-system error code (0 = none).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class FileClass {
public:
    enum { READ = 1, WRITE = 2 };

    virtual ~FileClass() = default;

    virtual const char* File_Name() const = 0;
    virtual void Set_Name(const char* name) = 0;
    // Creates (or truncates) the file on disk; true on success.
    virtual bool Create() = 0;
    // Closes and removes the file; true on success.
    virtual bool Delete() = 0;
    // True when the file is open or exists as a readable file.
    virtual bool Is_Available() = 0;
    virtual bool Is_Open() const = 0;
    // Opens for READ, WRITE (created, truncated) or READ | WRITE (created when missing); non-zero
    // on success.
    virtual int Open(const char* name, int rights = READ) = 0;
    virtual int Open(int rights = READ) = 0;
    // Bytes actually read, 0 at the end or on failure.
    virtual int Read(void* buffer, int size) = 0;
    // Moves to `offset` from SEEK_SET, SEEK_CUR or SEEK_END; the new position, -1 on failure.
    virtual int Seek(int offset, int origin = SEEK_CUR) = 0;
    int Tell() { return Seek(0, SEEK_CUR); }
    // Size in bytes, -1 when the file does not exist.
    virtual int Size() = 0;
    // Bytes actually written.
    virtual int Write(const void* buffer, int size) = 0;
    virtual void Close() = 0;
    // Last-write time as a FILETIME value (100 ns units since 1601-01-01 UTC); 0 when unknown.
    virtual uint64_t Get_Date_Time() = 0;
    virtual bool Set_Date_Time(uint64_t fileTime) = 0;
    virtual int Error() const = 0;
};

// A file over an operating-system handle, optionally limited to a window [start, start + length)
// of the file: positions, sizes and reads are then relative to the window.
class RawFileClass : public FileClass {
public:
    RawFileClass() = default;
    explicit RawFileClass(const char* name) { Set_Name(name); }
    RawFileClass(const RawFileClass&) = delete;
    RawFileClass& operator=(const RawFileClass&) = delete;
    ~RawFileClass() override { RawFileClass::Close(); }

    const char* File_Name() const override { return Name.c_str(); }
    void Set_Name(const char* name) override;
    bool Create() override;
    bool Delete() override;
    bool Is_Available() override;
    bool Is_Open() const override { return Handle >= 0; }
    int Open(const char* name, int rights = READ) override;
    int Open(int rights = READ) override;
    int Read(void* buffer, int size) override;
    int Seek(int offset, int origin = SEEK_CUR) override;
    int Size() override;
    int Write(const void* buffer, int size) override;
    void Close() override;
    uint64_t Get_Date_Time() override;
    bool Set_Date_Time(uint64_t fileTime) override;
    int Error() const override { return LastError; }

    // Limits the file to `length` bytes from `start` (-1 = to the end of the file); the position
    // moves to the window's start. Bias(0, -1) removes the window.
    virtual void Bias(int start, int length = -1);

private:
    int64_t Window_End();
    std::string Disk_Path() const;
    // Status of the open handle, else of the named file; false when it cannot be read.
    bool Stat_File(struct stat& info) const;

    std::string Name;
    int Handle = -1;
    int LastError = 0;
    int BiasStart = 0;
    int BiasLength = -1; // -1 = no window end
};

// A RawFileClass that reads through a buffer, for many small reads.
class BufferedFileClass : public RawFileClass {
public:
    static constexpr int DEFAULT_BUFFER_SIZE = 16 * 1024;

    BufferedFileClass() = default;
    explicit BufferedFileClass(const char* name) : RawFileClass(name) {}

    int Open(const char* name, int rights = READ) override;
    int Open(int rights = READ) override;
    int Read(void* buffer, int size) override;
    int Seek(int offset, int origin = SEEK_CUR) override;
    int Write(const void* buffer, int size) override;
    void Close() override;
    void Bias(int start, int length = -1) override;

private:
    void Reset_Buffer();

    std::unique_ptr<uint8_t[]> Buffer;
    int BufferStart = 0; // file position of Buffer[0]
    int BufferFill = 0;
    int Position = 0; // logical position
};

// Source of files by name; every file it hands out is handed back through Return_File.
class FileFactoryClass {
public:
    virtual ~FileFactoryClass() = default;
    // A file object for the name (not yet open), or null.
    virtual FileClass* Get_File(const char* name) = 0;
    virtual void Return_File(FileClass* file) = 0;
};

// Factory of buffered operating-system files: names are used as paths as they stand.
class RawFileFactoryClass : public FileFactoryClass {
public:
    FileClass* Get_File(const char* name) override;
    void Return_File(FileClass* file) override;
};

// The renderer's file factory: the installed bridge to the game file system, or null, in which
// case Current_File_Factory() gives the process's raw-file factory.
extern FileFactoryClass* TheFileFactory;
FileFactoryClass& Current_File_Factory();

// A file taken from the current factory for a scope and handed back at its end. When the factory
// has none, a buffered file of that name stands in. The file is closed at scope end.
class AutoFileClass {
public:
    explicit AutoFileClass(const char* name);
    ~AutoFileClass();
    AutoFileClass(const AutoFileClass&) = delete;
    AutoFileClass& operator=(const AutoFileClass&) = delete;

    FileClass* operator->() const { return File; }
    FileClass& operator*() const { return *File; }

private:
    FileFactoryClass* Factory;
    FileClass* File;
    std::unique_ptr<BufferedFileClass> StandIn;
};
