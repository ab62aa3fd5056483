// The script demo map in the headless engine: the highland side's first frame calls in its
// reinforcement team, whose sample cargo plane flies two troopers in from the west edge, drops them
// near the drop waypoint and heads off the map, where it is removed. The frames are logged; a second
// run logs the same frames and computes the same CRC every frame, and a second engine that loads the
// game saved while the plane heads off the map runs on with the uninterrupted game's CRCs.
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The map's drop waypoint and the sample plane's DeliveryDistance.
const Coord3D CARGO_DROP{220.0f, 100.0f, 0.0f};
constexpr float DELIVERY_DISTANCE = 60.0f;
constexpr uint32_t FRAMES = 1500;
constexpr uint32_t SEED = 1612;

struct CargoLog {
    std::map<uint32_t, uint32_t> crcs; // by logic frame, while in game
    std::vector<std::string> lines;    // "drop FRAME X Y", "head off FRAME", "removed FRAME"
    std::vector<float> dropDistances;
    std::vector<uint8_t> saved; // the game saved SAVE_AFTER_HEAD_OFF frames after heading off began
    uint32_t savedFrame = 0;
};

// Frames after heading off began at which the first run is saved (the plane is turning).
constexpr uint32_t SAVE_AFTER_HEAD_OFF = 3;

bool isOfType(const Object& object, const char* type)
{
    return object.getTemplate() != nullptr && object.getTemplate()->getName() == type;
}

// Follows the reinforcement team of the running game frame by frame.
class CargoWatch {
public:
    // After one update: false once the plane has been removed.
    bool observe(CargoLog& log)
    {
        if (TheGameLogic == nullptr || !TheGameLogic->isInGame())
            return true;
        const uint32_t frame = TheGameLogic->getFrame();
        log.crcs[frame] = TheGameLogic->getCRC();
        Object* flying = nullptr;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            const Team* team = object->getTeam();
            if (team == nullptr || team->getPrototypeName() != "teamHighlandCargo")
                continue;
            if (isOfType(*object, "SampleCargoPlane"))
                flying = object;
            if (!isOfType(*object, "SampleTrooper") || object->getContainedBy() != nullptr)
                continue;
            if (bool& dropped = m_dropped[object->getID()]; !dropped) {
                dropped = true;
                const Coord3D at = *object->getPosition();
                log.dropDistances.push_back(std::hypot(at.x - CARGO_DROP.x, at.y - CARGO_DROP.y));
                log.lines.push_back("drop " + std::to_string(frame) + " " + std::to_string(static_cast<int>(at.x)) +
                                    " " + std::to_string(static_cast<int>(at.y)));
            }
        }
        if (flying != nullptr)
            m_seen = true;
        if (flying == nullptr && m_seen) {
            log.lines.push_back("removed " + std::to_string(frame));
            return false;
        }
        const DeliverPayloadAIUpdate* ai = deliverPayloadAIOf(flying);
        if (!m_headingOff && ai != nullptr && ai->getDeliveryMachine() != nullptr &&
            ai->getDeliveryMachine()->getCurrentStateID() == DELIVER_PAYLOAD_HEAD_OFF_MAP) {
            m_headingOff = true;
            m_headOffFrame = frame;
            log.lines.push_back("head off " + std::to_string(frame));
        }
        return true;
    }
    bool shouldSave() const { return m_headingOff && TheGameLogic->getFrame() == m_headOffFrame + SAVE_AFTER_HEAD_OFF; }
    // A loaded game: its troopers are out and its plane heads off already.
    void resumeHeadingOff()
    {
        m_seen = true;
        m_headingOff = true;
        m_headOffFrame = 0;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (isOfType(*object, "SampleTrooper"))
                m_dropped[object->getID()] = true;
    }

private:
    std::map<ObjectID, bool> m_dropped;
    bool m_seen = false;
    bool m_headingOff = false;
    uint32_t m_headOffFrame = 0;
};

CargoLog playScriptDemo(bool save)
{
    CargoLog log;
    Tests::HeadlessMatch match({"-karte", "Maps\\ScriptDemo\\ScriptDemo.map"});
    EXPECT_EQ(match.fatal(), "");
    // A map game started by -karte takes the generators as they are: every run starts them alike.
    seedRandom(SEED);
    // The demo's victory would end the game while the plane still turns over the map: its script is
    // switched off before it can run.
    match.at(5, [] {
        if (Script* triumph =
                TheScriptEngine != nullptr ? TheScriptEngine->findScript(AsciiString("Triumph")) : nullptr)
            triumph->active = false;
    });
    CargoWatch watch;
    for (uint32_t update = 0; update < FRAMES && match.fatal().empty(); ++update) {
        match.run(1);
        if (!watch.observe(log))
            break;
        if (save && log.saved.empty() && watch.shouldSave()) {
            log.saved = match.save();
            log.savedFrame = TheGameLogic->getFrame();
        }
    }
    return log;
}

// A second engine loads the save and runs until the plane is removed.
CargoLog resume(const std::vector<uint8_t>& saved)
{
    CargoLog log;
    Tests::HeadlessMatch match({});
    EXPECT_EQ(match.fatal(), "");
    EXPECT_TRUE(match.loadSaved(saved));
    CargoWatch watch;
    watch.resumeHeadingOff();
    for (uint32_t update = 0; update < FRAMES && match.fatal().empty(); ++update) {
        match.run(1);
        if (!watch.observe(log))
            break;
    }
    return log;
}

TEST(ScriptDemoReinforcement, CargoPlaneDropsAndLeaves)
{
    const CargoLog first = playScriptDemo(true);
    for (const std::string& line : first.lines)
        std::printf("script demo cargo plane: %s\n", line.c_str());
    ASSERT_EQ(first.dropDistances.size(), 2u) << "both troopers of the team leave the plane";
    for (float distance : first.dropDistances)
        EXPECT_LT(distance, DELIVERY_DISTANCE) << "dropped within the delivery distance of the drop waypoint";
    ASSERT_EQ(first.lines.size(), 4u);
    EXPECT_EQ(first.lines[2].rfind("head off ", 0), 0u);
    EXPECT_EQ(first.lines[3].rfind("removed ", 0), 0u) << "the plane is removed off the map";

    const CargoLog second = playScriptDemo(false);
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(second.crcs, first.crcs) << "the same run gives the same CRCs";

    ASSERT_FALSE(first.saved.empty()) << "saved while heading off";
    const CargoLog resumed = resume(first.saved);
    ASSERT_FALSE(resumed.lines.empty());
    EXPECT_EQ(resumed.lines.back(), first.lines.back()) << "the loaded plane is removed at the same frame";
    uint32_t compared = 0;
    for (const auto& [frame, crc] : resumed.crcs) {
        if (frame <= first.savedFrame)
            continue;
        const auto same = first.crcs.find(frame);
        ASSERT_NE(same, first.crcs.end()) << frame;
        EXPECT_EQ(crc, same->second) << "frame " << frame;
        ++compared;
    }
    std::printf("saved at frame %u while heading off; the loaded game matched %u frames' CRCs\n", first.savedFrame,
                compared);
    EXPECT_GT(compared, 0u);
}

} // namespace
