// Every operation saved by XferSave and loaded by XferLoad gives back its input, with the byte size
// the file encoding fixes.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "XferTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// Saves values with XferSave, loads them with XferLoad and compares both the value and the file
// size. roundTrip turns a value and an operation into two closures, which hides the value's type
// and lets rows of different types share one table. The table runs twice: once with a file per
// case, and once with all cases in one file, where a wrong length in one row would shift the rows
// after it. allCases uses the global name key generator and fills the fake upgrade table, so the
// fixture must be constructed before it is called.
struct RoundTripCase {
    std::string name;
    int64_t fileBytes;
    std::function<void(Xfer&)> save;
    std::function<void(Xfer&)> loadAndCheck;
};

// op(xfer, value) runs the operation under test. Loading starts from a value-initialised T.
template <typename T, typename Op>
RoundTripCase roundTrip(std::string name, int64_t fileBytes, T value, Op op)
{
    // The closures outlive this call, so they hold value, op and name by copy.
    return {name, fileBytes,
            [value, op](Xfer& xfer) {
                // The operations take a non-const reference, so each save works on its own copy
                // and the captured value stays as given.
                T copy = value;
                op(xfer, copy);
            },
            [value, op, name](Xfer& xfer) {
                // Containers must start empty, because loading an id vector or id list that has
                // elements throws XFER_STATUS_LIST_NOT_EMPTY.
                T loaded{};
                op(xfer, loaded);
                EXPECT_TRUE(loaded == value) << name;
            }};
}

// Pastes a member name into a generic lambda, which fits operations taking just one reference.
// Those needing a limit, a length or a pointer, such as xferVersion, xferUser and xferIntList, get
// a lambda written out in their row.
#define XFER_OP(operation) [](Xfer& xfer, auto& value) { xfer.operation(value); }

// Twelve different values, so a swapped or lost element fails the comparison; as floats they make
// up the 48 bytes in the matrix row.
Matrix3D sampleMatrix()
{
    return Matrix3D(Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(-5.5f, 6.25f, 7.0f, 8.0f),
                    Vector4(9.0f, 10.0f, 11.0f, -1.0e-30f));
}

std::vector<RoundTripCase> allCases(FakeXferServices& services)
{
    // Two upgrades of one bit each and one of two bits; the mask holds all three.
    UpgradeMaskType armor, speed, both;
    armor.words[0] = 1;
    speed.words[1] = uint64_t{1} << 63;
    both.words[0] = 1 | 2;
    // Masks are stored as template names, so this table must be in place for saving and still be
    // there for loading.
    services.upgrades = {{"Upgrade_Armor", armor}, {"Upgrade_Speed", speed}, {"Upgrade_Both", both}};
    // both already contains armor's bit (1 | 2 = 3), so adding speed covers all three templates
    // and the file must hold three names.
    UpgradeMaskType allThree = both;
    allThree |= speed;

    // A science is stored by name, not by number: SCIENCE_Rank3 has 13 characters, so it takes 1 +
    // 13 bytes.
    const ScienceType rank = static_cast<ScienceType>(TheNameKeyGenerator->nameToKey("SCIENCE_Rank3"));
    const ScienceType bomb = static_cast<ScienceType>(TheNameKeyGenerator->nameToKey("SCIENCE_Bomb"));
    // 255 is the largest length that fits the single length byte.
    const std::string longText(255, 'x');
    const std::u16string longWide(255, u'\u00e9');

    // Sizes are written as sums of their parts. A container starts with 3 bytes, a version and a
    // two-byte count, so three object ids take 3 + 3 * 4 = 15. The braces around each value fix T,
    // which has to match the reference type of the operation exactly.
    return {
        roundTrip("version", 1, XferVersion{7}, [](Xfer& x, XferVersion& v) { x.xferVersion(v, 9); }),
        roundTrip("byte", 1, int8_t{-128}, XFER_OP(xferByte)),
        roundTrip("unsigned byte", 1, uint8_t{250}, XFER_OP(xferUnsignedByte)),
        roundTrip("bool", 1, true, XFER_OP(xferBool)),
        roundTrip("int", 4, int32_t{INT32_MIN}, XFER_OP(xferInt)),
        roundTrip("int64", 8, int64_t{-0x123456789ABCDEF}, XFER_OP(xferInt64)),
        roundTrip("unsigned int", 4, uint32_t{0xFFFFFFFE}, XFER_OP(xferUnsignedInt)),
        roundTrip("short", 2, int16_t{-32768}, XFER_OP(xferShort)),
        roundTrip("unsigned short", 2, uint16_t{65535}, XFER_OP(xferUnsignedShort)),
        roundTrip("real", 4, -1.5e-7f, XFER_OP(xferReal)),
        roundTrip("ascii string", 6, AsciiString("hello"), XFER_OP(xferAsciiString)),
        roundTrip("empty ascii string", 1, AsciiString(), XFER_OP(xferAsciiString)),
        roundTrip("255-character ascii string", 256, AsciiString(longText.c_str()), XFER_OP(xferAsciiString)),
        roundTrip("unicode string", 1 + 2 * 5, UnicodeString(u"Gr\u00fc\u00dfe"), XFER_OP(xferUnicodeString)),
        roundTrip("255-unit unicode string", 1 + 2 * 255, UnicodeString(longWide.c_str()), XFER_OP(xferUnicodeString)),
        roundTrip("coord3D", 12, Coord3D{1.0f, -2.0f, 3.5f}, XFER_OP(xferCoord3D)),
        roundTrip("int coord3D", 12, ICoord3D{-1, 2, INT32_MAX}, XFER_OP(xferIntCoord3D)),
        roundTrip("coord3D pair", 24, Region3D{{1, 2, 3}, {4, 5, 6}}, XFER_OP(xferCoord3DPair)),
        roundTrip("int coord3D pair", 24, IRegion3D{{-1, -2, -3}, {4, 5, 6}}, XFER_OP(xferIntCoord3DPair)),
        roundTrip("coord2D", 8, Coord2D{0.25f, -8.0f}, XFER_OP(xferCoord2D)),
        roundTrip("int coord2D", 8, ICoord2D{7, -7}, XFER_OP(xferIntCoord2D)),
        roundTrip("coord2D pair", 16, Region2D{{1, 2}, {3, 4}}, XFER_OP(xferCoord2DPair)),
        roundTrip("int coord2D pair", 16, IRegion2D{{1, 2}, {3, 4}}, XFER_OP(xferIntCoord2DPair)),
        roundTrip("real range", 8, RealRange{-3.0f, 9.5f}, XFER_OP(xferRealRange)),
        roundTrip("color", 4, Color{0xFF102030}, XFER_OP(xferColor)),
        roundTrip("RGB color", 12, RGBColor{0.1f, 0.2f, 0.3f}, XFER_OP(xferRGBColor)),
        roundTrip("real color4", 16, RGBAColorReal{0.1f, 0.2f, 0.3f, 0.4f}, XFER_OP(xferRealColor4)),
        roundTrip("int color4", 16, RGBAColorInt{1, 2, 3, 0xFFFFFFFF}, XFER_OP(xferIntColor4)),
        roundTrip("object id", 4, ObjectID{0xC0FFEE}, XFER_OP(xferObjectID)),
        roundTrip("drawable id", 4, DrawableID{42}, XFER_OP(xferDrawableID)),
        roundTrip("object id vector", 3 + 3 * 4, ObjectIDVector{ObjectID{1}, ObjectID{2}, ObjectID{0xFFFFFFFF}},
                  XFER_OP(xferObjectIDVector)),
        roundTrip("empty object id vector", 3, ObjectIDVector{}, XFER_OP(xferObjectIDVector)),
        roundTrip("object id list", 3 + 2 * 4, ObjectIDList{ObjectID{9}, ObjectID{3}}, XFER_OP(xferObjectIDList)),
        roundTrip("int list", 3 + 3 * 4, IntList{-1, 0, 7}, [](Xfer& x, IntList& v) { x.xferIntList(&v); }),
        roundTrip("science", 1 + 13, rank, XFER_OP(xferScience)),
        roundTrip("science vector", 3 + (1 + 13) + (1 + 12), ScienceVec{rank, bomb}, XFER_OP(xferScienceVector)),
        roundTrip("kind-of", 1 + 1 + 8, KindOfType{2}, XFER_OP(xferKindOf)),
        roundTrip("upgrade mask", 3 + (1 + 13) + (1 + 13) + (1 + 12), allThree, XFER_OP(xferUpgradeMask)),
        roundTrip("user bytes", 5, std::array<uint8_t, 5>{0, 1, 0xFE, 0xFF, 7},
                  [](Xfer& x, std::array<uint8_t, 5>& v) { x.xferUser(v.data(), 5); }),
        roundTrip("matrix3D", 1 + 48, sampleMatrix(), XFER_OP(xferMatrix3D)),
        roundTrip("map name", 1 + 22, AsciiString("maps\\alpine\\alpine.map"), XFER_OP(xferMapName)),
        roundTrip("marker label", 0, 0, [](Xfer& x, int&) { x.xferMarkerLabel("MARKER:Objects"); }),
    };
}

class XferFileRoundTrip : public ::testing::Test {
protected:
    XferFileRoundTrip() { ensureNameKeyGenerator(); }

    static void ensureNameKeyGenerator()
    {
        // A function-local static lives until the program exits, so the global pointer stays valid
        // from one test to the next.
        static NameKeyGenerator generator;
        // A generator that is already installed is kept, and with it the keys it has given out.
        if (TheNameKeyGenerator == nullptr) {
            TheNameKeyGenerator = &generator;
        }
    }

    Tests::TempFolder folder;
    ScopedXferServices services;
};

TEST_F(XferFileRoundTrip, EachOperationGivesBackItsInputWithItsEncodedSize)
{
    for (RoundTripCase& testCase : allCases(services.fake)) {
        SCOPED_TRACE(testCase.name);
        // Each case reuses this path, so the size check also depends on open discarding the longer
        // file of an earlier case.
        const std::string path = folder.path("case.bin");
        XferSave save;
        save.open(path.c_str());
        testCase.save(save);
        // The file is closed before its size is read and before XferLoad opens it.
        save.close();
        EXPECT_EQ(static_cast<int64_t>(readBytes(path).size()), testCase.fileBytes);

        XferLoad load;
        load.open(path.c_str());
        testCase.loadAndCheck(load);
        // The load consumed exactly what the save wrote.
        uint8_t extra = 0;
        // The value check alone would miss a load that stops short; here one more byte must not be
        // available.
        EXPECT_THROW(load.xferUnsignedByte(extra), XferStatus);
        load.close();
    }
}

TEST_F(XferFileRoundTrip, AllOperationsInOneFileLoadInSequence)
{
    std::vector<RoundTripCase> cases = allCases(services.fake);
    const std::string path = folder.path("all.bin");
    int64_t expectedBytes = 0;
    {
        XferSave save;
        save.open(path.c_str());
        for (RoundTripCase& testCase : cases) {
            testCase.save(save);
            expectedBytes += testCase.fileBytes;
        }
        save.close();
    }
    EXPECT_EQ(static_cast<int64_t>(readBytes(path).size()), expectedBytes);

    XferLoad load;
    load.open(path.c_str());
    for (RoundTripCase& testCase : cases) {
        // There is no trace scope in this loop; a failed comparison is identified by the name that
        // roundTrip put into its message.
        testCase.loadAndCheck(load);
    }
    load.close();
}

TEST_F(XferFileRoundTrip, NumbersAreLittleEndianAndStringsCarryALengthByte)
{
    const std::string path = folder.path("bytes.bin");
    XferSave save;
    save.open(path.c_str());
    // Four different bytes make the order visible in the file.
    int32_t number = 0x01020304;
    save.xferInt(number);
    AsciiString text("ab");
    save.xferAsciiString(text);
    // One UTF-16 unit whose low byte 0x41 differs from its high byte 0x01; the length byte before
    // it counts units, so it is 1.
    UnicodeString wide(u"\u0141");
    save.xferUnicodeString(wide);
    bool flag = true;
    save.xferBool(flag);
    save.close();

    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{4, 3, 2, 1, 2, 'a', 'b', 1, 0x41, 0x01, 1}));
}

} // namespace
