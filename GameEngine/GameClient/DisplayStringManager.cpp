/*
 * Keeps the live display strings in a doubly linked list threaded through the strings' own m_prev
 * and m_next. A new string goes in at the head, and freeing one unlinks it through its neighbours
 * without a search. The destructor empties the list through that same freeing path.
 */
#include "GameEngine/GameClient/DisplayStringManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"

namespace {

// The language's default display-string font, else Times New Roman 12.
GameFont* defaultFont()
{
    if (TheFontLibrary == nullptr)
        return nullptr;
    if (TheGlobalLanguageData != nullptr && !TheGlobalLanguageData->defaultDisplayStringFont.name.isEmpty()) {
        const FontDesc& font = TheGlobalLanguageData->defaultDisplayStringFont;
        return TheFontLibrary->findOrLoadFont(font.name, font.size, font.bold);
    }
    return TheFontLibrary->findOrLoadFont(AsciiString("Times New Roman"), 12, false);
}

} // namespace

DisplayStringManager::~DisplayStringManager()
{
    // Each call moves the head on, so the loop ends. In a destructor the virtual call runs this
    // class's version, not a derived one's.
    while (m_stringList != nullptr)
        freeDisplayString(m_stringList);
}

DisplayString* DisplayStringManager::newDisplayString()
{
    return enlist(new DisplayString); // from the "DisplayString" pool
}

DisplayString* DisplayStringManager::enlist(DisplayString* string)
{
    string->setFont(defaultFont());
    string->m_prev = nullptr;
    string->m_next = m_stringList;
    if (m_stringList != nullptr)
        m_stringList->m_prev = string;
    m_stringList = string;
    return string;
}

void DisplayStringManager::freeDisplayString(DisplayString* string)
{
    if (string == nullptr)
        return;
    // The cursor must step on before the delete, or the idle walk would go on from freed memory.
    // Off the last string it becomes null, which means the front again.
    if (m_currentCheckpoint == string)
        m_currentCheckpoint = string->m_next;
    if (string->m_prev != nullptr)
        string->m_prev->m_next = string->m_next;
    else if (m_stringList == string)
        m_stringList = string->m_next;
    if (string->m_next != nullptr)
        string->m_next->m_prev = string->m_prev;
    delete string; // back to its pool
}

int32_t DisplayStringManager::stringCount() const
{
    int32_t count = 0;
    for (const DisplayString* string = m_stringList; string != nullptr; string = string->next())
        ++count;
    return count;
}

void giveBackDisplayString(DisplayString*& string)
{
    if (string != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(string);
    string = nullptr;
}
