#pragma once
// The direct-connect screen ("Menus/NetworkDirectConnect.wnd"), reached from the LAN lobby screen:
// host a game on this machine, or join one by a typed address, host name, address with a join code
// or rendezvous target (DirectConnectEntries.h). Entering the screen replaces the lobby with a fresh
// one bound to the local address. A host name is looked up through the host resolver: while it
// answers "pending" the screen waits (Join disabled) and asks again on later Updates. The player
// name and the target history are kept in "Lan.UserName" and "Lan.RemoteIPs". Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class HostResolver;
class WindowLayout;

void NetworkDirectConnectInit(WindowLayout* layout, void* userData);
void NetworkDirectConnectUpdate(WindowLayout* layout, void* userData);
void NetworkDirectConnectShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType NetworkDirectConnectSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2);
WindowMsgHandledType NetworkDirectConnectInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                               WindowMsgData data2);
void hostDirectGame();
void joinDirectGame();
void fillRemoteAddressHistory();
void rememberRemoteAddress();
// The resolver the screen asks for host names: the process's own unless another is given (none:
// the process's own again).
void setDirectConnectResolver(HostResolver* resolver);
