#include "GameEngine/Common/TestAids.h"

bool TestAids::handleTestAidMessage(int messageType)
{
    if (messageType < FirstTestAidMessage || messageType > LastTestAidMessage)
        return false;
    if (m_active) // while off the message is taken and dropped, never kept for later
        m_started.push_back(messageType);
    return true;
}

std::vector<int> TestAids::frameStep()
{
    if (!m_active)
        return {};
    std::vector<int> started;
    started.swap(m_started);
    return started;
}
