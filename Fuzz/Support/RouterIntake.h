#pragma once
// The packet router of a three-slot lab match for the intake fuzz targets: one lab for the whole run
// (its transports, keys and sessions are made once), with the router set up afresh for each input.
// What the router sent during the last input is taken off the other peers' sockets and the hosts'
// records of calls are emptied, so nothing builds up from one input to the next (libFuzzer scans the
// heap after every input that kept memory); the engine log goes to a scratch file.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/LockstepLab.h"

#include <cstdint>

namespace Fuzz {

class RouterIntake {
public:
    RouterIntake() { m_lab.setup(); }

    // The router as setupFromGameInfo leaves it, at the logic frame.
    ConnectionManager& freshRouter(uint32_t frame)
    {
        useScratchEngineLog();
        for (int peer = 0; peer < 3; ++peer)
            m_lab.host(peer).calls.clear();
        for (int peer = 1; peer < 3; ++peer) {
            Transport& transport = *m_lab.manager(peer).getTransport();
            transport.receive();
            for (std::size_t i = 0; i < Transport::SlotCount; ++i)
                transport.incomingSlot(i).payloadLength = 0;
        }
        ConnectionManager& router = m_lab.manager(0);
        router.init();
        router.setupFromGameInfo();
        m_lab.setFrame(frame);
        return router;
    }
    uint32_t peerAddress(int slot) { return m_lab.lab.peer(slot).address; }

private:
    Tests::ManagedLockstepLab m_lab{3, {}};
};

} // namespace Fuzz
