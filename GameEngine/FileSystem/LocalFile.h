#pragma once
// LocalFile: a File on the local disk.

#include "GameEngine/FileSystem/File.h"
#include "Platform/Os/NativeFiles.h"

class LocalFile : public File {
    MEMORY_POOL_GLUE_WITH_NAME(LocalFile, "LocalFile")

public:
    LocalFile() = default;
    ~LocalFile() override;

    // Opens the disk path `diskPath` (already resolved) under the game name `name`. Reading opens an
    // existing file; WRITE creates or truncates it. False when the file cannot be opened.
    bool openDisk(const char* name, const std::string& diskPath, int access);

    int read(void* buffer, int bytes) override;
    int write(const void* buffer, int bytes) override;
    int seek(int offset, SeekMode mode) override;

protected:
    void closeHandle() override;

private:
    int readText(char* buffer, int bytes);

    Os::FileHandle m_handle;
    bool m_text = false;
};
