/*
 * Builds command objects, groups their types by how they are handled, and carries game messages,
 * file paths and return data in them. newNetCommandMsg makes a command from a type number for the
 * caller to fill; a game command can also be made from a GameMessage and turned back by
 * toGameMessage. The id counter is shared by all types, and a command lives until release takes
 * its reference count to zero.
 */
#include "GameEngine/Network/NetCommandMsg.h"

#include "GameEngine/Settings/MapPaths.h"
#include "GameEngine/Settings/XferServices.h"

#include <cstring>

namespace {

uint16_t g_commandIdCounter = 64000;

AsciiString commandUserDataFolder()
{
    return TheXferServices != nullptr ? TheXferServices->userDataFolder() : AsciiString();
}

} // namespace

// Increments first, so the first id is 64001. After 1535 ids (64001 to 65535) the 16-bit counter
// wraps to 0, so ids must be compared in commandIdBefore order, not by size.
uint16_t nextCommandId()
{
    return ++g_commandIdCounter;
}

// Types not listed, such as keep-alives, progress and the acknowledgements, go without an id, and
// so does a new type until it is added here.
bool needsCommandId(int32_t type)
{
    switch (type) {
    case NET_COMMAND_FRAME:
    case NET_COMMAND_GAME:
    case NET_COMMAND_PLAYER_LEAVE:
    case NET_COMMAND_RUN_AHEAD_METRICS:
    case NET_COMMAND_RUN_AHEAD:
    case NET_COMMAND_DESTROY_PLAYER:
    case NET_COMMAND_CHAT:
    case NET_COMMAND_LOAD_COMPLETE:
    case NET_COMMAND_STOP_LOAD_WAIT:
    case NET_COMMAND_WRAPPER:
    case NET_COMMAND_FILE:
    case NET_COMMAND_FILE_ANNOUNCE:
    case NET_COMMAND_FILE_PROGRESS:
    case NET_COMMAND_FRAME_RESEND_REQUEST:
    case NET_COMMAND_DISCONNECT_PLAYER:
    case NET_COMMAND_DISCONNECT_VOTE:
    case NET_COMMAND_DISCONNECT_FRAME:
    case NET_COMMAND_DISCONNECT_SCREEN_OFF:
    case NET_COMMAND_REMOVE_PLAYER_VOTE:
    case NET_COMMAND_PLAYER_RETURN: return true;
    default: return false;
    }
}

// Each type listed also needs an id by needsCommandId, and none of them is frame-bound.
bool bypassesRouter(int32_t type)
{
    switch (type) {
    case NET_COMMAND_LOAD_COMPLETE:
    case NET_COMMAND_STOP_LOAD_WAIT:
    case NET_COMMAND_FILE:
    case NET_COMMAND_FILE_ANNOUNCE:
    case NET_COMMAND_FILE_PROGRESS:
    case NET_COMMAND_FRAME_RESEND_REQUEST:
    case NET_COMMAND_DISCONNECT_PLAYER:
    case NET_COMMAND_DISCONNECT_VOTE:
    case NET_COMMAND_DISCONNECT_FRAME:
    case NET_COMMAND_DISCONNECT_SCREEN_OFF: return true;
    default: return false;
    }
}

// Having an id does not make a command frame-bound: chat and run-ahead metrics need one but are
// not listed here.
bool isFrameBound(int32_t type)
{
    switch (type) {
    case NET_COMMAND_FRAME:
    case NET_COMMAND_GAME:
    case NET_COMMAND_PLAYER_LEAVE:
    case NET_COMMAND_RUN_AHEAD:
    case NET_COMMAND_DESTROY_PLAYER:
    case NET_COMMAND_REMOVE_PLAYER_VOTE:
    case NET_COMMAND_PLAYER_RETURN: return true;
    default: return false;
    }
}

// isSameNetCommand casts to NetAckCommandMsg on the strength of this answer, so a type may be
// listed only if its class derives from that one.
bool isAckType(int32_t type)
{
    return type == NET_COMMAND_ACK_BOTH || type == NET_COMMAND_ACK_STAGE1 || type == NET_COMMAND_ACK_STAGE2;
}

void NetCommandMsg::release()
{
    // The object may be gone after this, so the caller must not use it again unless it holds
    // another reference.
    if (--m_refCount <= 0)
        delete this;
}

// The arguments are copied in order into nodes this command owns. The issuing slot isn't taken
// from the message and must be set before toGameMessage, which finds the player by it.
NetGameCommandMsg::NetGameCommandMsg(const GameMessage& message) : NetCommandMsg(NET_COMMAND_GAME)
{
    m_messageType = message.getType();
    for (int i = 0; i < message.getArgumentCount(); ++i)
        addArgument(message.argumentTypeAt(i), message.argumentAt(i));
}

NetGameCommandMsg::~NetGameCommandMsg()
{
    destroyGameMessageArguments(m_firstArgument);
}

AsciiString NetGameCommandMsg::describe() const
{
    AsciiString text;
    text.format("Type:%s", getMessageTypeName(m_messageType));
    return text;
}

bool NetGameCommandMsg::addArgument(GameMessageArgumentType type, const GameMessageArgumentValue& value)
{
    // At the limit the command stays unchanged, and false tells the caller.
    if (m_argumentCount >= GameMessage::MAX_ARGUMENTS)
        return false;
    appendGameMessageArgument(m_firstArgument, m_lastArgument, new GameMessageArgument(type, value));
    ++m_argumentCount;
    return true;
}

GameMessage* NetGameCommandMsg::toGameMessage() const
{
    AsciiString side;
    // Slot 2 gives the side name "player2", which is looked up for the player index of the new
    // message.
    side.format("player%d", static_cast<int32_t>(getPlayerSlot()));
    auto* message = new GameMessage(m_messageType, playerIndexBySide(side.str()));
    for (const GameMessageArgument* argument = m_firstArgument; argument != nullptr; argument = argument->next) {
        const GameMessageArgumentValue& value = argument->value;
        // The tag selects which value member is read, so tag and push must agree. An argument of
        // an unlisted type is left out, and those after it move up one place.
        switch (argument->type) {
        case ARG_INTEGER: message->pushInteger(value.integer()); break;
        case ARG_REAL: message->pushReal(value.real()); break;
        case ARG_BOOLEAN: message->pushBoolean(value.boolean()); break;
        case ARG_OBJECT_ID: message->pushObjectId(value.objectID()); break;
        case ARG_DRAWABLE_ID: message->pushDrawableId(value.drawableID()); break;
        case ARG_TEAM_ID: message->pushTeamId(value.teamID()); break;
        case ARG_LOCATION: message->pushLocation(value.location()); break;
        case ARG_PIXEL: message->pushPixel(value.pixel()); break;
        case ARG_PIXEL_REGION: message->pushPixelRegion(value.pixelRegion()); break;
        case ARG_TIMESTAMP: message->pushTimestamp(value.timestamp()); break;
        case ARG_WIDE_CHAR: message->pushWideChar(value.wideChar()); break;
        default: break;
        }
    }
    return message;
}

// setPath stores the portable form and this turns it back with the local user data folder, so
// sender and receiver may have different folders.
AsciiString NetFileCommandMsg::getPath() const
{
    return realMapPath(m_portablePath, commandUserDataFolder());
}

void NetFileCommandMsg::setPath(const AsciiString& realPath)
{
    m_portablePath = portableMapPath(realPath, commandUserDataFolder());
}

AsciiString NetFileAnnounceCommandMsg::getPath() const
{
    return realMapPath(m_portablePath, commandUserDataFolder());
}

void NetFileAnnounceCommandMsg::setPath(const AsciiString& realPath)
{
    m_portablePath = portableMapPath(realPath, commandUserDataFolder());
}

// A given pointer must have IDENTITY_BYTES readable bytes; null clears the old identity instead of
// keeping it.
void NetPlayerReturnCommandMsg::setReturnIdentity(const uint8_t* identity)
{
    if (identity != nullptr)
        std::memcpy(m_returnIdentity, identity, IDENTITY_BYTES);
    else
        std::memset(m_returnIdentity, 0, IDENTITY_BYTES);
}

// All ADDRESS_BYTES are copied whatever the family, so a shorter address must come padded to that
// size. Family and port are stored even when the address is null.
void NetPlayerReturnCommandMsg::setReturnEndpoint(uint8_t family, const uint8_t* address, uint16_t port)
{
    m_endpointFamily = family;
    if (address != nullptr)
        std::memcpy(m_endpointAddress, address, ADDRESS_BYTES);
    else
        std::memset(m_endpointAddress, 0, ADDRESS_BYTES);
    m_endpointPort = port;
}

// An unknown type number gives null, which the caller must test for before filling any field.
NetCommandMsg* newNetCommandMsg(int32_t type)
{
    switch (type) {
    case NET_COMMAND_ACK_BOTH: return new NetAckBothCommandMsg;
    case NET_COMMAND_ACK_STAGE1: return new NetAckStage1CommandMsg;
    case NET_COMMAND_ACK_STAGE2: return new NetAckStage2CommandMsg;
    case NET_COMMAND_FRAME: return new NetFrameCommandMsg;
    case NET_COMMAND_GAME: return new NetGameCommandMsg;
    case NET_COMMAND_PLAYER_LEAVE: return new NetPlayerLeaveCommandMsg;
    case NET_COMMAND_RUN_AHEAD_METRICS: return new NetRunAheadMetricsCommandMsg;
    case NET_COMMAND_RUN_AHEAD: return new NetRunAheadCommandMsg;
    case NET_COMMAND_DESTROY_PLAYER: return new NetDestroyPlayerCommandMsg;
    case NET_COMMAND_KEEP_ALIVE: return new NetKeepAliveCommandMsg;
    case NET_COMMAND_DISCONNECT_CHAT: return new NetDisconnectChatCommandMsg;
    case NET_COMMAND_CHAT: return new NetChatCommandMsg;
    case NET_COMMAND_PROGRESS: return new NetProgressCommandMsg;
    case NET_COMMAND_LOAD_COMPLETE:
    case NET_COMMAND_STOP_LOAD_WAIT: {
        // The base class serves for both types, so the type has to be set by hand.
        auto* command = new NetCommandMsg;
        command->setCommandType(type);
        return command;
    }
    case NET_COMMAND_WRAPPER: return new NetWrapperCommandMsg;
    case NET_COMMAND_FILE: return new NetFileCommandMsg;
    case NET_COMMAND_FILE_ANNOUNCE: return new NetFileAnnounceCommandMsg;
    case NET_COMMAND_FILE_PROGRESS: return new NetFileProgressCommandMsg;
    case NET_COMMAND_FRAME_RESEND_REQUEST: return new NetFrameResendRequestCommandMsg;
    case NET_COMMAND_DISCONNECT_KEEP_ALIVE: return new NetDisconnectKeepAliveCommandMsg;
    case NET_COMMAND_DISCONNECT_PLAYER: return new NetDisconnectPlayerCommandMsg;
    case NET_COMMAND_PACKET_ROUTER_QUERY: return new NetPacketRouterQueryCommandMsg;
    case NET_COMMAND_PACKET_ROUTER_ACK: return new NetPacketRouterAckCommandMsg;
    case NET_COMMAND_DISCONNECT_VOTE: return new NetDisconnectVoteCommandMsg;
    case NET_COMMAND_DISCONNECT_FRAME: return new NetDisconnectFrameCommandMsg;
    case NET_COMMAND_DISCONNECT_SCREEN_OFF: return new NetDisconnectScreenOffCommandMsg;
    case NET_COMMAND_REMOVE_PLAYER_VOTE: return new NetRemovePlayerVoteCommandMsg;
    case NET_COMMAND_PLAYER_RETURN: return new NetPlayerReturnCommandMsg;
    default: return nullptr;
    }
}
