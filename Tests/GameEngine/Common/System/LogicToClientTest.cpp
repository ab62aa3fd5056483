/*
 * Queues requests on a LogicToClient, flushes it and compares what reached a recording client with
 * a list of expected text lines. The fixture ties three things together: a client that appends its
 * operations to one shared vector, a queue pointing at that client, and a frame number the queue
 * reads through a callback. A test fills the queue, may change the client's maps or flags, then
 * calls flush, so the order of the lines proves the order of the operations. Lookups and existence
 * queries leave no line; they show only through the operations they let through or hold back.
 */
#include "GameEngine/Common/System/LogicToClient.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Stand-ins for the client's and the logic's objects: the queue only passes them through.
class Drawable {
public:
    explicit Drawable(DrawableID id) : id(id) {}
    DrawableID id;
};
class Object {
public:
    explicit Object(ObjectID id) : id(id) {}
    ObjectID id;
};

namespace {

// Cuts each UTF-16 unit down to one char, so the result is faithful only for plain ASCII text,
// which is what the tests pass. The loop stops at the first zero unit.
std::string narrow(const UnicodeString& text)
{
    std::string out;
    for (const char16_t* c = text.str(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// Two of these write into the same vector, each under its own name, so one list shows how the work
// for the display and the radar interleaves.
class RecordingShroud final : public ShroudTarget {
public:
    RecordingShroud(std::vector<std::string>& calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
    void clearShroud() override { m_calls.push_back(m_name + " clear"); }
    void setShroudCell(int16_t x, int16_t y, int32_t status) override
    {
        m_calls.push_back(m_name + " " + std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(status));
    }

private:
    // Refers to the client's list and does not own it, so the client's vector has to outlive this
    // object.
    std::vector<std::string>& m_calls;
    std::string m_name;
};

// Records every client operation as a line of text.
class RecordingClient final : public LogicToClientTarget {
public:
    // Declared ahead of the two shrouds that hold a reference to it, so it is constructed before
    // them and destroyed after them.
    std::vector<std::string> calls;
    // The three maps hold plain pointers to objects local to a test. Erasing an entry, or never
    // adding it, is how a test makes an object count as gone.
    std::map<DrawableID, Drawable*> drawables;
    std::map<ObjectID, Drawable*> drawableOfObject;
    std::map<ObjectID, Object*> objects;
    // The first two flags are answers to existence queries; the radar flag instead makes
    // radarShroud return null. A test may flip them between queueing and flush.
    bool tacticalView = true;
    bool inGameUI = true;
    bool radar = true;
    RecordingShroud display{calls, "display"};
    RecordingShroud radarShroudTarget{calls, "radar"};

    DrawableID drawableId(const Drawable& drawable) const override { return drawable.id; }
    Drawable* findDrawable(DrawableID id) const override
    {
        // Uses find because operator[] would insert an empty entry and cannot be called in a const
        // method. Null is the answer for an unknown id.
        const auto found = drawables.find(id);
        return found == drawables.end() ? nullptr : found->second;
    }
    // Reads a map separate from drawables, so a drawable registered only here can be reached
    // through its object's id but not through its own.
    Drawable* findDrawableOfObject(ObjectID id) const override
    {
        const auto found = drawableOfObject.find(id);
        return found == drawableOfObject.end() ? nullptr : found->second;
    }
    ObjectID objectId(const Object& object) const override { return object.id; }
    Object* findObject(ObjectID id) const override
    {
        const auto found = objects.find(id);
        return found == objects.end() ? nullptr : found->second;
    }
    bool tacticalViewExists() const override { return tacticalView; }
    bool inGameUIExists() const override { return inGameUI; }
    ShroudTarget* displayShroud() override { return &display; }
    ShroudTarget* radarShroud() override { return radar ? &radarShroudTarget : nullptr; }
    // The radar accepts an event of a kind listed here.
    std::vector<int32_t> acceptedRadarKinds;
    // Records the attempt before deciding, so a rejected event also leaves a line.
    bool radarTryEventAccepted(int32_t kind, const Coord3D&) override
    {
        calls.push_back("radar try " + std::to_string(kind));
        return std::find(acceptedRadarKinds.begin(), acceptedRadarKinds.end(), kind) != acceptedRadarKinds.end();
    }

    void replayCamera(const Coord3D& position, float angle, float pitch, float zoom, int32_t cursor,
                      const ICoord2D& mouse) override
    {
        // The floats are cut to int to keep the line free of decimals, so 10.0f becomes "10". Of
        // the position only x is recorded; a wrong y or z would go unnoticed.
        calls.push_back("replayCamera " + std::to_string(int(position.x)) + " " + std::to_string(int(angle)) + " " +
                        std::to_string(int(pitch)) + " " + std::to_string(int(zoom)) + " " + std::to_string(cursor) +
                        " " + std::to_string(mouse.x) + "," + std::to_string(mouse.y));
    }
    void flashDrawableAsSelected(Drawable& drawable, const RGBColor* colour) override
    {
        // A null colour is recorded as "own". Otherwise only the green part is written, and
        // std::to_string prints a float with six decimals: 1.0f gives "1.000000".
        calls.push_back("flash " + std::to_string(drawable.id) +
                        (colour ? " " + std::to_string(colour->green) : " own"));
    }
    void showEmoticon(Drawable& drawable, const AsciiString& name, int32_t duration, uint32_t frame) override
    {
        calls.push_back("emoticon " + std::to_string(drawable.id) + " " + name.str() + " " + std::to_string(duration) +
                        " @" + std::to_string(frame));
    }
    void evaSetShouldPlay(int32_t event) override { calls.push_back("eva " + std::to_string(event)); }
    void evaSetEnabled(bool enabled) override { calls.push_back(std::string("evaEnabled ") + (enabled ? "1" : "0")); }
    void controlBarMarkUIDirty() override { calls.push_back("controlBarDirty"); }
    void uiMessage(const UnicodeString& text, uint32_t frame) override
    {
        calls.push_back("message " + narrow(text) + " @" + std::to_string(frame));
    }
    void uiMilitarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t frame) override
    {
        calls.push_back(std::string("subtitle ") + label.str() + " " + std::to_string(durationMs) + " @" +
                        std::to_string(frame));
    }
    void uiFloatingText(const UnicodeString& text, const Coord3D&, Color colour, uint32_t frame) override
    {
        char hex[16];
        // Pads to eight digits, so a colour with a small leading byte keeps its width; the buffer
        // has room for these and the terminating zero.
        std::snprintf(hex, sizeof(hex), "%08X", colour);
        calls.push_back("floating " + narrow(text) + " " + hex + " @" + std::to_string(frame));
    }
    // The template and the position are not recorded, which is why a test can pass a null
    // template.
    void uiAddWorldAnimation(const Anim2DTemplate*, const Coord3D&, int32_t options, float duration, float rise,
                             uint32_t frame) override
    {
        calls.push_back("animation " + std::to_string(options) + " " + std::to_string(int(duration)) + " " +
                        std::to_string(int(rise)) + " @" + std::to_string(frame));
    }
    void uiAddNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown) override
    {
        calls.push_back(std::string("addTimer ") + name.str() + " " + narrow(text) + (countdown ? " down" : " up"));
    }
    void uiRemoveNamedTimer(const AsciiString& name) override
    {
        calls.push_back(std::string("removeTimer ") + name.str());
    }
    void uiShowNamedTimerDisplay(bool show) override
    {
        calls.push_back(std::string("showTimers ") + (show ? "1" : "0"));
    }
    void uiAddSuperweapon(int32_t player, const AsciiString& power, ObjectID object,
                          const SpecialPowerTemplate*) override
    {
        calls.push_back("addSuperweapon " + std::to_string(player) + " " + power.str() + " " + std::to_string(object));
    }
    void uiRemoveSuperweapon(int32_t player, const AsciiString& power, ObjectID object,
                             const SpecialPowerTemplate*) override
    {
        calls.push_back("removeSuperweapon " + std::to_string(player) + " " + power.str() + " " +
                        std::to_string(object));
    }
    void uiSetSuperweaponDisplayEnabledByScript(bool enabled) override
    {
        calls.push_back(std::string("superweaponDisplay ") + (enabled ? "1" : "0"));
    }
    void uiSetObjectSuperweaponHiddenByScript(ObjectID object, bool hidden) override
    {
        calls.push_back("superweaponHidden " + std::to_string(object) + (hidden ? " 1" : " 0"));
    }
    // Adding needs the live object while removing takes only its id, so a removal can still be
    // delivered after the object is gone.
    void uiAddIdleWorker(Object& object) override { calls.push_back("addIdle " + std::to_string(object.id)); }
    void uiRemoveIdleWorker(ObjectID object, int32_t player) override
    {
        calls.push_back("removeIdle " + std::to_string(object) + " " + std::to_string(player));
    }
    void uiSetDisplayedMaxWarning(bool shown) override
    {
        calls.push_back(std::string("maxWarning ") + (shown ? "1" : "0"));
    }
    void placeScorchMark(const Coord3D&, float size, int32_t type) override
    {
        calls.push_back("scorch " + std::to_string(static_cast<int>(size)) + " type " + std::to_string(type));
    }
};

// Gives each test a fresh client, queue and frame number; gtest constructs a new fixture object
// per test, so no request carries over.
class LogicToClientTest : public ::testing::Test {
protected:
    LogicToClientTest()
    {
        // Captures this and reads the member at each call, so a test advances the frame by plain
        // assignment. It is set in the constructor body, when frame, declared last, is already
        // initialised.
        queue.setFrameSource([this] { return frame; });
        // One label yields a format with a wide-string and an integer conversion; any other label
        // comes back as its own characters.
        queue.setTextLookup([](const AsciiString& label) {
            UnicodeString text;
            if (label == AsciiString("MESSAGE:StealthDiscovered"))
                text = u"%ls was discovered (%d)";
            else
                text.setFromAscii(label);
            return text;
        });
    }

    // Has to stay ahead of the queue, which is constructed with its address and is therefore also
    // destroyed before it.
    RecordingClient client;
    LogicToClient queue{&client};
    uint32_t frame = 100;
};

// The frame number belongs to the moment of queueing. The flush runs while frame is 101, yet the
// two messages queued before the change must still carry @100.
TEST_F(LogicToClientTest, RequestsRunAtFlushInQueueOrderWithTheirQueueingFrame)
{
    std::vector<std::string>& calls = client.calls;
    Drawable tank(DrawableID(7));
    // Registered because requests that name a drawable find it again through the client at flush.
    client.drawables[tank.id] = &tank;

    queue.push([&] { calls.push_back("closure"); });
    queue.evaSetShouldPlay(29);
    // This overload takes a label: the lookup returns "%ls was discovered (%d)", and "Tank" and 3
    // make it "Tank was discovered (3)".
    queue.uiMessage(AsciiString("MESSAGE:StealthDiscovered"), u"Tank", 3);
    // A UnicodeString is itself the format, with no lookup: "plain %d" and 5 give "plain 5".
    queue.uiMessage(UnicodeString(u"plain %d"), 5);
    frame = 101;
    queue.drawableSetEmoticon(&tank, "Emoticon", -1);
    queue.drawableFlashAsSelected(&tank);
    // With a colour the recorded line ends in its green part; the call above passes none and is
    // recorded as "own".
    queue.drawableFlashAsSelected(&tank, RGBColor{0.0f, 1.0f, 0.0f});
    queue.uiMilitarySubtitle("SUBTITLE:One", 4000);
    queue.uiFloatingText(u"+100", Coord3D{}, 0xE6FF0000u);
    queue.uiAddWorldAnimation(nullptr, Coord3D{}, 1, 2.0f, 3.0f);
    queue.uiAddNamedTimer("timer", u"Left", true);
    queue.uiRemoveNamedTimer("timer");
    queue.uiShowNamedTimerDisplay(false);
    queue.uiAddSuperweapon(2, "Nuke", ObjectID(9), nullptr);
    queue.uiRemoveSuperweapon(2, "Nuke", ObjectID(9), nullptr);
    queue.uiSetSuperweaponDisplayEnabledByScript(true);
    queue.uiSetObjectSuperweaponHiddenByScript(ObjectID(9), true);
    queue.uiSetDisplayedMaxWarning(true);
    queue.controlBarMarkUIDirty();
    queue.evaSetEnabled(false);
    // Each argument has a different value, so swapped arguments would change the recorded line
    // "replayCamera 10 1 2 3 39 5,6".
    queue.camera(Coord3D{10.0f, 0.0f, 0.0f}, 1.0f, 2.0f, 3.0f, 39, ICoord2D{5, 6});
    EXPECT_TRUE(calls.empty()); // nothing runs during the logic step
    EXPECT_TRUE(queue.hasPendingRequests());

    queue.flush();
    const std::vector<std::string> expected = {
        "closure",
        "eva 29",
        "message Tank was discovered (3) @100",
        "message plain 5 @100",
        "emoticon 7 Emoticon -1 @101",
        "flash 7 own",
        "flash 7 1.000000",
        "subtitle SUBTITLE:One 4000 @101",
        "floating +100 E6FF0000 @101",
        "animation 1 2 3 @101",
        "addTimer timer Left down",
        "removeTimer timer",
        "showTimers 0",
        "addSuperweapon 2 Nuke 9",
        "removeSuperweapon 2 Nuke 9",
        "superweaponDisplay 1",
        "superweaponHidden 9 1",
        "maxWarning 1",
        "controlBarDirty",
        "evaEnabled 0",
        "replayCamera 10 1 2 3 39 5,6",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(queue.hasPendingRequests());
    EXPECT_EQ(queue.cameraRequestCount(), 1u);

    calls.clear();
    queue.flush(); // each closure ran once and was destroyed
    EXPECT_TRUE(calls.empty());
}

// A drawable may be destroyed between queueing and flush. The requests are therefore resolved by
// id at the flush, and one whose target is not found is dropped without a line.
TEST_F(LogicToClientTest, DrawablesAndObjectsAreLookedUpByIdAndSkippedWhenGone)
{
    Drawable kept(DrawableID(1));
    Drawable removed(DrawableID(2));
    Drawable ofObject(DrawableID(3));
    Object worker(ObjectID(20));
    Object goneWorker(ObjectID(21));
    client.drawables = {{kept.id, &kept}, {removed.id, &removed}};
    client.drawableOfObject[ObjectID(30)] = &ofObject;
    client.objects[worker.id] = &worker;

    std::vector<DrawableID> ran;
    // The closure receives the drawable found at the flush. Of the three queued here only the one
    // for id 1 runs: id 2 is erased before the flush and the third was queued with null.
    queue.drawable(&kept, [&](Drawable* drawable) { ran.push_back(drawable->id); });
    queue.drawable(&removed, [&](Drawable* drawable) { ran.push_back(drawable->id); });
    queue.drawable(nullptr, [&](Drawable* drawable) { ran.push_back(drawable->id); });
    queue.drawableFlashAsSelected(&removed);
    queue.drawableFlashAsSelected(nullptr);
    // The type of the id picks the lookup. DrawableID(2) is searched among the drawables, while
    // ObjectID(30) goes through the object's map to drawable 3, hence "emoticon 3" in the expected
    // lines.
    queue.drawableSetEmoticon(DrawableID(2), "Gone", 5);
    queue.drawableSetEmoticon(ObjectID(30), "Object", 5);
    queue.drawableSetEmoticon(ObjectID(31), "NoObject", 5);
    queue.uiAddIdleWorker(worker.id);
    // This worker was never registered with the client, so the lookup gives null and no "addIdle
    // 21" appears.
    queue.uiAddIdleWorker(goneWorker.id);
    queue.uiRemoveIdleWorker(&goneWorker, 1); // by id: the client removes it even when the object is gone

    // Only the map entry goes; the object itself still lives on the stack. A queue that kept the
    // pointer would thus show up as an extra id or line instead of a crash.
    client.drawables.erase(removed.id); // destroyed before the flush
    queue.flush();

    EXPECT_EQ(ran, std::vector<DrawableID>{kept.id});
    EXPECT_EQ(client.calls, (std::vector<std::string>{"emoticon 3 Object 5 @100", "addIdle 20", "removeIdle 21 1"}));
}

TEST_F(LogicToClientTest, CameraAndMessageRequestsNeedTheirClientService)
{
    int cameraRuns = 0;
    queue.camera([&] { ++cameraRuns; });
    queue.uiMessage(UnicodeString(u"hidden"));
    // The services vanish after the requests were queued, so the test fails if their existence is
    // checked at queueing time only.
    client.tacticalView = false;
    client.inGameUI = false;
    queue.flush();
    EXPECT_EQ(cameraRuns, 0);
    EXPECT_TRUE(client.calls.empty());
    // The counter went up although the closure did not run, so it must not be read as the number
    // of camera moves carried out.
    EXPECT_EQ(queue.cameraRequestCount(), 1u);

    // Without a client target nothing that needs it runs, plain closures still do.
    LogicToClient detached;
    int plain = 0;
    detached.push([&] { ++plain; });
    // Needs a client and is dropped at the flush; the closure queued before it still runs.
    detached.evaSetEnabled(true);
    detached.flush();
    EXPECT_EQ(plain, 1);
}

TEST_F(LogicToClientTest, ShroudChangesAreBatchedInOrderAndAFullRefreshClearsFirst)
{
    queue.pushShroudCellChange(1, 2, SHROUD_CELL_CLEAR);
    // A negative coordinate and one above 255 must come through unchanged, so a cell position
    // needs a signed type wider than eight bits.
    queue.pushShroudCellChange(-1, 300, SHROUD_CELL_FOGGED);
    EXPECT_EQ(queue.pendingShroudChanges().size(), 2u);
    // With the radar shroud null, the flush skips that target and still serves the display.
    client.radar = false;
    queue.flush();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"display 1,2=0", "display -1,300=1"}));
    EXPECT_TRUE(queue.pendingShroudChanges().empty());

    client.calls.clear();
    client.radar = true;
    queue.pushShroudCellChange(5, 5, SHROUD_CELL_CLEAR); // dropped by the refresh below
    queue.requestFullShroudRefresh();
    // Queued after the refresh request, so it is kept and applied on top of the cleared shroud.
    queue.pushShroudCellChange(7, 8, SHROUD_CELL_SHROUDED);
    queue.push([&] { client.calls.push_back("closure"); });
    EXPECT_TRUE(queue.hasPendingRequests());
    queue.flush();
    // The targets are served one after the other, each with its own clear ahead of its cells. The
    // cell 5,5 is absent from both.
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{"display clear", "display 7,8=2", "radar clear", "radar 7,8=2", "closure"}));

    client.calls.clear();
    queue.flush(); // the refresh flag is spent
    EXPECT_TRUE(client.calls.empty());
    queue.requestFullShroudRefresh();
    EXPECT_TRUE(queue.hasPendingRequests()); // a refresh alone is pending work
}

// Without deferred mode, which is off at first, onLogicFrame neither runs the queue nor counts the
// frame. The closure stays pending and runs at the first call after the switch.
TEST_F(LogicToClientTest, OnLogicFrameFlushesOnlyInDeferredMode)
{
    int runs = 0;
    queue.push([&] { ++runs; });
    queue.onLogicFrame();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(queue.deferredFrameCount(), 0u);

    queue.setDeferredMode(true);
    queue.onLogicFrame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.deferredFrameCount(), 1u);
}

// A closure may push onto the queue that is running it. Request 3 comes from request 1 but has to
// wait for the second flush, so a request that queues itself again cannot keep one flush going
// forever.
TEST_F(LogicToClientTest, RequestsQueuedWhileFlushingWaitForTheNextFlush)
{
    std::vector<int> order;
    queue.push([&] {
        order.push_back(1);
        // Runs after the outer closure has finished; it refers to the test's own vector, which
        // outlives both flushes.
        queue.push([&] { order.push_back(3); });
    });
    queue.push([&] { order.push_back(2); });
    queue.flush();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    queue.flush();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(LogicToClientTest, ARadarEventsFeedbackRunsAtTheFlushOnlyWhenTheRadarAcceptedIt)
{
    // Kind 8 is accepted and kind 9 is not, so one flush covers both outcomes.
    client.acceptedRadarKinds = {8};
    const Coord3D position{10.0f, 20.0f, 0.0f};
    queue.radarTryEvent(8, position, [this] { client.calls.push_back("accepted 8"); });
    queue.radarTryEvent(9, position, [this] { client.calls.push_back("accepted 9"); });
    EXPECT_TRUE(client.calls.empty());
    queue.flush();
    // The feedback follows its own attempt directly, ahead of the attempt for kind 9, which leaves
    // no feedback.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"radar try 8", "accepted 8", "radar try 9"}));
}

// The type of a scorch mark of any type is a look of this machine: the client generator draws it
// when the request runs, after whatever the client drew meanwhile.
TEST_F(LogicToClientTest, AScorchMarkOfAnyTypeDrawsItsTypeWhenTheRequestRuns)
{
    // Draws two values to learn the sequence for this seed. Seeding again below replays it from
    // the start, so both values are known before the queue is used.
    seedRandom(11);
    const int firstDraw = getClientRandomInt(0, 3);
    const int secondDraw = getClientRandomInt(0, 3);
    // With equal draws the test could not show when the type was drawn, so it stops here.
    ASSERT_NE(firstDraw, secondDraw) << "the seed must tell the two draws apart";
    seedRandom(11);
    const Coord3D position{10.0f, 20.0f, 0.0f};
    queue.placeScorchMarkOfAnyType(position, 5.0f);
    queue.placeScorchMark(position, 6.0f, 2);
    // Takes the first value of the replayed sequence. Had queueing drawn one, this would return
    // secondDraw; as it did not, secondDraw is left for the mark at the flush.
    EXPECT_EQ(getClientRandomInt(0, 3), firstDraw) << "queueing drew nothing";
    queue.flush();
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{"scorch 5 type " + std::to_string(secondDraw), "scorch 6 type 2"}));
}

// A request that meets damaged data at flush is logged and handed to the failure handler once; the
// flush does not throw and the requests after it still run.
TEST_F(LogicToClientTest, ARequestThatFailsWithAnEngineErrorIsReportedAndTheRestRun)
{
    std::vector<std::string> failures;
    queue.setFailureHandler([&](const std::string& reason) { failures.push_back(reason); });
    std::vector<std::string>& calls = client.calls;
    queue.push([&] { calls.push_back("before"); });
    // Throws an error code, not an exception object. The "after" line below proves that the flush
    // goes on with the next request.
    queue.push([] { throw ERROR_CORRUPT_FILE; });
    queue.push([&] { calls.push_back("after"); });
    EXPECT_NO_THROW(queue.flush());
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"damaged map or data file"}));
    const std::vector<std::string> lines = theEngineLog().recentLines();
    // The log is reached through a global function, so a count of exactly 1 also relies on no
    // other test leaving this same line among the recent ones.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("a client request failed (0xDEAD0005: damaged map or data file)") !=
                                       std::string::npos;
                            }),
              1);
}

} // namespace
