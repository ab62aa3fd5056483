/*
 * Moves a bit set through an Xfer as a list of names, with the Xfer's mode choosing between
 * writing, reading and checksumming. xferModelConditionFlags runs the same routine on a local copy
 * of the two words and writes the result back only after a load, so a load that throws leaves the
 * caller's flags as they were.
 */
#include "GameEngine/Common/Thing/BitNamesXfer.h"

#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Settings/Xfer.h"

void xferBitsByName(Xfer& xfer, uint64_t* words, int32_t bitCount, const char* const* names, const void* crcBytes,
                    int32_t crcSize)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    switch (xfer.mode()) {
    case XFER_MODE_SAVE: {
        int32_t count = 0;
        // The count precedes the names in the stream, hence two passes. Bit 70 is bit 6 of word 1,
        // and its name is names[70].
        for (int32_t bit = 0; bit < bitCount; ++bit)
            if ((words[bit / 64] >> (bit % 64)) & 1u)
                ++count;
        xfer.xferInt(count);
        for (int32_t bit = 0; bit < bitCount; ++bit)
            if ((words[bit / 64] >> (bit % 64)) & 1u) {
                AsciiString name(names[bit]);
                xfer.xferAsciiString(name);
            }
        break;
    }
    case XFER_MODE_LOAD: {
        for (int32_t word = 0; word < (bitCount + 63) / 64; ++word)
            words[word] = 0;
        int32_t count = 0;
        xfer.xferInt(count);
        if (count < 0)
            throw XFER_STATUS_READ_FAILED;
        for (int32_t i = 0; i < count; ++i) {
            AsciiString name;
            xfer.xferAsciiString(name);
            int32_t found = -1;
            // Searches up to the null that has to end `names`, not up to bitCount; a name found
            // beyond the set is refused below before it can index past `words`. A repeated name
            // just sets its bit again.
            for (int32_t bit = 0; names[bit] != nullptr; ++bit)
                if (name.compareNoCase(names[bit]) == 0) {
                    found = bit;
                    break;
                }
            if (found < 0 || found >= bitCount)
                throw XFER_STATUS_READ_FAILED;
            words[found / 64] |= uint64_t{1} << (found % 64);
        }
        break;
    }
    case XFER_MODE_CRC: xfer.xferUser(const_cast<void*>(crcBytes), crcSize); break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}

void xferModelConditionFlags(ModelConditionFlags& flags, Xfer& xfer)
{
    uint64_t conditions[2] = {flags.words()[0], flags.words()[1]};
    xferBitsByName(xfer, conditions, MODEL_CONDITION_COUNT, ModelConditionNames, conditions, sizeof(conditions));
    if (xfer.mode() == XFER_MODE_LOAD) {
        flags.clear();
        for (int bit = 0; bit < MODEL_CONDITION_COUNT; ++bit)
            if ((conditions[bit / 64] >> (bit % 64)) & 1u)
                flags.set(bit);
    }
}
