#pragma once
// Straws: a chain of data sources read front to back. A straw's Get pulls bytes from the straw it
// is attached to (Get_From); the last one in the chain delivers them from a buffer or a file.
// A straw unlinks itself from the chain when destroyed.

#include <cstdint>

class FileClass;

class Straw {
public:
    Straw() = default;
    Straw(const Straw&) = delete;
    Straw& operator=(const Straw&) = delete;
    virtual ~Straw();

    // Attaches this straw to a source; null detaches it.
    virtual void Get_From(Straw* source);
    // Copies up to `length` bytes into `buffer`; the count delivered, 0 at the end.
    virtual int Get(void* buffer, int length);

protected:
    Straw* ChainTo = nullptr;   // the source this straw reads from
    Straw* ChainFrom = nullptr; // the straw reading from this one
};

// Delivers the bytes of a caller buffer, which must outlive the straw.
class BufferStraw : public Straw {
public:
    BufferStraw(const void* buffer, int length);
    int Get(void* buffer, int length) override;

private:
    const uint8_t* Data;
    int Length;
    int Index = 0;
};

// Delivers the bytes of a file from its current position. A file that is not open is opened for
// reading and closed again when the straw is destroyed.
class FileStraw : public Straw {
public:
    explicit FileStraw(FileClass& file);
    ~FileStraw() override;
    int Get(void* buffer, int length) override;

private:
    FileClass& File;
    bool HasOpened = false;
};
