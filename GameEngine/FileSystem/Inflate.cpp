/*
 * Inflates one deflate or zlib stream into a buffer that grows with the output, and accepts it
 * only if it yields exactly the claimed size. Cheap checks of the claim come first, then a loop
 * alternates between growing the buffer, inflating into it and judging the result. The caller's
 * pointer is set only on full success, so a failure leaves it as it was. The stream wrapper
 * releases zlib's state on each early return.
 */
#include "GameEngine/FileSystem/Inflate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

namespace {

constexpr std::size_t FirstStepBytes = std::size_t(1) << 20;

bool fail(std::string* reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

// A zlib stream ended on every path.
struct InflateStream {
    z_stream stream{};
    bool ready = false;
    explicit InflateStream(InflateFormat format)
    {
        // Negative window bits tell zlib to expect raw deflate data, without the zlib header and
        // checksum.
        ready = inflateInit2(&stream, format == InflateFormat::RawDeflate ? -MAX_WBITS : MAX_WBITS) == Z_OK;
    }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&stream);
    }
    // A copy would end the same zlib state twice.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

} // namespace

bool inflateBounded(const void* packed, std::size_t packedBytes, std::size_t size, InflateFormat format,
                    std::string_view magic, std::unique_ptr<char[]>& out, std::string* reason)
{
    if (size > MaxInflatedBytes)
        return fail(reason, "inflates to more than 512 MiB");
    // 100 packed bytes may claim at most 100 x 1,032 + 64 = 103,264 bytes; a claim of 103,265 is
    // refused here, before any allocation.
    if (!fitsDeflateRatio(packedBytes, size))
        return fail(reason, "claims more than deflate can expand its data to");
    if (magic.size() > size)
        return fail(reason, "too short for its format");

    InflateStream inflater(format);
    if (!inflater.ready)
        return fail(reason, "out of memory");
    z_stream& stream = inflater.stream;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(packed));
    stream.avail_in = static_cast<uInt>(packedBytes); // packed data of archives and files stays below 4 GiB

    std::size_t capacity = std::min(size, FirstStepBytes);
    // At least one byte is allocated, so a claimed size of 0 still has a buffer to hand out.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity > 0 ? capacity : 1]);
    if (!buffer)
        return fail(reason, "out of memory");
    std::size_t produced = 0;
    bool magicChecked = magic.empty();
    for (;;) {
        // Grows only when the buffer is full: a claim of 5 MiB goes through 1, 2, 4 and 5 MiB.
        if (produced == capacity && capacity < size) {
            const std::size_t grown = std::min(size, capacity * 2);
            std::unique_ptr<char[]> larger(new (std::nothrow) char[grown]);
            if (!larger)
                return fail(reason, "out of memory");
            std::memcpy(larger.get(), buffer.get(), produced);
            buffer = std::move(larger);
            capacity = grown;
        }
        // Output one more byte than the claim allows room for, to notice data that runs longer.
        char spare = 0;
        // After the growth step above, full means that all claimed bytes are out. The extra round
        // is also needed for valid data, as zlib may still have to consume the end of the stream
        // without producing output.
        const bool full = produced == capacity;
        stream.next_out = reinterpret_cast<Bytef*>(full ? &spare : buffer.get() + produced);
        stream.avail_out = full ? 1u : static_cast<uInt>(std::min<std::size_t>(capacity - produced, 1u << 30));
        const uInt before = stream.avail_out;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t got = before - stream.avail_out;
        if (full && got > 0)
            return fail(reason, "inflates to more than its size says");
        produced += got;
        if (!magicChecked && produced >= magic.size()) {
            if (std::memcmp(buffer.get(), magic.data(), magic.size()) != 0)
                return fail(reason, "does not begin with its format's magic");
            magicChecked = true;
        }
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only says that zlib could not go further with the space or input it had, so
        // it is tolerated as long as this round produced bytes.
        if (result != Z_OK && !(result == Z_BUF_ERROR && got > 0))
            return fail(reason, "damaged compressed data");
        if (got == 0 && stream.avail_in == 0)
            return fail(reason, "damaged compressed data"); // the data ends before the stream does
    }
    // The stream ended properly but short of the claim; running past it was caught in the loop.
    if (produced != size)
        return fail(reason, "inflates to another size than it says");
    if (!magicChecked)
        return fail(reason, "does not begin with its format's magic");
    out = std::move(buffer);
    return true;
}
