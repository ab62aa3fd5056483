// The scripts' requests the client answers itself: the tactical view (TacticalViewControl), the
// selection the camera may move to and a drawable's scripted flashes. Main thread, during flush.
#include "GameEngine/GameClient/GameClient.h"

#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/TacticalViewControl.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

TacticalViewTarget* GameClient::tacticalView()
{
    static TacticalViewControl control;
    return TheTacticalView != nullptr ? &control : nullptr;
}

std::vector<Coord3D> GameClient::selectedDrawablePositions() const
{
    std::vector<Coord3D> positions;
    for (const Drawable* drawable = drawableListHead(); drawable != nullptr; drawable = drawable->next())
        if (drawable->isSelected())
            positions.push_back(*drawable->getPosition());
    return positions;
}

void GameClient::drawableFlash(Drawable& drawable, Color colour, int32_t count)
{
    drawable.setFlashes(count, colour);
}
