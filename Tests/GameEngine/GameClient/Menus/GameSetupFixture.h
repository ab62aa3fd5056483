#pragma once
// The bench of the game-setup controls and the map list: the shell harness with multiplayer
// settings (colours "COLOR:0".. by index), a player-template store, a persona store, a map cache
// filled in code and a setup record whose local player sits in a chosen slot. Gadgets are made in
// code on one panel at (0, 0), 800 x 600.

#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GameFont.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tests {

// Eight slots of its own; the local machine has address 1.
class SetupRecord final : public GameInfo {
public:
    SetupRecord()
    {
        for (int i = 0; i < MAX_SLOTS; ++i)
            attachSlot(i, &slots[i]);
        setLocalAddress(1);
        enterSetup();
    }
    // A human in the slot; `local` gives it the local address (slot 0 then hosts).
    void human(int slot, bool local)
    {
        slots[slot].setState(SLOT_PLAYER, u"Human", local ? 1u : 2u + static_cast<uint32_t>(slot));
    }
    GameSlot slots[MAX_SLOTS];
};

inline std::string narrow(const UnicodeString& text)
{
    std::string bytes;
    for (int i = 0; i < text.getLength(); ++i)
        bytes += static_cast<char>(text.getCharAt(i));
    return bytes;
}

class GameSetupFixture : public ShellHarness {
protected:
    GameSetupFixture() : m_saved{TheMultiplayerSettings, TheMapCache, ThePlayerTemplateStore, TheChallengeValdors}
    {
        TheMultiplayerSettings = &multiplayer;
        TheMapCache = &cache;
        ThePlayerTemplateStore = &templates;
        TheChallengeValdors = &personas;
        font.height = 10;
        panel = world.window(nullptr, 0, 0, 800, 600);
    }
    ~GameSetupFixture() override
    {
        world.manager.destroyAllWindows();
        world.manager.update();
        TheMultiplayerSettings = m_saved.multiplayer;
        TheMapCache = m_saved.cache;
        ThePlayerTemplateStore = m_saved.templates;
        TheChallengeValdors = m_saved.personas;
    }

    void addColours(int count)
    {
        for (int i = 0; i < count; ++i) {
            MultiplayerColorDefinition* colour = multiplayer.newColorDefinition();
            colour->tooltipName.format("COLOR:%d", i);
            colour->color = 0xFF000000u + static_cast<Color>(i);
        }
    }
    // A combo box on the panel (or on `parent`).
    GameWindow* combo(int32_t x, int32_t y, int32_t width = 150, int32_t height = 20, GameWindow* parent = nullptr)
    {
        WinInstanceData data;
        data.m_style = GWS_COMBO_BOX;
        ListBoxData list;
        list.listLength = 40;
        list.columns = 1;
        TextEntryData entry;
        entry.maxTextLen = 64;
        ComboBoxData record;
        record.maxDisplay = 8;
        record.maxChars = 64;
        record.listBoxData = &list;
        record.entryData = &entry;
        return world.manager.createComboBox(parent != nullptr ? parent : panel, WIN_STATUS_ENABLED, x, y, width, height,
                                            &data, &record, &font, false);
    }
    // A list box of that many columns (several: 20 % for column 0, the rest shared); font 10 pixels.
    GameWindow* list(int16_t columns, int32_t height = 400, int16_t length = 100)
    {
        WinInstanceData data;
        data.m_style = GWS_SCROLL_LISTBOX;
        ListBoxData record;
        record.listLength = length;
        record.columns = columns;
        if (columns > 1) {
            record.columnWidthPercent.assign(static_cast<std::size_t>(columns), 80 / (columns - 1));
            record.columnWidthPercent[0] = 20;
        }
        return world.manager.createListBox(panel, WIN_STATUS_ENABLED, 10, 10, 200, height, &data, &record, &font,
                                           false);
    }
    GameWindow* button(GameWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t status = WIN_STATUS_ENABLED)
    {
        return world.window(parent, x, y, width, height, status);
    }
    // The entry texts and data of a combo box ("GUI:??? -1").
    static std::vector<std::string> entries(GameWindow* box)
    {
        std::vector<std::string> lines;
        const ComboBoxData* data = gadgetRecord<ComboBoxData>(box);
        GameWindow* list = TheWindowManager->resolve(data->listBox);
        for (int32_t i = 0; i < comboBoxEntryCount(box); ++i)
            lines.push_back(narrow(listBoxTextAt(list, i, 0)) + " " +
                            std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(box, i)))));
        return lines;
    }
    void addImage(const char* name, int32_t width, int32_t height)
    {
        auto* image = new Image;
        image->setName(AsciiString(name));
        image->definition().imageSize = ICoord2D{width, height};
        images.addImage(image);
    }

    MultiplayerSettings multiplayer;
    MapCache cache;
    PlayerTemplateStore templates;
    ChallengeValdors personas;
    SetupRecord setup;
    GameFont font;
    GameWindow* panel = nullptr;

private:
    struct {
        MultiplayerSettings* multiplayer;
        MapCache* cache;
        PlayerTemplateStore* templates;
        ChallengeValdors* personas;
    } m_saved;
};

} // namespace Tests
