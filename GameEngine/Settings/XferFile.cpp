#include "GameEngine/Settings/XferFile.h"

#include <sys/stat.h>

XferFileHandle createXferFile(const char* path)
{
    return XferFileHandle(std::fopen(path, "w+b"));
}

XferFileHandle openXferFileForReading(const char* path, int64_t& size)
{
    size = 0;
    XferFileHandle file(std::fopen(path, "rb"));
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
