/*
 * Builds a linked list of this machine's IPv4 addresses in ascending order, on the first call of
 * addresses. The name source supplies the host name, the lookup turns it into addresses, and later
 * calls return the same list. The list owns its entries, so returned pointers are valid only while
 * it lives.
 */
#include "GameEngine/Network/Lobby/EnumeratedIPList.h"

#include "GameEngine/Network/HostLookup.h"

#include <unistd.h>

namespace {

constexpr std::size_t HostNameBytes = 256;

std::string systemHostName()
{
    // The extra zeroed byte ends the text even if gethostname cuts a long name without terminating
    // it.
    char name[HostNameBytes + 1] = {};
    if (gethostname(name, HostNameBytes) != 0)
        return {};
    return name;
}

} // namespace

EnumeratedIP::EnumeratedIP(uint32_t address, EnumeratedIP* next)
    : m_text(formatIPv4(address).c_str()), m_next(next), m_address(address)
{}

EnumeratedIPList::EnumeratedIPList(NameSource name, Lookup lookup)
    : m_name(name ? std::move(name) : NameSource(&systemHostName)),
      m_lookup(lookup ? std::move(lookup) : Lookup(&lookupHostAddresses))
{}

EnumeratedIPList::~EnumeratedIPList()
{
    while (m_first != nullptr) {
        EnumeratedIP* next = m_first->getNext();
        delete m_first;
        m_first = next;
    }
}

EnumeratedIP* EnumeratedIPList::addresses()
{
    if (m_built)
        return m_first;
    // Set before the lookup, so an empty result is remembered and not tried again.
    m_built = true;
    const std::string name = m_name();
    if (name.empty())
        return nullptr;
    for (const NetAddress& found : m_lookup(name, NetFamilyIPv4)) {
        if (found.family != NetFamilyIPv4)
            continue;
        const uint32_t value = ipv4Value(found);
        EnumeratedIP* before = nullptr;
        EnumeratedIP* at = m_first;
        // Stops at an equal address too, so duplicates are kept side by side.
        for (; at != nullptr && at->getIP() < value; at = at->getNext())
            before = at;
        EnumeratedIP* entry = new EnumeratedIP(value, at);
        if (before == nullptr)
            m_first = entry;
        else
            before->setNext(entry);
    }
    return m_first;
}

AsciiString EnumeratedIPList::machineName() const
{
    return AsciiString(m_name().c_str());
}
