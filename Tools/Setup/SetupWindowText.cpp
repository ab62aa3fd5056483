/*
 * Provides the window's German and English texts and builds the strings shown in it. Texts are
 * reached by position, so both tables must keep the same order. Paths, error messages and other
 * outside strings pass through displayText, which makes them valid UTF-8, and fillSetupText puts
 * them into the patterns under a length limit. The size and list texts are built on these two
 * functions.
 */
#include "Tools/Setup/SetupWindowText.h"

#include "Platform/Os/PathEncoding.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace orvsetup {

// Callers use literal indexes, so a new entry in the middle would shift all later ones.
// Neighbouring literals without a comma form one entry, as in entries 1 and 14. Placeholders are
// filled from left to right: entry 4 takes the size to copy, then the free space.
const SetupTexts germanSetupTexts = {
    "Orvane – Spieldaten einrichten",
    "Orvane braucht die Spieldaten deiner eigenen Installation von Valdors und Tidecrest (Steam, NGX App, "
    "Wellspring oder CD). Sie werden in den Ordner von Orvane kopiert; die Installation selbst bleibt unverändert.",
    "Ordner wählen…",
    "Ziel:",
    "Zu kopieren: %s, frei auf dem Laufwerk: %s",
    "(nicht gefunden – bitte Ordner wählen)",
    "unbekannte Fassung",
    "Einrichten",
    "Abbrechen",
    "Schließen",
    "Fertig: Valdors und Tidecrest sind eingerichtet.",
    "Fehler: ",
    "Abgebrochen. Ein neuer Lauf setzt dort fort.",
    "In diesem Ordner liegt keine Installation von %s.",
    "Die gewählte Installation ist keine bekannte Fassung (erwartet: Valdors 1.08, Tidecrest 1.04). Trotzdem "
    "einrichten?",
    "Auf dem Ziellaufwerk ist zu wenig Platz frei.",
    "Schon eingerichtet. „Einrichten“ gleicht die Daten erneut ab.",
    "Installation von %s wählen",
    "Die Spieldaten werden kopiert. Ausführliches Protokoll: %s",
    "%s kopiert.",
    "Ja",
    "Nein",
    "OK",
};

// Each entry needs the same number and order of %s as its German counterpart, because the callers
// pass the same arguments for both languages. The title must differ from the German one, since
// languageDisplayName tells the tables apart by it.
const SetupTexts englishSetupTexts = {
    "Orvane – Set up game data",
    "Orvane needs the game data of your own installation of Valdors and Tidecrest (Steam, NGX app, Wellspring or "
    "disc). It is copied into the folder of Orvane; the installation itself stays unchanged.",
    "Choose folder…",
    "Target:",
    "To copy: %s, free on the drive: %s",
    "(not found – please choose the folder)",
    "unknown release",
    "Set up",
    "Cancel",
    "Close",
    "Done: Valdors and Tidecrest are set up.",
    "Error: ",
    "Cancelled. Running it again continues from there.",
    "This folder holds no installation of %s.",
    "The chosen installation is no known release (expected: Valdors 1.08, Tidecrest 1.04). Set it up anyway?",
    "Not enough free space on the target drive.",
    "Already set up. “Set up” checks the data again.",
    "Choose the installation of %s",
    "Copying the game data. Detailed log: %s",
    "%s copied.",
    "Yes",
    "No",
    "OK",
};

const SetupTexts& chooseSetupTexts(const Os::EnvironmentLookup& variables)
{
    // The first variable with a value decides alone. With LANGUAGE empty, LC_ALL unset and
    // LC_MESSAGES "en_US.UTF-8", the result is English even if LANG is "de_DE.UTF-8".
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> value = variables ? variables(name) : std::nullopt;
        if (!value || value->empty())
            continue;
        // LANGUAGE may list several languages, of which only the first counts: "en:de" becomes
        // "en". Without a colon, find returns npos, on which erase would throw; the minimum turns
        // it into the size, so nothing is erased.
        if (std::string_view(name) == "LANGUAGE")
            value->erase(std::min(value->find(':'), value->size()));
        return value->starts_with("de") ? germanSetupTexts : englishSetupTexts;
    }
    return englishSetupTexts;
}

std::string displayText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = Os::decodeUtf8(text, i, codePoint);
        // A length of 0 means no character starts at this byte. Only that one byte is replaced and
        // decoding resumes at the next, so the valid text after it is kept: "a", 0xFF, "b" becomes
        // "a", U+FFFD, "b".
        if (length == 0) {
            Os::appendUtf8(shown, U'\uFFFD');
            ++i;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}

std::string fillSetupText(std::string_view pattern, const std::vector<std::string_view>& arguments, std::size_t limit)
{
    std::string filled;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 2) == "%s") {
            // A placeholder without an argument is dropped, and surplus arguments are ignored.
            // Inserted text is not searched again, so a "%s" inside a folder name stays as it is.
            if (next < arguments.size())
                filled += displayText(arguments[next++]);
            // Skips the 's'; the loop's own step skips the '%'.
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    // Cut to the buffer: whole characters only, one UTF-16 unit each, two above U+FFFF.
    std::size_t units = 0;
    // The limit includes one unit for a terminator. With limit 4, "ab" followed by a character
    // above U+FFFF counts 1, 2, then 4 units; 4 + 1 exceeds 4, so the text is cut to "ab". The
    // pattern must be valid UTF-8 itself, as only the arguments went through displayText.
    for (std::size_t i = 0; i < filled.size();) {
        char32_t codePoint = 0;
        const std::size_t length = Os::decodeUtf8(filled, i, codePoint);
        units += codePoint > 0xFFFF ? 2 : 1;
        if (units + 1 > limit) {
            filled.resize(i);
            break;
        }
        i += length;
    }
    return filled;
}

std::string formatSize(std::uint64_t bytes)
{
    constexpr std::uint64_t gibibyte = 1073741824;
    // Adding half a unit before the division rounds to the nearest whole number: 1572864 bytes are
    // 1.5 units and give "2 MB". Values just below the switch to GB show as "1024 MB".
    if (bytes < gibibyte)
        return fillSetupText("%s MB", {std::to_string((bytes + 524288) / 1048576)}, setupSizeTextLimit);
    char number[24];
    // 1610612736 bytes give "1.5 GB". to_chars ignores the locale, so German texts show a point
    // too, and it writes no terminator, so the length comes from `written.ptr`. Even the largest
    // 64-bit value needs only 13 characters here.
    const auto written = std::to_chars(number, number + sizeof number, static_cast<double>(bytes) / gibibyte,
                                       std::chars_format::fixed, 1);
    return fillSetupText("%s GB", {std::string_view(number, static_cast<std::size_t>(written.ptr - number))},
                         setupSizeTextLimit);
}

std::string languageDisplayName(std::string_view language, const SetupTexts& texts)
{
    struct Name {
        std::string_view internal, english, german;
    };
    static constexpr Name names[] = {
        {"english", "English", "Englisch"},
        {"german", "German", "Deutsch"},
        {"german2", "German", "Deutsch"},
        {"french", "French", "Französisch"},
        {"spanish", "Spanish", "Spanisch"},
        {"italian", "Italian", "Italienisch"},
        {"korean", "Korean", "Koreanisch"},
        {"chinese", "Chinese", "Chinesisch"},
        {"brazilian", "Brazilian Portuguese", "Brasilianisches Portugiesisch"},
        {"polish", "Polish", "Polnisch"},
    };
    if (language.empty())
        return "?";
    // Compares the title's text and not the table's address, so a copy of the German table is
    // recognised as well.
    const bool german = texts[0] == germanSetupTexts[0];
    for (const Name& name : names)
        if (name.internal == language)
            return std::string(german ? name.german : name.english);
    // A language not in the table is shown under its internal name.
    return displayText(language);
}

SetupListEntry installationListEntry(const Installation& installation, const SetupTexts& texts)
{
    constexpr std::string_view separator = "  ·  ";
    SetupListEntry entry;
    entry.text = languageDisplayName(installation.language, texts);
    entry.text += separator;
    entry.text += installation.release.empty() ? std::string(texts[6]) : displayText(installation.release);
    entry.text += separator;
    entry.text += displayText(installation.source);
    // The text ends with a separator because the folder, kept in its own field, is its last part.
    // With English texts, language "german", no release and source "manual", it reads "German  ·
    // unknown release  ·  manual  ·  ".
    entry.text += separator;
    entry.folder = displayText(installation.folder.native());
    return entry;
}

std::string folderPickerAcceptLabel(const SetupTexts& texts)
{
    std::string_view label = texts[2];
    // Drops the ellipsis from the button's text, so "Choose folder…" becomes "Choose folder". The
    // suffix is removed by its length in bytes, which is three for the single character "…" in
    // UTF-8.
    for (const std::string_view ellipsis : {"…", "..."})
        if (label.ends_with(ellipsis))
            label.remove_suffix(ellipsis.size());
    return std::string(label);
}

std::string installationLabel(const Installation& installation, const SetupTexts& texts)
{
    constexpr std::string_view separator = "  ·  ";
    // Unlike installationListEntry, this keeps the internal language name ("german", not "German"
    // or "Deutsch") and joins the folder into the same string.
    std::string label = installation.language.empty() ? "?" : displayText(installation.language);
    label += separator;
    label += installation.release.empty() ? std::string(texts[6]) : displayText(installation.release);
    label += separator;
    label += displayText(installation.source);
    label += separator;
    label += displayText(installation.folder.native());
    return label;
}

} // namespace orvsetup
