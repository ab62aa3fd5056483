// The shroud texture (levels to texels, the border fill, reset and device resets, maps larger than
// the device's textures) and the tessellation mask (the all-clear mask, water falloff, stamps,
// road and bridge segments, the evaluation rhythm and the diagnostic line).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTessellationMask.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "Renderer/YY3D2/Common/CapabilitySink.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/TempFolder.h"

namespace {

// Image surfaces are 16-bit pictures the test can read; texture levels too. Copy_Rects copies
// texels and counts every texel that would land outside its destination.
class ShroudBackend final : public RecordingBackend {
public:
    // A 16-bit image kept in rows of width texels without padding, so texel (x, y) is at y * width
    // + x. One type serves both image surfaces and texture levels, which lets Copy_Rects treat
    // source and destination alike.
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint16_t> texels;
    };
    CoreSurface* Create_Image_Surface(uint32_t width, uint32_t height, uint32_t) override
    {
        // The handle is an invented address that serves as a key into pictures. The counter goes
        // up before use, so the first handle is 0x100010 and each later one is 16 higher, which
        // keeps them distinct.
        auto* handle = reinterpret_cast<CoreSurface*>(uintptr_t(0x100000) + 16 * ++made);
        Picture& p = pictures[handle];
        p.width = int32_t(width);
        p.height = int32_t(height);
        // The filler makes a texel nobody wrote stand out: it matches neither white nor a grey
        // border level, so a comparison with either fails.
        p.texels.assign(size_t(width) * height, 0xDEAD);
        return handle;
    }
    YY3DResult Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT*, uint32_t) override
    {
        auto found = pictures.find(surface);
        if (found == pictures.end())
            return YY3D_ERR_INVALIDCALL;
        // The lock hands out the vector's own memory and ignores the rectangle, so writes land in
        // the picture at once and Unlock_Surface has nothing to copy back. The pitch is in bytes,
        // two per texel.
        locked->bits = found->second.texels.data();
        locked->pitch = found->second.width * 2;
        return YY3D_OK;
    }
    YY3DResult Unlock_Surface(CoreSurface*) override { return YY3D_OK; }
    // The picture stays in the map after its surface is released, so a test can still read the
    // texels afterwards.
    void Release_Surface(CoreSurface*) override {}
    YY3DResult Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface) override
    {
        if (textures.count(texture) == 0)
            return YY3D_ERR_INVALIDCALL;
        *surface = Level_Surface(texture, level);
        Picture& p = pictures[*surface];
        // A level gets its picture the first time it is asked for; later calls find texels there
        // and keep them, so uploads build on each other. The size is that of the whole texture,
        // whatever the level.
        if (p.texels.empty()) {
            p.width = int32_t(Texture(texture).width);
            p.height = int32_t(Texture(texture).height);
            p.texels.assign(size_t(p.width) * p.height, 0xDEAD);
        }
        return YY3D_OK;
    }
    void Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                    const YY3DPoint* points) override
    {
        // Both surfaces must already have a picture: at() throws for an unknown handle instead of
        // making an empty one.
        Picture& from = pictures.at(source);
        Picture& to = pictures.at(destination);
        for (uint32_t i = 0; i < count; ++i) {
            // The copy is recorded before its texels move and in call order, which is what the
            // device reset test relies on to tell border copies from the cell copy.
            copies.push_back({rects[i], points[i], destination});
            for (int32_t y = rects[i].top; y < rects[i].bottom; ++y)
                for (int32_t x = rects[i].left; x < rects[i].right; ++x) {
                    const int32_t dx = points[i].x + x - rects[i].left;
                    const int32_t dy = points[i].y + y - rects[i].top;
                    // A texel that misses the destination is counted and dropped. Without this
                    // check a negative or too large dx could run into a neighbouring row or past
                    // the vector, and the test could not report it.
                    if (dx < 0 || dy < 0 || dx >= to.width || dy >= to.height) {
                        ++outside;
                        continue;
                    }
                    to.texels[size_t(dy) * to.width + dx] = from.texels[size_t(y) * from.width + x];
                }
        }
    }
    YY3DResult Test_Device() override { return YY3D_OK; }
    // The picture of the first texture made.
    const Picture& texturePicture() { return pictures.at(Level_Surface(textures.begin()->first, 0)); }

    // One rectangle of a Copy_Rects call: rect is the source area, with right and bottom
    // exclusive, and at is where its top left corner lands in the destination.
    struct Copy {
        RECT rect;
        YY3DPoint at;
        CoreSurface* destination;
    };
    std::map<CoreSurface*, Picture> pictures;
    std::vector<Copy> copies;
    int outside = 0;
    uintptr_t made = 0;
};

// Puts its own settings and back end into the global slots for one test and takes them out again.
// The map is declared before the shroud that is initialised from it, so it is also destroyed after
// it.
class ShroudTextureTest : public ::testing::Test {
protected:
    ShroudTextureTest() : previous(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        // Image surfaces are made once the render core has a device (never read through).
        backend.device = reinterpret_cast<GpuDevice*>(uintptr_t(0x10));
        RenderDevice::Set_Render_Backend(&backend);
    }
    ~ShroudTextureTest() override
    {
        // The shroud has to go while the back end is still set. Left to the member destructors, it
        // would be destroyed after this body, when the render device no longer has one.
        shroud.reset();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = previous;
    }
    // A map whose playable part is `cellsX` x `cellsY` shroud cells of 10 units (border 2).
    void makeShroud(int32_t cellsX, int32_t cellsY)
    {
        // The border takes two corners on each side and n cells need n + 1 corners, hence the 5.
        // For 5 cells the map has 10 corners, 6 of them playable.
        map = std::make_unique<WorldHeightMap>(cellsX + 5, cellsY + 5, 2);
        shroud = std::make_unique<Y3DShroud>();
        shroud->init(map.get(), 10.0f, 10.0f);
    }
    GlobalData global;
    GlobalData* previous;
    ShroudBackend backend;
    std::unique_ptr<WorldHeightMap> map;
    std::unique_ptr<Y3DShroud> shroud;
};

TEST_F(ShroudTextureTest, LevelsAreRaisedToTheShroudAlphaAndFullLevelIsWhite)
{
    // The alpha is a lower limit for the level, so 50 and 100 give the same texel. Level 100 times
    // the colour is 50, 25 and 100; cut to 5, 6 and 5 bits that is 6, 6 and 12, or 0x30CC. Level
    // 200 gives 12, 12 and 25, or 0x6199.
    global.shroudAlpha = 100;
    global.shroudColor = {0.5f, 0.25f, 1.0f};
    const struct {
        uint8_t level;
        uint16_t texel;
    } cases[] = {{50, 0x30CC}, {100, 0x30CC}, {200, 0x6199}, {255, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(Y3DShroud::levelTexel(c.level), c.texel) << int(c.level);
    global.shroudColor = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Y3DShroud::levelTexel(255), 0xFFFF) << "white whatever the shroud colour";
    // Level 10 is raised to 100, but a black shroud colour multiplies it to zero. Level 255 above
    // skips the colour altogether.
    EXPECT_EQ(Y3DShroud::levelTexel(10), 0x0000);
}

TEST_F(ShroudTextureTest, TheBorderFillsATextureWiderThanAMultipleOfTheCells)
{
    global.shroudAlpha = 0;
    global.shroudColor = {1.0f, 1.0f, 1.0f};
    makeShroud(5, 5);
    ASSERT_EQ(shroud->getCellsX(), 5);
    // Five cells and one border texel on each side make the 7. Cell x sits at texel x + 1, so the
    // cells fill texels 1 to 5 and the border has to cover 0, 6 and 7.
    ASSERT_EQ(shroud->getTextureWidth(), 8) << "7 rounded up to a power of two";
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            shroud->setShroudLevel(x, y, 255);
    // If these two were accepted, they would show as white at texel 6 and texel 0 of the first
    // cell row, where the loop below expects the border level.
    shroud->setShroudLevel(5, 0, 255); // outside the grid: ignored
    shroud->setShroudLevel(-1, 0, 255);
    shroud->setBorderShroudLevel(127);
    shroud->upload();
    const uint16_t border = Y3DShroud::levelTexel(127);
    const ShroudBackend::Picture& picture = backend.texturePicture();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool cell = x >= 1 && x <= 5 && y >= 1 && y <= 5;
            EXPECT_EQ(picture.texels[size_t(y) * 8 + x], cell ? 0xFFFF : border) << x << ", " << y;
        }
    EXPECT_EQ(backend.outside, 0);
}

TEST_F(ShroudTextureTest, TheGroundIsLeftUnshroudedOnlyWhereTheUploadedTextureIsWhiteTwoTexelsAround)
{
    global.shroudAlpha = 0;
    makeShroud(12, 12); // cells of 10 units, 12 of them uploaded each way
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            shroud->setShroudLevel(x, y, 255);
    EXPECT_FALSE(shroud->isClearOver(50.0f, 50.0f, 60.0f, 60.0f)) << "nothing uploaded yet";
    shroud->upload();
    // The rectangle is turned into cells, both ends included, and widened by two each way. 20 to
    // 95 is cells 2 to 9, widened to 0 to 11, which just fits the 12 cells. 10 to 20 starts at
    // cell 1 and widens to -1; 50 to 100 ends at cell 10 and widens to 12.
    const struct {
        float x0, y0, x1, y1;
        bool clear;
    } open[] = {{50.0f, 50.0f, 60.0f, 60.0f, true},
                {20.0f, 20.0f, 95.0f, 95.0f, true},
                {10.0f, 50.0f, 20.0f, 60.0f, false},  // reaches the border texel left of cell 0
                {50.0f, 50.0f, 100.0f, 60.0f, false}, // reaches past the last cell
                {60.0f, 50.0f, 50.0f, 60.0f, false}}; // an empty rectangle
    for (const auto& c : open)
        EXPECT_EQ(shroud->isClearOver(c.x0, c.y0, c.x1, c.y1), c.clear) << c.x0 << " .. " << c.x1;

    // A fogged cell changes nothing before the next upload; after it only what is two cells from it.
    shroud->setShroudLevel(8, 5, 100);
    // This rectangle widens to cells 0 to 5, well away from cell 8. It is refused all the same,
    // because one changed level makes the whole upload out of date.
    EXPECT_FALSE(shroud->isClearOver(20.0f, 20.0f, 30.0f, 30.0f)) << "the texture no longer matches the cells";
    shroud->upload();
    // Cells 4 to 5 widen to 2 to 7 and stop one short of the fogged cell 8.
    EXPECT_TRUE(shroud->isClearOver(40.0f, 50.0f, 50.0f, 59.0f));
    EXPECT_FALSE(shroud->isClearOver(40.0f, 50.0f, 60.0f, 59.0f)) << "cell 6 is two from the fogged cell 8";
    EXPECT_FALSE(shroud->isClearOver(95.0f, 75.0f, 99.0f, 79.0f))
        << "two cells around column 9 of row 7 reach the fogged cell";
    shroud->setShroudLevel(8, 5, 100); // the same level again: the upload stays current
    EXPECT_TRUE(shroud->isClearOver(40.0f, 50.0f, 50.0f, 59.0f));
    shroud->releaseTexture();
    EXPECT_FALSE(shroud->isClearOver(40.0f, 50.0f, 50.0f, 59.0f)) << "no texture";
}

TEST_F(ShroudTextureTest, AfterResetNothingHappensUntilInit)
{
    makeShroud(6, 6);
    shroud->reset();
    // After reset there is no source surface to write to, so setting a level and uploading must
    // both return quietly. The second init makes the same object usable again.
    shroud->setShroudLevel(1, 1, 255);
    shroud->upload();
    EXPECT_TRUE(backend.copies.empty());
    EXPECT_FALSE(shroud->hasSourceSurface());
    shroud->init(map.get(), 10.0f, 10.0f);
    shroud->setShroudLevel(1, 1, 255);
    // This reads the source image, which takes the level at once; the texture gets it with the
    // upload below.
    EXPECT_EQ(shroud->sourceTexel(1, 1), 0xFFFF);
    shroud->upload();
    EXPECT_FALSE(backend.copies.empty());
}

TEST_F(ShroudTextureTest, ADeviceResetRefillsTheBorderBeforeTheFirstUpload)
{
    makeShroud(6, 6);
    // The first upload also fills the border and cleans its dirty mark, so that the second one can
    // be measured alone.
    shroud->upload();
    backend.copies.clear();
    shroud->upload();
    ASSERT_EQ(backend.copies.size(), 1u) << "a clean border: the cells alone";
    shroud->releaseTexture();
    EXPECT_EQ(shroud->peekTexture(), nullptr);
    // A new texture has none of the old border in it, so reacquiring must mark the border dirty
    // even though its level did not change.
    ASSERT_TRUE(shroud->reacquireTexture());
    EXPECT_TRUE(shroud->isBorderDirty());
    backend.copies.clear();
    shroud->upload();
    ASSERT_GT(backend.copies.size(), 1u);
    // The six cell rows are source rows 0 to 5, and row 6 below them holds the border level to
    // copy from. The cells come last, so no border copy can cover them.
    EXPECT_EQ(backend.copies.front().rect.top, 6) << "the scratch row first";
    EXPECT_EQ(backend.copies.back().rect.top, 0) << "then the cells";
    EXPECT_EQ(backend.copies.back().at.x, 1);
}

TEST_F(ShroudTextureTest, CellsBeyondTheLargestTextureAreCutAndNeverWrittenOutside)
{
    uint32_t caps[DEVICE_CAPS_VALUE_COUNT] = {};
    for (uint32_t i = 0; i < DEVICE_CAPS_VALUE_COUNT; ++i)
        caps[i] = Device_Caps::Get_Value(i);
    uint32_t small[DEVICE_CAPS_VALUE_COUNT];
    std::memcpy(small, caps, sizeof(caps));
    small[Device_Caps::MAX_TEXTURE_WIDTH] = 8;
    small[Device_Caps::MAX_TEXTURE_HEIGHT] = 8;
    // The limits are shared by the whole program and must be in place before makeShroud picks the
    // texture size. Use only EXPECT until they are put back: a failing ASSERT would return early
    // and leave later tests with 8-texel textures.
    Device_Caps::Set_Device_Caps(small);
    makeShroud(10, 10);
    EXPECT_EQ(shroud->getTextureWidth(), 8);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            shroud->setShroudLevel(x, y, 255);
    shroud->upload();
    Device_Caps::Set_Device_Caps(caps);
    EXPECT_EQ(backend.outside, 0);
    const ShroudBackend::Picture& picture = backend.texturePicture();
    // Texel 0 is border, so texels 1 to 7 show cells 0 to 6 and cells 7 to 9 are cut. The far side
    // has no border texel left.
    EXPECT_EQ(picture.texels[7 * 8 + 7], 0xFFFF) << "the last texel shows a cell";
}

// ---- tessellation mask ----

// Water wherever `wet` says so; no ground.
class WaterLogic final : public TerrainLogic {
public:
    // The two height pointers are left unwritten, so code run against this class gets no water or
    // ground height from it.
    bool isUnderwater(float x, float y, float*, float*) const override { return wet(x, y); }
    std::function<bool(float, float)> wet = [](float, float) { return false; };
};

class TessellationMaskTest : public ::testing::Test {
protected:
    TessellationMaskTest() : previousGlobal(TheWritableGlobalData), previousLogic(TheTerrainLogic)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        map = std::make_unique<WorldHeightMap>(40, 40, 4);
    }
    ~TessellationMaskTest() override
    {
        // Map objects and water areas are in global lists, so those of one test would be stamped
        // into the mask of the next.
        MapObject::deleteMapObjects();
        PolygonTrigger::deleteTriggers();
        RenderDevice::Set_Render_Backend(nullptr);
        // Tests point TheTerrainLogic at a local WaterLogic that is already gone when this
        // destructor runs, so the pointer must be put back.
        TheTerrainLogic = previousLogic;
        TheWritableGlobalData = previousGlobal;
    }
    // Valid for masks 40 cells wide only. With a border of 4 and 10 units per cell, world x is at
    // column x / 10 + 4, so 100 is column 14.
    uint8_t cell(const std::vector<uint8_t>& mask, int32_t c, int32_t r) const { return mask[size_t(r) * 40 + c]; }
    // A water area around world point (x, y).
    void addPond(int32_t x, int32_t y)
    {
        auto* pond = new PolygonTrigger(4);
        pond->setWaterArea(true);
        for (const ICoord3D& corner : {ICoord3D{x - 2, y - 2, 10}, ICoord3D{x + 2, y - 2, 10},
                                       ICoord3D{x + 2, y + 2, 10}, ICoord3D{x - 2, y + 2, 10}})
            pond->addPoint(corner);
        PolygonTrigger::addPolygonTrigger(pond);
    }
    void addMapObject(float x, float y, const char* name, int32_t flags)
    {
        // The flags mark the ends of a pair: 0x2 and 0x4 start and end a road, 0x10 and 0x20 a
        // bridge. List order matters, since a start is joined to the end that follows it.
        MapObject::appendToList(new MapObject(Coord3D{x, y, 0.0f}, AsciiString(name), 0.0f, flags,
                                              MapObject::defaultProperties(), nullptr));
    }
    GlobalData global;
    GlobalData* previousGlobal;
    TerrainLogic* previousLogic;
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> map;
    TerrainTessellationMask mask;
};

TEST_F(TessellationMaskTest, NoFeaturesUploadOneClearMaskAndThenNothing)
{
    // Seventy calls span more than two of the 31-call evaluation periods, so a repeated upload of
    // an unchanged mask would show up here.
    for (int frame = 0; frame < 70; ++frame)
        mask.update(map.get(), nullptr, 0);
    ASSERT_EQ(backend.masksUploaded.size(), 1u);
    EXPECT_EQ(backend.Calls_Of(127)[0].args[0], 40u);
    EXPECT_EQ(backend.masksUploaded[0], std::vector<uint8_t>(40 * 40, 255));
}

TEST_F(TessellationMaskTest, WaterFallsOffOverFourCellsAndADiscOverElevenUnits)
{
    WaterLogic logic;
    TheTerrainLogic = &logic;
    // Cell (14, 14) is world point (100, 100).
    logic.wet = [](float x, float y) { return x == 100.0f && y == 100.0f; };
    addPond(100, 100);
    mask.buildBase(map.get());
    EXPECT_EQ(mask.underwaterCells(), 1);
    const std::vector<uint8_t>& base = mask.baseMask();
    // Up to two cells from the water the value is 0, then it rises to 255 at four: (distance - 2)
    // / 2 x 255, rounded. Offset (1, 2) is 2.236 cells away and gives 30; (3, 3) is 4.243 away and
    // is held at 255.
    const struct {
        int dx, dy;
        uint8_t value;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {1, 2, 30}, {2, 2, 106}, {0, 3, 128}, {2, 3, 205}, {0, 4, 255}, {3, 3, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(cell(base, 14 + c.dx, 14 + c.dy), c.value) << c.dx << ", " << c.dy;

    mask.stampDisc(0.0f, 0.0f, 15.0f); // world (0, 0) is cell (4, 4)
    // Stamps stay 0 for the first 3 units outside their edge and then rise over 8 units. Five
    // units outside is 2/8 x 255, or 64, and from 11 units on the mask is clear.
    EXPECT_EQ(cell(mask.baseMask(), 6, 4), 64) << "5 units outside the disc";
    EXPECT_EQ(cell(mask.baseMask(), 5, 4), 0) << "inside the disc";
    EXPECT_EQ(cell(mask.baseMask(), 7, 4), 255) << "15 units outside";
}

TEST_F(TessellationMaskTest, RoadsAndBridgesFormSegmentsInOrderOnly)
{
    // An unknown road type: half-width 4, so 7 units off the line is 4/8 x 255.
    addMapObject(0.0f, 50.0f, "NoSuchRoad", 0x2);
    addMapObject(200.0f, 50.0f, "NoSuchRoad", 0x4);
    // End before start: no segment.
    addMapObject(0.0f, 150.0f, "NoSuchRoad", 0x4);
    addMapObject(200.0f, 150.0f, "NoSuchRoad", 0x2);
    // A bridge: half-width 30.
    addMapObject(100.0f, 250.0f, "Bridge", 0x10);
    addMapObject(100.0f, 300.0f, "Bridge", 0x20);
    mask.buildBase(map.get());
    EXPECT_EQ(mask.segments(), 2);
    const std::vector<uint8_t>& base = mask.baseMask();
    // Row of world y 50 is row 9; world y 60 (10 off the line, 6 outside) is row 10.
    EXPECT_EQ(cell(base, 14, 9), 0);
    // The same slope as for the disc: 6 - 3 = 3, and 3/8 x 255 is 96.
    EXPECT_EQ(cell(base, 14, 10), 96) << "6 units outside a half-width of 4";
    EXPECT_EQ(cell(base, 14, 19), 255) << "the reversed pair stamps nothing";
    // World x 140 is 40 from the bridge's line: 10 outside its half-width.
    EXPECT_EQ(cell(base, 18, 30), 223);
    // Column 17 is world x 130, exactly on the bridge's edge. Row 30 is world y 260, between its
    // two ends.
    EXPECT_EQ(cell(base, 17, 30), 0);
}

TEST_F(TessellationMaskTest, ANewScorchShowsWithinThirtyOneCallsAndANewMapAtOnce)
{
    mask.update(map.get(), nullptr, 0);
    ASSERT_EQ(backend.masksUploaded.size(), 1u);
    const float scorch[3] = {100.0f, 100.0f, 20.0f};
    int calls = 0;
    // The limit of 40 ends the loop if the scorch never shows; the count check below then fails
    // instead of the test hanging.
    while (backend.masksUploaded.size() == 1 && calls < 40) {
        mask.update(map.get(), scorch, 1);
        ++calls;
    }
    EXPECT_EQ(calls, 31);
    EXPECT_EQ(cell(backend.masksUploaded.back(), 14, 14), 0);

    WorldHeightMap other(30, 30, 4);
    mask.update(&other, scorch, 1);
    EXPECT_EQ(backend.masksUploaded.size(), 3u) << "a new map is stamped and uploaded at once";
    // The mask takes its size from the new map, so the cell helper with its row length of 40 does
    // not fit this one.
    EXPECT_EQ(backend.masksUploaded.back().size(), 30u * 30u);
}

TEST_F(TessellationMaskTest, ABoxTurnedNinetyDegreesSwapsItsAxes)
{
    mask.buildBase(map.get());
    // Half-length 40 along its own x, half-width 10; turned 90 degrees it runs along world y.
    mask.stampBox(150.0f, 150.0f, 1.5707964f, 40.0f, 10.0f); // centre cell (19, 19)
    const std::vector<uint8_t>& base = mask.baseMask();
    EXPECT_EQ(cell(base, 19, 23), 0) << "40 units along world y is still inside";
    EXPECT_EQ(cell(base, 23, 19), 255) << "40 units along world x is 30 outside";
    EXPECT_EQ(cell(base, 20, 19), 0);
    // 7/8 x 255 is 223, the same value as 10 units beside the bridge.
    EXPECT_EQ(cell(base, 21, 19), 223) << "20 units along x: 10 outside the half-width";
}

TEST_F(TessellationMaskTest, TheDiagnosticLineNamesSizeWaterAndSegments)
{
    Tests::TempFolder folder;
    const std::string log = folder.path() + "/tess.txt";
    global.diagnosticLogFile = log;
    WaterLogic logic;
    TheTerrainLogic = &logic;
    // Comparing floats for equality works because the mask samples at multiples of 10, which a
    // float holds exactly.
    logic.wet = [](float x, float y) { return (x == 100.0f || x == 110.0f) && y == 100.0f; };
    // The pond spans only 103 to 107 and contains no sample point. Both wet points count because
    // the scan reaches past the area's corners and lets isUnderwater decide.
    addPond(105, 100);
    addMapObject(0.0f, 50.0f, "NoSuchRoad", 0x2);
    addMapObject(200.0f, 50.0f, "NoSuchRoad", 0x4);
    mask.buildBase(map.get());
    // The log is closed before it is read, so that the line is in the file and not still in a
    // buffer.
    closeDiagnosticLogFile();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("TERRAINTESS maske 40 x 40 wasserpunkte 2 strassen 1\n"), std::string::npos)
        << text.str();
}

} // namespace
