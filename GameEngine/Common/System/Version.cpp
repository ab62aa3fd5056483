/*
 * Formats one version record in two families of text: wide texts, whose format may come from the
 * installed lookup, and narrow texts, whose formats are fixed. The wide methods go through
 * versionFormat, which asks the lookup on every call, so a lookup installed later changes the next
 * text without a new Version.
 */
#include "GameEngine/Common/System/Version.h"

#include <atomic>

namespace {

std::atomic<VersionTextLookup> versionTextLookup{nullptr};

// The translated format of `label`, else the built-in one.
UnicodeString versionFormat(const char* label, const char16_t* untranslated)
{
    UnicodeString text;
    // Loaded once into a local, so that a setVersionTextLookup(nullptr) on another thread cannot
    // clear the pointer between the test and the call.
    const VersionTextLookup lookup = versionTextLookup.load();
    if (lookup != nullptr && lookup(label, text)) {
        return text;
    }
    return UnicodeString(untranslated);
}

} // namespace

void setVersionTextLookup(VersionTextLookup lookup)
{
    versionTextLookup.store(lookup);
}

Version::Version(int major, int minor, const AsciiString& suffix, const AsciiString& buildDate,
                 const AsciiString& buildTime, bool showBuildDetails)
    : m_major(major), m_minor(minor), m_suffix(suffix), m_buildDate(buildDate), m_buildTime(buildTime),
      m_showBuildDetails(showBuildDetails)
{}

uint32_t Version::getVersionNumber() const
{
    // Major 1 and minor 4 give 0x00010004 (65540). Minor has to stay within 0 to 65535, or its
    // upper bits run into the major half.
    return (static_cast<uint32_t>(m_major) << 16) | static_cast<uint32_t>(m_minor);
}

UnicodeString Version::getUnicodeVersion() const
{
    UnicodeString text;
    // Only the plain number can be translated: 1.4 with the suffix "beta" reads "1.4-beta"
    // whatever the lookup holds.
    if (m_suffix.isEmpty()) {
        text.format(versionFormat("Version:Format2", u"%d.%d"), m_major, m_minor);
        return text;
    }
    text.format(u"%d.%d-%hs", m_major, m_minor, m_suffix.str());
    return text;
}

UnicodeString Version::getFullVersionText() const
{
    const UnicodeString version = getUnicodeVersion();
    UnicodeString text;
    if (m_showBuildDetails) {
        text.format(versionFormat("Version:Format4", u"Version %ls (%hs %hs)"), version, m_buildDate.str(),
                    m_buildTime.str());
    } else {
        text.format(versionFormat("Version:Format3", u"Version %ls"), version);
    }
    return text;
}

UnicodeString Version::getBuildTimeText() const
{
    UnicodeString text;
    text.format(versionFormat("Version:BuildTime", u"%hs %hs"), m_buildDate.str(), m_buildTime.str());
    return text;
}

AsciiString Version::getAsciiVersion() const
{
    AsciiString text;
    if (m_suffix.isEmpty()) {
        text.format("%d.%d", m_major, m_minor);
    } else {
        text.format("%d.%d-%s", m_major, m_minor, m_suffix.str());
    }
    return text;
}

AsciiString Version::getAsciiBuildText() const
{
    AsciiString text;
    text.format("%s %s", m_buildDate.str(), m_buildTime.str());
    return text;
}
