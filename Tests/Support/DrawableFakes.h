/*
 * Lets tests watch a game client without a renderer. Recording modules append a line for each
 * drawing call to one shared log, while the interface, view and display fakes keep calls and
 * settings in public fields. The harness registers the module kinds, loads the test types that
 * name them, then puts its client, interface and view into the globals. Drawables made through it
 * build their modules from those types, so a call on a drawable ends up as text in the log or as a
 * counter. On destruction the drawables go first and the earlier globals come back after them.
 */
#pragma once
// Client fixtures: a recording draw module with an object draw interface, a client update test
// module that counts its runs, a container whose pips a test sets, a recording view and an in-game
// interface fake, and a harness that
// puts a game client over the logic test harness with the test object types:
//   TestTank      two recording draw modules (the second High) and a client update,
//   TestShrub     SHRUBBERY whose only client update is "SwayClientUpdate",
//   TestFake      an FS_FAKE structure,
//   TestMine      a MINE,
//   TestBare      no client update entries,
//   TestPreload   PRELOAD, one recording draw module,
//   TestGap       a draw module that cannot be made between two recording ones.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ShownMessages.h"

#include <cmath>
#include <string>
#include <vector>

namespace Tests {

// Every call of the recording modules, in order ("draw 1: conditions", ...).
inline std::vector<std::string>& drawCalls()
{
    // One list shared by every source file that includes this header. It outlives the harnesses,
    // so registerClientTestKinds empties it.
    static std::vector<std::string> calls;
    return calls;
}

// The label tells the modules of one drawable apart in the log, and the level is what the module
// reports as its minimum detail level.
class RecordingDrawData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain)
    {
        // The keys a RecordingDraw block may hold; the null row ends the table. A key left out
        // keeps the field's default of 0.
        static const FieldParse table[] = {
            {"Label", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(RecordingDrawData, label)},
            {"MinLODRequired", &parseLevel, nullptr, MODULE_DATA_OFFSET(RecordingDrawData, minimumLevel)},
            {nullptr, nullptr, nullptr, 0},
        };
        chain.add(table, 0);
    }
    static void parseLevel(INI& ini, void*, void* store, const void*)
    {
        // The position in this list is the stored level, so the order matters: "High" stores 2,
        // and the default 0 stands for "Low". The null entry ends the list.
        static const char* const names[] = {"Low", "Medium", "High", "VeryHigh", "Custom", nullptr};
        *static_cast<int32_t*>(store) = INI::lookupNameIndex(ini.nextToken(), names);
    }
    int32_t getMinimumRequiredGameLOD() const override { return minimumLevel; }

    int32_t label = 0;
    int32_t minimumLevel = 0;
};

class RecordingDraw : public DrawModule, public ObjectDrawInterface {
    // The first quoted name is the one definition texts use; the second is the memory pool, which
    // needs the size row added in registerClientTestKinds.
    MODULE_GLUE_WITH_NAMES(RecordingDraw, RecordingDrawData, "RecordingDraw", "TestRecordingDraw")
public:
    RecordingDraw(Thing* thing, const ModuleData* data) : DrawModule(thing, data) {}
    // Only the base state is transferred; the barrel and bone counts a test sets are not saved or
    // loaded.
    void xfer(Xfer& xfer) override { DrawModule::xfer(xfer); }

    // Returning itself is what lets the object-level calls, such as conditions, colours and
    // decals, reach this recorder.
    ObjectDrawInterface* getObjectDrawInterface() override { return this; }
    void replaceModelConditionState(const ModelConditionFlags& conditions) override
    {
        // Only the first two words of the flags are written, so a condition beyond them does not
        // show in the log. With just bit 3 of the first word set, the text is "conditions 8 0".
        record("conditions " + std::to_string(conditions.words()[0]) + " " + std::to_string(conditions.words()[1]));
    }
    void setHidden(bool hidden) override { record(hidden ? "hidden" : "shown"); }
    void replaceIndicatorColor(Color colour) override { record("colour " + std::to_string(colour)); }
    void setTerrainDecal(int32_t type) override { record("decal " + std::to_string(type)); }
    void setTerrainDecalOpacity(float opacity) override { record("decal opacity " + std::to_string(opacity)); }
    void setShadowsEnabled(bool enabled) override { record(enabled ? "shadows on" : "shadows off"); }
    // The translation drawn with, in whole units.
    void doDrawModule(const Matrix3D* transform) override
    {
        const Vector3 at = transform->Get_Translation();
        // Rounded to the nearest unit instead of cut off, so a float error does not change the
        // text: 9.99 is logged as 10, where a plain cast would give 9.
        record("draw at " + std::to_string(static_cast<int>(std::lround(at.X))) + " " +
               std::to_string(static_cast<int>(std::lround(at.Y))) + " " +
               std::to_string(static_cast<int>(std::lround(at.Z))));
    }
    void preloadAssets(uint32_t timeOfDay) override { record("preload " + std::to_string(timeOfDay)); }
    // The slot is used as an index without a check, so it must be 0, 1 or 2.
    int32_t getBarrelCount(int32_t slot) const override { return barrels[slot]; }
    int32_t getPristineBonePositions(const char*, int32_t, Coord3D* positions, Matrix3D*,
                                     int32_t maximum) const override
    {
        // Never more than the caller's room. With label 2, three bones and a maximum of 2, it
        // fills (2, 0, 0) and (2, 1, 0) and returns 2, so x tells which module answered and y
        // which bone.
        const int32_t found = std::min(bones, maximum);
        // A null position array turns the call into a pure count. The bone name is ignored and the
        // matrices are never filled, so a caller must not read them.
        for (int32_t i = 0; i < found && positions != nullptr; ++i)
            positions[i] = Coord3D{static_cast<float>(getData().label), static_cast<float>(i), 0.0f};
        return found;
    }
    bool handleWeaponFireFX(const WeaponFireFXInfo& shot) override
    {
        record("fire " + std::to_string(shot.slot));
        // Reports the shot as handled every time, so a test cannot see from this module what
        // happens when a draw module declines it.
        return true;
    }

    // Set by the test, one count for each weapon slot; until then the module reports no barrels
    // and no bones.
    int32_t barrels[3] = {0, 0, 0};
    int32_t bones = 0;

private:
    void record(const std::string& call)
    {
        // Gives lines such as "draw 2: hidden". The log holds the calls of all recorders in the
        // order they came, so tests can compare order across modules as well.
        drawCalls().push_back("draw " + std::to_string(getData().label) + ": " + call);
    }
};

class CountingClientUpdate : public ClientUpdateModule {
    MODULE_GLUE_WITH_NAMES(CountingClientUpdate, ModuleData, "CountingClientUpdate", "TestCountingClientUpdate")
public:
    CountingClientUpdate(Thing* thing, const ModuleData* data) : ClientUpdateModule(thing, data) {}
    void xfer(Xfer& xfer) override { ClientUpdateModule::xfer(xfer); }
    void clientUpdate() override
    {
        // Counted before the callback, so onRun already sees the current run in the number.
        ++runs;
        // Calling an empty std::function throws, so the callback is optional only because of this
        // test.
        if (onRun)
            onRun();
    }
    int runs = 0;
    std::function<void()> onRun;
};

// The sway of trees: a client update kind of its own name.
class TestSwayClientUpdate : public ClientUpdateModule {
    // Registered as "SwayClientUpdate", which differs from the class name; the TestShrub type
    // refers to it by that registered name.
    MODULE_GLUE_WITH_NAMES(TestSwayClientUpdate, ModuleData, "SwayClientUpdate", "TestSwayClientUpdate")
public:
    TestSwayClientUpdate(Thing* thing, const ModuleData* data) : ClientUpdateModule(thing, data) {}
    void xfer(Xfer& xfer) override { ClientUpdateModule::xfer(xfer); }
    void clientUpdate() override {}
};

// A container ("PipContain") whose passenger pips are public fields, for the icon capture.
class PipContain : public TestContain {
    // Takes its pool name from the class, which is why registerWith adds a row called
    // "PipContain".
    MODULE_GLUE(PipContain, ModuleData)
public:
    PipContain(Thing* thing, const ModuleData* data) : TestContain(thing, data) {}
    bool getPipInfo(int32_t& total, int32_t& full) const override
    {
        // Both outputs are written even when the result is false. With 5 pips of which 2 are full
        // it gives 5, 2 and true; with the default 0 there is nothing to show and it returns
        // false.
        total = pips;
        full = fullPips;
        return pips > 0;
    }
    int32_t pips = 0;
    int32_t fullPips = 0;

    // Not part of registerClientTestKinds: a test that needs this container calls it on its
    // registry before loading a type that names "PipContain".
    static void registerWith(ModuleFactory& modules)
    {
        if (!theMemoryPoolRegistry().hasPoolSizeRow("PipContain"))
            theMemoryPoolRegistry().addPoolSizeRow("PipContain", 16, 16);
        modules.registerModuleKind(&PipContain::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                                   "PipContain", MODULE_IFACE_CONTAIN);
    }
};

// A view whose time freeze the test sets; it keeps the points it was centred on.
class RecordingView : public HeadlessView {
public:
    bool isTimeFrozen() const override { return timeFrozen; }
    bool isCameraMovementFinished() const override { return cameraFinished; }
    void lookAt(const Coord3D& position) override { lookedAt.push_back(position); }
    bool timeFrozen = false;
    // Starts as finished, so code that waits for the camera goes straight on unless a test clears
    // it.
    bool cameraFinished = true;
    std::vector<Coord3D> lookedAt;
};

class FakeClientInGameUI : public QuietInGameUI {
public:
    // Only noted: neither the selected drawable nor the selection list changes, so a test that
    // needs them changed does it itself.
    void deselectDrawable(Drawable* drawable) override { deselected.push_back(drawable); }
    Drawable* firstSelectedDrawable() const override { return selected; }
    bool isCameraTrackingDrawable() const override { return cameraTracking; }
    void setCameraTrackingDrawable(bool tracking) override { cameraTracking = tracking; }
    // Separate from the single selected drawable above; nothing keeps the two in step, so a test
    // sets each one that the tested code reads.
    const std::vector<Drawable*>& selectedDrawables() const override { return selection; }
    bool isInForceAttackMode() const override { return forceAttack; }
    bool isInForceMoveMode() const override { return forceMove; }
    bool isInPreferSelectionMode() const override { return preferSelection; }
    const CommandButton* pendingCommandButton() const override { return pending; }
    std::vector<Drawable*> deselected;
    Drawable* selected = nullptr;
    bool cameraTracking = false;
    std::vector<Drawable*> selection;
    bool forceAttack = false;
    bool forceMove = false;
    bool preferSelection = false;
    const CommandButton* pending = nullptr;

    // The logic's requests, each recorded by name.
    void message(const UnicodeString&, uint32_t) override { shown.push_back("message"); }
    // Arguments are dropped here and in the requests below, so a test can check which requests
    // came and in what order, but not their contents.
    void militarySubtitle(const AsciiString&, int32_t, uint32_t) override { shown.push_back("subtitle"); }
    void floatingText(const UnicodeString&, const Coord3D&, Color, uint32_t) override
    {
        shown.push_back("floating text");
    }
    void addWorldAnimation(const Anim2DTemplate*, const Coord3D&, int32_t, float, float, uint32_t) override
    {
        shown.push_back("world animation");
    }
    void addNamedTimer(const AsciiString&, const UnicodeString&, bool) override { shown.push_back("add timer"); }
    void removeNamedTimer(const AsciiString&) override { shown.push_back("remove timer"); }
    // Switching on and switching off leave the same text; the same holds for the other requests
    // here that take a flag.
    void showNamedTimerDisplay(bool) override { shown.push_back("timer display"); }
    void addSuperweapon(int32_t, const AsciiString&, ObjectID, const SpecialPowerTemplate*) override
    {
        shown.push_back("add superweapon");
    }
    void removeSuperweapon(int32_t, const AsciiString&, ObjectID, const SpecialPowerTemplate*) override
    {
        shown.push_back("remove superweapon");
    }
    void setSuperweaponDisplayEnabledByScript(bool) override { shown.push_back("superweapon display"); }
    void setObjectSuperweaponHiddenByScript(ObjectID, bool) override { shown.push_back("superweapon hidden"); }
    void addIdleWorker(Object&) override { shown.push_back("add idle worker"); }
    void removeIdleWorker(ObjectID, int32_t) override { shown.push_back("remove idle worker"); }
    void setDisplayedMaxWarning(bool) override { shown.push_back("max warning"); }
    std::vector<std::string> shown;
};

// Labels link log lines to modules: TestGap uses 1 and 3 around the entry that makes nothing, and
// TestPreload uses 4. The kinds named here must be registered before this text is loaded.
inline const char* const ClientTestTypes =
    "Object TestTank\n"
    "  KindOf = VEHICLE\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
    "  Draw = RecordingDraw ModuleTag_Draw2\n    Label = 2\n    MinLODRequired = High\n  End\n"
    "  ClientUpdate = CountingClientUpdate ModuleTag_Count\n  End\n"
    "End\n"
    "Object TestShrub\n"
    "  KindOf = SHRUBBERY\n"
    "  ClientUpdate = SwayClientUpdate ModuleTag_Sway\n  End\n"
    "End\n"
    "Object TestFake\n"
    "  KindOf = STRUCTURE FS_FAKE\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
    "End\n"
    "Object TestMine\n"
    "  KindOf = MINE\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
    "End\n"
    "Object TestBare\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
    "End\n"
    "Object TestPreload\n"
    "  KindOf = PRELOAD\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 4\n  End\n"
    "End\n"
    "Object TestGap\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
    "  Draw = UnbuildableDraw ModuleTag_Gap\n  End\n"
    "  Draw = RecordingDraw ModuleTag_Draw3\n    Label = 3\n  End\n"
    "End\n";

// A headless display that counts its updates and draws and keeps the textures it preloads.
class CountingDisplay : public HeadlessDisplay {
public:
    void update() override { ++updates; }
    void draw() override { ++draws; }
    void preloadTexture(const AsciiString& name) override { preloadedTextures.emplace_back(name.str()); }
    int updates = 0;
    int draws = 0;
    std::vector<std::string> preloadedTextures;
};

// The game client with a counting display and a particle-manager stand-in that counts its steps.
class TestGameClient : public GameClient {
public:
    // The unchecked cast holds because newDisplay below makes no other display type; changing one
    // means changing the other.
    CountingDisplay* countingDisplay() const { return static_cast<CountingDisplay*>(display()); }
    int particleSteps = 0;

protected:
    std::unique_ptr<Display> newDisplay() override { return std::make_unique<CountingDisplay>(); }
    // Replaces the step entirely, so no particles are simulated and only the calls are counted.
    void stepParticles(int32_t) override { ++particleSteps; }
};

// A draw kind whose instance factory makes nothing.
inline Module* createNoModule(Thing*, const ModuleData*)
{
    // The kind still has ordinary module data, so a definition naming it can be read; the failure
    // comes only when a drawable asks for the instance.
    return nullptr;
}

// The test draw and client update kinds in a module registry.
inline void registerClientTestKinds(ModuleFactory& modules)
{
    // Starts the log afresh, so lines from an earlier test do not show up in this one. It also
    // means that a second registration in the middle of a test drops what was recorded so far.
    drawCalls().clear();
    // The names must match the pool names in the classes' glue lines. Rows may exist from an
    // earlier harness in the same process, hence the check before adding.
    for (const char* pool : {"TestRecordingDraw", "TestCountingClientUpdate", "TestSwayClientUpdate"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 256, 256);
    modules.registerModuleKind(&RecordingDraw::createInstance, &createModuleDataOf<RecordingDrawData>, MODULE_KIND_DRAW,
                               "RecordingDraw", MODULE_IFACE_DRAW);
    // Pairs the factory that returns null with normal data creation, which gives TestGap its
    // missing middle module.
    modules.registerModuleKind(&createNoModule, &createModuleDataOf<ModuleData>, MODULE_KIND_DRAW, "UnbuildableDraw",
                               MODULE_IFACE_DRAW);
    modules.registerModuleKind(&CountingClientUpdate::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_CLIENT_UPDATE, "CountingClientUpdate", MODULE_IFACE_CLIENT_UPDATE);
    modules.registerModuleKind(&TestSwayClientUpdate::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_CLIENT_UPDATE, "SwayClientUpdate", MODULE_IFACE_CLIENT_UPDATE);
}

// A game client (not initialised: no display, no translators) installed over the logic harness.
class ClientHarness {
public:
    ClientHarness()
    {
        // Registration comes before loading because the Draw and ClientUpdate entries of the types
        // refer to these kinds by name.
        registerClientTestKinds(h.modules);
        h.load(ClientTestTypes);
        // The earlier globals are kept so that the destructor can put them back; harnesses that
        // overlap must therefore end in the reverse order of their creation.
        m_savedClient = TheGameClient;
        m_savedUI = TheInGameUI;
        m_savedView = TheTacticalView;
        TheGameClient = &client;
        TheInGameUI = &ui;
        TheTacticalView = &view;
    }
    ~ClientHarness()
    {
        // The head is read again on each pass because discarding takes it off the list; holding on
        // to a next pointer would risk using a drawable already gone. This runs while the fakes
        // are still installed, since discarding may reach them through the globals.
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = m_savedClient;
        TheInGameUI = m_savedUI;
        TheTacticalView = m_savedView;
    }
    ClientHarness(const ClientHarness&) = delete;
    ClientHarness& operator=(const ClientHarness&) = delete;

    // The client keeps the drawable on its list and the harness destructor discards what is left,
    // so the caller does not delete it.
    Drawable* make(const char* type) { return client.allocateDrawable(h.thing(type), 0); }
    static RecordingDraw* draw(Drawable* drawable, int index)
    {
        // Gives null when the module at that place is of another kind. The index is not checked,
        // so it must lie within the drawable's module list.
        return dynamic_cast<RecordingDraw*>(drawable->drawModulesWithoutPush()[index]);
    }
    static CountingClientUpdate* counter(Drawable* drawable)
    {
        // Needs a drawable with at least one client update. For a TestTank it finds the counter;
        // for a TestShrub the first one is the sway module, so the result is null.
        return dynamic_cast<CountingClientUpdate*>(drawable->clientUpdateModules()[0]);
    }

    // Members are destroyed in reverse order, so the client goes before the view, the interface
    // and the logic harness that holds the types its drawables were made from. Keep this one first
    // and the client last.
    LogicTestHarness h;
    FakeClientInGameUI ui;
    RecordingView view;
    TestGameClient client;

private:
    GameClient* m_savedClient;
    InGameUI* m_savedUI;
    View* m_savedView;
};

} // namespace Tests
