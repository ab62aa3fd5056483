#pragma once
// What the compound transfers need from the definitions, the rule stores and the game state, which
// all sit above this library (the definition reader itself checksums through Xfer). The engine
// installs one implementation in the TheXferServices slot; tests install a fake.
//
// While the slot is empty the transfers behave as with empty tables: every kind-of bit saves as the
// empty name and no loaded name matches, upgrade masks save as a count of 0 and any loaded upgrade
// name is unknown, the user-data folder is empty, and loaded snapshots are not queued.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <functional>

class Snapshot;

class XferServices {
public:
    virtual ~XferServices() = default;

    // The kind-of names by bit number, ended by a null entry (at most KINDOF_COUNT are used).
    virtual const char* const* kindOfNames() const = 0;

    // Visits every upgrade template, in the upgrade centre's list order, with its name and mask.
    virtual void forEachUpgradeTemplate(
        const std::function<void(const AsciiString& name, const UpgradeMaskType& mask)>& visit) const = 0;
    // The mask of the upgrade template with this name (names compared through their name keys);
    // false when no template has it.
    virtual bool findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const = 0;

    // The user's data folder with its trailing backslash; may be empty.
    virtual AsciiString userDataFolder() const = 0;

    // Queues a loaded snapshot for its post-load step after the whole save game has been read.
    virtual void addPostProcessSnapshot(Snapshot& snapshot) = 0;
};

// Null while no implementation is installed.
extern XferServices* TheXferServices;
