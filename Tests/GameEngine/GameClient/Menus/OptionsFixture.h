#pragma once
// The options screen's bench: the shell harness with the project's layouts, a settings store of the
// test's own, a recording audio manager, a detail-level manager with level records (Low .. VeryHigh:
// 1000 .. 4000 particles, shadow volumes from High on) at High, a display of 800 x 600 that lists
// 800 x 600, 1024 x 768 and 1280 x 1024, and the shell's game mode. open() opens the screen as the
// main menu does.

#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/OptionsMenu.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/RecordedChanges.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Tests {

class OptionsFixture : public ShellHarness {
protected:
    OptionsFixture() : m_savedAudio(TheAudio), m_savedLevels(TheGameLODManager)
    {
        TheAudio = &audio;
        TheGameLODManager = &levels;
        globals.shellMapOn = false;
        logic.setGameMode(GAME_SHELL);
        display.modes = {{800, 600, 32}, {1024, 768, 32}, {1280, 1024, 32}};
        for (int level = STATIC_GAME_LOD_LOW; level <= STATIC_GAME_LOD_VERY_HIGH; ++level) {
            StaticLevelRecord record;
            record.maxParticleCount = 1000 * (level + 1);
            record.useShadowVolumes = level >= STATIC_GAME_LOD_HIGH;
            levels.setStaticLevelRecord(level, record);
        }
        levels.setStaticLevel(STATIC_GAME_LOD_HIGH);
    }
    ~OptionsFixture() override
    {
        if (shell.getOptionsLayout(false) != nullptr)
            closeOptionsScreen();
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        TheAudio = m_savedAudio;
        TheGameLODManager = m_savedLevels;
    }

    // The screen opened as the main menu opens it.
    void open()
    {
        WindowLayout* layout = shell.getOptionsLayout(true);
        ASSERT_NE(layout, nullptr);
        layout->runInit();
        layout->setHidden(false);
        layout->bringForward();
        ASSERT_NE(w("OptionsMenuParent"), nullptr);
    }
    GameWindow* w(const std::string& name) { return find(("OptionsMenu.wnd:" + name).c_str()); }
    void press(const std::string& name)
    {
        GameWindow* button = w(name);
        ASSERT_NE(button, nullptr) << name;
        TheWindowManager->sendSystemMessage(w("OptionsMenuParent"), WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    void slide(const std::string& name, int32_t value)
    {
        ASSERT_NE(w(name), nullptr) << name;
        TheWindowManager->sendSystemMessage(w(name), WMSG_SLIDER_SET_VALUE, static_cast<WindowMsgData>(value), 0);
    }
    int32_t sliderAt(const std::string& name) { return gadgetRecord<SliderData>(w(name))->position; }
    void choose(const std::string& name, int32_t entry) { comboBoxSelect(w(name), entry, true); }
    int32_t chosen(const std::string& name) { return comboBoxSelection(w(name)); }
    std::string stored(const char* key) { return SettingsStore::instance().getStoredValue(key).value_or("<none>"); }
    std::string settingsFile()
    {
        std::ifstream in(settings.settingsPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The shown message box's text (empty without one).
    std::string boxText()
    {
        GameWindow* text = find("MessageBox.wnd:StaticTextMessage");
        if (text == nullptr)
            return "";
        return asciiText(staticTextContents(text));
    }

    SettingsFixture settings;
    RecordingAudioDevice audio;
    GameLODManager levels;

private:
    AudioManager* m_savedAudio;
    GameLODManager* m_savedLevels;
};

} // namespace Tests
