// Stand-in for the second phase of a game start until the match lifecycle lands.
#include "GameEngine/GameLogic/System/GameLogic.h"

void GameLogic::startNewGame(bool loadingSaveGame)
{
    (void)loadingSaveGame;
}
