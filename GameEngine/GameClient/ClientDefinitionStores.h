#pragma once
// ClientDefinitionStores: the engine's owner of the definition records that the game client's
// subsystems use, until each subsystem takes its records over: the command buttons and sets, the
// command bar schemes and the lobby chat colours (the game client owns the mapped images, the 2D
// animations and the group-number look; the particle system manager owns the particle templates).
// While it exists, each store reads its blocks (installBlockReader) and the command buttons and sets
// are the slots TheCommandButtonStore and TheCommandSetStore; destroying it removes them again.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameClient/OnlineChatColors.h"

class ClientDefinitionStores {
public:
    ClientDefinitionStores();
    ~ClientDefinitionStores();
    ClientDefinitionStores(const ClientDefinitionStores&) = delete;
    ClientDefinitionStores& operator=(const ClientDefinitionStores&) = delete;

    CommandButtonStore& commandButtons() { return m_commandButtons; }
    CommandSetStore& commandSets() { return m_commandSets; }
    ControlBarSchemeManager& controlBarSchemes() { return m_controlBarSchemes; }
    OnlineChatColors& onlineChatColors() { return m_onlineChatColors; }

    // Between games: what a map's own definitions changed is undone (command sets and buttons).
    void reset();

private:
    CommandButtonStore m_commandButtons;
    CommandSetStore m_commandSets{m_commandButtons}; // names the buttons above
    ControlBarSchemeManager m_controlBarSchemes;
    OnlineChatColors m_onlineChatColors;
};
