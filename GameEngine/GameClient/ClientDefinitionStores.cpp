/*
 * Ties the global access to the client's definition records to one object's lifetime: the
 * constructor installs the chat colour reader and publishes the command stores, and the destructor
 * withdraws them in the opposite order for the stores.
 */
#include "GameEngine/GameClient/ClientDefinitionStores.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"

namespace {

void readOnlineChatColors(INI& ini, void* store)
{
    ini.parseFields(store, OnlineChatColors::getFieldParse());
}

} // namespace

ClientDefinitionStores::ClientDefinitionStores()
{
    installDefinitionStore(&m_onlineChatColors, {{"OnlineChatColors", &readOnlineChatColors}});
    TheCommandButtonStore = &m_commandButtons;
    TheCommandSetStore = &m_commandSets;
}

ClientDefinitionStores::~ClientDefinitionStores()
{
    removeDefinitionStore(&m_onlineChatColors, {"OnlineChatColors"});
    // Withdrawn before the members are destroyed, so neither global outlives its store.
    clearSingleton(TheCommandSetStore, &m_commandSets);
    clearSingleton(TheCommandButtonStore, &m_commandButtons);
}

void ClientDefinitionStores::reset()
{
    m_commandSets.removeTemporaryOverrides(); // before the buttons their slots may name
    m_commandButtons.removeTemporaryOverrides();
}
