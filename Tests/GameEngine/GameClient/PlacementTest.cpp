// Building placement (the anchored angle, the wall line of ghosts, the check every other client
// frame, refusal texts), the pending GUI command and radius cursors, and the cursors of the command
// hints in placement mode.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/RecordingRadiusDecals.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tests::InGameUIWorld;

// Answers with whatever the test has put into its fields and records what it was asked, so a test
// sets the verdict and tiles first and then reads how the interface called it.
class LineAssistant : public BuildAssistant {
public:
    void update() override {}
    int32_t checkPlacement(const Coord3D&, const ThingTemplate*, float, uint32_t options, const Object*,
                           const Player*) override
    {
        // An empty list afterwards proves that no check was made at all, not just that its answer
        // was ignored.
        checkedOptions.push_back(options);
        return answer;
    }
    bool isLineTemplate(const ThingTemplate*) const override { return true; }
    const std::vector<Coord3D>& computeLinePositions(const ThingTemplate*, float, const Coord3D&, const Coord3D&, float,
                                                     int32_t maxCount, const Object*) override
    {
        // The limit is recorded but not applied: the tiles come back whole, so a test can hand the
        // interface more of them than it asked for.
        asked.push_back(maxCount);
        return tiles;
    }
    int32_t answer = BuildAssistant::LBC_OK;
    std::vector<uint32_t> checkedOptions;
    std::vector<int32_t> asked;
    std::vector<Coord3D> tiles;
};

// Every pixel projects onto the same ground point.
class OnePointView : public Tests::CountingView {
public:
    void screenToTerrain(const PixelPoint*, Coord3D* world) override { *world = {100.0f, 100.0f, 0.0f}; }
};

class PlacementTest : public InGameUIWorld {
protected:
    PlacementTest() : m_saved{TheWritableGlobalData, TheBuildAssistant}
    {
        // Set before a test calls begin(), because the number of ghost slots is fixed when the
        // interface starts.
        global.maxLineBuildObjects = 8;
        TheWritableGlobalData = &global;
        TheBuildAssistant = &assistant;
    }
    ~PlacementTest() override
    {
        // The interface ends first, while the globals still point at this fixture's objects. They
        // are then restored, since both objects are destroyed with the fixture.
        endInterface();
        TheWritableGlobalData = m_saved.global;
        TheBuildAssistant = m_saved.assistant;
    }
    std::vector<Coord3D> line(int count) const
    {
        std::vector<Coord3D> tiles;
        // Tiles lie 20 units apart along x, so the tile at index 2 is at x = 40.
        for (int i = 0; i < count; ++i)
            tiles.push_back({20.0f * static_cast<float>(i), 0.0f, 0.0f});
        return tiles;
    }
    void hint(int32_t type)
    {
        std::unique_ptr<GameMessage> message(new GameMessage(type));
        ui->createCommandHint(*message);
    }

    GlobalData global;
    LineAssistant assistant;

private:
    struct {
        GlobalData* global;
        BuildAssistant* assistant;
    } m_saved;
};

TEST_F(PlacementTest, StartAndEndOnOneGroundPointGiveAngleZero)
{
    OnePointView flat;
    TheTacticalView = &flat;
    begin();
    ui->placeBuildAvailable(c.h.thing("Gate"), nullptr);
    ASSERT_EQ(ui->getMouseMode(), MOUSEMODE_BUILD_PLACE);
    ASSERT_NE(ui->placeIcons()[0], nullptr);
    EXPECT_FLOAT_EQ(ui->placeIcons()[0]->explicitOpacity(), 0.45f);
    // A facing other than zero is set first, so that the zero expected below cannot be left over
    // from the ghost.
    ui->placeIcons()[0]->setFacingAngle(1.0f);
    const ICoord2D start{10, 10};
    // The two pixels differ, but the view maps both to one ground point, so there is no direction
    // to take an angle from.
    const ICoord2D end{200, 300};
    ui->setPlacementStart(&start);
    ui->setPlacementEnd(&end);
    ui->updatePlacementPreview();
    EXPECT_EQ(ui->getPlacementAngle(), 0.0f);
    // The view is local to this test, so the interface ends and the global view is put back before
    // it goes out of scope. The fixture's destructor calls endInterface() once more, which
    // therefore has to accept a second call.
    endInterface();
    TheTacticalView = &view;
}

TEST_F(PlacementTest, AWallOfThreeAfterSevenDestroysGhostsThreeToSix)
{
    begin();
    ui->placeBuildAvailable(c.h.thing("Gate"), nullptr);
    const ICoord2D start{0, 0};
    const ICoord2D end{200, 0};
    ui->setPlacementStart(&start);
    ui->setPlacementEnd(&end);
    assistant.tiles = line(7);
    ui->updatePlacementPreview();
    // Keeps the pointers, so the shorter wall can be shown to reuse its first three ghosts and not
    // make new ones.
    std::vector<Drawable*> seven(ui->placeIcons().begin(), ui->placeIcons().begin() + 7);
    for (Drawable* ghost : seven)
        ASSERT_NE(ghost, nullptr);
    assistant.tiles = line(3);
    ui->updatePlacementPreview();
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(ui->placeIcons()[index], seven[index]) << index;
    // Slots 3 to 6 held ghosts that must now be gone; slot 7 was never filled by the wall of
    // seven.
    for (std::size_t index = 3; index < 8; ++index)
        EXPECT_EQ(ui->placeIcons()[index], nullptr) << index;
    EXPECT_EQ(ui->placeIcons()[2]->getPosition()->x, 40.0f);

    // A map that raises the line length later is held to the ghosts made at the start.
    global.maxLineBuildObjects = 20;
    // Twenty tiles come back although only eight are asked for, so the interface must also stop at
    // its eight slots when it reads them.
    assistant.tiles = line(20);
    ui->updatePlacementPreview();
    EXPECT_EQ(assistant.asked.back(), 8);
    EXPECT_EQ(ui->placeIcons().size(), 8u);
}

TEST_F(PlacementTest, LegalityAndTintChangeOnOddClientFramesOnly)
{
    begin();
    ui->placeBuildAvailable(c.h.thing("Gate"), nullptr);
    Drawable* ghost = ui->placeIcons()[0];
    // The refusal is in place before the even frame, so the missing tint there comes from the
    // frame number and not from the answer.
    assistant.answer = BuildAssistant::LBC_OBJECTS_IN_THE_WAY;
    client.setFrame(2);
    ui->updatePlacementPreview();
    EXPECT_TRUE(assistant.checkedOptions.empty());
    EXPECT_FALSE(ghost->colorTint().has_value());
    client.setFrame(3);
    ui->updatePlacementPreview();
    // One entry means one check, made in frame 3 only.
    EXPECT_EQ(assistant.checkedOptions, std::vector<uint32_t>{0x5F});
    ASSERT_TRUE(ghost->colorTint().has_value());
    EXPECT_EQ(ghost->colorTint()->red, 1.0f);
    EXPECT_EQ(ghost->colorTint()->green, 0.0f);
    EXPECT_EQ(ui->bibs.back(), "highlighted");
    // The site is now free, but frame 4 is even, so the red tint stays until frame 5 asks again.
    assistant.answer = BuildAssistant::LBC_OK;
    client.setFrame(4);
    ui->updatePlacementPreview();
    EXPECT_TRUE(ghost->colorTint().has_value()) << "unchanged on an even frame";
    client.setFrame(5);
    ui->updatePlacementPreview();
    EXPECT_FALSE(ghost->colorTint().has_value());
    EXPECT_EQ(ui->bibs.back(), "remove");

    // A null template leaves placement mode and removes the ghost.
    ui->placeBuildAvailable(nullptr, nullptr);
    EXPECT_EQ(ui->getMouseMode(), MOUSEMODE_NORMAL);
    EXPECT_EQ(ui->placeIcons()[0], nullptr);

    // The client discards its drawables before the interface goes: a pending ghost is forgotten.
    ui->placeBuildAvailable(c.h.thing("Gate"), nullptr);
    // The drawable goes without the interface having asked for it, so its slot must be cleared or
    // it would keep a pointer to a dead drawable.
    client.discardDrawable(ui->placeIcons()[0]);
    EXPECT_EQ(ui->placeIcons()[0], nullptr);
}

TEST_F(PlacementTest, RefusalCodesShowTheirTexts)
{
    begin();
    struct Case {
        int32_t code;
        const char16_t* label;
    };
    for (const Case& c : {Case{1, u"GUI:CantBuildRestrictedTerrain"}, Case{6, u"GUI:CantBuildTooCloseToSupplies"},
                          Case{9, u"GUI:CantBuildThere"}}) {
        ui->displayCantBuildMessage(c.code);
        // Qualified because the fixture has its own line(), which builds wall tiles and hides the
        // base class function that returns a message line.
        EXPECT_EQ(InGameUIWorld::line(0), c.label) << c.code;
    }
}

TEST_F(PlacementTest, RadiusCursorsAndCommandsWithoutTargets)
{
    Tests::RecordingRadiusDecals decals;
    begin();
    // The slot number is the radius cursor type: the button below asks for type 10 and so gets
    // this texture.
    ui->data().radiusCursorTemplates[10].texture = AsciiString("Ring");
    Object* uplink = place("Uplink", OWN, 50.0f, 50.0f);
    ui->selectDrawable(drawableOf(uplink));
    const SpecialPowerTemplate* power = powers.findTemplate(AsciiString("UplinkPower"));
    CommandButton aimed{AsciiString("Aimed")};
    // Needing a target position is what makes the button a pending command; the button without
    // options further down is not kept.
    aimed.definition().options = NEED_TARGET_POS;
    aimed.definition().radiusCursor = 10;
    aimed.definition().specialPower = power;
    ui->setGUICommand(&aimed);
    EXPECT_EQ(ui->getMouseMode(), MOUSEMODE_GUI_COMMAND);
    EXPECT_EQ(ui->getRadiusCursorType(), 10);
    ui->setRadiusCursor(10, nullptr, 0); // the same type: the decal stays, whatever the power
    c.h.queue.flush();
    // Setting the same type again must not build a second decal, so exactly one "add" call is
    // expected from both requests.
    EXPECT_EQ(std::count_if(decals.calls.begin(), decals.calls.end(),
                            [](const std::string& call) { return call.rfind("add", 0) == 0; }),
              1);
    EXPECT_EQ(decals.calls.front(), "add Ring 100 0 0");
    EXPECT_FALSE(ui->radiusCursor().isEmpty());

    // A recognisable cursor, to show that a command without a target leaves it alone.
    mouse.setCursor(7);
    CommandButton instant{AsciiString("Instant")};
    // Nothing has to be aimed, so the pending command is dropped and the mode returns to normal,
    // while the radius cursor type stays at 10.
    ui->setGUICommand(&instant);
    EXPECT_EQ(ui->getMouseMode(), MOUSEMODE_NORMAL);
    EXPECT_EQ(ui->getGUICommand(), nullptr);
    EXPECT_EQ(mouse.getCursor(), 7);
    EXPECT_EQ(ui->getRadiusCursorType(), 10);
}

TEST_F(PlacementTest, PlacementCursorsOverTheBarTheGroundAndAnEnemy)
{
    begin();
    ui->placeBuildAvailable(c.h.thing("Gate"), nullptr);
    // This point lies over the ground, where the kind of hint decides the cursor: 10 for a move
    // and 11 for an attack.
    mouse.setPosition(400, 300);
    hint(MSG_DO_MOVETO_HINT);
    EXPECT_EQ(mouse.getCursor(), 10);
    hint(MSG_DO_ATTACK_OBJECT_HINT);
    EXPECT_EQ(mouse.getCursor(), 11);
    // Further down the screen is the bar. The same move hint now gives cursor 2, so the position
    // counts before the hint.
    mouse.setPosition(400, 500);
    hint(MSG_DO_MOVETO_HINT);
    EXPECT_EQ(mouse.getCursor(), 2);
}

} // namespace
