#pragma once
// Xfer: the transfer every saved class describes its state against (Snapshot.h). The same calls
// save to a file (XferSave), load from one (XferLoad) or fold the bytes into a checksum (XferCRC,
// XferDeepCRC); the concrete class decides what happens to the bytes.
//
// Every primitive goes to xferImplementation as the bytes of the value in memory order
// (little-endian); compound operations are built on the primitives through the virtual calls named
// below, so a transfer that replaces a primitive changes every operation built on it.
//
// Order of use: construct, open (identifier), any number of transfers, close, destroy. A load makes
// exactly the calls the save made, in the same order, with the same version decisions. Failures
// are thrown as XferStatus values. One thread at a time; no primitive allocates.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class Matrix3D;
class Snapshot;

class Xfer {
public:
    // Containers carry their element count in 16 bits.
    static constexpr int MAX_CONTAINER_COUNT = 65535;

    Xfer() = default;
    Xfer(const Xfer&) = delete;
    Xfer& operator=(const Xfer&) = delete;
    virtual ~Xfer();

    virtual XferMode mode() const { return m_mode; }
    virtual void setOptions(uint32_t bits) { m_options |= bits; }
    virtual void clearOptions(uint32_t bits) { m_options &= ~bits; }
    virtual uint32_t options() const { return m_options; }

    // Starts a job; the identifier is a file path for the file transfers, a label for checksums.
    virtual void open(AsciiString identifier) = 0;
    virtual void close() = 0;
    // Starts a block that a reader can skip whole; see the concrete classes for the result.
    virtual int32_t beginBlock() = 0;
    virtual void endBlock() = 0;
    // Steps over `bytes` bytes (a block's size when skipping it).
    virtual void skip(int32_t bytes) = 0;
    // The bytes a load can still read: to the end of the innermost open block, else of the data;
    // -1 when the transfer cannot tell (saves, checksums). Loaders check a count against it before
    // they allocate for it.
    virtual int64_t bytesLeftToRead() const { return -1; }
    virtual void xferSnapshot(Snapshot* snapshot) = 0;

    // Transfers the version byte, then (in every mode) throws XFER_STATUS_VERSION_TOO_NEW when it
    // is above currentVersion.
    virtual void xferVersion(XferVersion& version, XferVersion currentVersion);
    virtual void xferByte(int8_t& value);
    virtual void xferUnsignedByte(uint8_t& value);
    // One byte, 0 or 1.
    virtual void xferBool(bool& value);
    virtual void xferInt(int32_t& value);
    virtual void xferInt64(int64_t& value);
    virtual void xferUnsignedInt(uint32_t& value);
    virtual void xferShort(int16_t& value);
    virtual void xferUnsignedShort(uint16_t& value);
    virtual void xferReal(float& value);
    // Transfers nothing in any mode: a label for readers of the calling code.
    virtual void xferMarkerLabel(AsciiString label);
    // Default: the characters without length or terminator (nothing for the empty string).
    virtual void xferAsciiString(AsciiString& value);
    // Default: the UTF-16 units, 2 bytes each, without length or terminator.
    virtual void xferUnicodeString(UnicodeString& value);
    virtual void xferCoord3D(Coord3D& value);
    virtual void xferIntCoord3D(ICoord3D& value);
    virtual void xferCoord3DPair(Region3D& value);
    virtual void xferIntCoord3DPair(IRegion3D& value);
    virtual void xferCoord2D(Coord2D& value);
    virtual void xferIntCoord2D(ICoord2D& value);
    virtual void xferCoord2DPair(Region2D& value);
    virtual void xferIntCoord2DPair(IRegion2D& value);
    virtual void xferRealRange(RealRange& value);
    virtual void xferColor(Color& value);
    virtual void xferRGBColor(RGBColor& value);
    virtual void xferRealColor4(RGBAColorReal& value);
    virtual void xferIntColor4(RGBAColorInt& value);
    virtual void xferObjectID(ObjectID& value);
    virtual void xferDrawableID(DrawableID& value);
    // Containers: version byte 1, the element count as unsigned 16 bits, then the elements. Loading
    // appends to an empty container and throws XFER_STATUS_LIST_NOT_EMPTY for a non-empty one.
    // More than MAX_CONTAINER_COUNT elements is a programming error (ERROR_BUG).
    virtual void xferObjectIDVector(ObjectIDVector& values);
    virtual void xferObjectIDList(ObjectIDList& values);
    // Does nothing at all for a null list.
    virtual void xferIntList(IntList* values);
    // Save: the science's name (empty for SCIENCE_INVALID); load: the name's key, an empty name
    // throws XFER_STATUS_UNKNOWN_NAME; checksum: the 32-bit value.
    virtual void xferScience(ScienceType& science);
    // Version byte 1, the count, then each science (by name when saving and loading, as its value
    // in a checksum). Loading clears the vector first.
    virtual void xferScienceVector(ScienceVec& sciences);
    // Version byte 1, then the bit's name (save; empty for a bit outside the table), the matching
    // bit of a name compared ignoring case (load; no match keeps the value) or the 32-bit number.
    virtual void xferKindOf(KindOfType& bit);
    // Version byte 1, then the names of every upgrade template wholly contained in the mask (save),
    // the OR of the named templates' masks (load; an unknown name throws XFER_STATUS_UNKNOWN_NAME)
    // or the mask's 16 bytes (checksum).
    virtual void xferUpgradeMask(UpgradeMaskType& mask);
    // The given bytes.
    virtual void xferUser(void* data, int32_t bytes);
    // Version byte 1, then the twelve floats row by row.
    virtual void xferMatrix3D(Matrix3D& matrix);
    // The portable form of a map path when saving, the real path back when loading; nothing in a
    // checksum.
    virtual void xferMapName(AsciiString& path);

    // The one raw transfer every other operation ends in.
    virtual void xferImplementation(void* data, int32_t bytes) = 0;

    const AsciiString& identifier() const { return m_identifier; }

protected:
    uint32_t m_options = XFER_OPTION_NONE;
    XferMode m_mode = XFER_MODE_UNKNOWN;
    AsciiString m_identifier;

private:
    template <typename T>
    void xferIdContainer(T& values);
};
