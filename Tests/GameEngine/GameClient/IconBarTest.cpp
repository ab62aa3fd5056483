/*
 * Checks the icons, bars and labels painted over drawables by comparing recorded draw calls as
 * text lines. A test either hands a drawable a prepared icon state or captures one from a live
 * object, then paints it and reads the lines back. Group numbers and formation labels take a
 * second step: painting only lists the drawable, and a later flush draws the text. The fixture
 * swaps several global services for its own and puts them back at the end, so its setup and
 * teardown order matters. The last tests check the sample art and compare a whole scene with a
 * stored call list.
 */
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/RecordingDisplay.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

using namespace Tests;

namespace {

// The icon art of the scenes: one 64 x 64 texture cut into badges, pips and icon frames.
std::string mappedImage(const char* name, int left, int top, int right, int bottom)
{
    // Coordinates are pixel edges in the shared texture, so an image's size is right minus left by
    // bottom minus top: IconBomb at 12, 16, 32, 26 is 20 x 10. The expected rectangles further
    // down rest on these sizes.
    std::ostringstream text;
    text << "MappedImage " << name << "\n  Texture = IconArt.tga\n  TextureWidth = 64\n  TextureHeight = 64\n"
         << "  Coords = Left:" << left << " Top:" << top << " Right:" << right << " Bottom:" << bottom << "\nEnd\n";
    return text.str();
}

std::string iconArt()
{
    std::string text = mappedImage("SCVeter1", 0, 0, 8, 8) + mappedImage("SCVeter2", 8, 0, 16, 8) +
                       mappedImage("SCVeter3", 16, 0, 24, 8) + mappedImage("SCPAmmoFull", 24, 0, 28, 6) +
                       mappedImage("SCPAmmoEmpty", 28, 0, 32, 6) + mappedImage("SCPPipFull", 32, 0, 37, 5) +
                       mappedImage("SCPPipEmpty", 37, 0, 42, 5) + mappedImage("IconHeal", 0, 16, 12, 28) +
                       mappedImage("IconBomb", 12, 16, 32, 26) + mappedImage("IconWrench", 32, 16, 44, 28) +
                       mappedImage("IconSmile", 44, 16, 60, 32);
    // Yields IconCount000 to IconCount009, each 6 pixels wide, the last at 54 to 60. The names
    // must begin with the ImageSequence of BombTimed and number as many as its NumberImages, or
    // the countdown lacks frames.
    for (int frame = 0; frame < 10; ++frame) {
        const std::string name = "IconCount00" + std::to_string(frame);
        text += mappedImage(name.c_str(), frame * 6, 40, frame * 6 + 6, 50);
    }
    return text;
}

// BombTimed is the one animation with several frames, so its current frame can tell how many
// seconds are left. The others need a single image, since the tests check just whether they are
// present and where they are drawn.
constexpr const char* IconAnimations =
    "Animation DefaultHeal\n  NumberImages = 1\n  Image = IconHeal\nEnd\n"
    "Animation VehicleHeal\n  NumberImages = 1\n  Image = IconHeal\nEnd\n"
    "Animation StructureHeal\n  NumberImages = 1\n  Image = IconHeal\nEnd\n"
    "Animation BombRemote\n  NumberImages = 1\n  Image = IconBomb\nEnd\n"
    "Animation BombTimed\n  NumberImages = 10\n  ImageSequence = IconCount\n  AnimationMode = ONCE\n"
    "  AnimationDelay = 1000\nEnd\n"
    "Animation Disabled\n  NumberImages = 1\n  Image = IconWrench\nEnd\n"
    "Animation Enthusiastic\n  NumberImages = 1\n  Image = IconSmile\nEnd\n"
    "Animation Subliminal\n  NumberImages = 1\n  Image = IconSmile\nEnd\n"
    "Animation CarBomb\n  NumberImages = 1\n  Image = IconBomb\nEnd\n"
    "Animation Smile\n  NumberImages = 1\n  Image = IconSmile\nEnd\n";

// Types for objects whose state is captured. PipContain must be registered before this text is
// loaded, because TestBunker names it as a behavior.
constexpr const char* IconTypes =
    "Object TestBunker\n  KindOf = STRUCTURE\n  Behavior = PipContain ModuleTag_Contain\n  End\n"
    "End\n"
    "Object TestInfantry\n  KindOf = INFANTRY\nEnd\n"
    "Object TestBomb\n  Behavior = StickyBombUpdate ModuleTag_Bomb\n  End\nEnd\n"
    "Object TestUnit\n  KindOf = VEHICLE SELECTABLE\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Geometry = Cylinder\n  GeometryMajorRadius = 10\n  GeometryHeight = 20\nEnd\n"
    "Object TestIgnored\n  KindOf = IGNORED_IN_GUI\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n";

// A display string that writes its draws into the recording display as "text <label>".
class LabelString : public DisplayString {
public:
    LabelString(RecordingDisplay& display, std::string label) : m_display(&display), m_label(std::move(label)) {}
    void draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY) override
    {
        // Appends to the same list as the image and rectangle draws, so the order between text and
        // graphics is kept. The reference stays valid because nothing else is appended before the
        // function ends.
        RecordedDraw& draw = m_display->draws.emplace_back();
        std::string text = m_label;
        // Narrows each UTF-16 unit to a char, which keeps ASCII text intact. A null string adds
        // nothing, leaving just the label.
        for (const char16_t* c = getText().str(); c != nullptr && *c != 0; ++c)
            text += static_cast<char>(*c);
        draw.operation = "text " + text;
        // The drop offsets follow the position in the same list, so a line ends up as "text
        // formation 242 100 -1 -1" and then the two colours.
        draw.values = {x, y, dropX, dropY};
        draw.colours = {colour, dropColour};
    }
    // A fixed cell of 8 x 10 per character makes text positions independent of any font: "Hello"
    // is 40 wide. Either pointer may be null when the caller wants one of the two sizes.
    void getSize(int32_t* width, int32_t* height) const override
    {
        if (width != nullptr)
            *width = 8 * getText().getLength();
        if (height != nullptr)
            *height = 10;
    }
    int32_t getWidth(int32_t) const override { return 8 * getText().getLength(); }

private:
    RecordingDisplay* m_display;
    std::string m_label;
};

// Group numbers "group 0" .. "group 9", the formation label and plain strings, all drawn into the display.
class LabelStrings : public DisplayStringManager {
public:
    explicit LabelStrings(RecordingDisplay& display) : m_display(display)
    {
        // Ten strings, one per squad number, each with its own label, so a recorded line tells
        // which squad was drawn.
        for (int group = 0; group < 10; ++group)
            m_groups.emplace_back(display, "group " + std::to_string(group));
    }
    void init() override {}
    void reset() override {}
    void update() override {}
    // Hands out a pointer into the deque. Appending to a deque leaves its existing elements where
    // they are, so earlier pointers stay valid; a vector could move them.
    DisplayString* newDisplayString() override { return &m_strings.emplace_back(m_display, ""); }
    // The manager owns the strings until it is destroyed itself, so giving one back has no effect
    // and callers must not delete it.
    void freeDisplayString(DisplayString*) override {}
    DisplayString* groupNumberString(int32_t group) override
    {
        // A number outside 0 to 9 falls back to the string of group 0, so the index never leaves
        // the container.
        return &m_groups[static_cast<std::size_t>(group >= 0 && group <= 9 ? group : 0)];
    }
    DisplayString* formationLetterString() override { return &m_formation; }

private:
    RecordingDisplay& m_display;
    std::deque<LabelString> m_groups;
    std::deque<LabelString> m_strings;
    // Built from m_display, which therefore has to stay declared above it: members are initialised
    // in order of declaration.
    LabelString m_formation{m_display, "formation"};
};

// Answers every label with the same format and reports it as found. A building at 42 percent then
// reads "Building 42%", whichever label was asked for.
class PercentText : public FakeGameText {
public:
    UnicodeString lookUp(const char*, bool* found) override
    {
        if (found != nullptr)
            *found = true;
        return UnicodeString(u"Building %.0f%%");
    }
};

// One line per recorded draw: "operation v1 v2 ... #colour ...".
std::string describe(const RecordedDraw& draw)
{
    std::ostringstream line;
    line << draw.operation;
    for (int32_t value : draw.values)
        line << ' ' << value;
    for (uint32_t colour : draw.colours) {
        // Holds " #", eight hex digits and the terminator, 11 bytes in all.
        char hex[16];
        std::snprintf(hex, sizeof(hex), " #%08X", colour);
        line << hex;
    }
    // Image name and mode are added for image draws alone, for instance "drawImage 194 85 210 101
    // #FFFFFFFF IconSmile mode 2". A draw without an image is written as "none" rather than read
    // through a null pointer.
    if (draw.operation == "drawImage") {
        const Image* image = draw.image;
        line << ' ' << (image != nullptr ? image->getName().str() : "none") << " mode " << draw.mode;
    }
    return line.str();
}

// The scene's services: images, animations, a recording display and global data showing health; the
// client harness with its view (640 x 480, one pixel per world unit) and the test object types.
class IconBarTest : public ::testing::Test {
public:
    // The globals are saved first, then replaced, and the definitions are loaded last, so that
    // they land in this fixture's collections.
    IconBarTest()
    {
        // Filled by position, so the order here must match the order of the fields in Saved.
        m_saved = {TheMappedImageCollection, TheAnim2DCollection, TheDisplay,
                   TheWritableGlobalData,    TheDrawGroupInfo,    TheGameText};
        TheMappedImageCollection = &images;
        TheAnim2DCollection = &animations;
        TheDisplay = &display;
        TheDrawGroupInfo = &groupLook;
        TheGameText = &text;
        data.showObjectHealth = true;
        // The world offsets are zero, which leaves the pips' place to the screen offsets:
        // ammunition and passenger pips get opposite vertical ones.
        data.ammoPipWorldOffset = Coord3D{0.0f, 0.0f, 0.0f};
        data.ammoPipScreenOffset = Coord2D{0.0f, 0.5f};
        data.containerPipWorldOffset = Coord3D{0.0f, 0.0f, 0.0f};
        data.containerPipScreenOffset = Coord2D{0.0f, -0.5f};
        TheWritableGlobalData = &data;
        // Ties the animations to the harness's logic frame, so setFrame() in a test moves them on
        // as well. The callback holds this fixture's pointer and must not be called after the
        // fixture is gone.
        animations.setFrameClock([this] { return c.h.logic.getFrame(); });
        EXPECT_EQ(loadDefinitions(iconArt()), "");
        EXPECT_EQ(loadDefinitions(IconAnimations), "");
        PipContain::registerWith(c.h.modules);
        c.h.load(IconTypes);
        c.view.init();                   // 640 x 480, one pixel per world unit, icon zoom 1.3
        Drawable::releaseClassStatics(); // the next drawable looks up this scene's images
    }
    // The drawables are discarded while the test's images, animations and display are still
    // installed; the statics they share go next, and the globals last. The loop reads the head
    // anew each time because discarding changes the list.
    ~IconBarTest() override
    {
        while (c.client.drawableListHead() != nullptr)
            c.client.discardDrawable(c.client.drawableListHead());
        Drawable::releaseClassStatics();
        TheMappedImageCollection = m_saved.images;
        TheAnim2DCollection = m_saved.animations;
        TheDisplay = m_saved.display;
        TheWritableGlobalData = m_saved.data;
        TheDrawGroupInfo = m_saved.groupLook;
        TheGameText = m_saved.text;
        // Cleared just when it still points at this fixture's strings, which are about to be
        // destroyed. A test that never called useDisplayStrings() leaves the global as it found
        // it.
        if (TheDisplayStringManager == &strings)
            TheDisplayStringManager = nullptr;
    }

    // A unit's captured state: a 65-wide health box (50 pixels at the icon zoom) anchored at (x, y).
    static DrawableIconState unitAt(float x, float y)
    {
        // A full-health unit of the local player with nothing but a health bar to show; tests
        // switch on what they need. The box width of 65 is chosen for the icon zoom: 65 / 1.3 = 50
        // pixels.
        DrawableIconState state;
        state.hasObject = true;
        state.position = Coord3D{x, y, 0.0f};
        state.healthBoxPosition = Coord3D{x, y, 30.0f};
        state.geometryCenter = Coord3D{x, y + 20.0f, 10.0f};
        state.hasHealthBox = true;
        state.healthBoxHeight = 3.0f;
        state.healthBoxWidth = 65.0f;
        state.heightAbovePosition = 20.0f;
        state.boundingSphereRadius = 20.0f;
        state.controlledByLocalPlayer = true;
        state.locallyControlled = true;
        state.playerColor = 0xFF3366CCu;
        state.hasBody = true;
        state.health = 100.0f;
        state.maxHealth = 100.0f;
        return state;
    }
    // Puts the state straight into the drawable, with no object bound to it, so a test controls
    // each field without setting up game logic. Selection comes last and can be left out.
    Drawable* showing(const DrawableIconState& state, const char* type = "TestTank", bool selected = true)
    {
        Drawable* drawable = c.make(type);
        drawable->restoreIconState(state);
        if (selected)
            drawable->onSelected();
        return drawable;
    }
    std::vector<std::string> paint(Drawable* drawable)
    {
        // Emptying the list first means the result holds this one paint. Labels that wait for
        // flushGroupNumberDrawables() are not in it.
        display.draws.clear();
        drawable->paintIconsAndBars();
        std::vector<std::string> lines;
        for (const RecordedDraw& draw : display.draws)
            lines.push_back(describe(draw));
        return lines;
    }
    // Left to the tests that want text, so that painting without a string manager can be tested as
    // well.
    void useDisplayStrings() { TheDisplayStringManager = &strings; }

    ImageCollection images;
    Anim2DCollection animations;
    ClientHarness c;
    RecordingDisplay display;
    GlobalData data;
    DrawGroupInfo groupLook;
    PercentText text;
    // Keeps a reference to the display, which is declared above and therefore outlives it.
    LabelStrings strings{display};

private:
    struct Saved {
        ImageCollection* images;
        Anim2DCollection* animations;
        Display* display;
        GlobalData* data;
        DrawGroupInfo* groupLook;
        GameTextInterface* text;
    } m_saved{};
};

// The bar is 50 wide and 3 high, and the fill has an inner width of 48 that shrinks with the
// health: 24 at a half, 12 at a quarter. At half health both damage conditions share one outline
// colour; being really damaged moves the fill alone from yellow toward red.
TEST_F(IconBarTest, HealthBarColoursFollowTheRatioAndTheDamageState)
{
    struct Case {
        const char* what;
        float health;
        const char* condition; // the damage model condition, or null
        const char* outline;
        const char* fill;
    };
    const Case cases[] = {
        {"half health, damaged: yellow", 50.0f, "DAMAGED", "drawOpenRect 177 98 50 3 #FF7F7F00",
         "drawFillRect 178 99 24 1 #FFFFFF00"},
        {"half health, really damaged: toward red", 50.0f, "REALLYDAMAGED", "drawOpenRect 177 98 50 3 #FF7F7F00",
         "drawFillRect 178 99 24 1 #FFFF7F00"},
        {"undamaged: toward green", 100.0f, nullptr, "drawOpenRect 177 98 50 3 #FF007F00",
         "drawFillRect 178 99 48 1 #FF00FF00"},
        {"a quarter, damaged: orange", 25.0f, "DAMAGED", "drawOpenRect 177 98 50 3 #FF7F3F00",
         "drawFillRect 178 99 12 1 #FFFF7F00"},
    };
    for (const Case& test : cases) {
        DrawableIconState state = unitAt(200.0f, 100.0f);
        state.health = test.health;
        Drawable* unit = showing(state);
        // The damage condition is set on the drawable and not in the icon state, which is why it
        // is applied after the state was restored. Null leaves an undamaged model.
        if (test.condition != nullptr)
            unit->setModelConditionBit(ModelConditionFlags::bitOf(test.condition));
        const std::vector<std::string> lines = paint(unit);
        // Stops the test here when lines are missing, since the next two checks index into the
        // vector.
        ASSERT_GE(lines.size(), 2u) << test.what;
        EXPECT_EQ(lines[0], test.outline) << test.what;
        EXPECT_EQ(lines[1], test.fill) << test.what;
        c.client.discardDrawable(unit);
    }
}

TEST_F(IconBarTest, ConstructionAndDisabledBarsAreBlueAndTheRegionSitsLeftOfTheAnchor)
{
    struct Case {
        const char* what;
        bool underConstruction;
        bool disabledNotHeld;
    };
    // Either flag alone must be enough for the blue bar, so neither case sets both.
    for (const Case& test : {Case{"under construction", true, false}, Case{"disabled, not held", false, true}}) {
        DrawableIconState state = unitAt(200.0f, 100.0f);
        // 48 inner pixels x 0.42 = 20.16, drawn as a fill 20 wide.
        state.health = 42.0f;
        if (test.underConstruction)
            state.statusBits |= objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
        state.disabledNotHeld = test.disabledNotHeld;
        Drawable* unit = showing(state);
        const std::vector<std::string> lines = paint(unit);
        ASSERT_GE(lines.size(), 2u) << test.what;
        EXPECT_EQ(lines[0], "drawOpenRect 177 98 50 3 #FF003580") << test.what;
        EXPECT_EQ(lines[1], "drawFillRect 178 99 20 1 #FF006BFF") << test.what;
        // The region must agree with the drawn outline: from 177 to 177 + 50 = 227 across and from
        // 98 to 98 + 3 = 101 down.
        const std::optional<IRegion2D> region = unit->healthBarRegion();
        ASSERT_TRUE(region.has_value());
        // 0.45 of the 50-pixel width left of the anchor at x 200; 3 high around y 100.
        EXPECT_EQ(*region, (IRegion2D{{177, 98}, {227, 101}}));
        c.client.discardDrawable(unit);
    }
}

TEST_F(IconBarTest, TheHealIconWaitsForTheGameToRunAndGoesNinetyOneFramesAfterTheLastHeal)
{
    DrawableIconState state = unitAt(200.0f, 100.0f);
    state.health = 60.0f;
    state.lastHealFrame = 0;
    Drawable* unit = showing(state);
    const auto healShown = [&] {
        const std::vector<std::string> lines = paint(unit);
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("IconHeal") != std::string::npos; });
    };
    // Frames 0 to 90 would lie within the display time of a heal at frame 0. The unit is also
    // below full health, so an icon would appear if frame 0 counted as a real heal.
    for (uint32_t frame = 0; frame <= 90; ++frame) {
        c.h.logic.setFrame(frame);
        ASSERT_FALSE(healShown()) << frame;
    }
    state.lastHealFrame = 100;
    // The same drawable gets the changed state, so the icon appears on a unit that has been
    // painted many times without one.
    unit->restoreIconState(state);
    c.h.logic.setFrame(100);
    EXPECT_TRUE(healShown());
    // 190 - 100 = 90 frames since the heal is the last frame with the icon; at 191 the difference
    // is 91 and it goes.
    c.h.logic.setFrame(190);
    EXPECT_TRUE(healShown());
    c.h.logic.setFrame(191);
    EXPECT_FALSE(healShown());
    EXPECT_EQ(unit->iconInfo()->icons[ICON_VEHICLE_HEAL], nullptr); // removed, not just hidden
    // At full health there is nothing to show.
    state.health = 100.0f;
    unit->restoreIconState(state);
    // Frame 150 is 50 frames after the heal, well inside the display time, so full health is the
    // one reason left for hiding the icon.
    c.h.logic.setFrame(150);
    EXPECT_FALSE(healShown());
}

TEST_F(IconBarTest, ATimedStickyBombCountsDownTheSecondsLeft)
{
    struct Case {
        const char* what;
        int32_t framesLeft;
        uint16_t firstFrame;
    };
    // The start frame is 10 frames - seconds left - 1, at 30 logic frames a second. 149 frames
    // round up to 5 seconds and give frame 4; a bomb past its time has 0 seconds and gives 9; 900
    // frames are 30 seconds, held at frame 0.
    const Case cases[] = {
        {"5 seconds left (rounded up) on 10 frames", 149, 4},
        {"detonation passed: no seconds left, the last frame", -40, 9},
        {"more seconds than frames: the first frame", 900, 0},
    };
    for (const Case& test : cases) {
        // Set again for each case, because the end of the previous one moved the clock to 1001.
        c.h.logic.setFrame(1000);
        DrawableIconState state = unitAt(200.0f, 100.0f);
        state.hasStickyBomb = true;
        state.stickyBombTimed = true;
        // The sum is formed with signed numbers and stays positive, 960 for the case with -40,
        // before it is converted to the unsigned frame.
        state.stickyBombDetonationFrame = static_cast<uint32_t>(1000 + test.framesLeft);
        Drawable* bombed = showing(state);
        paint(bombed);
        const Anim2D* countdown = bombed->iconInfo()->icons[ICON_BOMB_TIMED];
        ASSERT_NE(countdown, nullptr) << test.what;
        EXPECT_EQ(countdown->currentFrame(), test.firstFrame) << test.what;
        // A timed bomb shows the remote bomb's icon along with the countdown, so both must exist
        // now and both must go later.
        ASSERT_NE(bombed->iconInfo()->icons[ICON_BOMB_REMOTE], nullptr) << test.what;

        // Gone one logic frame after it is no longer drawn.
        state.hasStickyBomb = false;
        // Painting in the same logic frame still keeps the icons. Removal takes the next frame, so
        // several paints within one frame don't drop and rebuild an animation.
        bombed->restoreIconState(state);
        paint(bombed);
        EXPECT_NE(bombed->iconInfo()->icons[ICON_BOMB_TIMED], nullptr) << test.what;
        c.h.logic.setFrame(1001);
        paint(bombed);
        EXPECT_EQ(bombed->iconInfo()->icons[ICON_BOMB_TIMED], nullptr) << test.what;
        EXPECT_EQ(bombed->iconInfo()->icons[ICON_BOMB_REMOTE], nullptr) << test.what;
        c.client.discardDrawable(bombed);
    }
}

TEST_F(IconBarTest, EmoticonsLastTheirDurationOrUntilReplaced)
{
    Drawable* unit = showing(unitAt(200.0f, 100.0f));
    c.h.logic.setFrame(50);
    // Shown at frame 0 for 50 frames: still drawn at frame 50 and removed by the first paint at
    // 51. The image keeps its 16 x 16 size, from 194 to 210 and from 85 to 101.
    c.client.showEmoticon(*unit, "Smile", 0, 50);
    std::vector<std::string> lines = paint(unit);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "drawImage 194 85 210 101 #FFFFFFFF IconSmile mode 2"),
              lines.end());
    c.h.logic.setFrame(51);
    paint(unit);
    EXPECT_EQ(unit->iconInfo()->icons[ICON_EMOTICON], nullptr);

    // A duration of -1 has no end, which the jump to frame 100000 checks.
    c.client.showEmoticon(*unit, "Smile", -1, 51);
    c.h.logic.setFrame(100000);
    paint(unit);
    EXPECT_NE(unit->iconInfo()->icons[ICON_EMOTICON], nullptr);
    // An unknown name replaces it with nothing.
    c.client.showEmoticon(*unit, "NoSuchFace", 30, 100000);
    // No paint comes between the call and this check: the old emoticon goes at once, not when the
    // next frame is drawn.
    EXPECT_EQ(unit->iconInfo()->icons[ICON_EMOTICON], nullptr);
}

TEST_F(IconBarTest, AnObjectIgnoredInTheInterfaceShowsNothing)
{
    Object* ignored = c.h.create("TestIgnored", c.h.players.player(1).getDefaultTeam());
    Drawable* drawable = c.make("TestTank");
    // The drawable's own type is an ordinary one. The ignored kind comes from the bound object,
    // through the capture.
    drawable->bindToObject(ignored);
    drawable->onSelected();
    drawable->captureObjectState();
    EXPECT_TRUE(drawable->iconState().ignoredInGui);
    EXPECT_FALSE(drawable->iconState().hasHealthBox);
    // Starts from the captured state and adds a veteran badge, a disabled icon and an enthusiastic
    // icon. Since the drawable is selected too, an empty result shows that being ignored overrules
    // them.
    DrawableIconState state = drawable->iconState();
    state.veterancyLevel = 3;
    state.hasExperience = true;
    state.disabledForIcon = true;
    state.enthusiastic = true;
    drawable->restoreIconState(state);
    EXPECT_TRUE(paint(drawable).empty());
}

TEST_F(IconBarTest, ASelectedUnitInNoSquadDrawsOnlyItsFormationLabel)
{
    useDisplayStrings();
    DrawableIconState state = unitAt(200.0f, 100.0f);
    // -1 stands for no squad. Group 0 is a valid number and wouldn't do here.
    state.groupNumber = -1;
    state.formationId = 7;
    Drawable* unit = showing(state);
    // Painting only enters the drawable in the client's list. The display is cleared afterwards so
    // that the flush is the sole source of the one draw that is checked.
    paint(unit);
    ASSERT_EQ(c.client.groupNumberDrawables().size(), 1u);
    display.draws.clear();
    c.client.flushGroupNumberDrawables();
    ASSERT_EQ(display.draws.size(), 1u);
    // The label is drawn in the unit's player colour with a black drop shadow at offset -1, -1.
    // The flush also empties the list, so a label isn't drawn again in the next frame.
    EXPECT_EQ(describe(display.draws[0]), "text formation 242 100 -1 -1 #FF3366CC #FF000000");
    EXPECT_TRUE(c.client.groupNumberDrawables().empty());

    // Outside a formation and a squad it is not listed at all.
    state.formationId = 0;
    unit->restoreIconState(state);
    paint(unit);
    EXPECT_TRUE(c.client.groupNumberDrawables().empty());
}

TEST_F(IconBarTest, WithoutDisplayStringsTheCaptionAndGroupNumbersAreSkipped)
{
    DrawableIconState state = unitAt(200.0f, 100.0f);
    // Both sources of text are present, a squad number and a caption, so the absence of text lines
    // comes from the missing string manager.
    state.groupNumber = 3;
    Drawable* unit = showing(state);
    unit->setCaptionText(UnicodeString(u"Hello"));
    const std::vector<std::string> lines = paint(unit);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("text"), std::string::npos) << line;
    EXPECT_EQ(lines.size(), 2u); // the bar alone
    // The flush has to cope without the manager as well. Its draws would be added to those of the
    // paint, so the whole list is searched.
    c.client.flushGroupNumberDrawables();
    for (const RecordedDraw& draw : display.draws)
        EXPECT_EQ(draw.operation.find("text"), std::string::npos) << draw.operation;
}

TEST_F(IconBarTest, ARenderOnlyFrameAfterTheObjectChangedDrawsTheCapturedState)
{
    Object* object = c.h.create("TestUnit", c.h.players.player(1).getDefaultTeam());
    object->setPosition(Coord3D{200.0f, 100.0f, 0.0f});
    // The cast reaches the test body's plain health field, which can be changed without going
    // through damage handling.
    auto* body = dynamic_cast<RecordingBody*>(object->getBodyModule());
    ASSERT_NE(body, nullptr);
    body->health = 50.0f;
    Drawable* drawable = c.make("TestTank");
    drawable->bindToObject(object);
    drawable->onSelected();
    // Copies the object's state into the drawables. Painting afterwards works from that copy, as
    // the unchanged lines below show.
    c.client.refreshIconState();
    EXPECT_TRUE(drawable->iconState().controlledByLocalPlayer);
    EXPECT_FLOAT_EQ(drawable->iconState().health, 50.0f);
    const std::vector<std::string> before = paint(drawable);
    ASSERT_FALSE(before.empty());

    // The logic moves on; the frames drawn until the next capture show what was captured.
    body->health = 10.0f;
    object->setPosition(Coord3D{300.0f, 300.0f, 0.0f});
    // Marks the next paint as one between logic frames. Health and position have both changed by
    // now, yet the lines must stay the same until the state is captured again.
    c.client.setRenderOnlyMarkers(false, true);
    EXPECT_EQ(paint(drawable), before);
    c.client.setRenderOnlyMarkers(false, false);
    c.client.refreshIconState();
    // After a new capture the lines must differ. This also shows that the changes above were large
    // enough to be seen, so the earlier equality means something.
    EXPECT_NE(paint(drawable), before);
}

TEST_F(IconBarTest, TheCaptureCopiesSquadsAndKindsOfTheObject)
{
    Object* object = c.h.create("TestUnit", c.h.players.player(1).getDefaultTeam());
    object->setPosition(Coord3D{50.0f, 60.0f, 0.0f});
    // The object is in two squads at once; the capture reports the lower number, 3.
    c.h.players.player(1).setHotkeyTeam(3, {object->getID()});
    c.h.players.player(1).setHotkeyTeam(5, {object->getID()});
    Drawable* drawable = c.make("TestTank");
    drawable->bindToObject(object);
    drawable->captureObjectState();
    // A reference to the drawable's own state, not a copy. Each later captureObjectState() is
    // therefore visible through it without fetching it again.
    const DrawableIconState& state = drawable->iconState();
    EXPECT_TRUE(state.hasObject);
    EXPECT_TRUE(state.locallyControlled);
    EXPECT_EQ(state.groupNumber, 3); // the first squad that holds it
    EXPECT_TRUE(state.hasHealthBox);
    EXPECT_FLOAT_EQ(state.healthBoxHeight, 3.0f);
    // The box floats 10 above the type's geometry height of 20, and the object stands at height 0.
    EXPECT_FLOAT_EQ(state.healthBoxPosition.z, 20.0f + 10.0f);
    EXPECT_FALSE(state.ignoredInGui);
    EXPECT_TRUE(state.hasBody);

    // Another player's unit has no squad number.
    Object* foreign = c.h.create("TestUnit", c.h.players.player(2).getDefaultTeam());
    Drawable* other = c.make("TestTank");
    other->bindToObject(foreign);
    other->captureObjectState();
    EXPECT_EQ(other->iconState().groupNumber, -1);
    EXPECT_FALSE(other->iconState().controlledByLocalPlayer);

    // Status, disabled states, weapon bonuses, the car-bomb weapon set and veterancy.
    object->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    // Held is treated apart from the other disabled states: on its own it sets neither of the two
    // disabled flags.
    object->setDisabled(DISABLED_HELD);
    object->setWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC);
    object->setWeaponSetFlag(7); // CARBOMB
    object->getExperienceTracker()->setVeterancyLevel(2, false);
    drawable->captureObjectState();
    EXPECT_EQ(state.statusBits & objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION),
              objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    EXPECT_FALSE(state.disabledNotHeld); // held only
    EXPECT_FALSE(state.disabledForIcon);
    EXPECT_TRUE(state.enthusiastic);
    EXPECT_FALSE(state.subliminal);
    EXPECT_TRUE(state.carBomb);
    EXPECT_TRUE(state.hasExperience);
    EXPECT_EQ(state.veterancyLevel, 2);
    // EMP comes on top of held. The icon flag turns on at once, but disabledNotHeld stays false
    // until the held state is cleared below.
    object->setDisabled(DISABLED_EMP);
    drawable->captureObjectState();
    EXPECT_FALSE(state.disabledNotHeld); // still held as well
    EXPECT_TRUE(state.disabledForIcon);
    object->clearDisabled(DISABLED_HELD);
    drawable->captureObjectState();
    EXPECT_TRUE(state.disabledNotHeld);

    // A sticky bomb counts only while its target exists; its die frame makes it timed.
    Object* bomb = c.h.create("TestBomb");
    Drawable* bombDrawable = c.make("TestTank");
    bombDrawable->bindToObject(bomb);
    bombDrawable->captureObjectState();
    EXPECT_FALSE(bombDrawable->iconState().hasStickyBomb);
    static const LazyNameKey bombKey("StickyBombUpdate");
    // The module is looked up by its name key and cast to the concrete type, because the test
    // needs setTargetObject() and getDieFrame().
    auto* sticky = dynamic_cast<StickyBombUpdate*>(bomb->findModuleByNameKey(bombKey.key()));
    ASSERT_NE(sticky, nullptr);
    sticky->setTargetObject(foreign);
    bombDrawable->captureObjectState();
    EXPECT_TRUE(bombDrawable->iconState().hasStickyBomb);
    // Compared with the module's own die frame instead of a fixed value, so the check holds
    // whether or not the bomb is timed.
    EXPECT_EQ(bombDrawable->iconState().stickyBombTimed, sticky->getDieFrame() != 0);

    // Passenger pips, and the infantry among the passengers.
    Object* bunker = c.h.create("TestBunker", c.h.players.player(1).getDefaultTeam());
    // A cast to a reference throws if the container isn't the test's PipContain, so the lines
    // below can't write to the wrong type.
    auto& contain = dynamic_cast<PipContain&>(*bunker->getContain());
    contain.pips = 5;
    contain.fullPips = 3;
    // Two infantry and one vehicle: the passenger count is 3 and the infantry count 2, which tells
    // the two fields apart.
    contain.contained = {c.h.create("TestInfantry"), c.h.create("TestInfantry"), c.h.create("TestUnit")};
    Drawable* bunkerDrawable = c.make("TestTank");
    bunkerDrawable->bindToObject(bunker);
    bunkerDrawable->captureObjectState();
    EXPECT_TRUE(bunkerDrawable->iconState().hasPassengerPips);
    EXPECT_EQ(bunkerDrawable->iconState().passengerPipCount, 5);
    EXPECT_EQ(bunkerDrawable->iconState().passengerCount, 3);
    EXPECT_EQ(bunkerDrawable->iconState().passengerInfantry, 2);
    // The passengers were put in by hand, so they are taken out by hand before the world is torn
    // down.
    contain.contained.clear();

    // Without an object only the first fields are written.
    drawable->bindToObject(nullptr);
    drawable->captureObjectState();
    EXPECT_FALSE(drawable->iconState().hasObject);
    EXPECT_TRUE(paint(drawable).empty());
}

// ---- The sample data's icons.

std::string sourceFile(const std::string& relative)
{
    // Paths are relative to the source tree. Without the variable they are taken from the working
    // directory, so the test must then be started at the root of the tree.
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return readFileText(std::string(root != nullptr ? root : ".") + "/" + relative);
}

TEST(SampleIconArt, TheTextureRegeneratesAndEveryDrawnIconHasItsImages)
{
    // scripts/write-sample-art.sh: 64 x 64, 32 bits, rows from the top, a ramp from gold to blue.
    ArtWriter::TgaDescription texture;
    // These settings must match those of the script in full, since the result is compared with the
    // stored file byte for byte.
    texture.topDown = true;
    texture.width = 64;
    texture.height = 64;
    texture.bitsPerPixel = 32;
    texture.fill =
        ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xE0, 0xC0, 0x40, 0xFF}, ArtWriter::Rgba{0x20, 0x40, 0xE0, 0xFF});
    const std::string committed = sourceFile("SampleData/Art/Textures/SampleIcons.tga");
    // Separates a file that wasn't found from one whose contents differ, which would call for
    // another remedy.
    ASSERT_FALSE(committed.empty()) << "no sample icon texture (is ORVANE_SOURCE_DIR set?)";
    EXPECT_TRUE(ArtWriter::Write_Tga(texture) == committed) << "run scripts/write-sample-art.sh";

    ImageCollection images;
    Anim2DCollection animations;
    ASSERT_EQ(loadDefinitions(sourceFile("SampleData/Data/INI/MappedImages/TextureSize_512/SampleIcons.ini")), "");
    ASSERT_EQ(loadDefinitions(sourceFile("SampleData/Data/INI/MappedImages/TextureSize_512/SampleInterface.ini")), "");
    ASSERT_EQ(loadDefinitions(sourceFile("SampleData/Data/INI/Animation2D.ini")), "");
    for (const char* badge :
         {"SCVeter1", "SCVeter2", "SCVeter3", "SCPAmmoFull", "SCPAmmoEmpty", "SCPPipFull", "SCPPipEmpty"})
        EXPECT_NE(images.findImageByName(badge), nullptr) << badge;
    // Every icon the overlay draws has an animation whose frames all have images.
    for (const char* icon : {"DefaultHeal", "StructureHeal", "VehicleHeal", "BombTimed", "BombRemote", "Disabled",
                             "Enthusiastic", "Subliminal", "CarBomb"}) {
        // Must be an assertion that stops the test, because the frame loop reads through this
        // pointer.
        const Anim2DTemplate* animation = animations.findTemplateByName(icon);
        ASSERT_NE(animation, nullptr) << icon;
        for (uint16_t frame = 0; frame < animation->getNumFrames(); ++frame)
            EXPECT_NE(animation->getFrame(frame), nullptr) << icon << " frame " << frame;
    }
    // The countdown picks its frame from the seconds left, so ten frames are needed to count down
    // from ten seconds.
    EXPECT_EQ(animations.findTemplateByName("BombTimed")->getNumFrames(), 10); // a ten-second countdown
}

// ---- The golden scene.

TEST(IconOverlay, GoldenScene)
{
    // Borrows the fixture's whole setup inside a plain TEST. The empty TestBody() is there because
    // the base class is abstract without it. As a local object, the scene restores the globals
    // when the test ends.
    struct Scene : IconBarTest {
        void TestBody() override {}
    } scene;
    scene.useDisplayStrings();
    scene.c.h.logic.setFrame(300);

    // A selected tank at half health with 3 of 5 rounds.
    DrawableIconState tank = IconBarTest::unitAt(100.0f, 80.0f);
    // At 50 of 100 with the DAMAGED condition set further down, the bar is the yellow one checked
    // in the colour test.
    tank.health = 50.0f;
    tank.hasAmmo = true;
    tank.ammoClipSize = 5;
    tank.ammoInClip = 3;
    // A bunker with 4 of 5 pips taken, 2 of them infantry.
    DrawableIconState bunker = IconBarTest::unitAt(300.0f, 120.0f);
    // Twice the usual width: 130 / 1.3 = 100 pixels, which gives the five pips a wider bar.
    bunker.healthBoxWidth = 130.0f;
    bunker.hasPassengerPips = true;
    bunker.passengerPipCount = 5;
    // Four passengers with two infantry among them gives the scene taken pips of both sorts and
    // one that is free.
    bunker.passengerCount = 4;
    bunker.passengerInfantry = 2;
    // A veteran in squad 3.
    DrawableIconState veteran = IconBarTest::unitAt(450.0f, 200.0f);
    veteran.hasExperience = true;
    veteran.veterancyLevel = 1;
    veteran.groupNumber = 3;
    veteran.health = 90.0f;
    // A unit under construction at 42 %.
    DrawableIconState building = IconBarTest::unitAt(200.0f, 300.0f);
    // The status bit makes the bar blue, and the percentage supplies the number in the "Building"
    // text.
    building.statusBits |= objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    building.constructionPercent = 42.0f;
    building.health = 42.0f;

    std::vector<Drawable*> drawables = {scene.showing(tank), scene.showing(bunker, "TestFake"), scene.showing(veteran),
                                        scene.showing(building, "TestFake")};
    drawables[0]->setModelConditionBit(ModelConditionFlags::bitOf("DAMAGED"));
    scene.display.draws.clear();
    // Painted directly and not through paint(), which would clear the list before each drawable
    // and keep just the last one's draws.
    for (Drawable* drawable : drawables)
        drawable->paintIconsAndBars();
    // Flushed once after the four paints, so the squad text comes at the end of the call list. The
    // stored file depends on this order.
    scene.c.client.flushGroupNumberDrawables();
    std::string actual;
    for (const RecordedDraw& draw : scene.display.draws)
        actual += describe(draw) + "\n";

    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    const std::string path =
        std::string(root != nullptr ? root : ".") + "/Tests/Fixtures/GameEngine/GameClient/IconScene.txt";
    // When asked to, the scene is written out before the file is read, so such a run compares the
    // new list with itself. Binary mode keeps the line ends the same on every platform.
    if (std::getenv("ORVANE_WRITE_GOLDEN_TRACES") != nullptr)
        std::ofstream(path, std::ios::binary) << actual;
    const std::string expected = readFileText(path);
    // A missing file is reported as such here, not as a difference at the first line.
    ASSERT_FALSE(expected.empty()) << "no golden call list at " << path;
    std::istringstream wanted(expected);
    std::istringstream got(actual);
    std::string want;
    std::string have;
    // Goes on until both lists are used up. If one is shorter, "<end>" stands in for its missing
    // line, so an extra or lost draw at the end is caught too.
    for (int line = 1;; ++line) {
        const bool moreWanted = static_cast<bool>(std::getline(wanted, want));
        const bool moreGot = static_cast<bool>(std::getline(got, have));
        if (!moreWanted && !moreGot)
            break;
        ASSERT_EQ(moreWanted ? want : "<end>", moreGot ? have : "<end>")
            << "first difference at line " << line << " of " << path
            << " (regenerate with ORVANE_WRITE_GOLDEN_TRACES=1 and review the change)";
    }
}

} // namespace
