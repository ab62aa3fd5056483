// The drawable's save and the game client's block: older layouts, the parts a load skips or
// refuses, and save -> load -> save of a scene that uses every part.
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/Thing/BitNamesXfer.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/AmbientAudio.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Tests;

namespace {

std::vector<uint8_t> saveDrawable(Drawable& drawable)
{
    SaveMemoryXfer out;
    out.xferSnapshot(&drawable);
    return out.bytes();
}

// Post-processing is switched off, so a test that needs loadPostProcess() calls it by hand. The
// check for zero remaining bytes catches a load that reads more or less than was written, even if
// the fields look right.
void loadDrawable(Drawable& drawable, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.setOptions(XFER_OPTION_NO_POST_PROCESS);
    in.xferSnapshot(&drawable);
    EXPECT_EQ(in.remaining(), 0u);
}

// The drawable layout of version 3 or 4 with the given position and facing, no modules saved.
std::vector<uint8_t> oldDrawableStream(uint8_t version, DrawableID id, const Coord3D& position, float facing)
{
    // Written field by field, because saveDrawable() produces the current layout, version 7. The
    // order and widths here have to match what the loader expects of versions 3 and 4.
    SaveMemoryXfer out;
    XferVersion v = version;
    out.xferVersion(v, version);
    out.xferDrawableID(id);
    ModelConditionFlags night;
    night.set(MODELCONDITION_NIGHT);
    xferModelConditionFlags(night, out);
    Coord3D at = position;
    out.xferCoord3D(at);
    out.xferReal(facing);
    bool none = false;
    out.xferBool(none); // no selection flash
    out.xferBool(none); // no colour tint
    int32_t decal = TERRAIN_DECAL_NONE;
    // The enum is written as four raw bytes, as are the fade and the look further down.
    out.xferUser(&decal, 4);
    for (float value : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        out.xferReal(value);
    ObjectID object = INVALID_ID;
    out.xferObjectID(object);
    uint32_t zero = 0;
    for (int i = 0; i < 3; ++i)
        out.xferUnsignedInt(zero);
    int32_t fade = FADE_NONE;
    out.xferUser(&fade, 4);
    out.xferUnsignedInt(zero);
    out.xferUnsignedInt(zero);
    out.xferBool(none); // no client physics
    XferVersion modulesVersion = 1;
    out.xferVersion(modulesVersion, 1);
    // Two module lists, each with a count of zero, so the loader finds no module blocks to read.
    uint16_t lists = 2, empty = 0;
    out.xferUnsignedShort(lists);
    out.xferUnsignedShort(empty);
    out.xferUnsignedShort(empty);
    int32_t look = 0, flashes = 0;
    out.xferUser(&look, 4);
    out.xferInt(flashes);
    Color colour = 0;
    out.xferColor(colour);
    out.xferBool(none);
    out.xferBool(none);
    float glow = 0.0f;
    out.xferReal(glow);
    // The twelve matrix values, three rows of four, follow even though the flag already says
    // identity.
    bool identity = true;
    out.xferBool(identity);
    float extra[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    out.xferUser(extra, sizeof(extra));
    float scale = 1.0f;
    out.xferReal(scale);
    out.xferObjectID(object);
    out.xferUnsignedInt(zero); // expiration
    uint8_t icons = 0;
    out.xferUnsignedByte(icons);
    // Version 4 adds one ambient sound switch at the end, so a version 3 stream stops right after
    // the icon count.
    if (version >= 4) {
        bool ambientOff = false;
        out.xferBool(ambientOff);
    }
    return out.bytes();
}

TEST(DrawableSaveTest, VersionsThreeAndFourLoadPositionFacingAndTheSwitchesTheyHave)
{
    ClientHarness c;
    for (uint8_t version : {3, 4}) {
        SCOPED_TRACE(static_cast<int>(version));
        Drawable* drawable = c.make("TestBare");
        loadDrawable(*drawable, oldDrawableStream(version, static_cast<DrawableID>(77), {10.0f, 20.0f, 3.0f}, 0.5f));
        EXPECT_EQ(drawable->drawableId(), 77u);
        // The load also changes the drawable's ID, and the client must find it under the new one.
        EXPECT_EQ(c.client.drawableById(static_cast<DrawableID>(77)), drawable);
        EXPECT_FLOAT_EQ(drawable->getPosition()->x, 10.0f);
        EXPECT_FLOAT_EQ(drawable->getPosition()->y, 20.0f);
        EXPECT_FLOAT_EQ(drawable->getOrientation(), 0.5f);
        EXPECT_TRUE(drawable->modelConditions().test(MODELCONDITION_NIGHT));
        // Version 3 has no such field and keeps the default of on. Version 4 stores it inverted,
        // as a false flag here, and the test expects off.
        EXPECT_EQ(drawable->isAmbientSoundEnabled(), version < 4) << "version 4 saved the switch off";
        EXPECT_TRUE(drawable->isAmbientSoundEnabledByScript()) << "not in either version";
        EXPECT_EQ(drawable->customAmbientSound(), nullptr);
        // Frees the ID, because the second round loads a new drawable with the same 77.
        c.client.discardDrawable(drawable);
    }
}

TEST(DrawableSaveTest, EmptyConditionsAndNoIconsAreCountsOfZeroAndLoadAsNothing)
{
    ClientHarness c;
    Drawable* drawable = c.make("TestBare");
    // A look other than none, so finding none after the load shows that it is not restored.
    drawable->setStealthLook(STEALTHLOOK_VISIBLE_DETECTED);
    const std::vector<uint8_t> bytes = saveDrawable(*drawable);
    // version, id, then the condition set's version and a count of 0
    ASSERT_GT(bytes.size(), 10u);
    // Byte 0 is the version and bytes 1 to 4 the ID. Byte 5 is the version of the condition set,
    // and bytes 6 to 9 are its count.
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6, bytes.begin() + 10), std::vector<uint8_t>(4, 0));
    // The icon count sits before the three ambient fields (two bools, no custom sound).
    EXPECT_EQ(bytes[bytes.size() - 4], 0) << "no icon record: count 0";

    Drawable* loaded = c.make("TestBare");
    loadDrawable(*loaded, bytes);
    EXPECT_EQ(loaded->iconInfo(), nullptr);
    EXPECT_FALSE(loaded->modelConditions().any());
    EXPECT_EQ(loaded->stealthLook(), STEALTHLOOK_NONE) << "the stealth update sets it again";
    EXPECT_TRUE(loaded->isModelConditionDirty());
}

TEST(DrawableSaveTest, AModuleTheTypeLacksIsSkippedAndOneWithoutABlockKeepsItsState)
{
    ClientHarness c;
    Drawable* tank = c.make("TestTank"); // two draws and a client update
    const std::vector<uint8_t> tankBytes = saveDrawable(*tank);
    Drawable* bare = c.make("TestBare"); // the first draw only
    // loadDrawable() also checks that no bytes remain, so the blocks of modules the type lacks
    // must be skipped by exactly their length.
    EXPECT_NO_THROW(loadDrawable(*bare, tankBytes));

    Drawable* other = c.make("TestTank");
    // A value that a fresh module would not have. The stream from the bare type has no block for
    // this module, so the load must leave the 3 alone.
    ClientHarness::counter(other)->runs = 3;
    loadDrawable(*other, saveDrawable(*bare));
    EXPECT_EQ(ClientHarness::counter(other)->runs, 3);
}

TEST(DrawableSaveTest, AnUnknownCustomSoundIsReadAndDroppedAndTheTemplateSoundPlays)
{
    ClientHarness c;
    c.h.load("Object Shed\n  SoundAmbient = Hum\n  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\nEnd\n");
    std::vector<uint8_t> bytes;
    {
        // Installed just for the save and gone at the end of the block, so the load below runs
        // against a second audio that does not know the custom sound.
        InstalledAmbientAudio audio;
        audio.describe("Hum", true, true);
        audio.describe("Song", true, true);
        Drawable* shed = c.make("Shed");
        DynamicAudioEventInfo song(*audio.findEventInfo(AsciiString("Song")));
        song.overrideVolume(0.25f);
        shed->setCustomAmbientSound(&song);
        bytes = saveDrawable(*shed);
        c.client.discardDrawable(shed);
    }
    InstalledAmbientAudio audio; // knows no "Song"
    audio.describe("Hum", true, true);
    Drawable* shed = c.make("Shed");
    loadDrawable(*shed, bytes);
    EXPECT_EQ(shed->customAmbientSound(), nullptr);
    // Forgets anything started so far, so the list compared below holds just what
    // loadPostProcess() starts. With the custom sound dropped, that is the type's own.
    audio.plays.clear();
    shed->loadPostProcess();
    EXPECT_EQ(audio.plays, std::vector<std::string>{"Hum"});
}

// ---- The game client's block.

std::vector<uint8_t> saveClient(GameClient& client)
{
    SaveMemoryXfer out;
    out.xferSnapshot(&client);
    return out.bytes();
}

// Post-processing is turned off in the stream and run by hand once the whole block has been read.
// If the load throws, it is not run at all.
void loadClient(GameClient& client, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.setOptions(XFER_OPTION_NO_POST_PROCESS);
    in.xferSnapshot(&client);
    client.loadPostProcess();
}

// Turns a thrown save code into a value to compare, with 0 for a run that throws nothing. An
// exception of another type passes through and fails the test.
int32_t thrownSaveCode(const std::function<void()>& run)
{
    try {
        run();
    } catch (SaveCode code) {
        return code;
    }
    return 0;
}

// A client world of two objects with drawables (a tank and a mine) and a client-only drawable.
struct ClientScene {
    ClientScene()
    {
        // The order of creation matters: the client lists its drawables newest first, so the block
        // holds the bare one, then the mine, then the tank. The byte offsets in the tests below
        // rely on it.
        tank = c.h.create("TestTank");
        mine = c.h.create("TestMine");
        for (Object* object : {tank, mine}) {
            Drawable* drawable = c.make(object->getTemplate()->getName().str());
            // The link is made from both sides, as the object keeps its drawable and the drawable
            // its object.
            object->setDrawable(drawable);
            drawable->bindToObject(object);
        }
        c.make("TestBare");
    }
    // Every part of a drawable's save in use.
    void useEverything()
    {
        Drawable* drawable = tank->getDrawable();
        drawable->setModelConditionBit(MODELCONDITION_NIGHT);
        const RGBColor red{0.5f, 0.0f, 0.0f};
        drawable->flashColorTint(&red, 10, 5, 20);
        drawable->flashAsSelected(&red);
        drawable->clientUpdate();
        drawable->ensureLocoInfo().pitch = 0.125f;
        drawable->ensureLocoInfo().airborneFrames = 3;
        drawable->fadeOut(8);
        drawable->setFlashes(2, 0xFF00FF00u);
        Matrix3D lift;
        lift.Set_Translation(Vector3(0.0f, 0.0f, 2.0f));
        drawable->setExtraTransform(&lift);
        drawable->setExpirationFrame(900);
        drawable->enableAmbientSoundFromScript(false);
        // Having no sound by choice is not the same as having no custom sound: it is stored as a
        // marker that must survive the load, where null would mean the type's own sound.
        drawable->setCustomAmbientSoundNone();
        // The animation is looked up by name, so it needs the "Smile" template that ClientSaveTest
        // puts into the collection.
        drawable->showEmoticon(AsciiString("Smile"), -1, 5);
        mine->getDrawable()->setDecalType(TERRAIN_DECAL_CRATE);
        c.client.addBriefingLabel(AsciiString("BRIEF:One"));
        c.client.addBriefingLabel(AsciiString("BRIEF:Two"));
    }
    ClientHarness c;
    Anim2DCollection animations;
    Object* tank = nullptr;
    Object* mine = nullptr;
};

class ClientSaveTest : public ::testing::Test {
protected:
    ClientSaveTest()
    {
        m_saved = TheAnim2DCollection;
        TheAnim2DCollection = &scene.animations;
        Anim2DTemplate* smile = scene.animations.newTemplate(AsciiString("Smile"));
        // Two frames without images are enough, as the tests save and load the animation but do
        // not draw it.
        smile->definition().numFrames = 2;
        smile->definition().images.assign(2, nullptr);
    }
    // Runs before the members are destroyed, so the global does not point at the scene's
    // collection after that is gone.
    ~ClientSaveTest() override { TheAnim2DCollection = m_saved; }
    // Drops the client-only drawables and gives each object a fresh drawable of its type.
    void freshDrawables()
    {
        for (Drawable* d = scene.c.client.drawableListHead(); d != nullptr;) {
            // Read before the discard, because the drawable may be gone afterwards.
            Drawable* next = d->next();
            if (d->getObject() == nullptr)
                scene.c.client.discardDrawable(d);
            d = next;
        }
        // Expects both objects to have a drawable at this point, so a test that takes one away has
        // to put it back before the next call.
        for (Object* object : {scene.tank, scene.mine}) {
            scene.c.client.discardDrawable(object->getDrawable());
            Drawable* drawable = scene.c.make(object->getTemplate()->getName().str());
            object->setDrawable(drawable);
            drawable->bindToObject(object);
        }
        // Without this the labels of the scene would still be there, and the count after a load
        // would not show that they came from the block.
        scene.c.client.clearBriefingLabels();
    }
    ClientScene scene;

private:
    Anim2DCollection* m_saved;
};

TEST_F(ClientSaveTest, SaveLoadSaveOfASceneUsingEveryPartGivesEqualBytes)
{
    scene.useEverything();
    const std::vector<uint8_t> first = saveClient(scene.c.client);
    freshDrawables();
    loadClient(scene.c.client, first);
    // Two of the three drawables belong to objects and existed before the load. The third belongs
    // to the client alone, was discarded, and has to be created from the block.
    EXPECT_EQ(scene.c.client.drawableCount(), 3u);
    EXPECT_EQ(scene.c.client.briefingLabels().size(), 2u);
    const Drawable* tank = scene.tank->getDrawable();
    ASSERT_NE(tank->locoInfo(), nullptr);
    EXPECT_EQ(tank->locoInfo()->airborneFrames, 3);
    ASSERT_NE(tank->iconInfo(), nullptr);
    EXPECT_NE(tank->iconInfo()->icons[ICON_EMOTICON], nullptr);
    EXPECT_EQ(tank->customAmbientSound(), Drawable::noAmbientSoundMarker());
    // Saving again compares all that the block holds, including IDs and the order of the list, and
    // so covers parts that the checks above do not name.
    EXPECT_EQ(saveClient(scene.c.client), first);
}

TEST_F(ClientSaveTest, AMissingTypeIsSkippedAndAnObjectsDrawableOfAnotherTypeIsReplaced)
{
    std::vector<uint8_t> bytes = saveClient(scene.c.client);
    // The table names the types of the list's drawables, newest first: TestBare, TestMine, TestTank.
    const char bare[] = "TestBare";
    // Searches for the eight letters without the terminating zero. The type table comes before the
    // drawables' blocks, so the first match is the table entry.
    auto at = std::search(bytes.begin(), bytes.end(), bare, bare + 8);
    ASSERT_NE(at, bytes.end());
    // The new name has the same length, so the length byte before it and all later offsets stay
    // right.
    std::memcpy(&*at, "TestGone", 8);

    freshDrawables();
    Object* tank = scene.tank;
    scene.c.client.discardDrawable(tank->getDrawable());
    // Gives the tank a drawable of the wrong type, which the load has to replace with one of the
    // type named in the block.
    Drawable* wrong = scene.c.make("TestBare");
    tank->setDrawable(wrong);
    wrong->bindToObject(tank);
    loadClient(scene.c.client, bytes);
    // The mine's and the tank's remain. A wrong drawable kept beside its replacement would make
    // three.
    EXPECT_EQ(scene.c.client.drawableCount(), 2u) << "the block of the missing type was skipped";
    ASSERT_NE(tank->getDrawable(), nullptr);
    EXPECT_STREQ(tank->getDrawable()->getTemplate()->getName().str(), "TestTank");
    EXPECT_EQ(tank->getDrawable()->getObject(), tank);
}

TEST_F(ClientSaveTest, ABadIndexAnObjectIdNamingNothingOrAnObjectWithoutDrawableIsSaveCode6)
{
    const std::vector<uint8_t> good = saveClient(scene.c.client);
    // version 3, frame, table version, count 3, three names with their indices, drawable count
    std::size_t firstIndex = 1 + 4 + 1 + 4;
    // An entry is a length byte, the name and a two-byte index. The three names have eight letters
    // each, so the offset goes from 10 to 10 + 3 * 11 = 43.
    for (int entry = 0; entry < 3; ++entry)
        firstIndex += 1 + good[firstIndex] + 2;
    // Steps over the two-byte drawable count, to 45, where the first drawable's type index begins.
    firstIndex += 2;
    std::vector<uint8_t> badIndex = good;
    // The table has three entries, so an index of 9 names none of them.
    badIndex[firstIndex] = 9;
    // A load that throws may stop halfway, so each attempt starts from fresh drawables.
    freshDrawables();
    EXPECT_EQ(thrownSaveCode([&] { loadClient(scene.c.client, badIndex); }), SAVE_CODE_INVALID_DATA);

    freshDrawables();
    Drawable* mineDrawable = scene.mine->getDrawable();
    // The bytes are good here. What is wrong is the world: the mine they name has no drawable to
    // load into.
    scene.mine->setDrawable(nullptr);
    EXPECT_EQ(thrownSaveCode([&] { loadClient(scene.c.client, good); }), SAVE_CODE_INVALID_DATA);
    // Put back so that the next freshDrawables() can reach and discard it through the mine.
    scene.mine->setDrawable(mineDrawable);

    // The second drawable (the mine's) names an object that does not exist.
    int32_t firstSize = 0;
    // The four bytes after the type index give the size of the drawable's block. They are copied
    // out because the offset need not be aligned for an int32_t.
    std::memcpy(&firstSize, &good[firstIndex + 2], 4);
    // The first 6 covers the first drawable's index and size, then comes its block, and the second
    // 6 covers the same two fields of the next one. The object ID is the first thing after them.
    const std::size_t secondObjectId = firstIndex + 6 + static_cast<std::size_t>(firstSize) + 6;
    std::vector<uint8_t> noObject = good;
    // Proves the computed offset before the byte is changed, so a change of layout fails here and
    // not in a confusing way below.
    ASSERT_EQ(noObject[secondObjectId], scene.mine->getID());
    noObject[secondObjectId] = 0xEE;
    freshDrawables();
    EXPECT_EQ(thrownSaveCode([&] { loadClient(scene.c.client, noObject); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(ClientSaveTest, AnIdAtTheTableBoundIsRefused)
{
    Drawable* drawable = scene.c.make("TestBare");
    std::vector<uint8_t> bytes = saveDrawable(*drawable);
    // 1 << 24 is 16,777,216, the first ID that is refused. It is written over bytes 1 to 4, right
    // after the version.
    const uint32_t bound = 1u << 24;
    std::memcpy(&bytes[1], &bound, 4);
    EXPECT_EQ(thrownSaveCode([&] { loadDrawable(*drawable, bytes); }), SAVE_CODE_INVALID_DATA);
    // A table grown to fit the ID would have more than 16 million entries. Staying below 1,048,576
    // shows that the ID was refused before any growth.
    EXPECT_LT(scene.c.client.idTableSize(), std::size_t{1} << 20) << "the table did not grow for it";
}

// The fuzz target's seed: the block of the scene with every part in use.
TEST_F(ClientSaveTest, TheFuzzSeedIsTheBlockOfTheScene)
{
    scene.useEverything();
    const std::vector<uint8_t> bytes = saveClient(scene.c.client);
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    // With the variable unset the path is relative to the working directory, so the test then has
    // to run from the source root.
    const std::filesystem::path seed =
        std::filesystem::path(root != nullptr ? root : ".") / "Fuzz/Corpus/ClientSaveFuzzer/Scene.bin";
    // The file is written just on request. An ordinary run compares with the stored seed and fails
    // when the save layout has changed.
    if (std::getenv("ORVANE_WRITE_FUZZ_SEEDS") != nullptr) {
        std::filesystem::create_directories(seed.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before it is opened for reading below.
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(seed, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which differs from the saved block, so a
    // seed that is not there fails the test.
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, bytes) << "regenerate with ORVANE_WRITE_FUZZ_SEEDS=1";
}

} // namespace
