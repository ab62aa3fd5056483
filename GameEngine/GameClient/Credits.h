#pragma once
// CreditsManager (TheCredits): the lines of Data\INI\Credits.ini scrolled over the screen while the
// credits screen is up; it exists only then. Lines enter at the entry edge (the top when scrolling
// down, the bottom when scrolling up) one after the other, each once the one before has moved fully
// away from the edge, fade in and out through the outer thirds of the screen and leave past the far
// edge. Column lines pair two texts at a third and two thirds of the width. While a manager exists
// it reads the definition reader's "Credits" block; without one the block is skipped. Main thread.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class DisplayString;
class INI;

enum CreditStyle : int32_t {
    CREDIT_STYLE_TITLE = 0,
    CREDIT_STYLE_MINOR_TITLE = 1,
    CREDIT_STYLE_NORMAL = 2,
    CREDIT_STYLE_COLUMN = 3,
    CREDIT_STYLE_BLANK = 4,
};

struct CreditLine {
    CreditLine() = default;
    ~CreditLine();
    CreditLine(const CreditLine&) = delete;
    CreditLine& operator=(const CreditLine&) = delete;
    // Gives the text renderers back (the line left the screen).
    void freeStrings();

    int32_t style = CREDIT_STYLE_NORMAL;
    UnicodeString text;
    UnicodeString secondText; // columns: the right side
    bool secondTextSet = false;
    DisplayString* first = nullptr;
    DisplayString* second = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    Color color = 0xFFFFFFFFu;
};

class CreditsManager;

// What the "Credits" block sets besides its lines.
struct CreditsSettings {
    CreditsManager* owner = nullptr;
    int32_t scrollRate = 1;
    int32_t scrollRateEveryFrames = 1;
    bool scrollDown = true;
    Color titleColor = 0xFFFFFFFFu;
    Color minorTitleColor = 0xFFFFFFFFu;
    Color normalColor = 0xFFFFFFFFu;
    int32_t style = CREDIT_STYLE_NORMAL; // given to the Text lines that follow
};

class CreditsManager : public SubsystemInterface {
public:
    static constexpr const char* CreditsFile = "Data\\INI\\Credits.ini";

    // Fills TheCredits while the slot is empty and installs the block reader.
    CreditsManager();
    ~CreditsManager() override;
    CreditsManager(const CreditsManager&) = delete;
    CreditsManager& operator=(const CreditsManager&) = delete;

    // Reads the credits file; rates below 1 become 1; a blank line is as high as the credits' normal font.
    void load();
    // From the first line again.
    void init() override;
    // The shown lines go; from the first line again.
    void reset() override;
    // One step of the scrolling (once per credits-screen update).
    void update() override;
    void draw() override;

    // The block reader's parts (the block's keys, also for tests).
    void readBlock(INI& ini);
    void addText(const AsciiString& value);
    void addBlank();
    // The Text and Blank keys' parsers (the instance is the manager's settings).
    static void parseText(INI& ini, void* instance, void* store, const void* userData);
    static void parseBlank(INI& ini, void* instance, void* store, const void* userData);

    bool isFinished() const { return m_finished; }
    const std::vector<std::unique_ptr<CreditLine>>& lines() const { return m_lines; }
    const std::list<CreditLine*>& shownLines() const { return m_shown; }
    int32_t scrollRate() const { return m_settings.scrollRate; }
    int32_t scrollRateEveryFrames() const { return m_settings.scrollRateEveryFrames; }
    bool scrollsDown() const { return m_settings.scrollDown; }
    int32_t blankHeight() const { return m_blankHeight; }

    // The alpha factor of a line at y on a screen of height H: full in the middle third, rising
    // through the top third from 0 at y = 0, falling through the bottom third, 0 off the screen.
    static float fadeFactor(int32_t y, int32_t screenHeight);

private:
    static void readCreditsBlock(INI& ini, void* store);
    // Makes the line's text renderers and places it at the entry edge.
    void prepare(CreditLine& line, int32_t entryEdge);

    std::vector<std::unique_ptr<CreditLine>> m_lines;
    std::size_t m_next = 0;
    std::list<CreditLine*> m_shown;
    CreditsSettings m_settings;
    bool m_finished = false;
    int32_t m_frameCounter = 0;
    int32_t m_blankHeight = 10;
};

extern CreditsManager* TheCredits;
