/*
 * Turns each typed value into bytes for xferImplementation, so that one sequence of calls can
 * save, load or checksum it. Scalars hand over their own memory, and coordinates and ranges are
 * built from the scalar calls. Containers, sciences, kind bits, upgrade masks and map paths branch
 * on mode(), as their steps or stored form differ between saving, loading and checksums. Their
 * names and folders come through TheNameKeyGenerator and TheXferServices, which are tested for
 * null before use. The data carries no field tags, so the order of the calls is the layout.
 */
#include "GameEngine/Settings/Xfer.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/MapPaths.h"
#include "GameEngine/Settings/XferServices.h"

#include <type_traits>

// May stay null: kind names and upgrade lists then save as empty, loading a named upgrade throws,
// and map paths are converted with an empty user data folder.
XferServices* TheXferServices = nullptr;

namespace {

// No operation below looks at the version it read, so a changed layout needs a raised number and
// also a branch on `version` for data stored as 1.
constexpr XferVersion CONTAINER_VERSION = 1;
constexpr XferVersion KINDOF_VERSION = 1;
constexpr XferVersion UPGRADE_MASK_VERSION = 1;
constexpr XferVersion MATRIX_VERSION = 1;

// The element count of a container as its 16-bit count field.
uint16_t containerCount(std::size_t size)
{
    // Checked before the cast, which would turn 65536 into 0 and 65537 into 1; a load would then
    // take the unread elements for the fields that follow.
    if (size > static_cast<std::size_t>(Xfer::MAX_CONTAINER_COUNT)) {
        throw ERROR_BUG; // saved classes keep their containers below the count field's limit
    }
    return static_cast<uint16_t>(size);
}

AsciiString scienceName(ScienceType science)
{
    if (science == SCIENCE_INVALID || TheNameKeyGenerator == nullptr) {
        return AsciiString();
    }
    return TheNameKeyGenerator->keyToName(static_cast<NameKeyType>(science));
}

} // namespace

Xfer::~Xfer() = default;

void Xfer::xferVersion(XferVersion& version, XferVersion currentVersion)
{
    xferImplementation(&version, sizeof(version));
    // Tested after the transfer, because a load has just replaced version with the stored one.
    // With currentVersion 2, a stored 3 throws, while a stored 1 passes and stays in version for
    // the caller to branch on.
    if (version > currentVersion) {
        throw XFER_STATUS_VERSION_TOO_NEW;
    }
}

void Xfer::xferByte(int8_t& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferUnsignedByte(uint8_t& value)
{
    xferImplementation(&value, sizeof(value));
}

void Xfer::xferBool(bool& value)
{
    // Through a byte, so a load never leaves a bool holding anything but 0 or 1.
    uint8_t byte = value ? 1 : 0;
    xferImplementation(&byte, sizeof(byte));
    value = byte != 0;
}

void Xfer::xferInt(int32_t& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferInt64(int64_t& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferUnsignedInt(uint32_t& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferShort(int16_t& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferUnsignedShort(uint16_t& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferReal(float& value)
{
    xferImplementation(&value, sizeof(value));
}

void Xfer::xferMarkerLabel(AsciiString) {}

// An empty string makes no call and so leaves a checksum as it was. No length goes out, so a
// transfer that reads strings back must override this with a form that tells where they end.
void Xfer::xferAsciiString(AsciiString& value)
{
    // Checksum form only: the bytes are read, never written.
    if (!value.isEmpty()) {
        xferImplementation(const_cast<char*>(value.str()), value.getLength());
    }
}

void Xfer::xferUnicodeString(UnicodeString& value)
{
    if (!value.isEmpty()) {
        xferImplementation(const_cast<char16_t*>(value.str()),
                           value.getLength() * static_cast<int32_t>(sizeof(char16_t)));
    }
}

void Xfer::xferCoord3D(Coord3D& value)
{
    xferReal(value.x);
    xferReal(value.y);
    xferReal(value.z);
}

void Xfer::xferIntCoord3D(ICoord3D& value)
{
    xferInt(value.x);
    xferInt(value.y);
    xferInt(value.z);
}

void Xfer::xferCoord3DPair(Region3D& value)
{
    xferCoord3D(value.lo);
    xferCoord3D(value.hi);
}

void Xfer::xferIntCoord3DPair(IRegion3D& value)
{
    xferIntCoord3D(value.lo);
    xferIntCoord3D(value.hi);
}

void Xfer::xferCoord2D(Coord2D& value)
{
    xferReal(value.x);
    xferReal(value.y);
}

void Xfer::xferIntCoord2D(ICoord2D& value)
{
    xferInt(value.x);
    xferInt(value.y);
}

void Xfer::xferCoord2DPair(Region2D& value)
{
    xferCoord2D(value.lo);
    xferCoord2D(value.hi);
}

void Xfer::xferIntCoord2DPair(IRegion2D& value)
{
    xferIntCoord2D(value.lo);
    xferIntCoord2D(value.hi);
}

void Xfer::xferRealRange(RealRange& value)
{
    xferReal(value.lo);
    xferReal(value.hi);
}

void Xfer::xferColor(Color& value)
{
    xferImplementation(&value, sizeof(value));
}

void Xfer::xferRGBColor(RGBColor& value)
{
    xferReal(value.red);
    xferReal(value.green);
    xferReal(value.blue);
}

void Xfer::xferRealColor4(RGBAColorReal& value)
{
    xferReal(value.red);
    xferReal(value.green);
    xferReal(value.blue);
    xferReal(value.alpha);
}

void Xfer::xferIntColor4(RGBAColorInt& value)
{
    xferUnsignedInt(value.red);
    xferUnsignedInt(value.green);
    xferUnsignedInt(value.blue);
    xferUnsignedInt(value.alpha);
}

void Xfer::xferObjectID(ObjectID& value)
{
    xferImplementation(&value, sizeof(value));
}
void Xfer::xferDrawableID(DrawableID& value)
{
    xferImplementation(&value, sizeof(value));
}

template <typename Container>
void Xfer::xferIdContainer(Container& values)
{
    XferVersion version = CONTAINER_VERSION;
    xferVersion(version, CONTAINER_VERSION);

    uint16_t count = containerCount(values.size());
    xferUnsignedShort(count);

    // Resolved at compile time: ids go through xferObjectID, so an override of it also covers
    // containers, and any other element type must bind to int32_t&.
    auto transferElement = [this](typename Container::value_type& element) {
        if constexpr (std::is_same_v<typename Container::value_type, ObjectID>) {
            xferObjectID(element);
        } else {
            xferInt(element);
        }
    };

    switch (mode()) {
    case XFER_MODE_SAVE:
    case XFER_MODE_CRC:
        for (auto& element : values) {
            transferElement(element);
        }
        break;
    case XFER_MODE_LOAD:
        // The version and count are already consumed when this throws, so the data no longer
        // stands at the container's start. Without the test, loaded elements would be added to the
        // old ones.
        if (!values.empty()) {
            throw XFER_STATUS_LIST_NOT_EMPTY;
        }
        // Elements are appended one read at a time, so a count beyond the end of the data fails on
        // the first missing element without reserving anything.
        for (uint16_t i = 0; i < count; ++i) {
            typename Container::value_type element{};
            transferElement(element);
            values.push_back(element);
        }
        break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}

void Xfer::xferObjectIDVector(ObjectIDVector& values)
{
    xferIdContainer(values);
}
void Xfer::xferObjectIDList(ObjectIDList& values)
{
    xferIdContainer(values);
}

void Xfer::xferIntList(IntList* values)
{
    // Not even a version or count goes out for null, so the list must be null both when saving and
    // when loading, or neither time; otherwise the fields after it are read from the wrong place.
    if (values != nullptr) {
        xferIdContainer(*values);
    }
}

void Xfer::xferScience(ScienceType& science)
{
    switch (mode()) {
    case XFER_MODE_SAVE: {
        AsciiString name = scienceName(science);
        xferAsciiString(name);
        break;
    }
    case XFER_MODE_LOAD: {
        AsciiString name;
        xferAsciiString(name);
        if (name.isEmpty() || TheNameKeyGenerator == nullptr) {
            throw XFER_STATUS_UNKNOWN_NAME;
        }
        science = static_cast<ScienceType>(TheNameKeyGenerator->nameToKey(name.str()));
        break;
    }
    case XFER_MODE_CRC: xferImplementation(&science, sizeof(science)); break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}

void Xfer::xferScienceVector(ScienceVec& sciences)
{
    XferVersion version = CONTAINER_VERSION;
    xferVersion(version, CONTAINER_VERSION);

    uint16_t count = containerCount(sciences.size());
    xferUnsignedShort(count);

    switch (mode()) {
    case XFER_MODE_SAVE:
        for (ScienceType& science : sciences) {
            xferScience(science);
        }
        break;
    case XFER_MODE_LOAD:
        // Replaces the old contents, unlike xferIdContainer, which refuses them: three sciences
        // held and a stored count of 2 leave two. A throw from xferScience leaves the ones read so
        // far.
        sciences.clear();
        for (uint16_t i = 0; i < count; ++i) {
            ScienceType science = SCIENCE_INVALID;
            xferScience(science);
            sciences.push_back(science);
        }
        break;
    case XFER_MODE_CRC:
        for (ScienceType& science : sciences) {
            xferImplementation(&science, sizeof(science));
        }
        break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}

void Xfer::xferKindOf(KindOfType& bit)
{
    XferVersion version = KINDOF_VERSION;
    xferVersion(version, KINDOF_VERSION);

    const char* const* names = TheXferServices ? TheXferServices->kindOfNames() : nullptr;
    switch (mode()) {
    case XFER_MODE_SAVE: {
        AsciiString name;
        if (names != nullptr && bit >= 0 && bit < KINDOF_COUNT) {
            // The walk stops at the null entry, so a table shorter than KINDOF_COUNT yields an
            // empty name instead of a read past its end.
            for (int32_t i = 0; names[i] != nullptr; ++i) {
                if (i == bit) {
                    name = names[i];
                    break;
                }
            }
        }
        xferAsciiString(name);
        break;
    }
    case XFER_MODE_LOAD: {
        AsciiString name;
        xferAsciiString(name);
        if (names != nullptr) {
            for (int32_t i = 0; i < KINDOF_COUNT && names[i] != nullptr; ++i) {
                // The first match wins. bit is not reset beforehand, so what the caller put in it
                // is the fallback for an unknown name or a missing table.
                if (name.compareNoCase(names[i]) == 0) {
                    bit = i;
                    break;
                }
            }
        }
        break;
    }
    case XFER_MODE_CRC: xferImplementation(&bit, sizeof(bit)); break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}

void Xfer::xferUpgradeMask(UpgradeMaskType& mask)
{
    XferVersion version = UPGRADE_MASK_VERSION;
    xferVersion(version, UPGRADE_MASK_VERSION);

    switch (mode()) {
    case XFER_MODE_SAVE: {
        // Names are gathered first because the count precedes them in the data and is known only
        // after the walk.
        std::vector<AsciiString> names;
        if (TheXferServices != nullptr) {
            TheXferServices->forEachUpgradeTemplate([&](const AsciiString& name, const UpgradeMaskType& templateMask) {
                // A template counts when all its bits are set: mask 0110 names templates 0010 and
                // 0110 but not 1010, and loading ORs the two back to 0110. Bits covered by no such
                // template are not saved.
                if (mask.containsAll(templateMask)) {
                    names.push_back(name);
                }
            });
        }
        uint16_t count = containerCount(names.size());
        xferUnsignedShort(count);
        for (AsciiString& name : names) {
            xferAsciiString(name);
        }
        break;
    }
    case XFER_MODE_LOAD: {
        uint16_t count = 0;
        xferUnsignedShort(count);
        // Bits set before the load are dropped and the mask is rebuilt name by name; a throw at an
        // unknown name leaves the masks merged so far.
        mask = UpgradeMaskType();
        for (uint16_t i = 0; i < count; ++i) {
            AsciiString name;
            xferAsciiString(name);
            UpgradeMaskType templateMask;
            if (TheXferServices == nullptr || !TheXferServices->findUpgradeMask(name, templateMask)) {
                throw XFER_STATUS_UNKNOWN_NAME;
            }
            mask |= templateMask;
        }
        break;
    }
    case XFER_MODE_CRC: xferImplementation(mask.words, sizeof(mask.words)); break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}

void Xfer::xferUser(void* data, int32_t bytes)
{
    xferImplementation(data, bytes);
}

void Xfer::xferMatrix3D(Matrix3D& matrix)
{
    XferVersion version = MATRIX_VERSION;
    xferVersion(version, MATRIX_VERSION);
    for (Vector4& row : matrix.Row) {
        xferReal(row.X);
        xferReal(row.Y);
        xferReal(row.Z);
        xferReal(row.W);
    }
}

void Xfer::xferMapName(AsciiString& path)
{
    const AsciiString userData = TheXferServices ? TheXferServices->userDataFolder() : AsciiString();
    switch (mode()) {
    case XFER_MODE_SAVE: {
        AsciiString portable = portableMapPath(path, userData);
        xferAsciiString(portable);
        break;
    }
    case XFER_MODE_LOAD: {
        AsciiString portable;
        xferAsciiString(portable);
        path = realMapPath(portable, userData);
        break;
    }
    // The path can contain the user data folder, which may differ between machines; leaving it out
    // keeps that from setting peers' checksums apart.
    case XFER_MODE_CRC: break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}
