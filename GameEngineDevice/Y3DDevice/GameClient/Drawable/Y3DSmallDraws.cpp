/*
 * Connects four draw modules to the engine: the field rows of each kind go into a parse chain, and
 * the values read come back through getData() when the module acts. Trees and props act on a
 * transform change, supply piles on a status update and science models on each draw. Tree and prop
 * share the placed() test and keep a flag per instance, which together limit the handover to one.
 * The supply draw remembers its box count and how many boxes are shown, so an update touches just
 * the boxes that differ.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DSmallDraws.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Placed: the drawable's position is away from (0, 0), where a drawable stands before it is placed.
bool placed(const Drawable* drawable)
{
    // A null drawable counts as unplaced, so callers can run this test before they dereference
    // their owner.
    if (drawable == nullptr)
        return false;
    const Coord3D& position = *drawable->getPosition();
    // Height plays no part: (0, 0, 50) is still unplaced, while (0, 35, 0) is placed because one
    // nonzero ground coordinate is enough.
    return position.x != 0.0f || position.y != 0.0f;
}

} // namespace

// ---- Y3DTreeDraw.

void buildTreeDrawFieldParse(FieldParseChain& chain)
{
    using D = Y3DTreeDrawModuleData;
    // The row with the null name ends the table, so new fields go above it.
    static const FieldParse table[] = {
        {"ModelName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, modelName)},
        {"TextureName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, textureName)},
        {"MoveOutwardTime", INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, moveOutwardTime)},
        {"MoveInwardTime", INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, moveInwardTime)},
        {"MoveOutwardDistanceFactor", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, moveOutwardDistanceFactor)},
        {"DarkeningFactor", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, darkeningFactor)},
        {"ToppleFX", INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, toppleFX)},
        {"BounceFX", INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, bounceFX)},
        {"StumpName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, stumpName)},
        {"KillWhenFinishedToppling", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, killWhenFinishedToppling)},
        {"DoTopple", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, doTopple)},
        {"InitialVelocityPercent", INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, initialVelocityPercent)},
        {"InitialAccelPercent", INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, initialAccelPercent)},
        {"BounceVelocityPercent", INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, bounceVelocityPercent)},
        {"MinimumToppleSpeed", INI::parsePositiveReal, nullptr, MODULE_DATA_OFFSET(D, minimumToppleSpeed)},
        {"SinkDistance", INI::parsePositiveReal, nullptr, MODULE_DATA_OFFSET(D, sinkDistance)},
        {"SinkTime", INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, sinkTime)},
        {"DoShadow", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, doShadow)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The old transform passed in is ignored; the terrain receives the owner's position, scale and
// orientation as they are now. Later moves return early on m_added, so they do not reach the
// terrain from here.
void Y3DTreeDraw::reactToTransformChange(const Matrix3D*, const Coord3D*, float)
{
    const Drawable* owner = getDrawable();
    if (m_added || !placed(owner))
        return;
    // Set before the terrain object is looked at, so the one handover counts as spent even when
    // there is no terrain object to take the tree.
    m_added = true;
    if (TheTerrainRenderObject != nullptr)
        TheTerrainRenderObject->addTree(owner->drawableId(), *owner->getPosition(), owner->scale(),
                                        owner->getOrientation(), 0.0f, &getData());
}

void Y3DTreeDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
}

// ---- Y3DPropDraw.

void Y3DPropDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"ModelName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(Y3DPropDrawModuleData, modelName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Follows the tree's one-time handover, with differences to watch: orientation comes before scale
// in the argument list, the id is cast to a signed 32-bit value, and the model name is passed
// instead of the address of the whole data record.
void Y3DPropDraw::reactToTransformChange(const Matrix3D*, const Coord3D*, float)
{
    const Drawable* owner = getDrawable();
    if (m_added || !placed(owner))
        return;
    m_added = true;
    if (TheTerrainRenderObject != nullptr)
        TheTerrainRenderObject->addProp(static_cast<int32_t>(owner->drawableId()), *owner->getPosition(),
                                        owner->getOrientation(), owner->scale(), getData().modelName);
}

void Y3DPropDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
}

// ---- Y3DSupplyDraw.

void Y3DSupplyDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The model draw's own fields are added first, so a supply block accepts them beside the bone
    // prefix.
    Y3DModelDrawModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SupplyBonePrefix", INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(Y3DSupplyDrawModuleData, supplyBonePrefix)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Scales the box count by the fill ratio and rounds up, so the last box stays until the pile is
// really empty: 1 of 1000 with 5 boxes gives ceil(0.005) = 1, and 0 gives 0.
int32_t Y3DSupplyDraw::wantedBoxes(int32_t current, int32_t maximum, int32_t boxes, int32_t shown)
{
    // Without a maximum there is no ratio to divide by, so the caller's present count comes back
    // and nothing changes on screen.
    if (maximum == 0)
        return shown;
    const double wanted = std::ceil(static_cast<double>(current) / static_cast<double>(maximum) * boxes);
    // An amount above the maximum gives all boxes, and a negative one gives none.
    return static_cast<int32_t>(std::clamp(wanted, 0.0, static_cast<double>(boxes)));
}

void Y3DSupplyDraw::updateDrawModuleSupplyStatus(int32_t current, int32_t maximum)
{
    Y3DModelDraw::updateDrawModuleSupplyStatus(current, maximum);
    Drawable* owner = getDrawable();
    const AsciiString& prefix = getData().supplyBonePrefix;
    if (owner == nullptr || prefix.isEmpty())
        return;
    // A count of -1 means the bones were not counted yet. It is done once, on the first update
    // with an owner and a prefix, and all boxes found are taken to be visible at that point.
    if (m_boxCount == -1) {
        m_boxCount = owner->collectBonePositions(prefix.str(), 1, nullptr, nullptr, 99);
        m_boxesShown = m_boxCount;
    }
    const int32_t wanted = wantedBoxes(current, maximum, m_boxCount, m_boxesShown);
    if (wanted == m_boxesShown)
        return;
    const bool hide = wanted < m_boxesShown;
    // Box numbers start at 1, and the loop covers just the boxes between the old and the new
    // count. With 10 shown and 45 of 100 left, wanted is ceil(4.5) = 5, so boxes 06 to 10 are
    // hidden; a later rise to 8 shows 06 to 08 again.
    for (int32_t i = std::min(m_boxesShown, wanted) + 1; i <= std::max(m_boxesShown, wanted); ++i) {
        char name[300];
        std::snprintf(name, sizeof(name), "%s%02d", prefix.str(), i);
        showSubObject(AsciiString(name), !hide);
    }
    // Called once after the loop, so that all visibility changes of this update are applied
    // together.
    updateSubObjects();
    m_boxesShown = wanted;
}

void Y3DSupplyDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
}

// ---- Y3DScienceModelDraw.

void Y3DScienceModelDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    Y3DModelDrawModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"RequiredScience", INI::parseScience, nullptr,
         MODULE_DATA_OFFSET(Y3DScienceModelDrawModuleData, requiredScience)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void Y3DScienceModelDraw::doDrawModule(const Matrix3D* transform)
{
    const ScienceType science = getData().requiredScience;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // Without a required science the model is hidden from everyone. Otherwise three things must
    // hold to hide it: a local player exists, lacks the science and is in play; with no local
    // player the model is drawn.
    if (science == SCIENCE_INVALID || (local != nullptr && !local->hasScience(science) && local->isInPlay())) {
        setHidden(true);
        return;
    }
    Y3DModelDraw::doDrawModule(transform);
}

void Y3DScienceModelDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
}
