#pragma once
// The media set of MediaFixtures (written once per test program) as the game file system's only
// source, and RAM files over byte buffers.

#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "Tests/Support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

inline const MediaFixtures& sharedMedia()
{
    static const MediaFixtures media;
    return media;
}

// An open RAM file (marked delete-on-close) with a copy of `bytes`.
inline File* ramFileOf(const std::vector<uint8_t>& bytes, const char* name = "memory")
{
    auto data = std::make_unique<char[]>(bytes.size() + 1);
    if (!bytes.empty())
        std::memcpy(data.get(), bytes.data(), bytes.size());
    auto* file = new RAMFile;
    file->openFromBuffer(name, std::move(data), bytes.size());
    file->deleteOnClose();
    return file;
}

// The frequency of the first channel of interleaved signed 16-bit PCM from its rising zero
// crossings (with hysteresis, so coding noise in quiet stretches counts for nothing).
inline double zeroCrossingFrequency(const uint8_t* pcm, uint32_t byteLength, uint32_t channels, uint32_t sampleRate)
{
    const std::size_t frames = byteLength / (2 * channels);
    auto at = [&](std::size_t frame) {
        const std::size_t i = frame * channels * 2;
        return static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
    };
    constexpr int Hysteresis = 1000;
    std::size_t first = 0, last = 0, crossings = 0;
    bool below = false;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (at(frame) < -Hysteresis)
            below = true;
        else if (below && at(frame) >= Hysteresis) {
            below = false;
            if (crossings == 0)
                first = frame;
            last = frame;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return static_cast<double>(crossings - 1) * sampleRate / static_cast<double>(last - first);
}

// The game file system over one folder, installed in its slots while the object lives.
class FolderFileSystem {
public:
    explicit FolderFileSystem(const std::string& folder) : m_local(folder)
    {
        TheLocalFileSystem = &m_local;
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_fileSystem;
    }
    ~FolderFileSystem()
    {
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }
    FolderFileSystem(const FolderFileSystem&) = delete;
    FolderFileSystem& operator=(const FolderFileSystem&) = delete;

private:
    LocalFileSystem m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_fileSystem;
};

// Tests over the shared media set.
class MediaFileSystemTest : public ::testing::Test {
protected:
    static const MediaFixtures& media() { return sharedMedia(); }

private:
    FolderFileSystem m_files{media().folder.path()};
};

} // namespace Tests
