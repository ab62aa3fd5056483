/*
 * Runs the setup's detection, text parsing, data fix and archive reader against sample data and
 * prints one line per check. The text parsers are tested first, in memory; the other tests follow
 * once a private temporary folder exists, most of them building sample installations there. The
 * tests share that folder, and the combined Steam and NGX test depends on what the two before it
 * wrote, so their order matters. Failed checks and exceptions feed one counter, which becomes the
 * return value. The folder is removed at the end, whether or not checks failed.
 */
#include "Tools/Setup/SelfTest.h"

#include "Platform/Os/SecureRandom.h"
#include "Tools/Setup/BigDirectory.h"
#include "Tools/Setup/DataFixes.h"
#include "Tools/Setup/Detection.h"
#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SetupFiles.h"
#include "Tools/Setup/SetupText.h"
#include "Tools/Setup/StoreText.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace orvsetup {

namespace fs = std::filesystem;

// The lines both texts begin with.
#define ORVANE_SELF_TEST_OBJECT_START        \
    "Object Other\r\n"                       \
    "  ShowSubObject = Turret\r\n"           \
    "End\r\n"                                \
    "\r\n"                                   \
    "Object ZUVRocketBuggyFullDebris\r\n"    \
    "  Draw = Y3DModelDraw ModuleTag_01\r\n" \
    "    DefaultConditionState\r\n"          \
    "      Model = UVRockBug_d1\r\n"

// Input for fixFactionUnitText. "Object Other" holds a "ShowSubObject = Turret" line of its own,
// which must survive: only the lines inside the debris object may go.
const char* const selfTestFactionUnitInput =
    ORVANE_SELF_TEST_OBJECT_START "      ShowSubObject = Turret\r\n"
                                  "      HideSubObject = TurretUp01\r\n"
                                  "    End\r\n"
                                  "    ConditionState = WEAPONSET_PLAYER_UPGRADE\r\n"
                                  "      ShowSubObject = TurretUp01\r\n"
                                  "      HideSubObject = Turret\r\n"
                                  "    End\r\n"
                                  "\r\n"
                                  "  End\r\n"
                                  "End\r\n"
                                  "Object Next\r\n"
                                  "End\r\n";

// The expected result: the two turret lines, the whole WEAPONSET_PLAYER_UPGRADE state and the
// blank line after it are gone. The comparison is byte for byte, so the CR LF endings count too.
const char* const selfTestFactionUnitFixed = ORVANE_SELF_TEST_OBJECT_START "    End\r\n"
                                                                           "  End\r\n"
                                                                           "End\r\n"
                                                                           "Object Next\r\n"
                                                                           "End\r\n";

#undef ORVANE_SELF_TEST_OBJECT_START

namespace {

// Bounds the search for a free name, so a number source that keeps repeating itself ends in an
// error and not in an endless loop.
constexpr int TestFolderAttempts = 64;

// One run: where it prints and how many checks failed.
class SelfTestRun {
public:
    // Keeps only a reference, so the stream must outlive the run.
    explicit SelfTestRun(std::ostream& out) : m_out(out) {}

    // A failed check does not stop the test. Later conditions must therefore guard their own
    // access, as the tests do by repeating a size or testing an optional before reading it.
    void check(bool passed, const char* name)
    {
        m_out << (passed ? "ok  " : "FAIL") << "  " << name << "\n";
        if (!passed)
            ++m_failures;
    }
    // Counted like a failed check, so a run cut short by an exception cannot end with zero
    // failures.
    void exception(const char* text)
    {
        m_out << "FAIL  exception: " << text << "\n";
        ++m_failures;
    }
    int failures() const { return m_failures; }
    std::ostream& out() { return m_out; }

private:
    std::ostream& m_out;
    int m_failures = 0;
};

// Two folder texts name the same folder: '\' and '/' alike, runs of separators as one.
std::string normalFolderText(std::string_view text)
{
    std::string normal;
    for (const char c : text) {
        // Each separator is turned into '/' before the look back, so mixed runs collapse as well:
        // "C:\/Steam" and "C:\Steam" both become "C:/Steam".
        const char separator = c == '\\' ? '/' : c;
        if (separator == '/' && !normal.empty() && normal.back() == '/')
            continue;
        normal += separator;
    }
    return normal;
}

// Letter case still matters; only the separators are evened out.
bool sameFolderText(std::string_view a, std::string_view b)
{
    return normalFolderText(a) == normalFolderText(b);
}

// A path that ends in a separator has an empty filename and would not match.
bool lastComponentIs(const fs::path& folder, std::string_view name)
{
    return folder.filename().native() == name;
}

// Runs scanning and choosing together, so a test sees both the full list of installations and the
// one picked for each game.
Detection detect(const std::vector<Candidate>& candidates)
{
    return chooseInstallations(scanCandidates(candidates));
}

void testStoreFiles(SelfTestRun& run)
{
    const char* libraryList = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n"
                              "\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
                              "\t\t\"apps\"\n\t\t{\n\t\t\t\"4068215\"\t\t\"1\"\n\t\t}\n\t}\n"
                              "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n\t}\n}\n";
    const char* appManifest = "\"AppState\"\n{\n\t\"appid\"\t\t\"4068215\"\n"
                              "\t\"installdir\"\t\t\"Steelvane Valdors - Tidecrest\"\n}\n";
    const std::vector<std::string> paths = readLibraryFolderPaths(libraryList);
    run.check(paths.size() == 2, "libraryfolders.vdf: two libraries");
    // The size is tested again because the check above does not stop the run, and indexing a
    // shorter vector would be undefined.
    run.check(paths.size() == 2 && sameFolderText(paths[0], "C:\\Program Files (x86)\\Steam") &&
                  sameFolderText(paths[1], "D:\\SteamLibrary"),
              "libraryfolders.vdf: paths with unescaped backslashes");
    run.check(readAppManifestInstallDir(appManifest) == "Steelvane Valdors - Tidecrest", "appmanifest: installdir");
    run.check(readAppManifestInstallDir("\"AppState\" { }").empty(), "appmanifest without installdir");
}

// Lays out a library with the base game nested in the expansion's TQ_Valdors folder. That nested
// folder is not passed as a candidate, so the count of two also shows that it is found through its
// parent.
void testSteamLibrary(SelfTestRun& run, const fs::path& steam)
{
    const fs::path expansion = steam / "steamapps" / "common" / "Steelvane Valdors - Tidecrest";
    writeSampleExpansionInstallation(expansion, "German");
    writeSampleBaseInstallation(expansion / "TQ_Valdors", "German2", true);
    // Two extra files: the first does not end in ".big" and must be ignored, the second is an
    // archive outside the known names and must be reported in its disk spelling.
    writeSizedFile(expansion / "!Shw_ini.gib", 1);
    writeSizedFile(expansion / "ShwMod.big", 1);
    // The same candidate is given twice on purpose; it must not double the result.
    const Detection detection = detect({{expansion, "Steam"}, {expansion, "Steam"}});
    const auto& tidecrest = detection.expansion;
    const auto& valdors = detection.base;
    run.check(detection.installations.size() == 2, "Steam: two game folders, the doubled candidate counted once");
    run.check(tidecrest && tidecrest->language == "german" && tidecrest->release == "1.04",
              "Steam: Tidecrest german 1.04");
    run.check(tidecrest && tidecrest->otherArchives == std::vector<std::string>{"ShwMod.big"},
              "Steam: mod archive reported, .gib ignored");
    run.check(valdors && valdors->partOfExpansion && valdors->language == "german2" &&
                  valdors->release == "1.08 digital",
              "Steam: Valdors from TQ_Valdors, german2, 1.08 digital");
    run.check(valdors && valdors->otherArchives.empty(), "Steam: no foreign archives for Valdors");
}

// Only the parent folder is passed as a candidate, so all three games have to be found below it.
// Two of them are base games, and the one in its own folder must win over the TQ_Valdors copy.
void testNgxAppFolders(SelfTestRun& run, const fs::path& ngx)
{
    writeSampleBaseInstallation(ngx / "Steelvane Valdors", "German2", true);
    writeSampleExpansionInstallation(ngx / "Steelvane Valdors Tidecrest", "German");
    writeSampleBaseInstallation(ngx / "Steelvane Valdors Tidecrest" / "TQ_Valdors", "German2", true);
    const Detection detection = detect({{ngx, "NGX app"}});
    run.check(detection.installations.size() == 3, "NGX app: three game folders");
    run.check(detection.base && !detection.base->partOfExpansion &&
                  lastComponentIs(detection.base->folder, "Steelvane Valdors"),
              "NGX app: Valdors from its own folder before TQ_Valdors");
    run.check(detection.expansion && detection.expansion->source == "NGX app", "NGX app: Tidecrest found");
}

// Writes nothing itself: it uses the folders left by testSteamLibrary (two games) and
// testNgxAppFolders (three), which gives the expected five. Run before them or without them, it
// fails.
void testSteamAndNgxApp(SelfTestRun& run, const fs::path& folder)
{
    const Detection detection =
        detect({{folder / "steam" / "steamapps" / "common" / "Steelvane Valdors - Tidecrest", "Steam"},
                {folder / "ngx", "NGX app"}});
    run.check(detection.installations.size() == 5, "Steam and NGX app: five game folders");
    run.check(detection.expansion && detection.base && detection.expansion->source == "Steam" &&
                  detection.base->source == "Steam",
              "Steam and NGX app: both games from Steam, not mixed");
}

void testRetailRelease(SelfTestRun& run, const fs::path& retail)
{
    writeSampleBaseInstallation(retail / "Valdors", "English", false);
    writeSampleExpansionInstallation(retail / "Tidecrest", "English");
    const Detection detection = detect({{retail / "Valdors", "registry"}, {retail / "Tidecrest", "registry"}});
    // A third folder with the retail archive sizes plus three one-byte patch archives. The sizes
    // alone would say "1.08 retail"; PatchWindow.big is what turns the answer into "1.08 digital".
    const fs::path digital = retail / "EnglishDigital";
    writeSampleBaseInstallation(digital, "English", false);
    for (const char* patch : {"PatchData.big", "PatchWindow.big", "PatchINI.big"})
        writeSizedFile(digital / patch, 1);
    const std::optional<Installation> scanned = scanInstallFolder(digital, "NGX app");
    run.check(detection.base && detection.base->release == "1.08 retail" && detection.base->language == "english",
              "retail: Valdors english 1.08");
    run.check(detection.expansion && detection.expansion->language == "english", "retail: Tidecrest english");
    run.check(scanned && scanned->release == "1.08 digital" && scanned->language == "english" &&
                  scanned->otherArchives.empty(),
              "English digital release: 1.08 digital, patch archives not foreign");
}

void testIncompleteInstallations(SelfTestRun& run, const fs::path& incomplete)
{
    writeSampleExpansionInstallation(incomplete / "OnlyTQ", "German");
    const Detection onlyExpansion = detect({{incomplete / "OnlyTQ", "manual"}});
    run.check(onlyExpansion.expansion && !onlyExpansion.base, "Tidecrest without Valdors: Valdors missing");
    writeSampleBaseInstallation(incomplete / "Unknown", "English", false);
    // Both marker archives stay in place, so the folder is still a base game, but at 1234 bytes
    // INI.big fits no row and the release is empty.
    fs::resize_file(incomplete / "Unknown" / "INI.big", 1234);
    writeSampleBaseInstallation(incomplete / "Known", "English", false);
    // The unknown release is listed first, so picking "Known" cannot be a mere effect of candidate
    // order.
    const Detection detection = detect({{incomplete / "Unknown", "manual"}, {incomplete / "Known", "manual"}});
    run.check(detection.installations.size() == 2 && detection.base && lastComponentIs(detection.base->folder, "Known"),
              "known release preferred over unknown sizes");
    run.check(!scanInstallFolder(incomplete / "nonexistent", "manual"), "missing folder: nothing found");
}

void testFactionUnitFix(SelfTestRun& run)
{
    run.check(fixFactionUnitText(selfTestFactionUnitInput) == selfTestFactionUnitFixed,
              "data fix: turret lines and upgrade state removed, rest unchanged");
    // The fixed text no longer has the lines to remove, and the fix must answer that with an
    // exception. Without the flag, a call that quietly returned would go unnoticed.
    bool refused = false;
    try {
        fixFactionUnitText(selfTestFactionUnitFixed);
    } catch (const std::exception&) {
        refused = true;
    }
    run.check(refused, "data fix: already fixed or other data version is refused");
}

void testBigArchive(SelfTestRun& run, const fs::path& big)
{
    writeTestBig(big / "Test.big",
                 {{"Data\\INI\\CommandMap.ini", "keys"}, {"Window\\Menus\\OptionsMenu.wnd", "layout"}});
    BigDirectory directory;
    run.check(readBigDirectory(directory, big / "Test.big"), "BIG: archive opened");
    // The entry was written as "Data\INI\CommandMap.ini" and is asked for once in lower and once
    // in upper case.
    run.check(hasBigEntry(directory, "data\\ini\\commandmap.ini") &&
                  readBigEntry(directory, "DATA\\INI\\COMMANDMAP.INI") == "keys",
              "BIG: names without regard to case, content read");
    run.check(readBigEntry(directory, "Window\\Menus\\OptionsMenu.wnd") == "layout", "BIG: second entry");
    // 20 zero bytes are more than the 16 of the fixed header, so the file is not simply too short
    // to hold one; it lacks the "BIGF" mark.
    writeSizedFile(big / "NotABig.big", 20);
    BigDirectory other;
    run.check(!readBigDirectory(other, big / "NotABig.big"), "BIG: other file refused");
}

// Throws when the system gives no random bytes, so the initial 0 is not mistaken for a random
// number.
std::uint32_t systemRandomNumber()
{
    std::uint32_t number = 0;
    if (!Os::secureRandomBytes(&number, sizeof number))
        throw std::runtime_error("no random number for the test folder");
    return number;
}

// Creates the test folder owner-only under a name nobody holds yet: a planted folder or link of
// that name is never used.
fs::path createTestFolder(const SelfTestSettings& settings)
{
    fs::path root = settings.temporaryRoot;
    if (root.empty())
        root = fs::temp_directory_path(); // throws filesystem_error "temp_directory_path"
    for (int attempt = 0; attempt < TestFolderAttempts; ++attempt) {
        // A number source in the settings replaces the system's, which lets a caller decide which
        // names are tried.
        const std::uint32_t number = settings.random ? settings.random() : systemRandomNumber();
        const fs::path folder = root / ("orvane_setup_selftest_" + std::to_string(number));
        // mkdir creates the folder or fails in a single step, and it also fails with EEXIST when
        // the name is a link. Testing for the name first and creating it afterwards would leave a
        // gap between the two.
        if (::mkdir(folder.c_str(), 0700) == 0)
            return folder;
        // Only a taken name is worth another number; a missing root or a lack of rights would fail
        // the same way each time.
        if (errno != EEXIST)
            throw fs::filesystem_error("create_directory", folder, std::error_code(errno, std::system_category()));
    }
    throw std::runtime_error("no free name for the test folder in " + toUtf8(root));
}

} // namespace

// Layout: 16 bytes of "BIGF", total length, entry count and header length, then one record per
// entry, then the contents in the same order. Lengths and offsets are 32-bit, so the whole archive
// must fit in that range.
void writeTestBig(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::uint32_t headerLength = 16, total = 0;
    for (const auto& [name, content] : entries) {
        // 9 bytes go with each name: offset (4), size (4) and the closing zero byte. For the two
        // entries in testBigArchive, with names of 23 and 28 characters, the header is 16 + 32 +
        // 37 = 85 bytes and the total 85 + 4 + 6 = 95.
        headerLength += static_cast<std::uint32_t>(name.size()) + 9;
        total += static_cast<std::uint32_t>(content.size());
    }
    total += headerLength;
    std::string bytes;
    // Highest byte first, whatever the machine's own order: 85 is written as 00 00 00 55 in
    // hexadecimal.
    const auto put32 = [&bytes](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    };
    bytes += "BIGF";
    put32(total);
    put32(static_cast<std::uint32_t>(entries.size()));
    put32(headerLength);
    // Offsets count from the start of the file, so the first content begins right after the
    // header; in the example above the entries lie at 85 and 89.
    std::uint32_t offset = headerLength;
    for (const auto& [name, content] : entries) {
        put32(offset);
        put32(static_cast<std::uint32_t>(content.size()));
        bytes += name;
        bytes += '\0';
        offset += static_cast<std::uint32_t>(content.size());
    }
    // Must follow the order of the records, since the offsets were added up that way.
    for (const auto& [name, content] : entries)
        bytes += content;
    if (path.has_parent_path())
        createFolders(path.parent_path());
    // A scratch file in the test's private folder: written in place.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + toUtf8(path));
}

int runSelfTest(const SelfTestSettings& settings)
{
    SelfTestRun run(settings.out);
    // Declared outside the try blocks so that the clean-up can see it. It stays empty when no
    // folder was created, and then nothing is removed.
    fs::path folder;
    try {
        testStoreFiles(run);
        // An exception in here skips the remaining tests of this block, and one from
        // testStoreFiles skips the block as a whole. Either way the clean-up and the closing line
        // still run.
        try {
            folder = createTestFolder(settings);
            testSteamLibrary(run, folder / "steam");
            testNgxAppFolders(run, folder / "ngx");
            testSteamAndNgxApp(run, folder);
            testRetailRelease(run, folder / "retail");
            testIncompleteInstallations(run, folder / "incomplete");
            testFactionUnitFix(run);
            testBigArchive(run, folder / "big");
        } catch (const std::exception& error) {
            run.exception(error.what());
        }
    } catch (const std::exception& error) {
        run.exception(error.what());
    }
    if (!folder.empty()) {
        // A folder that cannot be removed neither throws nor changes the result.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    settings.out << (run.failures() == 0 ? "PASSED" : "FAILED") << ": " << run.failures() << " failures\n";
    return run.failures();
}

// With both settings left empty, the test folder goes below the system's temporary folder and its
// number comes from the system.
int runSelfTest(std::ostream& out)
{
    return runSelfTest(SelfTestSettings{out, {}, {}});
}

} // namespace orvsetup
