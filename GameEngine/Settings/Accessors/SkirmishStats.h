#pragma once
// The player's record across skirmish games and campaigns: "SkirmishStats.ini" in the user data
// folder, one "key = value" line per pair, no sections. An instance lives for one operation of its
// caller: it reads the file when made, answers and takes changes, and save() folds its own changes
// into the file as it is then, so a key another running copy wrote in between survives.
//
// Keys are written with "%", "=", carriage return and line feed as "%25", "%3D", "%0D" and "%0A",
// so map paths holding them read back as they were and cannot add lines of their own.
//
// Main thread only.

#include "GameEngine/Settings/SettingsFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class SkirmishStats {
public:
    using Values = std::map<std::string, std::string>;
    static constexpr const char* FileName = "SkirmishStats.ini";
    // A longer line is skipped whole.
    static constexpr std::size_t MaxLineLength = 2047;

    // The file in the global data's user data folder.
    SkirmishStats();
    // The file in `userDataFolder` (with its trailing separator); the file name alone when empty.
    explicit SkirmishStats(const std::string& userDataFolder);

    // Reads the file into `target` (adding or replacing keys); false when it cannot be read.
    bool load(Values& target) const;

    const std::string& path() const { return m_path; }
    const Values& values() const { return m_values; }

    std::string getText(std::string_view key, std::string_view fallback) const;
    // An empty or missing value gives `fallback`; "1", "t", "true", "y", "yes" and "ok" (any case)
    // true; anything else false.
    bool getFlag(std::string_view key, bool fallback) const;

    int getWins() const { return getInt("Wins"); }
    int getLosses() const { return getInt("Losses"); }
    int getWinStreak() const { return getInt("WinStreak"); }
    int getBestWinStreak() const { return getInt("BestWinStreak"); }
    int getLoyalGames() const { return getInt("LoyalGames"); }
    int getHonors() const { return getInt("Honors"); }
    uint32_t getChallenge() const;
    std::string getLastHouse() const { return getText("LastHouse", ""); }
    bool hasBuiltNuke() const { return getFlag("Nuke", false); }
    bool hasBuiltPPC() const { return getFlag("PPC", false); }
    bool hasBuiltSCUD() const { return getFlag("SCUD", false); }
    bool isUSACampaignDone(int difficulty) const;
    bool isChinaCampaignDone(int difficulty) const;
    bool isZUVCampaignDone(int difficulty) const;
    bool isChallengeCampaignDone(int campaign, int difficulty) const;
    // The most opponents of that difficulty (2, 3 or 4) beaten in one won game on the map.
    int getMapResult(std::string_view mapPath, int difficulty) const;

    // Decimal text, "-" before a negative number.
    void setInt(std::string_view key, int64_t number);
    // "1" or "0".
    void setFlag(std::string_view key, bool flag);

    void setWins(int number) { setInt("Wins", number); }
    void setLosses(int number) { setInt("Losses", number); }
    void setWinStreak(int number) { setInt("WinStreak", number); }
    void setBestWinStreak(int number) { setInt("BestWinStreak", number); }
    void setLoyalGames(int number) { setInt("LoyalGames", number); }
    void setChallenge(uint32_t bits) { setInt("Challenge", bits); }
    void setLastHouse(std::string_view side);
    void setBuiltNuke() { setFlag("Nuke", true); }
    void setBuiltPPC() { setFlag("PPC", true); }
    void setBuiltSCUD() { setFlag("SCUD", true); }
    void setUSACampaignDone(int difficulty);
    void setChinaCampaignDone(int difficulty);
    void setZUVCampaignDone(int difficulty);
    void setChallengeCampaignDone(int campaign, int difficulty);
    void setMapResult(std::string_view mapPath, int difficulty, int number);
    // Sets `bits` in "Honors"; bits once set stay set.
    void addHonor(int bits);

    // Empties the values; the next save removes every key this object read.
    void clearValues() { m_values.clear(); }

    // Re-reads the file, folds this object's changes in and replaces the file through a temporary
    // file. False (nothing written, nothing changed here) in a local network test instance and
    // when the file cannot be written. A file that exists but cannot be read is first moved aside
    // to "SkirmishStats.ini.unreadable" (or ".unreadable2" ...), with a log line; when it cannot be
    // moved, nothing is written.
    bool save();

    // The key as the file spells it, and back.
    static std::string escapeKey(std::string_view key);
    static std::string unescapeKey(std::string_view text);

private:
    SettingsFileState read(Values& target) const;
    bool moveUnreadableAside() const;
    // The leading decimal number of the value, saturated to 32 bits; 0 when missing or no number.
    int getInt(std::string_view key) const;

    std::string m_path;
    Values m_values;       // what the owner wants the file to hold
    Values m_loadedValues; // the pairs as last read or written
};
