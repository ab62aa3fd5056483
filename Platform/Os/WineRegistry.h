#pragma once
// Registry reads for the setup program. There is no registry on this system; its stand-in is the
// Wine prefix the user's Windows programs live in: "system.reg" holds the machine root and
// "user.reg" the user root, in Wine's text format. The prefix also maps the drive paths those
// values name ("C:\Program Files", "z:/home") onto the disk through its "dosdevices" links.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Os {

enum class RegistryRoot {
    LocalMachine, // HKEY_LOCAL_MACHINE
    CurrentUser,  // HKEY_CURRENT_USER
};

// String reads only, as the setup program does them: plain strings and expand strings, the latter
// with %NAME% filled in. Every value is UTF-8.
class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // The value `valueName` ("" or "@": the key's default value) of the key `subKey` ('\' between
    // its parts, ASCII case ignored). None when the key or value is missing, of another type than a
    // string, or empty once cut at its first NUL. Never throws for missing or malformed files.
    virtual std::optional<std::string> readString(RegistryRoot root, std::string_view subKey,
                                                  std::string_view valueName) const = 0;
};

// Looks up an environment variable; none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvironmentLookup processEnvironment();

// One parsed .reg text: lower-cased key path -> lower-cased value name -> value. Only string values
// are kept, already decoded (escapes, UTF-16 of hex(2)) and cut at their first NUL; `expand` marks
// the expand strings. Lines that cannot be parsed are skipped. "\r\n" ends lines as "\n" does.
struct RegistryValue {
    std::string text;
    bool expand = false;
};
using RegistryFile = std::map<std::string, std::map<std::string, RegistryValue>>;
RegistryFile parseRegistryFile(std::string_view text);

// %NAME% replaced by the variable's value where it is set; unknown names and a lone '%' stay as
// written.
std::string expandEnvironmentText(std::string_view text, const EnvironmentLookup& lookup);

class WinePrefix final : public RegistryReader {
public:
    // `folder`: the prefix (it need not exist: then there are no values and no drives). `home`: the
    // user's home folder, where the native store client is looked for. `lookup`: the environment
    // that fills expand strings.
    WinePrefix(std::string folder, std::string home, EnvironmentLookup lookup);

    // The prefix WINEPREFIX names, else <home>/.wine; `home` is HOME's value.
    static std::unique_ptr<WinePrefix> fromEnvironment(const EnvironmentLookup& lookup);

    const std::string& folder() const { return m_folder; }

    // The user root's "Software\Valve\Steam" "SteamPath" falls back to the native store client's
    // root when the prefix has none (nativeSteamRoot).
    std::optional<std::string> readString(RegistryRoot root, std::string_view subKey,
                                          std::string_view valueName) const override;

    // The first existing of <home>/.steam/steam, <home>/.local/share/Steam and the sandboxed
    // package's <home>/.var/app/com.valvesoftware.Steam/.local/share/Steam; none otherwise.
    std::optional<std::string> nativeSteamRoot() const;

    // A Windows path with a drive letter ("C:\x", "c:/x", "C:") as a disk path: the drive through
    // <prefix>/dosdevices/<letter>: (drive c: also <prefix>/drive_c when that link is missing), the
    // rest spelled as on the disk ignoring ASCII case, as written from the first part that does not
    // exist. None for a drive the prefix does not have; any other text is returned as it stands.
    std::optional<std::string> diskPathOf(std::string_view windowsPath) const;

private:
    const RegistryFile& file(RegistryRoot root) const;

    std::string m_folder;
    std::string m_home;
    EnvironmentLookup m_lookup;
    mutable std::optional<RegistryFile> m_machine; // read on first use
    mutable std::optional<RegistryFile> m_user;
};

} // namespace Os
