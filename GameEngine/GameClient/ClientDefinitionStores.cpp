#include "GameEngine/GameClient/ClientDefinitionStores.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"

namespace {

void readOnlineChatColors(INI& ini, void* store)
{
    ini.parseFields(store, OnlineChatColors::getFieldParse());
}

} // namespace

ClientDefinitionStores::ClientDefinitionStores()
{
    installBlockReader("OnlineChatColors", &readOnlineChatColors, &m_onlineChatColors);
}

ClientDefinitionStores::~ClientDefinitionStores()
{
    removeBlockReader("OnlineChatColors", &m_onlineChatColors);
}

void ClientDefinitionStores::reset()
{
    m_particleTemplates.undoMapOverrides();
    m_commandButtons.removeTemporaryOverrides();
}
