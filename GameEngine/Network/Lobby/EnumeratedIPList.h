#pragma once
// The machine's IPv4 addresses by host name, sorted ascending (first dotted byte most significant),
// and its host name: the settings store finds the address the "Network.IPAddress" setting names in
// it and takes the machine name as the default player name. The list is built on first use and kept;
// a failed lookup gives an empty list, a failed name an empty one.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Network/NetAddress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class EnumeratedIP : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(EnumeratedIP, "EnumeratedIP")

public:
    EnumeratedIP(uint32_t address, EnumeratedIP* next);
    ~EnumeratedIP() override = default;

    const AsciiString& getIPstring() const { return m_text; }
    uint32_t getIP() const { return m_address; } // host order
    EnumeratedIP* getNext() const { return m_next; }
    void setNext(EnumeratedIP* next) { m_next = next; }

private:
    AsciiString m_text; // "%d.%d.%d.%d"
    EnumeratedIP* m_next = nullptr;
    uint32_t m_address = 0;
};

class EnumeratedIPList {
public:
    using NameSource = std::function<std::string()>;
    using Lookup = std::function<std::vector<NetAddress>(std::string_view host, uint8_t family)>;

    // The system's host name and resolver unless a test gives its own.
    explicit EnumeratedIPList(NameSource name = {}, Lookup lookup = {});
    ~EnumeratedIPList();
    EnumeratedIPList(const EnumeratedIPList&) = delete;
    EnumeratedIPList& operator=(const EnumeratedIPList&) = delete;

    // The first entry; null when the name does not resolve to IPv4 addresses.
    EnumeratedIP* addresses();
    AsciiString machineName() const;

private:
    NameSource m_name;
    Lookup m_lookup;
    EnumeratedIP* m_first = nullptr;
    bool m_built = false;
};
