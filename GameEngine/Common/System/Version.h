#pragma once
// Build and version identity.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

// True in the expansion program (OrvaneTC), false in the base game program (Orvane). Defined by
// the program's build-identity library (BuildIdentityExpansion or BuildIdentityBase).
bool isExpansionBuild();

// Looks up a game text (string-table label such as "Version:Format2"); false when the label has no
// translation. The string table installs it when it exists.
using VersionTextLookup = bool (*)(const char* label, UnicodeString& text);
// Installs the lookup (null removes it). Without one every label is untranslated and the texts use
// the built-in forms documented at each method below.
void setVersionTextLookup(VersionTextLookup lookup);

// The program's version record: version number, optional suffix ("beta"), the two build texts
// (date and time) and whether full version texts show the build details. A translated format text
// is applied with the checked formatter: a conversion that does not fit its argument is written
// literally, never executed.
class Version {
public:
    Version(int major, int minor, const AsciiString& suffix, const AsciiString& buildDate, const AsciiString& buildTime,
            bool showBuildDetails);

    int getMajor() const { return m_major; }
    int getMinor() const { return m_minor; }
    const AsciiString& getSuffix() const { return m_suffix; }
    bool showsBuildDetails() const { return m_showBuildDetails; }

    // major << 16 | minor.
    uint32_t getVersionNumber() const;

    // Major and minor through "Version:Format2" (arguments major, minor; untranslated: "%d.%d"), or
    // with "%d.%d" directly when there is a suffix; then "-" and the suffix when there is one.
    UnicodeString getUnicodeVersion() const;
    // With build details "Version:Format4" (arguments: the version text of getUnicodeVersion, the
    // build date, the build time; untranslated: "Version %ls (%hs %hs)"), else "Version:Format3"
    // (argument: the version text; untranslated: "Version %ls").
    UnicodeString getFullVersionText() const;
    // "Version:BuildTime" with the build date and time (untranslated: "%hs %hs").
    UnicodeString getBuildTimeText() const;

    // "%d.%d" of major and minor, then "-" and the suffix when there is one (lobby version label).
    AsciiString getAsciiVersion() const;
    // "%s %s" of the build date and time (lobby version label).
    AsciiString getAsciiBuildText() const;

private:
    int m_major;
    int m_minor;
    AsciiString m_suffix;
    AsciiString m_buildDate;
    AsciiString m_buildTime;
    bool m_showBuildDetails;
};

// The running program's version record: 1.0 without a suffix, with the build's date ("Dec 19 2026")
// and time ("08:31:26", UTC) and without build details in the full text. Defined by the program's
// build-identity library, like isExpansionBuild().
const Version& programVersion();
