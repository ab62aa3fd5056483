#pragma once
// The in-game interface over the test window system (InGameUIFixture) with a logic harness whose
// objects get drawables of a real game client, a message stream that keeps the group messages, a
// mouse that keeps its cursor and tooltip, and the special powers of the timers. Player 1 is the
// local player, 2 an enemy, 3 an ally.
//
// Types: Tank, Jeep and Truck (selectable vehicles), Worker (a dozer), Bunker (a selectable
// structure), Transport (a container), Crawler (IMMOBILE), Prop (no kinds), Uplink (a structure
// with the special power UplinkPower), Silo (a structure with SharedPower, a shared timer), Gate
// (a wall piece, geometry radius 10), Hub (a structure with DownloadPower, used without a target).

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/GameClient/InGameUIFixture.h"
#include "Tests/Support/DrawableFakes.h"

#include <string>
#include <vector>

namespace Tests {

inline const char* const InGameUIWorldTypes =
    "SpecialPower UplinkPower\n  Enum = SPECIAL_PARTICLE_UPLINK_CANNON\n  RadiusCursorRadius = 50\nEnd\n"
    "SpecialPower SharedPower\n  SharedSyncedTimer = Yes\nEnd\n"
    "SpecialPower DownloadPower\n  Enum = SPECIAL_COMMUNICATIONS_DOWNLOAD\nEnd\n"
    "Object Tank\n  KindOf = SELECTABLE VEHICLE\nEnd\n"
    "Object Jeep\n  KindOf = SELECTABLE VEHICLE\nEnd\n"
    "Object Truck\n  KindOf = SELECTABLE VEHICLE\nEnd\n"
    "Object Worker\n  KindOf = SELECTABLE INFANTRY DOZER\nEnd\n"
    "Object Crawler\n  KindOf = SELECTABLE VEHICLE IMMOBILE\nEnd\n"
    "Object Prop\nEnd\n"
    "Object Bunker\n  KindOf = SELECTABLE STRUCTURE\nEnd\n"
    "Object Transport\n  KindOf = SELECTABLE VEHICLE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
    "Object Uplink\n  KindOf = SELECTABLE STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = UplinkPower\n  End\nEnd\n"
    "Object Silo\n  KindOf = SELECTABLE STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = SharedPower\n  End\nEnd\n"
    "Object Hub\n  KindOf = SELECTABLE STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = DownloadPower\n  End\nEnd\n"
    "Object Gate\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
    "  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n";

// A mouse that keeps the cursor it is given (the base does) and the tooltip texts shown.
class KeepingMouse : public Mouse {
public:
    void showCursorText(const UnicodeString& text, int32_t, const Color*, float) override
    {
        tooltips.push_back(std::u16string(text.str()));
    }
    std::vector<std::u16string> tooltips;
};

class InGameUIWorld : public InGameUIFixture {
protected:
    static constexpr int32_t OWN = 1;
    static constexpr int32_t ENEMY = 2;
    static constexpr int32_t ALLY = 3;

    InGameUIWorld() : m_saved{TheGameClient, TheThingClient, TheMessageStream, TheMouse, TheInGameUI}
    {
        c.h.load(InGameUIWorldTypes);
        for (int32_t a = 0; a < 16; ++a)
            for (int32_t b = 0; b < 16; ++b)
                c.h.players.setRelation(a, b, a == b ? ALLIES : NEUTRAL);
        c.h.players.setRelation(OWN, ENEMY, ENEMIES);
        c.h.players.setRelation(ENEMY, OWN, ENEMIES);
        c.h.players.setRelation(OWN, ALLY, ALLIES);
        TheGameClient = &client;
        TheThingClient = &client;
        TheMessageStream = &stream;
        TheMouse = &mouse;
        TheTacticalView = &view;
        view.setWidth(800);
        view.setHeight(600);
    }
    ~InGameUIWorld() override
    {
        endInterface();
        TheThingClient = &c.h.client;
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = m_saved.client;
        TheThingClient = m_saved.thingClient;
        TheMessageStream = m_saved.stream;
        TheMouse = m_saved.mouse;
        TheInGameUI = m_saved.inGameUI;
    }

    // The interface made and installed as TheInGameUI.
    TestInGameUI& begin()
    {
        TestInGameUI& made = start();
        TheInGameUI = &made;
        return made;
    }
    // The interface goes (TheInGameUI back to what it was first).
    void endInterface()
    {
        TheInGameUI = m_saved.inGameUI;
        ui.reset();
    }
    // An object of the player at (x, y) with its drawable bound and placed (the map's active
    // boundary lies strictly between 0 and 1000).
    Object* place(const char* type, int32_t player, float x = 500.0f, float y = 300.0f, uint64_t status = 0)
    {
        Object* object = c.h.create(type, c.h.players.player(player).getDefaultTeam(), status);
        object->setPosition({x, y, 0.0f});
        object->getDrawable()->bindToObject(object);
        object->getDrawable()->setPosition({x, y, 0.0f});
        return object;
    }
    Drawable* drawableOf(Object* object) const { return object->getDrawable(); }

    // The messages of the stream as "type flag id id ..." lines; the stream is emptied.
    std::vector<std::string> takeMessages()
    {
        std::vector<std::string> lines;
        while (GameMessage* message = stream.getFirstMessage()) {
            std::string line = std::to_string(message->getType());
            for (int n = 0; n < message->getArgumentCount(); ++n) {
                if (message->argumentTypeAt(n) == ARG_BOOLEAN)
                    line += message->booleanAt(n) ? " true" : " false";
                else if (message->argumentTypeAt(n) == ARG_OBJECT_ID)
                    line += " " + std::to_string(message->objectIdAt(n));
            }
            lines.push_back(line);
            delete message;
        }
        return lines;
    }
    std::u16string line(int32_t index) const { return std::u16string(ui->messageLine(index).fullText.str()); }

    SpecialPowerStore powers; // before the types that name its powers
    ClientHarness c;
    TestGameClient client;
    MessageStream stream;
    KeepingMouse mouse;

private:
    struct {
        GameClient* client;
        ThingClientInterface* thingClient;
        MessageStream* stream;
        Mouse* mouse;
        InGameUI* inGameUI;
    } m_saved;
};

} // namespace Tests
