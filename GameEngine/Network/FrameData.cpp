#include "GameEngine/Network/FrameData.h"

void FrameData::init()
{
    if (m_commands == nullptr)
        m_commands = std::make_unique<NetCommandList>();
    m_commands->reset();
    m_expectedCount = -1;
    m_receivedCount = 0;
}

void FrameData::addCommand(NetCommandMsg* command)
{
    if (m_commands == nullptr)
        m_commands = std::make_unique<NetCommandList>();
    // Backs up the list's own refusal: addMessage refuses a command equal to the neighbour it would
    // be inserted beside, and equal commands always sort next to each other, so this check cannot be
    // reached today. It keeps the count right should the list's ordering rule ever change.
    if (m_commands->findMessage(*command) != nullptr)
        return;
    if (m_commands->addMessage(command) != nullptr)
        ++m_receivedCount;
}

FrameDataReturnType FrameData::getReadiness()
{
    if (m_receivedCount == uint32_t(m_expectedCount))
        return FRAMEDATA_READY;
    // An unannounced count (-1) reads as the largest count and always waits.
    if (m_receivedCount < uint32_t(m_expectedCount))
        return FRAMEDATA_NOTREADY;
    init();
    return FRAMEDATA_RESEND;
}

void FrameData::destroyCommands()
{
    if (m_commands != nullptr)
        m_commands->reset();
    m_receivedCount = 0;
}

void FrameData::zeroCounts()
{
    m_expectedCount = 0;
    m_receivedCount = 0;
}

FrameDataManager::FrameDataManager(bool isLocal) : m_isLocal(isLocal) {}

void FrameDataManager::announceHeld(FrameData& data)
{
    if (m_isLocal)
        data.setExpectedCount(int32_t(data.getReceivedCount()));
}

void FrameDataManager::addNetCommandMsg(NetCommandMsg* command)
{
    FrameData& data = record(command->getExecutionFrame());
    data.addCommand(command);
    announceHeld(data);
}

FrameDataReturnType FrameDataManager::allCommandsReady(uint32_t frame)
{
    if (frame < m_startFrame)
        return FRAMEDATA_READY;
    return record(frame).getReadiness();
}

NetCommandList* FrameDataManager::getFrameCommandList(uint32_t frame)
{
    if (frame < m_startFrame)
        return &m_emptyList;
    return record(frame).getCommands();
}

void FrameDataManager::resetFrame(uint32_t frame)
{
    FrameData& data = record(frame);
    data.init();
    announceHeld(data);
}

void FrameDataManager::reset()
{
    for (FrameData& data : m_frames) {
        data.init();
        announceHeld(data);
    }
    m_isQuitting = false;
    m_quitFrame = 0;
}

void FrameDataManager::destroyGameMessages()
{
    for (FrameData& data : m_frames)
        data.destroyCommands();
}

void FrameDataManager::zeroFrames(uint32_t firstFrame, uint32_t count)
{
    const uint32_t first = firstFrame % FRAME_DATA_LENGTH;
    for (uint32_t i = 0; i < count; ++i)
        m_frames[(first + i) % FRAME_DATA_LENGTH].zeroCounts();
}

void FrameDataManager::setQuitFrame(uint32_t frame)
{
    m_isQuitting = true;
    m_quitFrame = frame;
}
