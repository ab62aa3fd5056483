// A terrain tile file (DDS or TGA) from arbitrary bytes: counted, decoded and cut into the tiles of
// a class one to four tiles wide, which are then resized; the header read that sizes a texture
// pack's entry runs on the same bytes. The input's length picks the reduction (0 or 2) and the class
// width, so each input decodes its image twice rather than ten times and the bytes of the file stay
// the file's own.
#include "GameEngine/FileSystem/TexturePackIndex.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TileData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TexturePackIndex::Entry entry;
    TexturePackIndex::imageSize("Art/Terrain/Fuzz.tga", bytes, entry);
    TileFile::forFile("Art/Terrain/Fuzz.tga", bytes);
    const int32_t reduction = (size & 1) != 0 ? 2 : 0;
    const int32_t width = 1 + static_cast<int32_t>((size >> 1) % 4);
    const TileFile file(reduction);
    bool half = false;
    file.countTiles(bytes, &half, 2);
    TileImage image;
    std::string reason;
    file.decode(bytes, image, reason, 3);
    TileTable table;
    if (file.readTiles(bytes, table, 1024 - width * width, width, width * width, reason)) {
        std::vector<TileData*> tiles;
        for (auto& tile : table)
            if (tile != nullptr)
                tiles.push_back(tile.get());
        resizeTiles(tiles, width % 2 == 0, 64);
        table[1023]->meanColor();
    }
    return 0;
}
