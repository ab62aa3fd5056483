#pragma once
// Reader of Targa images: colour-mapped (image type 1), true-colour (2) and grey (3) images and
// their run-length forms (9, 10, 11). Pixels and palette entries stay in the file's byte layout
// (blue, green, red[, alpha] for true colour; indices for colour-mapped; one byte for grey).
//
// Rows: descriptor bit 0x20 set means the file stores the top row first. With the invert flag,
// Load delivers the bottom row first: rows stored top first are reversed. A caller that wants the
// top row first toggles bit 0x20 of Header() between Open and Load.
//
// Files come through the renderer's file factory and are outside input: the header is checked, no
// buffer is allocated beyond what the file can fill, and damaged data gives an error code.

#include <cstdint>
#include <memory>

class FileClass;
class FileFactoryClass;

struct TGAHeader {
    uint8_t IDLength;
    uint8_t ColorMapType; // 0 none, 1 palette present
    uint8_t ImageType;    // 1, 2, 3, 9, 10, 11
    uint16_t CMapStart;   // first palette index
    uint16_t CMapLength;  // palette entries
    uint8_t CMapDepth;    // bits per palette entry: 15, 16, 24, 32
    uint16_t XOffset;
    uint16_t YOffset;
    uint16_t Width;
    uint16_t Height;
    uint8_t PixelDepth;      // bits per pixel: 8, 15, 16, 24, 32
    uint8_t ImageDescriptor; // bits 0-3 alpha bits, bit 5 (0x20) rows stored top first
};

enum TGAError {
    TGAERR_OPEN = -1,         // no such file, or it cannot be opened
    TGAERR_READ = -2,         // the file ends early or its run-length data is damaged
    TGAERR_NOTSUPPORTED = -3, // header of a kind this reader does not take
    TGAERR_NOMEMORY = -4,
};

class TargaImage {
public:
    enum { TGA_CLOSE = 0, TGA_READMODE = 1, TGA_READHEADER = 2 };
    enum { TGAF_IMAGE = 1, TGAF_PAL = 2 };
    enum { TGAF_TOPFIRST = 0x20 };
    static constexpr int MAX_SIDE = 16384;
    // Largest image (width x height x bytes per pixel) a header may ask for: a run-length file of a
    // few MiB could otherwise claim 1 GiB.
    static constexpr int64_t MAX_IMAGE_BYTES = int64_t(256) << 20;

    TargaImage() = default;
    ~TargaImage() { Close(); }
    TargaImage(const TargaImage&) = delete;
    TargaImage& operator=(const TargaImage&) = delete;

    // Mode 1 and 2 open the file for reading, read and check the 18-byte header and skip the
    // identification field; mode 0 closes. 0 on success, a TGAError on failure.
    int Open(const char* fileName, int mode);
    void Close();
    bool Is_Open() const { return File != nullptr; }

    // Reads what is asked for (TGAF_IMAGE pixels, TGAF_PAL palette), opening the file first when it
    // is not open and allocating the buffers that are missing. 0 on success, a TGAError on failure.
    int Load(const char* fileName, int what, bool invertImage);

    // The palette is read into the caller's buffer from now on; it must hold CMapLength entries of
    // (CMapDepth + 7) / 8 bytes. Null returns to a buffer of the reader's own.
    void Set_Palette_Buffer(void* buffer);

    TGAHeader& Header() { return Head; }
    const TGAHeader& Header() const { return Head; }
    const uint8_t* Get_Image() const { return Image.get(); }
    const uint8_t* Get_Palette() const { return Palette; }
    int Bytes_Per_Pixel() const { return (Head.PixelDepth + 7) / 8; }
    int Palette_Entry_Bytes() const { return (Head.CMapDepth + 7) / 8; }

private:
    int Check_Header() const;
    int Read_Pixels(int64_t bytesLeft);
    void Reverse_Rows();

    FileFactoryClass* Factory = nullptr;
    FileClass* File = nullptr;
    TGAHeader Head = {};
    std::unique_ptr<uint8_t[]> Image;
    std::unique_ptr<uint8_t[]> OwnPalette;
    uint8_t* Palette = nullptr;
    bool PaletteIsCallers = false;
};
