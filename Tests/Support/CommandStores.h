#pragma once
// The real command button and set stores in their slots for as long as this lives (the logic looks
// command sets and buttons up there and nowhere else), the slots' earlier values restored after.
// Buttons come in by name and are filled by hand; a set made here is filled by hand too, with any
// buttons, and every such set goes again with clearSets.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Tests {

class CommandStores {
public:
    CommandStores() : m_previousButtons(TheCommandButtonStore), m_previousSets(TheCommandSetStore)
    {
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
    }
    ~CommandStores()
    {
        TheCommandButtonStore = m_previousButtons;
        TheCommandSetStore = m_previousSets;
    }
    CommandStores(const CommandStores&) = delete;
    CommandStores& operator=(const CommandStores&) = delete;

    // The button of that name, read into the button store by an empty block when new.
    CommandButton& button(const std::string& name)
    {
        read("CommandButton " + name + "\nEnd\n", INI_LOAD_NORMAL);
        return *buttons.findBaseCommandButton(AsciiString(name.c_str()));
    }
    // An empty set of that name read into the set store (over the set of that name in effect); the
    // store hands its sets out read-only, the test fills this one.
    CommandSet& set(const std::string& name)
    {
        read("CommandSet " + name + "\nEnd\n", INI_LOAD_OVERRIDE);
        CommandSet& made = const_cast<CommandSet&>(*sets.findCommandSet(AsciiString(name.c_str())));
        for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
            made.setButton(slot, nullptr);
        return made;
    }
    // Drops every set made by set().
    void clearSets() { sets.removeTemporaryOverrides(); }

    CommandButtonStore buttons;
    CommandSetStore sets{buttons};

private:
    static void read(const std::string& text, INILoadMode mode)
    {
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(), text, &message, mode, "CommandSet.ini"), ErrorCode{})
            << message;
    }

    CommandButtonStore* m_previousButtons;
    CommandSetStore* m_previousSets;
};

} // namespace Tests
