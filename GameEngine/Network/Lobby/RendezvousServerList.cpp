/*
 * Builds the running server list from the switch text and the list files, edits it, and turns its
 * texts into addresses on demand. addEntry fills m_servers and m_serverSources together and reload
 * clears them together, so one index serves both. The user's edits go to the file first and reach
 * memory through reload, while learned servers enter memory first and are written out afterwards.
 * resolveServer fills a bounded cache, which isResolvedServer searches and reload empties.
 */
#include "GameEngine/Network/Lobby/RendezvousServerList.h"

#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Settings/SettingsFiles.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* UserListName = "Rendezvous.txt";
constexpr const char* LearnedListName = "RendezvousFound.txt";
constexpr const char* LearnedHeader = "# rendezvous servers named by other servers";

bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

// A line's entry text: the comment cut off, then trimmed.
std::string_view lineContent(std::string_view line)
{
    // The comment is cut before trimming, so the blanks in front of '#' go too: "a.example # mine"
    // becomes "a.example".
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    return trimmed(line);
}

// Calls `each` with every line of `text` (split at LF) and whether an LF ended it.
template <typename Each>
void forEachLine(std::string_view text, Each&& each)
{
    // "a\nb" gives ("a", true) and ("b", false); "a\n" gives only ("a", true), with no empty line
    // after it. The flag lets removeServer rebuild a text byte for byte.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            each(text, false);
            return;
        }
        each(text.substr(0, end), true);
        text.remove_prefix(end + 1);
    }
}

// Global unicast IPv6 (2000::/3).
bool isPublicIPv6(const NetAddress& address)
{
    // The mask keeps the top three bits, so first bytes 0x20 to 0x3F pass; link-local 0xFE and
    // unique-local 0xFD both give 0xE0 and fail.
    return (address.address[0] & 0xE0) == 0x20;
}

// What a server may name to others: a host name, or a public unicast address.
bool isShareableServer(std::string_view text)
{
    const NetEndpoint endpoint = parseNetEndpoint(text);
    // A host name passes by its form alone; nothing is looked up here.
    if (endpoint.kind == NetEndpointHostName)
        return true;
    if (endpoint.kind != NetEndpointAddress)
        return false;
    if (endpoint.address.family == NetFamilyIPv4)
        return isPublicIPv4(ipv4Value(endpoint.address));
    return endpoint.address.family == NetFamilyIPv6 && isPublicIPv6(endpoint.address);
}

} // namespace

RendezvousServerList::RendezvousServerList(RendezvousServerSources sources, HostResolver& resolver)
    : m_sources(std::move(sources)), m_resolver(resolver)
{}

std::string RendezvousServerList::userListPath() const
{
    return m_sources.userFolder.empty() ? std::string() : m_sources.userFolder + UserListName;
}

std::string RendezvousServerList::learnedListPath() const
{
    return m_sources.userFolder.empty() ? std::string() : m_sources.userFolder + LearnedListName;
}

bool RendezvousServerList::isValidEntry(std::string_view text)
{
    return !text.empty() && text.size() <= MaxEntryBytes && parseNetEndpoint(text).kind != NetEndpointInvalid;
}

std::vector<std::string> RendezvousServerList::parseListText(std::string_view text)
{
    std::vector<std::string> entries;
    forEachLine(text, [&](std::string_view line, bool) {
        const std::string_view entry = lineContent(line);
        if (isValidEntry(entry) && std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.emplace_back(entry);
    });
    return entries;
}

std::string RendezvousServerList::readListFile(const std::string& path)
{
    std::string text;
    if (path.empty())
        return text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return text;
    char block[ReadBlockBytes];
    // A short block ends the loop, so the text grows by full 4,096-byte blocks and stops after 16
    // of them, at 65,536 bytes.
    while (text.size() < ReadLimitBytes) {
        const std::size_t got = std::fread(block, 1, sizeof(block), file);
        text.append(block, got);
        if (got < sizeof(block))
            break;
    }
    std::fclose(file);
    return text;
}

bool RendezvousServerList::addEntry(std::string_view text, Source source)
{
    // A text that is already listed keeps its first source, which is how earlier sources win.
    if (!isValidEntry(text) || m_servers.size() >= MaxServers ||
        std::find(m_servers.begin(), m_servers.end(), text) != m_servers.end())
        return false;
    m_servers.emplace_back(text);
    m_serverSources.push_back(source);
    return true;
}

void RendezvousServerList::reload()
{
    // Clearing comes before the noRendezvous test, so that setting leaves an empty list and not
    // the previous one.
    m_servers.clear();
    m_serverSources.clear();
    m_resolved.clear();
    if (m_sources.noRendezvous)
        return;
    std::string_view switchText = m_sources.switchText;
    while (!switchText.empty()) {
        // Both minimums handle the last piece, which has no ';'. For "a;b" the first pass takes
        // "a" and removes 2 characters; then find gives npos, end becomes 1, and the removal is
        // clamped to 1, which empties the view.
        const std::size_t end = std::min(switchText.find(';'), switchText.size());
        addEntry(trimmed(switchText.substr(0, end)), Source::Switch);
        switchText.remove_prefix(std::min(end + 1, switchText.size()));
    }
    // The order of this table is the precedence: a text in both the user's and the learned file
    // counts as User, and so may name further servers in mergeLearnedServers.
    const std::pair<std::string, Source> files[] = {{userListPath(), Source::User},
                                                    {m_sources.shippedListPath, Source::Shipped},
                                                    {learnedListPath(), Source::Learned}};
    for (const auto& [path, source] : files)
        for (const std::string& entry : parseListText(readListFile(path)))
            addEntry(entry, source);
}

int RendezvousServerList::addServer(std::string_view text)
{
    if (!isValidEntry(text))
        return Invalid;
    if (std::find(m_servers.begin(), m_servers.end(), text) != m_servers.end())
        return Unchanged;
    const std::string path = userListPath();
    if (path.empty())
        return Unchanged;
    const std::string old = readListFile(path);
    bool present = false;
    // The file can hold the entry although the running list does not, for instance when it was
    // edited after the last reload; no second line is added then.
    forEachLine(old, [&](std::string_view line, bool) { present = present || lineContent(line) == text; });
    std::string updated = old;
    if (!present) {
        // Without this LF the new entry would run on from an unfinished last line and spoil both.
        if (!updated.empty() && updated.back() != '\n')
            updated += '\n';
        updated.append(text);
        updated += '\n';
    }
    if (!writeFileReplacing(path, updated))
        return Unchanged;
    reload();
    return Added;
}

int RendezvousServerList::removeServer(std::string_view text)
{
    if (std::find(m_servers.begin(), m_servers.end(), text) == m_servers.end())
        return Unchanged;
    const std::string path = userListPath();
    const std::string old = readListFile(path);
    std::string updated;
    // Every line whose entry equals the text is dropped, along with any comment on it; the other
    // lines keep their comments, blanks and CRs.
    forEachLine(old, [&](std::string_view line, bool endsInLF) {
        if (lineContent(line) == text)
            return;
        updated.append(line);
        if (endsInLF)
            updated += '\n';
    });
    // Nothing was dropped, so the entry comes from another source. An empty user folder ends here
    // too, since both texts are then empty.
    if (updated == old)
        return NotUserEntry;
    if (!writeFileReplacing(path, updated))
        return Unchanged;
    reload();
    // Added is 0, the success value of both edits; here it means removed.
    return Added;
}

void RendezvousServerList::mergeLearnedServers(std::string_view answeringServer, const std::vector<std::string>& texts)
{
    const auto answering = std::find(m_servers.begin(), m_servers.end(), answeringServer);
    // The iterator's offset finds the source at the same index. It is not used after this, because
    // addEntry may reallocate m_servers.
    if (answering == m_servers.end() || m_serverSources[std::size_t(answering - m_servers.begin())] == Source::Learned)
        return;
    std::vector<std::string> added;
    for (const std::string& text : texts)
        if (isShareableServer(text) && addEntry(text, Source::Learned))
            added.push_back(text);
    const std::string path = learnedListPath();
    if (added.empty() || path.empty())
        return;
    std::vector<std::string> learned = parseListText(readListFile(path));
    for (const std::string& text : added)
        if (std::find(learned.begin(), learned.end(), text) == learned.end())
            learned.push_back(text);
    // New names stand at the end, so cutting the front drops the oldest: 63 old and 3 new make 66,
    // and the first 2 go.
    if (learned.size() > MaxLearned)
        learned.erase(learned.begin(), learned.end() - std::ptrdiff_t(MaxLearned));
    std::string file = std::string(LearnedHeader) + '\n';
    for (const std::string& text : learned)
        file += text + '\n';
    writeFileReplacing(path, file); // the running list has them either way
}

bool RendezvousServerList::resolveServer(std::string_view text, bool allowIPv6, NetAddress& out)
{
    for (const Resolved& entry : m_resolved)
        if (entry.text == text) {
            out = entry.address;
            return true;
        }
    const NetEndpoint endpoint = parseNetEndpoint(text);
    NetAddress address;
    if (endpoint.kind == NetEndpointAddress) {
        address = endpoint.address;
    } else if (endpoint.kind == NetEndpointHostName) {
        const HostLookupAnswer answer = m_resolver.resolve(endpoint.hostName, allowIPv6);
        // A failed or pending lookup is not cached, so the next call asks the resolver again.
        if (answer.state != HostLookupState::Found)
            return false;
        address = answer.address;
    } else {
        return false;
    }
    if (address.family != NetFamilyIPv4 && !(address.family == NetFamilyIPv6 && allowIPv6))
        return false;
    address.port = endpoint.port != 0 ? endpoint.port : DefaultPort;
    // The oldest entry makes room; its server must be resolved again before isResolvedServer knows
    // it.
    if (m_resolved.size() >= MaxResolved)
        m_resolved.erase(m_resolved.begin());
    m_resolved.push_back({std::string(text), address});
    out = address;
    return true;
}

bool RendezvousServerList::isResolvedServer(const NetAddress& address) const
{
    return std::any_of(m_resolved.begin(), m_resolved.end(),
                       [&](const Resolved& entry) { return sameAddress(entry.address, address); });
}
