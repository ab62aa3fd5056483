/*
 * Translates between peer ids and network addresses over three tables that are searched linearly:
 * virtual ids, routes and pins. idForSource turns a datagram's source into an id and resolve turns
 * an id into a destination; both try the routes before falling back to what the id or address says
 * by itself. Pins hold no address: they only steer which entry appendBounded may drop from the
 * other two tables.
 */
#include "GameEngine/Network/PeerAddressBook.h"

#include "GameEngine/Network/KeyDerivation.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<PeerAddressBook>& bookSlot()
{
    static std::unique_ptr<PeerAddressBook> book;
    return book;
}

} // namespace

template <typename Entry>
bool PeerAddressBook::appendBounded(std::vector<Entry>& table, const Entry& entry)
{
    // Entries stand in insertion order, so the first unpinned one is the oldest: with 256 entries
    // and the first two pinned, the third goes. Updating a route in place does not make it
    // younger.
    if (table.size() >= MaxEntries) {
        const auto unpinned =
            std::find_if(table.begin(), table.end(), [this](const Entry& old) { return !isPinned(old.id); });
        if (unpinned == table.end())
            return false;
        table.erase(unpinned);
    }
    table.push_back(entry);
    return true;
}

bool isVirtualPeerId(uint32_t id)
{
    // Measured from the start of the range: 0xFEFFFFFF gives 0x0EFFFFFF and is the last id inside,
    // 0xFF000000 gives 0x0F000000 and is outside.
    return id >= FirstPeerIdentity && id - FirstPeerIdentity < PeerIdentityCount;
}

PeerAddressBook& PeerAddressBook::instance()
{
    std::unique_ptr<PeerAddressBook>& book = bookSlot();
    if (!book)
        book = std::make_unique<PeerAddressBook>();
    return *book;
}

// References obtained from instance() dangle after this, so callers must fetch the book anew.
void PeerAddressBook::release()
{
    bookSlot().reset();
}

PeerAddressBook::Route* PeerAddressBook::findRoute(uint32_t id, uint16_t localPort)
{
    for (Route& route : m_routes) {
        if (route.id == id && route.localPort == localPort)
            return &route;
    }
    return nullptr;
}

const PeerAddressBook::VirtualEntry* PeerAddressBook::findVirtual(uint32_t id) const
{
    for (const VirtualEntry& entry : m_virtual) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

std::optional<NetAddress> PeerAddressBook::addressOfId(uint32_t id) const
{
    if (!isVirtualPeerId(id))
        return makeIPv4Address(id, 0);
    if (const VirtualEntry* entry = findVirtual(id))
        return entry->address;
    return std::nullopt;
}

uint32_t PeerAddressBook::lookUpIdForAddress(const NetAddress& address) const
{
    if (address.family != NetFamilyIPv6)
        return address.family == NetFamilyIPv4 ? ipv4Value(address) : 0;
    // The id stands for the host, not for one socket: without the port, every source port gives
    // the same id and the comparison with the table's port 0 entries can succeed.
    NetAddress bare = address;
    bare.port = 0;
    const uint32_t id = virtualIdOf(bare);
    if (const VirtualEntry* entry = findVirtual(id))
        return sameAddress(entry->address, bare) ? id : 0;
    return id;
}

uint32_t PeerAddressBook::idForAddress(const NetAddress& address)
{
    const uint32_t id = lookUpIdForAddress(address);
    if (id == 0 || address.family != NetFamilyIPv6 || findVirtual(id) != nullptr)
        return id;
    NetAddress bare = address;
    bare.port = 0;
    // With every entry pinned the id still answers; only addressOfId cannot name it yet.
    appendBounded(m_virtual, VirtualEntry{id, bare});
    return id;
}

uint32_t PeerAddressBook::idForSource(const NetAddress& address, uint16_t localPort) const
{
    // Routes come first because a peer with a virtual id may send from an IPv4 address, whose
    // plain value would name a different id.
    for (const Route& route : m_routes) {
        if (route.localPort == localPort && sameAddress(route.address, address))
            return route.id;
    }
    return lookUpIdForAddress(address);
}

void PeerAddressBook::pin(uint32_t id)
{
    for (Pin& pin : m_pins) {
        if (pin.id == id) {
            ++pin.count;
            return;
        }
    }
    m_pins.push_back(Pin{id, 1});
}

void PeerAddressBook::unpin(uint32_t id)
{
    for (auto it = m_pins.begin(); it != m_pins.end(); ++it) {
        if (it->id == id) {
            // Erasing at zero lets isPinned test for mere presence. The erase invalidates `it`, so
            // the loop must end here.
            if (--it->count == 0)
                m_pins.erase(it);
            return;
        }
    }
}

bool PeerAddressBook::isPinned(uint32_t id) const
{
    return std::any_of(m_pins.begin(), m_pins.end(), [id](const Pin& pin) { return pin.id == id; });
}

void PeerAddressBook::setRoute(uint32_t id, uint16_t localPort, const NetAddress& address)
{
    if (Route* route = findRoute(id, localPort)) {
        route->address = address;
        return;
    }
    appendBounded(m_routes, Route{id, localPort, address});
}

std::optional<NetAddress> PeerAddressBook::resolve(uint32_t id, uint16_t localPort, uint16_t port) const
{
    for (const Route& route : m_routes) {
        if (route.id == id && route.localPort == localPort)
            return route.address;
    }
    // `port` counts only without a route. An IPv4 id then still resolves; a virtual id needs its
    // table entry.
    std::optional<NetAddress> address = addressOfId(id);
    if (address)
        address->port = port;
    return address;
}

void PeerAddressBook::copyRoutes(uint16_t fromPort, uint16_t toPort)
{
    if (fromPort == toPort)
        return;
    // Copies of the routes first: adding may drop entries and move the rest.
    std::vector<Route> copies;
    for (const Route& route : m_routes) {
        if (route.localPort == fromPort)
            copies.push_back(route);
    }
    for (const Route& route : copies)
        setRoute(route.id, toPort, route.address);
}
