#pragma once
// File: an open game file (abstract; pooled subclasses LocalFile and RAMFile). Files come from
// FileSystem::openFile and belong to the caller, who closes them. A file opened through the file
// system is marked delete-on-close, so close() also frees it; a file without the mark is closed and
// stays for its owner to delete. Closing never deletes anything on the disk.
//
// Sizes and positions are 32-bit (game files stay below 2 GiB). One file object is used by one
// thread at a time.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/StringFormat.h"

#include <cstddef>
#include <memory>

class RAMFile;

class File : public MemoryPoolObject {
public:
    // Access flags. 0 and READ alone open for binary reading; TEXT reading drops the CR of every
    // CRLF. WRITE creates or truncates the file (with CREATE as well as without it).
    enum Access : int {
        READ = 0x01,
        WRITE = 0x02,
        CREATE = 0x08,
        TEXT = 0x20,
        BINARY = 0x40,
        // With WRITE: the caller gives a disk path of its own (the user data folder), so a rooted or
        // drive name is written where it points. Without it such names are refused for writing.
        DISK_PATH = 0x100,
    };

    enum SeekMode : int {
        START = 0,
        CURRENT = 1,
        END = 2,
    };

    ~File() override;

    // Closes the file; frees it when it is marked delete-on-close.
    virtual void close();

    // Copies up to `bytes` bytes from the position into `buffer` (null: only advances); the count
    // read, 0 at the end, -1 when the file holds no data (a closed or empty RAM file).
    virtual int read(void* buffer, int bytes) = 0;
    // The count written; -1 when the file cannot be written.
    virtual int write(const void* buffer, int bytes) = 0;
    // The new position, or -1 (position unchanged) for a target before the start or a closed file.
    virtual int seek(int offset, SeekMode mode) = 0;

    // Reads up to and including the next line feed into `buffer` (null: only skips the line), at
    // most bufferSize - 1 bytes, and terminates the text. The count of bytes taken from the file;
    // 0 at the end. A line longer than the buffer leaves its rest for the next call.
    virtual int nextLine(char* buffer, int bufferSize);

    // Writes the formatted text (StringFormat.h; at most PRINT_LIMIT characters, a longer text is cut
    // there). False when the text was cut or not wholly written.
    static constexpr std::size_t PRINT_LIMIT = 10 * 1024 - 1;
    template <typename... Args>
    bool print(const char* format, const Args&... args)
    {
        char text[PRINT_LIMIT + 2]; // one character more than the limit tells a cut text
        return writeFormatted(text, formatChecked(text, sizeof(text), format, args...));
    }

    // Skips characters that are neither digits nor '-' and reads one decimal integer; false at the end.
    virtual bool scanInt(int& value);
    // Skips blanks (space and 9..13) and answers the run of non-blank characters; false at the end.
    virtual bool scanString(AsciiString& text);

    // The size in bytes, found by seeking to the end and back; 0 when a seek fails.
    unsigned int size();
    // The position; -1 for a closed file.
    int position();

    // A new buffer with the whole file (from the start), the file closed afterwards (and freed when
    // it is marked delete-on-close). `bytes` receives the size. Null when the content cannot be read,
    // is larger than MaxInflatedBytes (512 MiB) or memory is refused (each logged).
    virtual std::unique_ptr<char[]> readEntireAndClose(std::size_t* bytes = nullptr);

    // Replaces this open file by a RAMFile with its whole content and closes this file (freeing it
    // when marked delete-on-close); the RAM file inherits the mark. Answers this file itself when it
    // already is a RAM file or when the copy cannot be made.
    virtual File* toRAMFile();
    File* loadIntoMemory() { return toRAMFile(); }

    void deleteOnClose() { m_deleteOnClose = true; }
    bool isDeleteOnClose() const { return m_deleteOnClose; }

    const AsciiString& getName() const { return m_name; }
    int getAccess() const { return m_access; }
    bool isOpen() const { return m_open; }

protected:
    File() = default;
    // Records name and access and marks the file open.
    void markOpen(const char* name, int access);
    // Releases the subclass's handle or buffer; called by close().
    virtual void closeHandle() = 0;

private:
    bool writeFormatted(const char* text, std::size_t length);

    AsciiString m_name;
    int m_access = 0;
    bool m_open = false;
    bool m_deleteOnClose = false;
};

// Closes (and so frees) a file from FileSystem::openFile at scope end.
struct FileCloser {
    void operator()(File* file) const
    {
        if (file != nullptr)
            file->close();
    }
};
using FilePtr = std::unique_ptr<File, FileCloser>;
