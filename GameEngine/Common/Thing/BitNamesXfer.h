#pragma once
// Bit sets saved by name, so that a renumbering of the names never misreads an older save.

#include <cstdint>

class ModelConditionFlags;
class Xfer;

// Version 1; saving: the count of set bits (int) and each set bit's name in bit order; loading: the
// set cleared, then the count and the names (matched ignoring case; an unknown name is
// XFER_STATUS_READ_FAILED); CRC: `crcBytes` raw. Another mode is XFER_STATUS_BAD_MODE.
void xferBitsByName(Xfer& xfer, uint64_t* words, int32_t bitCount, const char* const* names, const void* crcBytes,
                    int32_t crcSize);

// A model-condition set in this form (the drawable's, and the sets that modules keep); in a CRC
// both 64-bit words.
void xferModelConditionFlags(ModelConditionFlags& flags, Xfer& xfer);
