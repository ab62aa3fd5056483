/*
 * Reads a Targa file in two stages. Open fetches the file, decodes and checks the header, and
 * leaves the file open so that the caller can look at or adjust the header. Load then takes its
 * sizes from that header, reads or skips the palette, and copies the pixels raw or unpacks them
 * from run-length packets. Close gives back only the file: image and palette stay usable after it.
 */
#include "BaseLib/TargaImage.h"

#include "BaseLib/File.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int HeaderSize = 18;

// Low byte first, whatever the machine's own order: bytes 0x40 0x01 give 320.
uint16_t getU16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}

bool isPaletteDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

int TargaImage::Open(const char* fileName, int mode)
{
    Close();
    if (mode == TGA_CLOSE)
        return 0;
    if (mode != TGA_READMODE && mode != TGA_READHEADER)
        return TGAERR_NOTSUPPORTED;
    // Remembered so that Close hands the file back to the factory it came from.
    Factory = &Current_File_Factory();
    File = Factory->Get_File(fileName);
    if (!File || !File->Open(FileClass::READ)) {
        Close();
        return TGAERR_OPEN;
    }
    uint8_t raw[HeaderSize];
    if (File->Read(raw, HeaderSize) != HeaderSize) {
        Close();
        return TGAERR_READ;
    }
    // Decoded field by field because the struct's layout differs from the file's: CMapStart is at
    // file offset 3, but a uint16_t member is aligned to an even offset.
    Head.IDLength = raw[0];
    Head.ColorMapType = raw[1];
    Head.ImageType = raw[2];
    Head.CMapStart = getU16(raw + 3);
    Head.CMapLength = getU16(raw + 5);
    Head.CMapDepth = raw[7];
    Head.XOffset = getU16(raw + 8);
    Head.YOffset = getU16(raw + 10);
    Head.Width = getU16(raw + 12);
    Head.Height = getU16(raw + 14);
    Head.PixelDepth = raw[16];
    Head.ImageDescriptor = raw[17];
    const int checked = Check_Header();
    if (checked != 0 || File->Seek(HeaderSize + Head.IDLength, SEEK_SET) != HeaderSize + Head.IDLength) {
        Close();
        return checked != 0 ? checked : TGAERR_READ;
    }
    return 0;
}

int TargaImage::Check_Header() const
{
    if (Head.ColorMapType > 1 || (Head.ColorMapType == 1 && (!isPaletteDepth(Head.CMapDepth) || Head.CMapLength == 0)))
        return TGAERR_NOTSUPPORTED;
    if (Head.Width == 0 || Head.Height == 0 || Head.Width > MAX_SIDE || Head.Height > MAX_SIDE)
        return TGAERR_NOTSUPPORTED;
    // The limit also keeps the byte counts within the int that Read takes. 8192 x 8192 at 4 bytes
    // is exactly 256 MiB and still passes.
    if (int64_t(Head.Width) * Head.Height * Bytes_Per_Pixel() > MAX_IMAGE_BYTES)
        return TGAERR_NOTSUPPORTED;
    // Clearing bit 3 folds the run-length types 9, 10 and 11 onto 1, 2 and 3.
    switch (Head.ImageType & ~8) {
    case 1: // colour-mapped
        return Head.ColorMapType == 1 && Head.PixelDepth == 8 ? 0 : TGAERR_NOTSUPPORTED;
    case 2: // true colour
        return isPaletteDepth(Head.PixelDepth) ? 0 : TGAERR_NOTSUPPORTED;
    case 3: // grey
        return Head.PixelDepth == 8 ? 0 : TGAERR_NOTSUPPORTED;
    default: return TGAERR_NOTSUPPORTED;
    }
}

void TargaImage::Close()
{
    if (File) {
        File->Close();
        Factory->Return_File(File);
    }
    File = nullptr;
    Factory = nullptr;
}

void TargaImage::Set_Palette_Buffer(void* buffer)
{
    Palette = static_cast<uint8_t*>(buffer);
    PaletteIsCallers = buffer != nullptr;
    if (!PaletteIsCallers)
        Palette = OwnPalette.get();
}

int TargaImage::Load(const char* fileName, int what, bool invertImage)
{
    if (!Is_Open()) {
        const int opened = Open(fileName, TGA_READHEADER);
        if (opened != 0)
            return opened;
    }
    // Seeking here again lets a second Load on the same open file start from the same place.
    const int payload = HeaderSize + Head.IDLength;
    if (File->Seek(payload, SEEK_SET) != payload)
        return TGAERR_READ;
    // 256 entries of 24 bits take 768 bytes; 15-bit entries round up to 2 bytes each.
    const int paletteBytes = Head.ColorMapType == 1 ? Head.CMapLength * Palette_Entry_Bytes() : 0;
    if ((what & TGAF_PAL) && paletteBytes > 0) {
        if (!PaletteIsCallers) {
            OwnPalette.reset(new (std::nothrow) uint8_t[static_cast<size_t>(paletteBytes)]);
            if (!OwnPalette)
                return TGAERR_NOMEMORY;
            Palette = OwnPalette.get();
        }
        if (File->Read(Palette, paletteBytes) != paletteBytes)
            return TGAERR_READ;
    } else if (paletteBytes > 0 && File->Seek(paletteBytes, SEEK_CUR) != payload + paletteBytes) {
        return TGAERR_READ;
    }
    if (!(what & TGAF_IMAGE))
        return 0;
    const int result = Read_Pixels(int64_t(File->Size()) - payload - paletteBytes);
    // The reversal leaves the header bit as it was. Each Load reads the rows afresh in file order,
    // so loading again gives the same result.
    if (result == 0 && invertImage && (Head.ImageDescriptor & TGAF_TOPFIRST))
        Reverse_Rows();
    return result;
}

// Sizes are compared with the bytes left before anything is allocated. 640 x 480 run-length pixels
// of 3 bytes need at least 2400 packets of 4 bytes, so fewer than 9600 bytes left is an error.
int TargaImage::Read_Pixels(int64_t bytesLeft)
{
    const int bpp = Bytes_Per_Pixel();
    const int64_t pixels = int64_t(Head.Width) * Head.Height;
    const int64_t imageBytes = pixels * bpp;
    const bool runLength = (Head.ImageType & 8) != 0;
    // Raw data must all be there; a run-length packet of 1 + bpp bytes yields at most 128 pixels.
    if (bytesLeft <= 0 || (!runLength && bytesLeft < imageBytes) || (runLength && pixels > bytesLeft / (1 + bpp) * 128))
        return TGAERR_READ;
    Image.reset(new (std::nothrow) uint8_t[static_cast<size_t>(imageBytes)]);
    if (!Image)
        return TGAERR_NOMEMORY;
    uint8_t* const out = Image.get();
    if (!runLength)
        return File->Read(out, static_cast<int>(imageBytes)) == imageBytes ? 0 : TGAERR_READ;

    // Packets: a header byte (count = low 7 bits + 1; top bit = one pixel repeated, else count
    // pixels follow). A packet running past the last pixel is cut there.
    std::vector<uint8_t> data(static_cast<size_t>(std::min(bytesLeft, pixels * (1 + bpp))));
    // A short read is not an error yet: end marks what arrived, and the loop fails only if the
    // packets need more.
    const int got = File->Read(data.data(), static_cast<int>(data.size()));
    size_t in = 0;
    const size_t end = got > 0 ? static_cast<size_t>(got) : 0;
    int64_t done = 0;
    while (done < pixels) {
        if (in >= end)
            return TGAERR_READ;
        const uint8_t packet = data[in++];
        // With 10 pixels left, packet 0x8F asks for 16 and gets 10. The count is at least 1, so
        // the loop advances each time and done ends exactly at pixels.
        const int64_t count = std::min<int64_t>((packet & 0x7F) + 1, pixels - done);
        uint8_t* const target = out + done * bpp;
        if (packet & 0x80) {
            if (end - in < static_cast<size_t>(bpp))
                return TGAERR_READ;
            for (int64_t i = 0; i < count; ++i)
                std::memcpy(target + i * bpp, &data[in], static_cast<size_t>(bpp));
            in += static_cast<size_t>(bpp);
        } else {
            const size_t bytes = static_cast<size_t>(count * bpp);
            if (end - in < bytes)
                return TGAERR_READ;
            std::memcpy(target, &data[in], bytes);
            in += bytes;
        }
        done += count;
    }
    return 0;
}

void TargaImage::Reverse_Rows()
{
    const size_t rowBytes = static_cast<size_t>(Head.Width) * static_cast<size_t>(Bytes_Per_Pixel());
    std::vector<uint8_t> row(rowBytes);
    // With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays where it is.
    for (int top = 0, bottom = Head.Height - 1; top < bottom; ++top, --bottom) {
        uint8_t* const a = Image.get() + top * rowBytes;
        uint8_t* const b = Image.get() + bottom * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}
