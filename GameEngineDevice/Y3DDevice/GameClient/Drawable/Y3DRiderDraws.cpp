/*
 * Draws a carrier and its rider as a pair, with the carrier leading. Each overlord draw runs its
 * base draw first, then passes its drawable to a shared helper that finds the rider, gives it the
 * tint, clears it and draws it. The rider's own draw does nothing until cleared, and uses up that
 * clearance when it runs. While drawing, it looks back up to the container for its position and
 * stealth state.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DRiderDraws.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Drawable/TintEnvelope.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"

// ---- Carriers.

Drawable* riderDrawableOf(const Drawable* carrier)
{
    // Each step yields null when the one before it did, so a null carrier or an empty container
    // gives a null result instead of a crash.
    const Object* object = carrier != nullptr ? carrier->getObject() : nullptr;
    const ContainModuleInterface* contain = object != nullptr ? object->getContain() : nullptr;
    const Object* rider = contain != nullptr ? contain->getRiderObject() : nullptr;
    return rider != nullptr ? rider->getDrawable() : nullptr;
}

void drawRiderOf(Drawable* carrier)
{
    Drawable* rider = riderDrawableOf(carrier);
    if (rider == nullptr)
        return;
    const TintEnvelope* source = carrier->colorTintEnvelope();
    TintEnvelope* target = rider->existingColorTintEnvelope();
    // If either side lacks an envelope, the rider keeps the tint state it had.
    if (source != nullptr && target != nullptr)
        target->copyStateFrom(*source);
    // Must come before draw(): a Y3DDependencyModelDraw that has not been cleared returns without
    // drawing.
    rider->markDependentModelsReady();
    rider->draw();
}

void hideRiderOf(const Drawable* carrier, bool hidden)
{
    if (Drawable* rider = riderDrawableOf(carrier))
        rider->setHidden(hidden);
}

void Y3DOverlordTankDraw::doDrawModule(const Matrix3D* transform)
{
    // The base goes first so that the rider reads bones already posed for this frame.
    Y3DTankDraw::doDrawModule(transform);
    drawRiderOf(getDrawable());
}

void Y3DOverlordTankDraw::setHidden(bool hidden)
{
    Y3DTankDraw::setHidden(hidden);
    hideRiderOf(getDrawable(), hidden);
}

void Y3DOverlordTankDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DTankDraw>(this, xfer);
}

void Y3DOverlordTruckDraw::doDrawModule(const Matrix3D* transform)
{
    Y3DTruckDraw::doDrawModule(transform);
    drawRiderOf(getDrawable());
}

void Y3DOverlordTruckDraw::setHidden(bool hidden)
{
    Y3DTruckDraw::setHidden(hidden);
    hideRiderOf(getDrawable(), hidden);
}

void Y3DOverlordTruckDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DTruckDraw>(this, xfer);
}

void Y3DOverlordAircraftDraw::doDrawModule(const Matrix3D* transform)
{
    Y3DModelDraw::doDrawModule(transform);
    drawRiderOf(getDrawable());
}

void Y3DOverlordAircraftDraw::setHidden(bool hidden)
{
    Y3DModelDraw::setHidden(hidden);
    hideRiderOf(getDrawable(), hidden);
}

void Y3DOverlordAircraftDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
}

// ---- Y3DDependencyModelDraw.

void Y3DDependencyModelDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    Y3DModelDrawModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"AttachToBoneInContainer", INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(Y3DDependencyModelDrawModuleData, attachToBoneInContainer)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

Drawable* Y3DDependencyModelDraw::openCarrier() const
{
    const Drawable* owner = getDrawable();
    const Object* object = owner != nullptr ? owner->getObject() : nullptr;
    const Object* container = object != nullptr ? object->getContainedBy() : nullptr;
    const ContainModuleInterface* contain = container != nullptr ? container->getContain() : nullptr;
    // An enclosing container counts as no carrier, so its occupant keeps its own transform and
    // stealth state.
    if (contain == nullptr || contain->isEnclosingContainerFor(object))
        return nullptr;
    return container->getDrawable();
}

void Y3DDependencyModelDraw::doDrawModule(const Matrix3D* transform)
{
    // One clearance pays for one draw: after a single clearing, two calls pose the model once and
    // raise m_drawCount by 1.
    if (!m_dependencyCleared)
        return;
    Y3DModelDraw::doDrawModule(transform);
    ++m_drawCount;
    m_dependencyCleared = false;
    Drawable* owner = getDrawable();
    if (const Drawable* carrier = openCarrier(); carrier != nullptr && owner != nullptr)
        owner->copyStealthStateFrom(*carrier);
}

void Y3DDependencyModelDraw::adjustTransform(Matrix3D& transform) const
{
    // The base result survives only when no bone is named or there is no open carrier; otherwise
    // it is overwritten whole, not combined.
    Y3DModelDraw::adjustTransform(transform);
    const AsciiString& bone = getData().attachToBoneInContainer;
    if (bone.isEmpty())
        return;
    Drawable* carrier = openCarrier();
    if (carrier == nullptr)
        return;
    Matrix3D boneTransform;
    if (carrier->currentBoneTransform(bone.str(), boneTransform))
        transform = boneTransform;
    else
        transform = *carrier->getTransformMatrix();
}

void Y3DDependencyModelDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
    // The flag follows the base block, and this order is the saved layout. m_drawCount is not
    // saved.
    xfer.xferBool(m_dependencyCleared);
}
