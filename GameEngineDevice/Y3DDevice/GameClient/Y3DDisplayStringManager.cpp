/*
 * Creates display strings, keeps a fixed set of its own for group numbers and the formation label,
 * and spreads the search for idle strings over many frames. Each update walks a short stretch of
 * the string list and leaves a checkpoint where the next one goes on.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayString.h"

namespace {

UnicodeString labelText(const AsciiString& label)
{
    return TheGameText != nullptr ? TheGameText->lookUpString(label) : UnicodeString();
}

} // namespace

Y3DDisplayStringManager::~Y3DDisplayStringManager()
{
    for (DisplayString*& string : m_groupNumberStrings) {
        freeDisplayString(string);
        string = nullptr;
    }
    freeDisplayString(m_formationLetterDisplayString);
    m_formationLetterDisplayString = nullptr;
}

DisplayString* Y3DDisplayStringManager::newDisplayString()
{
    return enlist(new Y3DDisplayString); // from the "Y3DDisplayString" pool
}

void Y3DDisplayStringManager::postProcessLoad()
{
    // The formation string is made last, so its presence means the whole set exists and a second
    // call would only make duplicates.
    if (m_formationLetterDisplayString != nullptr)
        return;
    GameFont* font = nullptr;
    if (TheDrawGroupInfo != nullptr && TheFontLibrary != nullptr)
        font = TheFontLibrary->findOrLoadFont(TheDrawGroupInfo->fontName, TheDrawGroupInfo->fontSize,
                                              TheDrawGroupInfo->fontIsBold);
    for (int32_t group = 0; group < GROUP_COUNT; ++group) {
        DisplayString* string = newDisplayString();
        // A null font is ignored by setFont, which leaves the string without one and its size at 0
        // by 0.
        string->setFont(font);
        AsciiString label;
        label.format("NUMBER:%d", group);
        string->setText(labelText(label));
        m_groupNumberStrings[static_cast<std::size_t>(group)] = string;
    }
    m_formationLetterDisplayString = newDisplayString();
    m_formationLetterDisplayString->setFont(font);
    m_formationLetterDisplayString->setText(labelText(AsciiString("LABEL:FORMATION")));
}

DisplayString* Y3DDisplayStringManager::groupNumberString(int32_t group)
{
    // A group out of range answers the string of group 0.
    if (group < 0 || group >= GROUP_COUNT)
        group = 0;
    return m_groupNumberStrings[static_cast<std::size_t>(group)];
}

void Y3DDisplayStringManager::update()
{
    if (TheGameClient == nullptr)
        return;
    const int64_t now = TheGameClient->frameNumber();
    DisplayString* string = m_currentCheckpoint != nullptr ? m_currentCheckpoint : firstString();
    for (int32_t checked = 0; string != nullptr && checked < STRINGS_CHECKED_PER_UPDATE; ++checked) {
        // The cast relies on the list holding only strings of this type, as newDisplayString makes
        // them.
        auto* device = static_cast<Y3DDisplayString*>(string);
        const int32_t drawn = device->lastDrawnFrame();
        // A string last drawn at frame 100 is released at frame 161 at the earliest, when its turn
        // comes.
        if (drawn != Y3DDisplayString::NOT_DRAWN && now - drawn > IDLE_FRAMES)
            device->releaseRendering();
        string = string->next();
    }
    // Null at the end of the list, so the next update starts over: 25 strings take three updates
    // of 10, 10 and 5.
    m_currentCheckpoint = string;
}
