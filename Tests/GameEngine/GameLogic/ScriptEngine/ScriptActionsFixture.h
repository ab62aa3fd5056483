#pragma once
// The action executor over the script engine fixture: actions are built by internal name and run
// through the executor; the harness's recording client notes what reaches the client, in order.

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptEngineFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

class ScriptActionsFixture : public ScriptEngineFixture {
protected:
    ScriptActionsFixture()
    {
        m_savedActions = TheScriptActions;
        m_savedCampaign = TheCampaignManager;
        TheScriptActions = &actions;
        TheCampaignManager = &campaign;
    }
    ~ScriptActionsFixture() override
    {
        TheScriptActions = m_savedActions;
        TheCampaignManager = m_savedCampaign;
    }

    // The two sides and their default teams, which scripts find once they are active.
    void twoActiveSides(const std::function<void()>& moreTeams = nullptr)
    {
        twoSides(moreTeams);
        defaultTeam(human())->setActive();
        defaultTeam(computer())->setActive();
    }
    void run(const char* name, std::initializer_list<Arg> args = {})
    {
        std::unique_ptr<ScriptAction> made(action(name, args));
        actions.executeAction(*made);
    }
    // What reached the client since the last call: the queue is flushed first.
    std::vector<std::string> takeRequests()
    {
        harness.queue.flush();
        std::vector<std::string> taken;
        taken.swap(harness.client.interfaceRequests);
        return taken;
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Lines of the engine log holding the text.
    static int32_t logLines(const std::string& text)
    {
        int32_t count = 0;
        for (const std::string& line : theEngineLog().recentLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // A waypoint of that name at the position, as the map's waypoint object makes one.
    void addWaypoint(const char* name, int32_t id, const Coord3D& at)
    {
        NameKeyDictionary properties;
        properties.setInt(key("waypointID"), id);
        properties.setAsciiString(key("waypointName"), AsciiString(name));
        harness.terrain.addWaypoint(MapObject(at, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
    }

    ScriptActions actions;
    CampaignManager campaign;

private:
    ScriptActionsInterface* m_savedActions = nullptr;
    CampaignManager* m_savedCampaign = nullptr;
};

} // namespace Tests
