#pragma once
// Checksum transfers: the transferred state folded into a 32-bit value instead of a file.
//
// XferCRC (mode XFER_MODE_CRC) is the checksum lockstep peers compare and the one taken of the
// definition files while they load. Folding, per xferImplementation call of n bytes: each whole
// group of four bytes, read big-endian, is added to the value after rotating it left by one bit;
// 1 to 3 remaining bytes, packed little-endian (first byte lowest), are folded the same way. Each
// call folds its own tail, so the value depends on how the bytes are divided into calls. The value
// starts at 0; crcValue returns it with its four bytes reversed.
//
// XferDeepCRC is the same checksum taken in save mode that also writes every byte it folds to a
// dump file, in order, with no block sizes, so two machines' dumps of one frame can be compared
// byte by byte after a desync. In the dump, 8-bit strings are a 16-bit length and the characters,
// UTF-16 strings an 8-bit length and 2 bytes a unit; compound values go as names and portable
// paths exactly as in a save file.

#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferFile.h"

class XferCRC : public Xfer {
public:
    XferCRC();

    // Keeps the identifier ("lightCRC", "blockCRC", "desyncReport") and resets the value to 0.
    void open(AsciiString identifier) override;
    void close() override {}
    // Returns 0 and writes nothing.
    int32_t beginBlock() override { return 0; }
    void endBlock() override {}
    void skip(int32_t) override {}
    // A null snapshot is skipped; else the snapshot's crc.
    void xferSnapshot(Snapshot* snapshot) override;
    // Folds the bytes into the value; null or a count of 0 or less changes nothing.
    void xferImplementation(void* data, int32_t bytes) override;

    // The checksum with its four bytes reversed; valid at any time.
    virtual uint32_t crcValue() const;

protected:
    // The rotate-and-add fold of one call's bytes.
    void fold(const uint8_t* bytes, int32_t count);

    uint32_t m_crc = 0;
};

class XferDeepCRC : public XferCRC {
public:
    // Longest 8-bit string the dump holds, in characters.
    static constexpr int MAX_ASCII_LENGTH = 16385;
    // Longest UTF-16 string the dump holds, in units.
    static constexpr int MAX_UNICODE_LENGTH = 255;

    XferDeepCRC();
    ~XferDeepCRC() override;

    // Switches to save mode; throws XFER_STATUS_ALREADY_OPEN while a dump is open; creates or
    // truncates the dump file named by the identifier (XFER_STATUS_OPEN_FAILED when it cannot);
    // resets the value to 0.
    void open(AsciiString path) override;
    // Throws XFER_STATUS_NOT_OPEN without a dump, XFER_STATUS_WRITE_FAILED when buffered bytes could
    // not be written while closing (the dump is closed either way).
    void close() override;
    // A null snapshot is skipped; else its xfer when fullState is set, its crc otherwise.
    void xferSnapshot(Snapshot* snapshot) override;
    // A 16-bit length, then the characters; over MAX_ASCII_LENGTH throws XFER_STATUS_STRING_TOO_LONG.
    void xferAsciiString(AsciiString& value) override;
    // An 8-bit length, then 2 bytes a unit; over MAX_UNICODE_LENGTH throws
    // XFER_STATUS_STRING_TOO_LONG.
    void xferUnicodeString(UnicodeString& value) override;
    // Writes the bytes to the dump (a short write throws XFER_STATUS_WRITE_FAILED), then folds them.
    void xferImplementation(void* data, int32_t bytes) override;

    // Set by the owner after open: snapshots transfer their whole state instead of their crc.
    bool fullState = false;

    // The byte offset the next byte goes to in the dump; -1 while no dump is open.
    long dumpPosition() const;

private:
    XferFileHandle m_dump;
};
