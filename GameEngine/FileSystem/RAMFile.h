#pragma once
// RAMFile: a File held wholly in memory (archive entries, files loaded with toRAMFile). Read-only:
// write answers -1.

#include "GameEngine/FileSystem/File.h"

#include <cstddef>
#include <memory>

class RAMFile : public File {
    MEMORY_POOL_GLUE_WITH_NAME(RAMFile, "RAMFile")

public:
    // Longest content, in bytes (positions are 32-bit).
    static constexpr std::size_t MAX_SIZE = 0x7FFFFFFF;

    RAMFile() = default;
    ~RAMFile() override;

    // Takes `data` (`bytes` long) as the content. With TEXT in `access` (and BINARY not) the CR of
    // every CRLF is dropped. False (file stays closed) when `bytes` exceeds MAX_SIZE.
    bool openFromBuffer(const char* name, std::unique_ptr<char[]> data, std::size_t bytes, int access = READ | BINARY);
    // Copies the whole content of an open `source` from its start; false when it cannot be read.
    bool openCopyOf(File& source);

    int read(void* buffer, int bytes) override;
    int write(const void* buffer, int bytes) override;
    int seek(int offset, SeekMode mode) override;
    std::unique_ptr<char[]> readEntireAndClose(std::size_t* bytes = nullptr) override;
    File* toRAMFile() override { return this; }

    // The content (valid while open) and its size.
    const char* data() const { return m_data.get(); }
    int dataSize() const { return m_size; }

protected:
    void closeHandle() override;

private:
    std::unique_ptr<char[]> m_data;
    int m_size = 0;
    int m_position = 0;
};

// Drops the CR of every CRLF in `data[0, bytes)`; the new length.
std::size_t dropCarriageReturnsBeforeLineFeeds(char* data, std::size_t bytes);
