/*
 * Writes a GameInfo record out as semicolon-separated entries and reads such text back. Formatting
 * puts the slot list last, because the room left for human names depends on the length of
 * everything before it. Parsing fills a ParsedSetup: parseText splits the entries, parseEntry and
 * parseSlots check and store them, and apply copies the result only once the whole text has
 * passed. Both directions share key names, letters and field order, so a change to one needs the
 * same change in the other.
 */
#include "GameEngine/Common/GameSetup/GameInfoText.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/TextPieces.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/EscapeCodecs.h"
#include "GameEngine/Settings/MapPaths.h"
#include "Platform/Os/PathEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

// Room the human names share: what is left of this many characters after everything else.
constexpr int NAME_BUDGET_TEXT_LENGTH = 398;
// Two characters of content mask plus at least one of folder name.
constexpr std::size_t MIN_MAP_VALUE_LENGTH = 3;
constexpr std::size_t MAX_MAP_VALUE_LENGTH = 260;
constexpr std::size_t MAX_MOD_LIST_LENGTH = 256;
constexpr int32_t MAX_GRACE_PERIOD_MINUTES = 60;
constexpr int32_t MAX_NAT_BEHAVIOR = 128;

AsciiString userDataFolder()
{
    return TheWritableGlobalData != nullptr ? AsciiString(TheWritableGlobalData->getUserDataFolder().c_str())
                                            : AsciiString();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Decimal digits up to the first other character; no digit, or more than 32 bits, gives 0.
uint32_t readDigits(std::string_view text, std::size_t at)
{
    // 64 bits hold the number in the step where it passes the 32-bit limit, so the check below
    // sees its true value: "4294967295" is kept, "4294967296" gives 0.
    uint64_t value = 0;
    bool any = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
        if (value > 0xFFFFFFFFull)
            return 0;
        any = true;
    }
    return any ? static_cast<uint32_t>(value) : 0;
}

std::size_t skipBlanks(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

uint32_t readUnsigned(std::string_view text)
{
    return readDigits(text, skipBlanks(text));
}

// Blanks, an optional sign, digits; the magnitude wraps to 32 bits like the stored field.
int32_t readSigned(std::string_view text)
{
    std::size_t at = skipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    const uint32_t magnitude = readDigits(text, at);
    // The negation is unsigned, where wrapping is defined: "-5" becomes 4294967291 and then -5.
    // Without a sign, "4294967295" also passes and comes out as -1.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// Blanks and tabs, one "0x", hexadecimal digits up to the first other character; no digit, or more
// than 32 bits, gives 0.
uint32_t readHex(std::string_view text)
{
    std::size_t at = skipBlanks(text);
    // "0x1A2B" and "1A2B" both give 6699; a bare "0x" leaves no digit and gives 0.
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        at += 2;
    uint64_t value = 0;
    bool any = false;
    for (int digit; at < text.size() && (digit = hexDigitValue(text[at])) >= 0; ++at) {
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFull)
            return 0;
        any = true;
    }
    return any ? static_cast<uint32_t>(value) : 0;
}

// Exactly eight hexadecimal digits; false for anything else.
bool readHexWord(std::string_view text, uint32_t& word)
{
    if (text.size() != 8)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    word = value;
    return true;
}

std::string hexUpper(uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The body runs at least once, so 0 gives "0" and not an empty field; 6699 gives "1A2B".
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// The folder of a map path as the text carries it: the pieces that still have a '\' behind them,
// joined with '/'.
std::string setupFolderOf(std::string_view path)
{
    std::string folder;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = path.find_first_of("\\/", start);
        const std::size_t stop = end == std::string_view::npos ? path.size() : end;
        if (stop > start) {
            // The search starts at the separator itself, so a piece directly followed by '\'
            // counts: "Maps\Foo\Foo.map" gives "Maps/Foo", and the file name, with nothing behind
            // it, ends the loop.
            if (path.find('\\', stop) == std::string_view::npos)
                break;
            if (!folder.empty())
                folder += '/';
            folder += path.substr(start, stop - start);
        }
        start = stop + 1;
    }
    return folder;
}

char difficultyLetter(int32_t state)
{
    return state == SLOT_EASY_AI ? 'E' : state == SLOT_MED_AI ? 'M' : 'H';
}

std::string slotEntry(const GameSlot* slot, int index, std::size_t writtenSoFar)
{
    // A missing slot still takes an entry, since parseSlots refuses a list with fewer than
    // MAX_SLOTS of them.
    if (slot == nullptr)
        return "X:";
    const int32_t state = slot->getState();
    const auto numbers = [](std::initializer_list<int32_t> values) {
        std::string text;
        for (const int32_t value : values)
            text += "," + std::to_string(value);
        return text;
    };
    if (state == SLOT_OPEN)
        return "O:";
    if (slot->isComputer()) {
        // A medium computer of the new kind, aggressive, with colour 3, random template, start
        // position 2 and team 0 becomes "CMNA,3,-1,2,0:". parseSlots reads the letters by
        // position, so a personality letter may only follow the 'N'.
        std::string entry = std::string("C") + difficultyLetter(state);
        if (slot->getComputerKind() == COMPUTER_KIND_NEW) {
            entry += 'N';
            static const char personalities[] = {'\0', 'A', 'T', 'I'};
            const int32_t personality = slot->getPersonality();
            // Index 0 of the table is a filler for no personality. This check keeps it out, as a
            // NUL in the text would end parsing there.
            if (personality >= PERSONALITY_AGGRESSIVE && personality <= PERSONALITY_TURTLE)
                entry += personalities[personality];
        }
        return entry +
               numbers({slot->getColor(), slot->getPlayerTemplate(), slot->getStartPosition(), slot->getTeam()}) + ":";
    }
    if (!slot->isHumanPlayer())
        return "X:";

    // Everything behind the name is built first, because its length must be known before the name
    // can be cut. parseSlots reads these fields by index, from 1 for the address to 8 for the NAT
    // behaviour.
    const std::string tail = "," + hexUpper(slot->getAddress()) + "," + std::to_string(slot->getPort()) + "," +
                             (slot->isAccepted() ? 'T' : 'F') + (slot->hasMap() ? 'T' : 'F') +
                             numbers({slot->getColor(), slot->getPlayerTemplate(), slot->getStartPosition(),
                                      slot->getTeam(), slot->getNATBehavior()}) +
                             ":";
    const UnicodeString& wide = slot->getName();
    std::string name =
        Os::utf16ToWindows1252(std::u16string_view(wide.str(), static_cast<std::size_t>(wide.getLength())));
    // With 200 characters written, a 30-character tail and index 6, the room is 398 - 30 - 200 =
    // 168 and this name may use 168 / 2 = 84. The division counts this slot and those after it,
    // which leaves a share for later names.
    const long long room =
        NAME_BUDGET_TEXT_LENGTH - static_cast<long long>(tail.size()) - static_cast<long long>(writtenSoFar);
    const long long budget = std::max(0LL, room / (MAX_SLOTS - index)); // below zero: no room at all
    if (static_cast<long long>(name.size()) > budget)
        name.resize(static_cast<std::size_t>(budget));
    return "H" + name + tail;
}

// Everything a text sets, gathered before anything is applied.
struct ParsedSetup {
    // The defaults in this struct matter for the optional keys: a text that omits one leaves the
    // default here, and apply() then writes it over whatever the GameInfo held.
    GameSlot slots[MAX_SLOTS];
    AsciiString mapPath;
    int32_t mapContentMask = 0;
    uint32_t mapCRC = 0;
    uint32_t mapSize = 0;
    int32_t seed = 0;
    int32_t crcInterval = GameInfo::DEFAULT_CRC_INTERVAL;
    int32_t usValue = 1;
    uint16_t superweaponRestriction = 0;
    uint16_t gracePeriodMinutes = 0;
    int32_t maxZoom = GameInfo::MIN_MAX_ZOOM;
    AsciiString modList;
    bool oldFactionsOnly = false;
    Money startingMoney = defaultStartingMoney();
    // A text without "DL" (every text before the key existed) has the fix on from frame 0.
    bool deadlockFix = true;
    int32_t deadlockFixFromFrame = 0;
    // A text without "PC" has the plain CRC form.
    bool parallelCRC = false;
    // A text without "AF" has the default switched-off commander features.
    uint32_t aiFeaturesOff = GameInfo::DEFAULT_AI_FEATURES_OFF;
};

// Reads the eight slot entries; false rejects the text.
bool parseSlots(std::string_view value, GameSlot (&slots)[MAX_SLOTS])
{
    const std::vector<std::string_view> entries = splitPieces(value, ":");
    if (entries.size() < MAX_SLOTS)
        return false;
    // The limits depend on what is loaded. While TheMultiplayerSettings is missing the colour
    // count is 0, so -1 is the only colour that passes.
    const SetupValueRanges ranges = SetupValueRanges::current();
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot& slot = slots[i];
        slot = GameSlot();
        const std::vector<std::string_view> fields = splitPieces(entries[i], ",");
        if (fields.empty())
            return false;
        const std::string_view first = fields[0];
        // A missing field gives nullopt and rejects the text, while a field that is present but
        // holds no digits reads as 0.
        const auto number = [&fields](std::size_t n) -> std::optional<int32_t> {
            if (n >= fields.size())
                return std::nullopt;
            return readSigned(fields[n]);
        };

        switch (first[0]) {
        case 'C': {
            if (first.size() < 2)
                return false;
            const int32_t state = first[1] == 'E'   ? SLOT_EASY_AI
                                  : first[1] == 'M' ? SLOT_MED_AI
                                  : first[1] == 'H' ? SLOT_BRUTAL_AI
                                                    : -1;
            if (state < 0)
                return false;
            slot.setState(state);
            // The kind is set after the state, which resets it, and before the personality, which
            // only the new kind accepts. In "CEXA" the third letter is not 'N', so the slot stays
            // classic and the 'A' has no effect.
            if (first.size() > 2 && first[2] == 'N')
                slot.setComputerKind(COMPUTER_KIND_NEW);
            if (first.size() > 3) {
                const char letter = first[3];
                slot.setComputerPersonality(letter == 'A'   ? PERSONALITY_AGGRESSIVE
                                            : letter == 'T' ? PERSONALITY_TECHNICIAN
                                            : letter == 'I' ? PERSONALITY_TURTLE
                                                            : PERSONALITY_NONE);
            }
            const auto color = number(1), playerTemplate = number(2), start = number(3), team = number(4);
            if (!color || !playerTemplate || !start || !team || !ranges.isColor(*color) ||
                !ranges.isPlayerTemplate(*playerTemplate) || !SetupValueRanges::isStartPosition(*start) ||
                !SetupValueRanges::isTeam(*team))
                return false;
            slot.setColor(*color);
            slot.setStartPosition(*start);
            slot.setPlayerTemplate(*playerTemplate);
            slot.setTeam(*team);
            // Read back from the slot and not from the field, because setPlayerTemplate clears the
            // position for an observer. Random positions (-1) may repeat; a fixed one that an
            // earlier slot holds rejects the text.
            const int32_t position = slot.getStartPosition();
            if (position >= 0)
                for (int earlier = 0; earlier < i; ++earlier)
                    if (slots[earlier].getStartPosition() == position)
                        return false;
            break;
        }
        case 'H': {
            const std::u16string name = Os::windows1252ToUtf16(first.substr(1));
            if (fields.size() < 4)
                return false;
            // For a human, setState must come before the other setters: it runs init(), which
            // would wipe the port, the flags and the NAT behaviour again.
            slot.setState(SLOT_PLAYER, UnicodeString(name.c_str(), static_cast<int>(name.size())), readHex(fields[1]));
            slot.setPort(static_cast<uint16_t>(readUnsigned(fields[2])));
            const std::string_view flags = fields[3];
            if (flags.size() != 2)
                return false;
            // init() left accepted false, so only 'T' needs a call. The map flag starts as true
            // and is therefore set either way.
            if (flags[0] == 'T')
                slot.setAccepted();
            slot.setHasMap(flags[1] == 'T');
            const auto color = number(4), playerTemplate = number(5), start = number(6), team = number(7),
                       nat = number(8);
            if (!color || !playerTemplate || !start || !team || !nat || !ranges.isColor(*color) ||
                !ranges.isPlayerTemplate(*playerTemplate) || !SetupValueRanges::isStartPosition(*start) ||
                !SetupValueRanges::isTeam(*team) || *nat < 0 || *nat > MAX_NAT_BEHAVIOR)
                return false;
            slot.setColor(*color);
            // The start position goes in before the template, so that an observer template can
            // clear it: start 3 with template -2 ends as start -1.
            slot.setStartPosition(*start);
            slot.setPlayerTemplate(*playerTemplate);
            slot.setTeam(*team);
            slot.setNATBehavior(*nat);
            break;
        }
        case 'O': slot.makeEmpty(SLOT_OPEN); break;
        case 'X': slot.setState(SLOT_CLOSED); break;
        default: return false;
        }
    }
    return true;
}

// One bit for each key a text must contain; parseEntry sets them and parseText compares the total,
// 1023 for ten bits. A further required key needs the next free bit and a larger shift in
// ALL_REQUIRED_KEYS. Optional keys have no bit.
enum RequiredKey : unsigned {
    KEY_US = 1u << 0,
    KEY_M = 1u << 1,
    KEY_MC = 1u << 2,
    KEY_MS = 1u << 3,
    KEY_SD = 1u << 4,
    KEY_C = 1u << 5,
    KEY_SR = 1u << 6,
    KEY_SC = 1u << 7,
    KEY_O = 1u << 8,
    KEY_S = 1u << 9,
    ALL_REQUIRED_KEYS = (1u << 10) - 1,
};

// One entry; false rejects the text.
bool parseEntry(std::string_view key, std::string_view value, ParsedSetup& setup, unsigned& seen)
{
    // A key that occurs twice is accepted and its later value wins, since setting its bit again
    // changes nothing.
    if (key == "US") {
        setup.usValue = readSigned(value);
        seen |= KEY_US;
    } else if (key == "M") {
        if (value.size() < MIN_MAP_VALUE_LENGTH || value.size() > MAX_MAP_VALUE_LENGTH)
            return false;
        if (splitPieces(value.substr(2), "\\/").empty())
            return false; // separators only: no map named
        // "07" gives 7 and "1f" gives 31. A digit followed by something else counts alone, so "7x"
        // gives 7, and a first character that is no digit gives 0. The folder starts at the third
        // character in all these cases.
        const int high = hexDigitValue(value[0]);
        const int low = high >= 0 ? hexDigitValue(value[1]) : -1;
        setup.mapContentMask = high < 0 ? 0 : low < 0 ? high : high * 16 + low;
        setup.mapPath = realMapPath(mapPathFromSetupFolder(value.substr(2)), userDataFolder());
        seen |= KEY_M;
    } else if (key == "MC") {
        setup.mapCRC = readHex(value);
        seen |= KEY_MC;
    } else if (key == "MS") {
        // The size travels as a signed number: 4294967295 is written as -1, and the cast turns it
        // back.
        setup.mapSize = static_cast<uint32_t>(readSigned(value));
        seen |= KEY_MS;
    } else if (key == "SD") {
        setup.seed = readSigned(value);
        seen |= KEY_SD;
    } else if (key == "C") {
        setup.crcInterval = std::min(readSigned(value), GameInfo::DEFAULT_CRC_INTERVAL);
        seen |= KEY_C;
    } else if (key == "SR") {
        setup.superweaponRestriction = static_cast<uint16_t>(readSigned(value));
        seen |= KEY_SR;
    } else if (key == "SC") {
        // Only the amount travels in the text; the owner index is taken from the default money.
        setup.startingMoney = Money(readUnsigned(value), defaultStartingMoney().getOwnerIndex());
        seen |= KEY_SC;
    } else if (key == "O") {
        setup.oldFactionsOnly = value == "Y" || value == "y";
        seen |= KEY_O;
    } else if (key == "OR") {
        // Numbers out of range are clamped, not refused: 90 becomes 60 and -5 becomes 0. The clamp
        // has to come before the cast, as -5 cast to 16 bits would be 65531.
        setup.gracePeriodMinutes = static_cast<uint16_t>(std::clamp(readSigned(value), 0, MAX_GRACE_PERIOD_MINUTES));
    } else if (key == "ZM") {
        setup.maxZoom = std::clamp<int32_t>(readSigned(value), GameInfo::MIN_MAX_ZOOM, GameInfo::MAX_MAX_ZOOM);
    } else if (key == "MD") {
        if (value.size() > MAX_MOD_LIST_LENGTH)
            return false;
        setup.modList = AsciiString(value.data(), static_cast<int>(value.size()));
    } else if (key == "DL") {
        // "DL=<1 on, 0 off>,<first frame>"
        const std::vector<std::string_view> fields = splitPieces(value, ",");
        // Both fields are needed, so "DL=1" is refused, while the negative frame in "DL=1,-5"
        // becomes 0 below.
        if (fields.size() != 2 || (fields[0] != "0" && fields[0] != "1"))
            return false;
        setup.deadlockFix = fields[0] == "1";
        setup.deadlockFixFromFrame = std::max(0, readSigned(fields[1]));
    } else if (key == "PC") {
        // "PC=1": the CRC's block form
        if (value != "0" && value != "1")
            return false;
        setup.parallelCRC = value == "1";
    } else if (key == "AF") {
        // "AF=<8 hexadecimal digits>": the commanders' switched-off features
        if (!readHexWord(value, setup.aiFeaturesOff))
            return false;
    } else if (key == "S") {
        if (!parseSlots(value, setup.slots))
            return false;
        seen |= KEY_S;
    } else if (key.size() == 1) {
        // An optional key added later needs at least two letters, or a parser that does not know
        // it refuses the whole text.
        return false; // an unknown one-letter key
    }
    return true; // longer unknown keys are skipped
}

bool parseText(std::string_view text, ParsedSetup& setup)
{
    unsigned seen = 0;
    for (std::string_view piece : splitPieces(text, ";")) {
        // Leading '=' characters are dropped, so the key is never empty: "==SD=42" reads as key SD
        // with value 42.
        const std::size_t keyStart = piece.find_first_not_of('=');
        if (keyStart == std::string_view::npos)
            return false;
        piece.remove_prefix(keyStart);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = piece.substr(0, equals);
        std::string_view value = piece.substr(equals + 1);
        // A line break ends the value, so "42\nabc" counts as "42". If nothing is left, the text
        // is rejected, even when the key is optional or unknown.
        value = value.substr(0, value.find('\n'));
        if (value.empty())
            return false;
        if (!parseEntry(key, value, setup, seen))
            return false;
    }
    return seen == ALL_REQUIRED_KEYS;
}

void apply(const ParsedSetup& setup, GameInfo& info)
{
    // Nothing is checked here, so the setup must have passed parseText. A field added to
    // ParsedSetup needs its setter in this list, or the GameInfo keeps its old value.
    for (int i = 0; i < MAX_SLOTS; ++i)
        info.assignSlot(i, setup.slots[i]);
    info.setMap(setup.mapPath);
    info.setMapChecksum(setup.mapCRC);
    info.setMapFileSize(setup.mapSize);
    info.setMapContentMask(setup.mapContentMask);
    info.setSeed(setup.seed);
    info.setCRCInterval(setup.crcInterval);
    info.setUSValue(setup.usValue);
    info.setLimitSuperweapons(setup.superweaponRestriction);
    info.setGracePeriodMinutes(setup.gracePeriodMinutes);
    info.setMaxZoom(setup.maxZoom);
    info.setModList(setup.modList);
    info.setStartingMoney(setup.startingMoney);
    info.setOldFactionsOnly(setup.oldFactionsOnly);
    info.setDeadlockFix(setup.deadlockFix, setup.deadlockFixFromFrame);
    info.setParallelCRC(setup.parallelCRC);
    info.setAiFeaturesOff(setup.aiFeaturesOff);
}

} // namespace

AsciiString mapPathFromSetupFolder(std::string_view folder)
{
    const std::vector<std::string_view> pieces = splitPieces(folder, "\\/");
    std::string path;
    // The last piece is held back because it is written twice, as folder and as file name: "a/b/c"
    // gives "a\b\c\c.map".
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        path += pieces[i];
        path += '\\';
    }
    const std::string_view last = pieces.empty() ? std::string_view() : pieces.back();
    path += last;
    path += '\\';
    path += last;
    path += ".map";
    return AsciiString(path.c_str(), static_cast<int>(path.size()));
}

AsciiString formatGameInfoText(const GameInfo* info)
{
    if (info == nullptr)
        return AsciiString();
    const std::string folder = setupFolderOf(portableMapPath(info->getMap(), userDataFolder()).str());
    static const char digits[] = "0123456789abcdef";
    // Only the low eight bits of the mask travel. Two digits are written even for 0, because the
    // parser cuts off two characters before the folder.
    const int32_t mask = info->getMapContentMask();
    std::string text = "US=" + std::to_string(info->getUSValue()) + ";M=" + digits[(mask >> 4) & 0xF] +
                       digits[mask & 0xF] + folder + ";MC=" + hexUpper(info->getMapCRC()) +
                       ";MS=" + std::to_string(static_cast<int32_t>(info->getMapSize())) +
                       ";SD=" + std::to_string(info->getSeed()) + ";C=" + std::to_string(info->getCRCInterval()) +
                       ";SR=" + std::to_string(info->getSuperweaponRestriction()) +
                       ";SC=" + std::to_string(info->getStartingMoney().countMoney()) +
                       ";O=" + (info->isOldFactionsOnly() ? 'Y' : 'N') + ";";
    // From here to the slot list, an entry is written only when it differs from what ParsedSetup
    // assumes for a missing key, so those defaults and these conditions must change together.
    if (info->getGracePeriodMinutes() != 0)
        text += "OR=" + std::to_string(info->getGracePeriodMinutes()) + ";";
    if (info->getMaxZoom() > GameInfo::MIN_MAX_ZOOM)
        text += "ZM=" + std::to_string(info->getMaxZoom()) + ";";
    // An empty "MD=" must not be written, because parseText refuses empty values.
    if (!info->getModList().isEmpty())
        text += std::string("MD=") + info->getModList().str() + ";";
    if (!info->isDeadlockFixEnabled() || info->getDeadlockFixFromFrame() != 0)
        text += std::string("DL=") + (info->isDeadlockFixEnabled() ? '1' : '0') + "," +
                std::to_string(info->getDeadlockFixFromFrame()) + ";";
    if (info->isParallelCRC())
        text += "PC=1;";
    if (info->getAiFeaturesOff() != GameInfo::DEFAULT_AI_FEATURES_OFF) {
        // Eight digits and the closing NUL fill the nine bytes. The zero padding is needed, as
        // readHexWord takes exactly eight digits.
        char word[9];
        std::snprintf(word, sizeof(word), "%08X", info->getAiFeaturesOff());
        text += std::string("AF=") + word + ";";
    }
    text += "S=";
    // Each call gets the current length, so room that a short name leaves unused is shared out
    // among the names after it.
    for (int i = 0; i < MAX_SLOTS; ++i)
        text += slotEntry(info->slotAt(i), i, text.size());
    text += ";";
    return AsciiString(text.c_str(), static_cast<int>(text.size()));
}

bool parseGameInfoText(GameInfo* info, std::string_view text)
{
    text = text.substr(0, text.find('\0')); // a text ends at its first NUL, as it always has
    try {
        ParsedSetup setup;
        if (!parseText(text, setup))
            return false;
        if (info != nullptr)
            apply(setup, *info);
        return true;
    } catch (const ErrorCode&) {
        return false; // a text too long for the engine's strings
    } catch (const std::exception&) {
        return false;
    }
}
