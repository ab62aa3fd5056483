// The device in-game interface's ground markers over recording marker models: how long a move hint
// shows, which placement marker a drag shows, and that every view of the display draws both.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.h"
#include "Tests/Support/RecordingDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Models by name; every scene change and transform as a line "<verb> <name>".
class RecordingMarkerModels final : public InterfaceMarkerModels {
public:
    // The returned handle is the address of a heap-allocated string that holds the model's name.
    // Because each string has its own unique_ptr, the address stays valid when the vector grows,
    // and two models of the same name get different handles. A name listed in missing gives
    // nullptr and leaves no entry.
    Handle createModel(const AsciiString& name) override
    {
        if (missing.count(name.str()) != 0)
            return nullptr;
        auto& model = models.emplace_back(std::make_unique<std::string>(name.str()));
        return model.get();
    }
    void releaseModel(Handle model) override { log("release", model); }
    // This logs the animation's name instead of the model's, so a test can check which animation
    // was chosen.
    void setAnimation(Handle model, const AsciiString& animation) override
    {
        calls.push_back("animation " + std::string(animation.str()));
        (void)model;
    }
    void playAnimationOnce(Handle model) override { log("play", model); }
    bool isInScene(Handle model) const override { return inScene.count(model) != 0; }
    void addToScene(Handle model) override
    {
        // The set keeps one entry however often a model is added, while the log gets a line for
        // each call, so repeated adds still show up in calls.
        inScene.insert(model);
        log("add", model);
    }
    void removeFromScene(Handle model) override
    {
        inScene.erase(model);
        log("remove", model);
    }
    void setTransform(Handle model, const Matrix3D&) override { log("place", model); }

    int count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == line ? 1 : 0;
        return n;
    }
    std::vector<std::unique_ptr<std::string>> models;
    std::set<Handle> inScene;
    std::set<std::string> missing;
    std::vector<std::string> calls;

private:
    // The handle must be a non-null one from createModel, as it is cast back to its name string
    // and dereferenced. Releasing a model only logs, so names stay readable until this object
    // goes.
    void log(const char* verb, Handle model)
    {
        calls.push_back(std::string(verb) + " " + *static_cast<std::string*>(model));
    }
};

class DeviceInGameUITest : public ::testing::Test {
protected:
    // The three global pointers are saved in the initialiser list, before the body overwrites
    // them. The values must stand in the order of the fields of m_saved.
    DeviceInGameUITest() : m_saved{TheGameClient, TheDisplay, TheWritableGlobalData}
    {
        TheGameClient = &client;
        TheDisplay = &display;
        TheWritableGlobalData = &global;
        global.moveHintName = "MoveHint";
        display.attachView(firstView); // the display deletes its views
        ui.setMarkerModels(&models);
    }
    // The globals are restored in the destructor body, which runs before the members are
    // destroyed, so they do not point at a dead client, display or data object between tests.
    ~DeviceInGameUITest() override
    {
        TheGameClient = m_saved.client;
        TheDisplay = m_saved.display;
        TheWritableGlobalData = m_saved.global;
    }
    // The client's frame is set before the hint is made, so the hint's showing time can be
    // measured from that frame.
    void hintAt(uint32_t frame)
    {
        client.setFrame(frame);
        GameMessage message(MSG_DO_MOVETO_HINT);
        message.pushLocation(Coord3D{10.0f, 20.0f, 0.0f});
        ui.createMoveHint(message);
    }
    // Looks at the first model created. With no model yet it looks up nullptr, which is not in the
    // set, so the answer is false.
    bool hintShown() const { return models.isInScene(models.models.empty() ? nullptr : models.models.front().get()); }

    GlobalData global;
    GameClient client;
    Tests::RecordingDisplay display;
    HeadlessView* firstView = new HeadlessView;
    // Declared before ui, which keeps using it through setMarkerModels: members are destroyed in
    // reverse order, so the models outlive the interface.
    RecordingMarkerModels models;
    Y3DInGameUI ui;

private:
    struct {
        GameClient* client;
        Display* display;
        GlobalData* global;
    } m_saved;
};

TEST_F(DeviceInGameUITest, MoveHintShowsForFortyOneFramesFromItsFirst)
{
    hintAt(100);
    std::vector<bool> shown;
    // The hint starts at frame 100. Frame 140 is 40 frames later and still shows it, frame 141 is
    // 41 later and does not, which makes 41 frames counting the first.
    for (uint32_t frame : {100u, 140u, 141u}) {
        client.setFrame(frame);
        ui.drawMoveHints(firstView);
        shown.push_back(hintShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
    // One animation and one play over three draws show that the marker is set up once, not
    // restarted at each draw.
    EXPECT_EQ(models.count("animation MoveHint.MoveHint"), 1);
    EXPECT_EQ(models.count("play MoveHint"), 1);

    // Without the model no marker is made, and nothing else is tried that frame.
    RecordingMarkerModels none;
    none.missing.insert("MoveHint");
    Y3DInGameUI other;
    other.setMarkerModels(&none);
    EXPECT_NO_FATAL_FAILURE(other.drawMoveHints(firstView));
    EXPECT_TRUE(none.models.empty());
}

TEST_F(DeviceInGameUITest, PlacementDragSwitchesMarkersAtFivePixels)
{
    ui.drawPlaceAngle(firstView); // not anchored: neither marker
    EXPECT_TRUE(models.inScene.empty());
    const ICoord2D start{100, 100};
    ui.setPlacementStart(&start);
    // The drag is 4 pixels long, just under the switch, so the first marker is expected.
    const ICoord2D shortEnd{104, 100};
    ui.setPlacementEnd(&shortEnd);
    ASSERT_TRUE(ui.isPlacementAnchored());
    ui.drawPlaceAngle(firstView);
    EXPECT_EQ(models.calls.back(), "add Locater01");
    // The offset is (3, 4), so its length is the root of 9 + 16, exactly 5. The limit itself
    // already counts as a long drag.
    const ICoord2D longEnd{103, 104}; // 5 pixels
    ui.setPlacementEnd(&longEnd);
    ui.drawPlaceAngle(firstView);
    // The last two calls must be the swap in this order: the old marker leaves the scene before
    // the new one enters, so the two are not shown together.
    const std::vector<std::string> tail(models.calls.end() - 2, models.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"remove Locater01", "add Locater02"}));
}

// Which views the draw passes to the marker drawing.
class ViewRecordingUI final : public Y3DInGameUI {
public:
    // Records the view and then forwards to the base class, so the real drawing still runs.
    // Because the method is virtual, calls made from inside draw() land here too.
    void drawMoveHints(View* view) override
    {
        calls.push_back({"hints", view});
        Y3DInGameUI::drawMoveHints(view);
    }
    void drawPlaceAngle(View* view) override
    {
        calls.push_back({"place", view});
        Y3DInGameUI::drawPlaceAngle(view);
    }
    std::vector<std::pair<std::string, View*>> calls;
};

TEST_F(DeviceInGameUITest, EveryViewDrawsTheMarkers)
{
    auto* secondView = new HeadlessView;
    display.attachView(secondView);
    // Declared before split so that it is destroyed after the interface that uses it.
    RecordingMarkerModels own;
    ViewRecordingUI split;
    split.setMarkerModels(&own);
    // The interface is not handed a display here; it reaches the two views through the global
    // pointer set by the fixture.
    split.draw();
    // The view attached last is drawn first, and within a view the hints come before the placement
    // marker. Both calls are expected although this interface has no hint and no anchored
    // placement.
    const std::vector<std::pair<std::string, View*>> expected{
        {"hints", secondView}, {"place", secondView}, {"hints", firstView}, {"place", firstView}};
    EXPECT_EQ(split.calls, expected);
}

} // namespace
