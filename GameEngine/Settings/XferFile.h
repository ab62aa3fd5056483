#pragma once
// The byte stream under the file transfers and the checksum dump: a buffered stdio stream that
// closes itself. Reads and writes are all-or-nothing per item.

#include <cstdint>
#include <cstdio>
#include <memory>

struct XferFileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using XferFileHandle = std::unique_ptr<std::FILE, XferFileCloser>;

// Paths take the platform's file service (Os::openFileByPath): '\' or '/', UTF-8 or Windows-1252,
// existing components matched ignoring case.
// Creates or truncates the file for binary reading and writing; null on failure.
XferFileHandle createXferFile(const char* path);
// Opens an existing regular file for binary reading; null on failure or for anything but a
// regular file (a folder or a pipe is no save file). size receives its byte size.
XferFileHandle openXferFileForReading(const char* path, int64_t& size);
// Closes the stream and reports whether everything buffered reached the file.
bool closeXferFile(XferFileHandle& file);
