#include "GameEngine/Settings/XferFile.h"

#include "Platform/Os/NativeFiles.h"

#include <sys/stat.h>

// Paths go through the platform's file service: '\' or '/', UTF-8 or Windows-1252 names, existing
// components matched ignoring case, as for every other file of the engine.
XferFileHandle createXferFile(const char* path)
{
    return XferFileHandle(Os::openFileByPath(path, "w+b").release());
}

XferFileHandle openXferFileForReading(const char* path, int64_t& size)
{
    size = 0;
    XferFileHandle file(Os::openFileByPath(path, "rb").release());
    if (!file) {
        return file;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        file.reset();
        return file;
    }
    size = static_cast<int64_t>(info.st_size);
    return file;
}

bool closeXferFile(XferFileHandle& file)
{
    std::FILE* raw = file.release();
    return raw == nullptr || std::fclose(raw) == 0;
}
