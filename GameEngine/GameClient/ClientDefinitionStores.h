#pragma once
// ClientDefinitionStores: the engine's owner of the definition records that the game client's
// subsystems use, until each subsystem takes its records over: the mapped images, the 2D animation
// templates, the command buttons, the command bar schemes, the group-number look and the lobby chat
// colours (the particle system manager owns the particle templates). While it exists, each store
// reads its blocks (installBlockReader), the image store answers the definition reader's lookups and the
// command buttons and sets are the slots TheCommandButtonStore and TheCommandSetStore; destroying it
// removes them again.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameClient/OnlineChatColors.h"
#include "GameEngine/GameClient/System/Anim2D.h"

class ClientDefinitionStores {
public:
    ClientDefinitionStores();
    ~ClientDefinitionStores();
    ClientDefinitionStores(const ClientDefinitionStores&) = delete;
    ClientDefinitionStores& operator=(const ClientDefinitionStores&) = delete;

    ImageCollection& images() { return m_images; }
    Anim2DCollection& animations() { return m_animations; }
    CommandButtonStore& commandButtons() { return m_commandButtons; }
    CommandSetStore& commandSets() { return m_commandSets; }
    ControlBarSchemeManager& controlBarSchemes() { return m_controlBarSchemes; }
    DrawGroupInfo& drawGroupInfo() { return m_drawGroupInfo; }
    OnlineChatColors& onlineChatColors() { return m_onlineChatColors; }

    // Between games: what a map's own definitions changed is undone (command sets and buttons).
    void reset();

private:
    // Images first: the other stores look images up while they read.
    ImageCollection m_images;
    Anim2DCollection m_animations;
    CommandButtonStore m_commandButtons;
    CommandSetStore m_commandSets{m_commandButtons}; // names the buttons above
    ControlBarSchemeManager m_controlBarSchemes;
    DrawGroupInfo m_drawGroupInfo;
    DrawGroupInfoReader m_drawGroupInfoReader{m_drawGroupInfo};
    OnlineChatColors m_onlineChatColors;
};
