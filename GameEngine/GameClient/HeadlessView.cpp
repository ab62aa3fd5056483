/*
 * Answers camera, conversion and picking queries by plain arithmetic on the view's position and
 * size. Screen points pass through pixelToWorld and may then take a height from the terrain; world
 * points come back through worldToScreen. A region of one pixel is handed to pickDrawable, while a
 * larger one projects each drawable's position and compares it with the rectangle. Both searches
 * walk the game client's drawable list and find nothing without a client.
 */
#include "GameEngine/GameClient/HeadlessView.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cmath>

namespace {

struct PickKind {
    const char* kind;
    int32_t bit;
};
constexpr PickKind PickKinds[] = {{"SELECTABLE", HeadlessView::PICK_SELECTABLE},
                                  {"SHRUBBERY", HeadlessView::PICK_SHRUBBERY},
                                  {"MINE", HeadlessView::PICK_MINE},
                                  {"FORCEATTACKABLE", HeadlessView::PICK_FORCEATTACKABLE}};

// A world distance as whole pixels, held far outside any screen so that a distant point never wraps
// round into the view.
int32_t pixelOffset(float distance)
{
    constexpr float Reach = 1.0e8f;
    // Written as a negated comparison so that NaN also ends here instead of reaching the rounding.
    // The limit lies well below the int32_t maximum, which leaves room for the caller to add the
    // screen origin.
    if (!(distance > -Reach))
        return -static_cast<int32_t>(Reach);
    if (!(distance < Reach))
        return static_cast<int32_t>(Reach);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::lround(distance));
}

} // namespace

// Combines the bits of all matching kinds: a thing both SELECTABLE and MINE gives 4 | 16 = 20.
int32_t HeadlessView::pickBitsOf(const Thing& thing)
{
    // Looked up once, on the first call. The entries follow the order of PickKinds, and the loop
    // runs to that table's size, so a row added there needs an entry here.
    static const KindOfType bits[] = {
        KindOfMaskType::bitOf(PickKinds[0].kind), KindOfMaskType::bitOf(PickKinds[1].kind),
        KindOfMaskType::bitOf(PickKinds[2].kind), KindOfMaskType::bitOf(PickKinds[3].kind)};
    int32_t pick = 0;
    for (std::size_t i = 0; i < std::size(PickKinds); ++i)
        if (thing.hasKindOf(bits[i]))
            pick |= PickKinds[i].bit;
    return pick;
}

// With the position at (100, 200) and the screen origin at (10, 20), pixel (15, 30) gives (105,
// 210).
Coord2D HeadlessView::pixelToWorld(const PixelPoint& pixel) const
{
    return {m_position.x + static_cast<float>(pixel.x - m_screenX),
            m_position.y + static_cast<float>(pixel.y - m_screenY)};
}

Drawable* HeadlessView::pickDrawable(const PixelPoint* pixel, bool forceAttack, int32_t pickTypeMask)
{
    (void)forceAttack; // the pick mask already names the kinds a forced attack may pick
    if (pixel == nullptr || TheGameClient == nullptr)
        return nullptr;
    // A window over the pixel hides the world beneath it, so nothing is picked through it.
    if (TheWindowManager != nullptr && TheWindowManager->coversWorldAt(*pixel))
        return nullptr;
    Coord3D ground;
    screenToTerrain(pixel, &ground);

    Drawable* best = nullptr;
    float bestDistanceSquared = 0.0f;
    for (Drawable* drawable = TheGameClient->drawableListHead(); drawable != nullptr; drawable = drawable->next()) {
        const Object* object = drawable->getObject();
        // Drawables without an object are never picked, and a mask of 0 picks nothing.
        if (object == nullptr || (pickBitsOf(*object) & pickTypeMask) == 0)
            continue;
        const float radius = object->getGeometryInfo().getBoundingCircleRadius();
        // Skips zero, negative and NaN radii alike.
        if (!(radius > 0.0f))
            continue;
        const float dx = ground.x - object->getPosition()->x;
        const float dy = ground.y - object->getPosition()->y;
        // Only x and y count, so height does not affect the pick. Comparing squares avoids a root.
        const float distanceSquared = dx * dx + dy * dy;
        if (distanceSquared > radius * radius)
            continue;
        // The nearest centre wins. On an exact tie the lower id does, which keeps the result
        // independent of list order.
        if (best == nullptr || distanceSquared < bestDistanceSquared ||
            (distanceSquared == bestDistanceSquared && drawable->drawableId() < best->drawableId())) {
            best = drawable;
            bestDistanceSquared = distanceSquared;
        }
    }
    return best;
}

int32_t HeadlessView::iterateDrawablesInRegion(const PixelRegion* region, DrawableRegionCallback callback,
                                               void* userData)
{
    if (callback == nullptr || TheGameClient == nullptr)
        return 0;
    if (region != nullptr && region->lo == region->hi) {
        // A click: the one drawable under the pixel.
        const bool forceAttack = TheInGameUI != nullptr && TheInGameUI->isInForceAttackMode();
        Drawable* picked = pickDrawable(&region->lo, forceAttack,
                                        static_cast<int32_t>(TheGameClient->pickKindsForContext(forceAttack)));
        // The result counts accepted drawables: 0 when the callback returns false, even though
        // something was picked.
        return picked != nullptr && callback(picked, userData) ? 1 : 0;
    }
    // The corners may come in any order: a drag from (300, 200) to (100, 50) gives 100..300 across
    // and 50..200 down, both ends included. The zeros for a null region are never compared.
    const int32_t left = region != nullptr ? std::min(region->lo.x, region->hi.x) : 0;
    const int32_t right = region != nullptr ? std::max(region->lo.x, region->hi.x) : 0;
    const int32_t top = region != nullptr ? std::min(region->lo.y, region->hi.y) : 0;
    const int32_t bottom = region != nullptr ? std::max(region->lo.y, region->hi.y) : 0;
    int32_t count = 0;
    Drawable* next = nullptr;
    for (Drawable* drawable = TheGameClient->drawableListHead(); drawable != nullptr; drawable = next) {
        next = drawable->next(); // the callback may take the drawable out of the list
        if (region != nullptr) {
            PixelPoint pixel;
            // A nonzero result means outside the view, so a region reaching past its edge gains
            // nothing there. A null region skips this test and visits drawables outside the view
            // too.
            if (worldToScreen(drawable->getPosition(), &pixel) != 0 || pixel.x < left || pixel.x > right ||
                pixel.y < top || pixel.y > bottom)
                continue;
        }
        if (callback(drawable, userData))
            ++count;
    }
    return count;
}

Coord3D HeadlessView::get3DCameraPosition() const
{
    // The position is the view's corner, so half the size is added to reach the middle: an 800 by
    // 600 view at (100, 200) gives (500, 500).
    Coord3D camera{m_position.x + static_cast<float>(m_width) * 0.5f,
                   m_position.y + static_cast<float>(m_height) * 0.5f, 0.0f};
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(camera.x, camera.y) : 0.0f;
    camera.z = ground + m_heightAboveGround;
    return camera;
}

int32_t HeadlessView::worldToScreen(const Coord3D* world, PixelPoint* pixel)
{
    if (world == nullptr || pixel == nullptr)
        return 2;
    // The pixel is written even when it falls outside the view; the return value alone tells the
    // two apart.
    pixel->x = m_screenX + pixelOffset(world->x - m_position.x);
    pixel->y = m_screenY + pixelOffset(world->y - m_position.y);
    // The far edges are exclusive: for a width of 800 at screen x 0, pixel 799 is inside and 800
    // is outside.
    const bool inside = pixel->x >= m_screenX && pixel->x < m_screenX + m_width && pixel->y >= m_screenY &&
                        pixel->y < m_screenY + m_height;
    return inside ? 0 : 1;
}

void HeadlessView::screenToTerrain(const PixelPoint* pixel, Coord3D* world)
{
    if (pixel == nullptr || world == nullptr)
        return;
    const Coord2D point = pixelToWorld(*pixel);
    Coord3D result{point.x, point.y, 0.0f};
    if (TheTerrainLogic != nullptr) {
        // The ground height must be set first, because the bridge lookup and the deck comparison
        // both use this point. Without terrain the height stays 0.
        result.z = TheTerrainLogic->getGroundHeight(point.x, point.y);
        // A bridge deck above the ground there is what the pixel shows.
        if (const Bridge* bridge = TheTerrainLogic->findBridgeAt(result)) {
            const float deck = bridge->getDeckHeight(result, nullptr);
            if (deck > result.z)
                result.z = deck;
        }
    }
    *world = result;
}

void HeadlessView::screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z)
{
    if (pixel == nullptr || world == nullptr)
        return;
    // Takes the caller's height as it is and asks neither terrain nor bridges.
    const Coord2D point = pixelToWorld(*pixel);
    *world = {point.x, point.y, z};
}

bool HeadlessView::getAxisAlignedViewRegion(WorldBox& box)
{
    regionAroundScreenCorners(box);
    return true;
}
