#pragma once
// GameStateMap (TheGameStateMap): the save block "CHUNK_GameStateMap" (version 2) that carries the
// whole map file of the game, and on load extracts it into the save folder, makes it the game's map
// and starts the new game on it, so that every later block loads into the world that start made.
//
// Block, in order: version; the save map path and the pristine map path (portable forms); the game
// mode (int32); the map file as a block (size, bytes); the next object id; the next drawable id (the
// client's, 0 without one, ignored on load); in a skirmish (mode 2) the skirmish setup.
//
// Bad data is SAVE_CODE_INVALID_DATA: a save map path that is not a plain ".map" name directly in the
// save folder is refused before any file is written, and a map above GameState::MAX_MAP_BYTES is
// refused before it is allocated, on save and load alike.
//
// Logic thread, inside a save or load of GameState.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferStatus.h"

class GameStateMap : public SubsystemInterface, public Snapshot {
public:
    static constexpr XferVersion CURRENT_VERSION = 2;

    // Fills TheGameStateMap while the slot is empty.
    GameStateMap();
    // Deletes the extracted maps.
    ~GameStateMap() override;
    GameStateMap(const GameStateMap&) = delete;
    GameStateMap& operator=(const GameStateMap&) = delete;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // Deletes every file of the save folder whose extension is ".map" (any case); folders stay.
    static void deleteExtractedMaps();

private:
    void save(Xfer& xfer);
    // Sets the logic's loading-a-save flag around loadBlock, on every way out.
    void load(Xfer& xfer);
    void loadBlock(Xfer& xfer);
};
