#pragma once
// The process's book of peer addresses. The lockstep layer names peers by 32-bit ids: an IPv4 peer's
// id is its address (no port: two processes on one IPv4 address are one peer); IPv6 peers and
// players known by their key have a virtual id in [0xF0000000, 0xFEFFFFFF] that only this book maps
// to an address. Routes remember, per local port, where a peer's datagrams last came from; a route
// wins over everything else when sending.
//
// Both tables keep at most 256 entries in insertion order; adding to a full table drops the oldest
// entry whose id is not pinned (a peer with live keys), and adds nothing when every entry is pinned.
// Looking a source up never adds to the tables: a sender enters them only once the transport has
// accepted a datagram from it, so a flood of strangers cannot push out the peers in play.
// No locking: every user runs on the thread of the network update and the lobby.

#include "GameEngine/Network/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class PeerAddressBook {
public:
    static constexpr std::size_t MaxEntries = 256;

    // The book, created empty on first use.
    static PeerAddressBook& instance();
    // Frees the book (engine shutdown); a later instance() creates a new, empty one.
    static void release();

    // Port 0 address of an id: IPv4 ids directly, virtual ids from the virtual table; nullopt for a
    // virtual id the table does not hold.
    std::optional<NetAddress> addressOfId(uint32_t id) const;
    // IPv4: its value; family 0: 0; IPv6: its virtual id, entered in the table when new. An IPv6
    // address whose id the table already holds for another address (a hash collision) gets 0, never
    // the other peer's id.
    uint32_t idForAddress(const NetAddress& address);
    // idForAddress without entering anything.
    uint32_t lookUpIdForAddress(const NetAddress& address) const;
    // The peer whose route on `localPort` holds exactly this address (port included), else
    // lookUpIdForAddress. Enters nothing.
    uint32_t idForSource(const NetAddress& address, uint16_t localPort) const;
    // Sets the address of the route (id, localPort) in place, or adds the route.
    void setRoute(uint32_t id, uint16_t localPort, const NetAddress& address);
    // Pins an id while a transport holds live keys for it: its entries are never dropped to make
    // room. Pins are counted (the lobby's and the game's transport may both hold the peer).
    void pin(uint32_t id);
    void unpin(uint32_t id);
    bool isPinned(uint32_t id) const;
    // The route's address with its own port; else addressOfId with `port`; nullopt when neither.
    std::optional<NetAddress> resolve(uint32_t id, uint16_t localPort, uint16_t port) const;
    // Copies every route of `fromPort` to `toPort` (replacing or adding); nothing for equal ports.
    void copyRoutes(uint16_t fromPort, uint16_t toPort);

    std::size_t virtualCount() const { return m_virtual.size(); }
    std::size_t routeCount() const { return m_routes.size(); }

private:
    struct VirtualEntry {
        uint32_t id;
        NetAddress address; // port 0
    };
    struct Route {
        uint32_t id;
        uint16_t localPort;
        NetAddress address;
    };

    struct Pin {
        uint32_t id;
        uint32_t count;
    };

    Route* findRoute(uint32_t id, uint16_t localPort);
    const VirtualEntry* findVirtual(uint32_t id) const;
    // Appends to a table of at most MaxEntries, dropping its oldest unpinned entry when it is full;
    // false (nothing added) when every entry is pinned.
    template <typename Entry>
    bool appendBounded(std::vector<Entry>& table, const Entry& entry);

    std::vector<VirtualEntry> m_virtual;
    std::vector<Route> m_routes;
    std::vector<Pin> m_pins;
};

// True for ids in the virtual range (IPv6 peers and player identities).
bool isVirtualPeerId(uint32_t id);
