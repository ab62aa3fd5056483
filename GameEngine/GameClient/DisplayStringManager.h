#pragma once
// DisplayStringManager ("TheDisplayStringManager"): makes display strings and takes them back,
// keeping every string it made in one list (newest first). The caller of newDisplayString owns the
// string and gives it back with freeDisplayString; strings still listed when the manager goes are
// freed with it (their owners are gone by then in the client's order).
//
// The base makes plain DisplayStrings with the default font and has no group strings; the device's
// manager draws, and releases idle renderings in its update.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"

#include <cstdint>

class DisplayString;

class DisplayStringManager : public SubsystemInterface {
public:
    DisplayStringManager() = default;
    ~DisplayStringManager() override;

    // A new string with the default font, at the front of the list.
    virtual DisplayString* newDisplayString();
    // Unlinks the string (moving the idle cursor off it) and frees it; null is ignored.
    virtual void freeDisplayString(DisplayString* string);
    // The control group's number string for 0..9; any other group gives group 0's. Null without
    // group strings.
    virtual DisplayString* groupNumberString(int32_t group)
    {
        (void)group;
        return nullptr;
    }
    virtual DisplayString* formationLetterString() { return nullptr; }

    DisplayString* firstString() const { return m_stringList; }
    int32_t stringCount() const;

protected:
    // Puts a string made by a derived manager at the front of the list and gives it the default
    // font.
    DisplayString* enlist(DisplayString* string);
    // The string the idle walk looks at next (null: the front of the list).
    DisplayString* m_currentCheckpoint = nullptr;

private:
    DisplayString* m_stringList = nullptr;
};

// Gives a string its owner holds back to TheDisplayStringManager (when both exist) and clears the
// owner's pointer.
void giveBackDisplayString(DisplayString*& string);
