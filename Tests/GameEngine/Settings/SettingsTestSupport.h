#pragma once
// The settings store of one test: a source over a folder of the test's own, installed while the
// fixture lives, with no store and no pending overrides at either end.

#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/Support/TempFolder.h"

#include <string>

namespace Tests {

class FolderSettingsSource final : public SettingsSource {
public:
    explicit FolderSettingsSource(std::string folder) : m_folder(std::move(folder)) {}
    std::string userDataFolder() const override { return m_folder; }
    std::string legacyUserDataFolder() const override { return legacyFolder; }
    bool mustNotSave() const override { return noSave; }

    std::string legacyFolder;
    bool noSave = false;

private:
    std::string m_folder;
};

class SettingsFixture {
public:
    SettingsFixture() : source(folder.path() + "/")
    {
        SettingsStore::destroyInstance();
        setSettingsSource(&source);
    }
    ~SettingsFixture()
    {
        SettingsStore::destroyInstance();
        setSettingsSource(nullptr);
    }
    SettingsFixture(const SettingsFixture&) = delete;
    SettingsFixture& operator=(const SettingsFixture&) = delete;

    std::string settingsPath() const { return folder.path("Settings.ini"); }
    std::string statePath() const { return folder.path("State.ini"); }

    TempFolder folder;
    FolderSettingsSource source;
};

} // namespace Tests
