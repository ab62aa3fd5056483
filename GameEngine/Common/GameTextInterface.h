#pragma once
// The string table as every other subsystem reaches it (TheGameText): text by label, the labels of a
// prefix, and the map's own strings. GameTextManager implements it; the logic includes only this
// declaration and links nothing of the client.
//
// Labels are compared without case (ASCII letters only). Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <vector>

class GameTextInterface : public SubsystemInterface {
public:
    // The text of a label; a label no table holds gives "MISSING: '<label>'" and found = false.
    virtual UnicodeString lookUp(const char* label, bool* found = nullptr) = 0;
    virtual UnicodeString lookUpString(const AsciiString& label, bool* found = nullptr)
    {
        return lookUp(label.str(), found);
    }
    // The labels of the main table, then of the map table, that start with the prefix (compared
    // with case). The list is overwritten by the next call.
    virtual const std::vector<AsciiString>& labelsWithPrefix(const AsciiString& prefix) = 0;
    // Reads a map's string file into the map table, every text through the language filter.
    virtual void loadMapStrings(const AsciiString& path) = 0;
    virtual void unloadMapStrings() = 0;
    virtual void deinit() = 0;
    virtual bool labelExists(const AsciiString& label) const = 0;
};
