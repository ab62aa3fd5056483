// XferLoad over arbitrary files. The first byte gives the length of an operation script taken from
// the front of the input; the rest is the file. Each script byte picks one load operation, so the
// fuzzer reaches every reader (blocks, skips, strings, containers, names) in any order. A thrown
// XferStatus ends the run; anything else (a crash, a sanitizer report, a hang) is a finding.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferServices.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Turns each input into a scratch file plus a sequence of reads run on one XferLoad, so blocks
// opened by one step carry over to the next. The entry point installs a name key generator and a
// stub of the services through global pointers, writes and opens the file, then hands the script
// bytes to runOperation one at a time. Values read are mostly discarded; skip lengths and the
// snapshot's version are what steer later reads.
class FuzzServices : public XferServices {
public:
    const char* const* kindOfNames() const override { return NAMES; }
    void forEachUpgradeTemplate(
        const std::function<void(const AsciiString&, const UpgradeMaskType&)>& visit) const override
    {
        visit("Upgrade_A", UpgradeMaskType{{1, 0}});
    }
    // Must agree with forEachUpgradeTemplate: the one name listed there is found here with the
    // same mask, and other names leave the mask untouched.
    bool findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const override
    {
        if (name == "Upgrade_A") {
            mask = UpgradeMaskType{{1, 0}};
            return true;
        }
        return false;
    }
    AsciiString userDataFolder() const override { return "C:\\User\\"; }
    // Keeps no reference, because the snapshot of operation 21 is a local that is gone before the
    // next operation.
    void addPostProcessSnapshot(Snapshot&) override {}

    // The null entry marks the end, since kindOfNames() returns a bare pointer without a count.
    static constexpr const char* NAMES[] = {"OBSTACLE", "SELECTABLE", nullptr};
};

class FuzzSnapshot : public Snapshot {
public:
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 3;
        xfer.xferVersion(version, 3);
        xfer.xferInt(value);
        // A version 1 record holds just the integer; reading a name there would consume bytes
        // belonging to whatever follows.
        if (version >= 2) {
            xfer.xferAsciiString(name);
        }
    }
    void loadPostProcess() override {}
    int32_t value = 0;
    AsciiString name;
};

// The remainder makes every script byte valid: 47 gives 23, the one value left to the default
// case.
void runOperation(XferLoad& load, uint8_t op)
{
    switch (op % 24) {
    case 0: {
        // The block stays open, so later operations read inside it or nest another until operation
        // 2 ends it.
        int32_t size = load.beginBlock();
        (void)size;
        break;
    }
    case 1: load.skip(load.beginBlock()); break;
    case 2: load.endBlock(); break;
    case 3: {
        int32_t v = 0;
        load.xferInt(v);
        // The distance comes straight from the file, so it can be negative or far larger than the
        // file.
        load.skip(v);
        break;
    }
    case 4: {
        XferVersion v = 1;
        load.xferVersion(v, 4);
        break;
    }
    case 5: {
        int64_t v = 0;
        load.xferInt64(v);
        break;
    }
    case 6: {
        bool v = false;
        load.xferBool(v);
        break;
    }
    case 7: {
        AsciiString v;
        load.xferAsciiString(v);
        break;
    }
    case 8: {
        UnicodeString v;
        load.xferUnicodeString(v);
        break;
    }
    case 9: {
        ObjectIDVector v;
        load.xferObjectIDVector(v);
        break;
    }
    case 10: {
        ObjectIDList v;
        load.xferObjectIDList(v);
        break;
    }
    case 11: {
        IntList v;
        load.xferIntList(&v);
        break;
    }
    case 12: {
        ScienceType v = SCIENCE_INVALID;
        load.xferScience(v);
        break;
    }
    case 13: {
        // Starts filled, unlike the other containers here, so the load also meets a destination
        // with old elements.
        ScienceVec v{1, 2};
        load.xferScienceVector(v);
        break;
    }
    case 14: {
        KindOfType v = 0;
        load.xferKindOf(v);
        break;
    }
    case 15: {
        UpgradeMaskType v;
        load.xferUpgradeMask(v);
        break;
    }
    case 16: {
        Matrix3D v;
        load.xferMatrix3D(v);
        break;
    }
    case 17: {
        AsciiString v;
        load.xferMapName(v);
        break;
    }
    case 18: {
        Region3D v;
        load.xferCoord3DPair(v);
        break;
    }
    case 19: {
        RGBAColorInt v;
        load.xferIntColor4(v);
        break;
    }
    case 20: {
        uint8_t v[7];
        load.xferUser(v, sizeof(v));
        break;
    }
    case 21: {
        FuzzSnapshot v;
        load.xferSnapshot(&v);
        break;
    }
    case 22: {
        uint16_t v = 0;
        load.xferUnsignedShort(v);
        break;
    }
    default: {
        float v = 0;
        load.xferReal(v);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NameKeyGenerator generator;
    static FuzzServices services;
    TheNameKeyGenerator = &generator;
    TheXferServices = &services;
    // One scratch file per process, removed when the fuzzer exits.
    struct ScratchFile {
        // The process id keeps fuzzers running in parallel from overwriting each other's file.
        std::string path = "/tmp/xfer-load-fuzz-" + std::to_string(getpid()) + ".bin";
        ~ScratchFile() { std::remove(path.c_str()); }
    };
    static const ScratchFile scratch;
    const std::string& path = scratch.path;

    // Must come before data[0] is read and before size - 1, which would wrap around at zero.
    if (size == 0) {
        return 0;
    }
    // Capped at the bytes present: with 10 bytes, a first byte of 4 leaves a 5-byte file, while
    // 200 gives 9 operations and an empty file.
    const size_t scriptLength = data[0] < size - 1 ? data[0] : size - 1;
    const uint8_t* script = data + 1;
    const uint8_t* file = script + scriptLength;
    const size_t fileLength = size - 1 - scriptLength;

    // Opening with "wb" truncates, so no tail of a longer earlier input remains.
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        if (fileLength > 0) {
            std::fwrite(file, 1, fileLength, out);
        }
        // Closing flushes the buffered bytes before XferLoad opens the same path.
        std::fclose(out);
    } else {
        return 0;
    }

    // Declared outside the try: when an operation throws, close() is skipped and the object is
    // destroyed with its blocks as they stood.
    XferLoad load;
    try {
        load.open(path.c_str());
        for (size_t i = 0; i < scriptLength; ++i) {
            runOperation(load, script[i]);
        }
        load.close();
    } catch (XferStatus) {
        // the expected outcome for damaged input
    } catch (SaveCode) {
        // a block not read exactly to its end
    }
    return 0;
}
