/*
 * Queues requests to the client as closures and runs them in queue order when flush is called.
 * Most requests go through queueForTarget, which calls m_target only if one is set at flush.
 * Requests made with a Drawable keep its id and find it again at flush, so one that has gone by
 * then is skipped. Arguments are copied into the closure, and frame numbers and looked-up texts
 * are taken at the time of the request. Shroud cell changes use a separate list that flush applies
 * before the closures. In deferred mode onLogicFrame calls flush.
 */
#include "GameEngine/Common/System/LogicToClient.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <utility>

LogicToClient::LogicToClient(LogicToClientTarget* target) : m_target(target) {}

UnicodeString LogicToClient::lookupText(const AsciiString& label) const
{
    // Without an installed lookup the label itself becomes the text, so "GUI:AddCash" is returned
    // as those same characters.
    if (m_textLookup)
        return m_textLookup(label);
    UnicodeString text;
    text.setFromAscii(label);
    return text;
}

void LogicToClient::push(Closure closure)
{
    // An empty std::function throws std::bad_function_call when called, so it is dropped here
    // rather than met in flush. Closures pushed this way run even when no target is set; only
    // those made by queueForTarget test for one.
    if (closure)
        m_closures.push_back(std::move(closure));
}

void LogicToClient::queueForTarget(std::function<void(LogicToClientTarget&)> call)
{
    // The closure captures this and reads m_target when it runs, so the target that counts is the
    // one set at flush, not at the request. This object must stay at its address until its
    // closures have run or been dropped.
    m_closures.push_back([this, call = std::move(call)] {
        if (m_target != nullptr)
            call(*m_target);
    });
}

void LogicToClient::queueForDrawable(std::function<Drawable*(LogicToClientTarget&)> find, DrawableClosure call)
{
    // Both steps run at flush: `find` looks the drawable up, and `call` gets it only when the
    // result is not null. A request for a vanished drawable therefore ends here without an error.
    queueForTarget([find = std::move(find), call = std::move(call)](LogicToClientTarget& target) {
        if (Drawable* drawable = find(target))
            call(drawable);
    });
}

// Queues a closure that needs the tactical view. Whether the view exists is tested at flush, so a
// request made before the view is created still runs if the view is there by then, and is dropped
// otherwise.
void LogicToClient::camera(Closure closure)
{
    if (!closure)
        return;
    // Counts requests as they are queued, so a request later dropped for lack of a view is
    // included. An empty closure has already returned and is not counted.
    ++m_cameraRequests;
    queueForTarget([closure = std::move(closure)](LogicToClientTarget& target) {
        if (target.tacticalViewExists())
            closure();
    });
}

void LogicToClient::camera(const Coord3D& position, float angle, float pitch, float zoom, int32_t cursor,
                           const ICoord2D& mouse)
{
    camera([this, position, angle, pitch, zoom, cursor, mouse] {
        // m_target needs no null test here, because the closure runs inside queueForTarget, which
        // has just made one. The other closures in this file that use m_target directly rely on
        // the same order.
        m_target->replayCamera(position, angle, pitch, zoom, cursor, mouse);
    });
}

void LogicToClient::drawable(Drawable* drawable, DrawableClosure closure)
{
    // The target is needed at once to turn the drawable into an id. With no target set, the
    // request is dropped here, unlike those of queueForTarget, which may still find a target at
    // flush.
    if (drawable == nullptr || !closure || m_target == nullptr)
        return;
    // The pointer is used only during this call, so the caller may destroy the drawable before
    // flush. The id is what travels in the closure.
    const DrawableID id = m_target->drawableId(*drawable);
    queueForDrawable([id](LogicToClientTarget& target) { return target.findDrawable(id); }, std::move(closure));
}

void LogicToClient::drawableRequest(Drawable* drawable, const DrawableRequest& request)
{
    // The parameter `drawable` hides the method of the same name, so this-> is required to call
    // the method. The same holds for the similar calls below.
    this->drawable(drawable, [this, request](Drawable* found) { m_target->drawableRequest(*found, request); });
}

void LogicToClient::drawableShowSubObjects(Drawable* drawable, std::vector<AsciiString> show,
                                           std::vector<AsciiString> hide)
{
    // The lists arrive by value and are moved into the closure, which then owns the strings until
    // it has run. The caller's own vectors may change or go away in the meantime.
    this->drawable(drawable, [this, show = std::move(show), hide = std::move(hide)](Drawable* found) {
        m_target->drawableShowSubObjects(*found, show, hide);
    });
}

void LogicToClient::drawableSetShadowsEnabled(Drawable* drawable, bool enabled)
{
    // Uses the general request with just the kind and flag set, so it takes the same path through
    // drawableRequest as other kinds do.
    DrawableRequest request;
    request.kind = DrawableRequest::SET_SHADOWS_ENABLED;
    request.flag = enabled;
    drawableRequest(drawable, request);
}

void LogicToClient::drawableSetTerrainDecal(Drawable* drawable, int32_t decalType)
{
    this->drawable(drawable,
                   [this, decalType](Drawable* found) { m_target->drawableSetTerrainDecal(*found, decalType); });
}

void LogicToClient::drawableSetTerrainDecalSize(Drawable* drawable, float sizeX, float sizeY)
{
    this->drawable(drawable, [this, sizeX, sizeY](Drawable* found) {
        m_target->drawableSetTerrainDecalSize(*found, sizeX, sizeY);
    });
}

void LogicToClient::drawableSetAmbientSoundEnabled(Drawable* drawable, bool enabled)
{
    this->drawable(drawable,
                   [this, enabled](Drawable* found) { m_target->drawableSetAmbientSoundEnabled(*found, enabled); });
}

void LogicToClient::drawableSetAmbientSoundEnabledByScript(Drawable* drawable, bool enabled)
{
    this->drawable(drawable, [this, enabled](Drawable* found) {
        m_target->drawableSetAmbientSoundEnabledByScript(*found, enabled);
    });
}

void LogicToClient::resumeAmbientSounds()
{
    queueForTarget([](LogicToClientTarget& target) { target.resumeAmbientSounds(); });
}

void LogicToClient::aircraftLockonCursor(ObjectID aircraft, const AircraftLockonCursor& look)
{
    queueForTarget([aircraft, look](LogicToClientTarget& target) { target.aircraftLockonCursor(aircraft, look); });
}

void LogicToClient::aircraftLockonCursorEnd(ObjectID aircraft)
{
    queueForTarget([aircraft](LogicToClientTarget& target) { target.aircraftLockonCursorEnd(aircraft); });
}

void LogicToClient::ropeCreate(ObjectID transport, int32_t rope, const RopeLook& look)
{
    // Create, length and release requests for one rope share the closure queue, so the target sees
    // them in the order they were made. A length set right after the creation is applied to a rope
    // the target has already been told about.
    queueForTarget([transport, rope, look](LogicToClientTarget& target) { target.ropeCreate(transport, rope, look); });
}

void LogicToClient::ropeSetLength(ObjectID transport, int32_t rope, float length)
{
    queueForTarget(
        [transport, rope, length](LogicToClientTarget& target) { target.ropeSetLength(transport, rope, length); });
}

void LogicToClient::ropeRelease(ObjectID transport, int32_t rope, const RopeRelease& release)
{
    queueForTarget(
        [transport, rope, release](LogicToClientTarget& target) { target.ropeRelease(transport, rope, release); });
}

void LogicToClient::rotorWash(const AsciiString& systemName, const Coord3D& position, float heightAbove)
{
    // systemName and position are reference parameters, but capturing them by copy stores the
    // values themselves, so the caller's originals need not last until flush.
    queueForTarget([systemName, position, heightAbove](LogicToClientTarget& target) {
        target.rotorWash(systemName, position, heightAbove);
    });
}

void LogicToClient::drawableSetExtraTransform(Drawable* drawable, const std::optional<Matrix3D>& transform)
{
    this->drawable(drawable, [this, transform](Drawable* found) {
        // The target gets a pointer into the closure's own copy of the matrix, or null when no
        // transform was given. The closure is destroyed right after it ran, so the pointer is
        // valid only during this call and the target must copy what it wants to keep.
        m_target->drawableSetExtraTransform(*found, transform ? &*transform : nullptr);
    });
}

void LogicToClient::drawableNotifySupplyLevel(Drawable* drawable, int32_t boxes, int32_t full)
{
    this->drawable(drawable,
                   [this, boxes, full](Drawable* found) { m_target->drawableNotifySupplyLevel(*found, boxes, full); });
}

void LogicToClient::drawableSetModelColour(Drawable* drawable, Color colour)
{
    this->drawable(drawable, [this, colour](Drawable* found) { m_target->drawableSetModelColour(*found, colour); });
}

void LogicToClient::drawableShowEMPPulseLook(Drawable* drawable, const EMPPulseLook& look)
{
    this->drawable(drawable, [this, look](Drawable* found) { m_target->drawableShowEMPPulseLook(*found, look); });
}

void LogicToClient::drawableAddEMPSparks(Drawable* drawable, const EMPSparks& sparks)
{
    this->drawable(drawable, [this, sparks](Drawable* found) { m_target->drawableAddEMPSparks(*found, sparks); });
}

void LogicToClient::drawableSetDebrisLook(Drawable* drawable, const DebrisDrawSettings& settings)
{
    this->drawable(drawable, [this, settings](Drawable* found) { m_target->drawableSetDebrisLook(*found, settings); });
}

void LogicToClient::drawableFade(Drawable* drawable, bool fadeIn, uint32_t frames)
{
    this->drawable(drawable,
                   [this, fadeIn, frames](Drawable* found) { m_target->drawableFade(*found, fadeIn, frames); });
}

void LogicToClient::drawableHideWithContainer(Drawable* drawable, ObjectID container)
{
    this->drawable(drawable,
                   [this, container](Drawable* found) { m_target->drawableHideWithContainer(*found, container); });
}

void LogicToClient::drawableHandOverSelection(Drawable* from, ObjectID fromId, ObjectID to, bool deselectFirst)
{
    // The hand-over depends on the old drawable: if `from` cannot be found at flush, nothing is
    // passed on to `to`. The object ids go to the target as they are, without a lookup here.
    this->drawable(from, [this, fromId, to, deselectFirst](Drawable* found) {
        m_target->drawableHandOverSelection(*found, fromId, to, deselectFirst);
    });
}

void LogicToClient::drawableFlashAsSelected(Drawable* drawable, std::optional<RGBColor> colour)
{
    this->drawable(drawable, [this, colour](Drawable* found) {
        // As with the extra transform, null stands for no colour given, and a non-null pointer is
        // valid only while the call runs.
        m_target->flashDrawableAsSelected(*found, colour ? &*colour : nullptr);
    });
}

void LogicToClient::drawableSetEmoticon(Drawable* drawable, const AsciiString& name, int32_t durationFrames)
{
    if (drawable == nullptr || m_target == nullptr)
        return;
    // Changes the pointer to an id now and passes on to the overload for ids, which also notes the
    // frame.
    drawableSetEmoticon(m_target->drawableId(*drawable), name, durationFrames);
}

void LogicToClient::drawableSetEmoticon(DrawableID drawable, const AsciiString& name, int32_t durationFrames)
{
    // The frame is read now and not in the closure. If currentFrame() gives 100 here and 101 by
    // the time of flush, showEmoticon still gets 100, the frame of the request.
    const uint32_t frame = currentFrame();
    queueForDrawable([drawable](LogicToClientTarget& target) { return target.findDrawable(drawable); },
                     [this, name, durationFrames, frame](Drawable* found) {
                         m_target->showEmoticon(*found, name, durationFrames, frame);
                     });
}

void LogicToClient::drawableSetEmoticon(ObjectID object, const AsciiString& name, int32_t durationFrames)
{
    const uint32_t frame = currentFrame();
    // The object's drawable is looked up at flush, so the request may be queued before the object
    // has one. If there is still none at flush, the emoticon is dropped.
    queueForDrawable([object](LogicToClientTarget& target) { return target.findDrawableOfObject(object); },
                     [this, name, durationFrames, frame](Drawable* found) {
                         m_target->showEmoticon(*found, name, durationFrames, frame);
                     });
}

void LogicToClient::playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second)
{
    // `fx` is captured as a plain pointer, so the list it points to must still exist at flush. The
    // two objects are passed as ids, and it is left to the target to resolve them.
    queueForTarget(
        [fx, object, second](LogicToClientTarget& target) { target.playFXListAtObject(fx, object, second); });
}

void LogicToClient::playFXListAtPosition(const FXList* fx, const Coord3D& position)
{
    queueForTarget([fx, position](LogicToClientTarget& target) { target.playFXListAtPosition(fx, position); });
}

void LogicToClient::placeScorchMark(const Coord3D& position, float size, int32_t scorchType)
{
    queueForTarget([position, size, scorchType](LogicToClientTarget& target) {
        target.placeScorchMark(position, size, scorchType);
    });
}

void LogicToClient::placeScorchMarkOfAnyType(const Coord3D& position, float size)
{
    // The type is a look of this machine: drawn at flush, in the client generator's order.
    queueForTarget([position, size](LogicToClientTarget& target) {
        // Because the draw happens inside the closure, the client generator does not advance when
        // no target is set at flush.
        target.placeScorchMark(position, size, getClientRandomInt(0, 3, __FILE__, __LINE__));
    });
}

void LogicToClient::destroyAttachedParticleSystems(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.destroyAttachedParticleSystems(object); });
}

void LogicToClient::drawableFireWeapon(Drawable* drawable, const WeaponFireEffect& effect)
{
    this->drawable(drawable, [this, effect](Drawable* found) { m_target->drawableFireWeapon(*found, effect); });
}

void LogicToClient::setupLaserBeam(const LaserBeamRequest& beam)
{
    queueForTarget([beam](LogicToClientTarget& target) { target.setupLaserBeam(beam); });
}

void LogicToClient::garrisonGun(const GarrisonGunRequest& request)
{
    queueForTarget([request](LogicToClientTarget& target) { target.garrisonGun(request); });
}

void LogicToClient::radarTryUnderAttackEvent(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.radarTryUnderAttackEvent(object); });
}

void LogicToClient::radarTryEvent(int32_t kind, const Coord3D& position)
{
    queueForTarget([kind, position](LogicToClientTarget& target) { target.radarTryEvent(kind, position); });
}

void LogicToClient::radarUntrackObject(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.radarUntrackObject(object); });
}

void LogicToClient::radarTrackObject(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.radarTrackObject(object); });
}

void LogicToClient::radarAddEvent(int32_t kind, const Coord3D& position, float seconds)
{
    queueForTarget(
        [kind, position, seconds](LogicToClientTarget& target) { target.radarAddEvent(kind, position, seconds); });
}

void LogicToClient::radarAddEventInColours(const Coord3D& position, int32_t kind, float seconds,
                                           const RGBAColorInt& colour1, const RGBAColorInt& colour2)
{
    queueForTarget([position, kind, seconds, colour1, colour2](LogicToClientTarget& target) {
        target.radarAddEventInColours(position, kind, seconds, colour1, colour2);
    });
}

void LogicToClient::radarAddEventInPlayerColour(int32_t playerIndex, const Coord3D& position, int32_t kind,
                                                float seconds)
{
    queueForTarget([playerIndex, position, kind, seconds](LogicToClientTarget& target) {
        target.radarAddEventInPlayerColour(playerIndex, position, kind, seconds);
    });
}

void LogicToClient::radarReportUnderAttack(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.radarReportUnderAttack(object); });
}

void LogicToClient::radarReportInfiltration(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.radarReportInfiltration(object); });
}

void LogicToClient::radarQueueTerrainRefresh()
{
    queueForTarget([](LogicToClientTarget& target) { target.radarQueueTerrainRefresh(); });
}

void LogicToClient::radarTryEvent(int32_t kind, const Coord3D& position, std::function<void()> onAccepted)
{
    queueForTarget([kind, position, onAccepted = std::move(onAccepted)](LogicToClientTarget& target) {
        // The order of the two tests matters: the event is tried even when onAccepted is empty,
        // and the callback runs only after the target has accepted the event. It runs during
        // flush, not during the call that queued it.
        if (target.radarTryEventAccepted(kind, position) && onAccepted)
            onAccepted();
    });
}

void LogicToClient::controlBarOnPurchasePointsChanged(int32_t playerIndex)
{
    queueForTarget(
        [playerIndex](LogicToClientTarget& target) { target.controlBarOnPurchasePointsChanged(playerIndex); });
}

void LogicToClient::controlBarSetShown(bool shown)
{
    queueForTarget([shown](LogicToClientTarget& target) { target.controlBarSetShown(shown); });
}

void LogicToClient::terrainHighlightFoundation(ObjectID object, float border)
{
    queueForTarget(
        [object, border](LogicToClientTarget& target) { target.terrainHighlightFoundation(object, border); });
}

void LogicToClient::terrainRemovePropsInFootprint(const ThingTemplate* thing, const Coord3D& position, float angle)
{
    // `thing` must outlive the queue, since only the pointer is copied; the position is copied by
    // value.
    queueForTarget([thing, position, angle](LogicToClientTarget& target) {
        target.terrainRemovePropsInFootprint(thing, position, angle);
    });
}

void LogicToClient::uiDeselectObject(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.uiDeselectObject(object); });
}

void LogicToClient::radarForceOn()
{
    queueForTarget([](LogicToClientTarget& target) { target.radarForceOn(); });
}

void LogicToClient::refreshFakeStructureDecals()
{
    queueForTarget([](LogicToClientTarget& target) { target.refreshFakeStructureDecals(); });
}

void LogicToClient::populateDiplomacyPlayerList()
{
    queueForTarget([](LogicToClientTarget& target) { target.populateDiplomacyPlayerList(); });
}

void LogicToClient::setInGameChatType(int32_t recipients)
{
    queueForTarget([recipients](LogicToClientTarget& target) { target.setInGameChatType(recipients); });
}

void LogicToClient::evaSetShouldPlay(int32_t announcerEvent)
{
    queueForTarget([announcerEvent](LogicToClientTarget& target) { target.evaSetShouldPlay(announcerEvent); });
}

void LogicToClient::evaSetEnabled(bool enabled)
{
    queueForTarget([enabled](LogicToClientTarget& target) { target.evaSetEnabled(enabled); });
}

void LogicToClient::controlBarMarkUIDirty()
{
    queueForTarget([](LogicToClientTarget& target) { target.controlBarMarkUIDirty(); });
}

void LogicToClient::controlBarMarkUIDirtyIfShowing(ObjectID object, ObjectID container)
{
    queueForTarget([object, container](LogicToClientTarget& target) {
        // The question is put at flush, so it is answered by what the control bar shows then. If
        // the selection changes between request and flush, the new state decides whether the bar
        // is marked dirty.
        if (target.controlBarShowsObject(object, container))
            target.controlBarMarkUIDirty();
    });
}

void LogicToClient::controlBarSwitchToPlayerTemplate(const AsciiString& templateName)
{
    queueForTarget(
        [templateName](LogicToClientTarget& target) { target.controlBarSwitchToPlayerTemplate(templateName); });
}

void LogicToClient::setLocalPlayerColour(int32_t red, int32_t green, int32_t blue)
{
    queueForTarget([red, green, blue](LogicToClientTarget& target) { target.setLocalPlayerColour(red, green, blue); });
}

void LogicToClient::queueUiMessage(const UnicodeString& text)
{
    // The frame is noted at the request, while the test for the in-game UI waits until flush. A
    // message is dropped if there is no in-game UI at that moment.
    const uint32_t frame = currentFrame();
    queueForTarget([text, frame](LogicToClientTarget& target) {
        if (target.inGameUIExists())
            target.uiMessage(text, frame);
    });
}

void LogicToClient::uiMilitarySubtitle(const AsciiString& label, int32_t durationMs)
{
    const uint32_t frame = currentFrame();
    // The label goes to the target unresolved; unlike the cash text, no text is looked up here.
    queueForTarget([label, durationMs, frame](LogicToClientTarget& target) {
        target.uiMilitarySubtitle(label, durationMs, frame);
    });
}

void LogicToClient::uiFloatingText(const UnicodeString& text, const Coord3D& position, Color colour)
{
    const uint32_t frame = currentFrame();
    queueForTarget([text, position, colour, frame](LogicToClientTarget& target) {
        target.uiFloatingText(text, position, colour, frame);
    });
}

void LogicToClient::uiCashText(int32_t amount, const Coord3D& position, Color playerColour)
{
    // Keeps the low three bytes of the player colour and replaces the top byte with 0xE6:
    // 0xFF3366CC becomes 0xE63366CC. Whatever the top byte held before is lost.
    uiCashTextInColour(amount, position, (playerColour & 0x00FFFFFFu) | 0xE6000000u);
}

void LogicToClient::uiCashTextInColour(int32_t amount, const Coord3D& position, Color colour)
{
    UnicodeString text;
    // The text is looked up and formatted at the request, with the amount as its format argument,
    // so the closure queued by uiFloatingText carries a finished string and flush needs no lookup.
    text.format(lookupText("GUI:AddCash"), amount);
    uiFloatingText(text, position, colour);
}

void LogicToClient::uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                                        float durationSeconds, float risePerSecond)
{
    const uint32_t frame = currentFrame();
    // [=] copies the values of the parameters used, including the position behind its reference.
    // `animation` stays a plain pointer, so its template must live until flush.
    queueForTarget([=](LogicToClientTarget& target) {
        target.uiAddWorldAnimation(animation, position, options, durationSeconds, risePerSecond, frame);
    });
}

void LogicToClient::uiAddWorldAnimation(const AsciiString& animationName, const Coord3D& position, int32_t options,
                                        float durationSeconds, float risePerSecond)
{
    const uint32_t frame = currentFrame();
    queueForTarget([=](LogicToClientTarget& target) {
        // The name is resolved at flush, and an unknown name drops the animation silently. Unlike
        // the overload above, the caller needs no template pointer that stays valid.
        if (const Anim2DTemplate* animation = target.findAnim2DTemplate(animationName))
            target.uiAddWorldAnimation(animation, position, options, durationSeconds, risePerSecond, frame);
    });
}

void LogicToClient::uiAddNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown)
{
    queueForTarget(
        [name, text, countdown](LogicToClientTarget& target) { target.uiAddNamedTimer(name, text, countdown); });
}

void LogicToClient::uiRemoveNamedTimer(const AsciiString& name)
{
    queueForTarget([name](LogicToClientTarget& target) { target.uiRemoveNamedTimer(name); });
}

void LogicToClient::uiShowNamedTimerDisplay(bool show)
{
    queueForTarget([show](LogicToClientTarget& target) { target.uiShowNamedTimerDisplay(show); });
}

void LogicToClient::uiAddSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                     const SpecialPowerTemplate* power)
{
    // The name is copied as a string although it came in by reference, but `power` is copied only
    // as a pointer and must still be valid at flush.
    queueForTarget(
        [=](LogicToClientTarget& target) { target.uiAddSuperweapon(playerIndex, powerName, object, power); });
}

void LogicToClient::uiRemoveSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                        const SpecialPowerTemplate* power)
{
    queueForTarget(
        [=](LogicToClientTarget& target) { target.uiRemoveSuperweapon(playerIndex, powerName, object, power); });
}

void LogicToClient::uiSetSuperweaponDisplayEnabledByScript(bool enabled)
{
    queueForTarget([enabled](LogicToClientTarget& target) { target.uiSetSuperweaponDisplayEnabledByScript(enabled); });
}

void LogicToClient::uiSetObjectSuperweaponHiddenByScript(ObjectID object, bool hidden)
{
    queueForTarget(
        [object, hidden](LogicToClientTarget& target) { target.uiSetObjectSuperweaponHiddenByScript(object, hidden); });
}

void LogicToClient::uiAddIdleWorker(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) {
        // The target call needs a live object, so the id is resolved at flush and a worker that
        // has gone by then is not added.
        if (Object* found = target.findObject(object))
            target.uiAddIdleWorker(*found);
    });
}

void LogicToClient::uiRemoveIdleWorker(const Object* object, int32_t playerIndex)
{
    if (object == nullptr || m_target == nullptr)
        return;
    // Takes the id while the object still exists and passes it on without looking the object up
    // again. The removal therefore also reaches the UI when the object is destroyed before flush,
    // which a lookup as in uiAddIdleWorker would prevent.
    const ObjectID id = m_target->objectId(*object);
    queueForTarget([id, playerIndex](LogicToClientTarget& target) { target.uiRemoveIdleWorker(id, playerIndex); });
}

void LogicToClient::uiSetDisplayedMaxWarning(bool shown)
{
    queueForTarget([shown](LogicToClientTarget& target) { target.uiSetDisplayedMaxWarning(shown); });
}

void LogicToClient::pushShroudCellChange(int16_t x, int16_t y, int32_t status)
{
    // Changes are kept in call order and not merged. With two changes to one cell, flush sets both
    // in turn and the later status remains.
    m_shroudChanges.push_back({x, y, status});
}

void LogicToClient::requestFullShroudRefresh()
{
    // Changes queued so far would be wiped by the clearing at flush, so they are dropped now. With
    // change A, this request and then change B, flush clears the shroud and sets only B.
    m_shroudChanges.clear();
    m_fullShroudRefresh = true;
}

bool LogicToClient::hasPendingRequests() const
{
    // The refresh flag needs its own test, because after a full refresh request the list of
    // changes may be empty while the shroud still has to be cleared.
    return !m_closures.empty() || !m_shroudChanges.empty() || m_fullShroudRefresh;
}

// Applies the shroud state to the display and the radar, then runs the queued closures. All
// pending state is moved to locals first, so requests made by a running closure collect in the
// empty members and wait for the next flush instead of disturbing this loop. Without a target the
// shroud changes taken out here are dropped.
void LogicToClient::flush()
{
    const bool fullRefresh = std::exchange(m_fullShroudRefresh, false);
    const std::vector<ShroudCellChange> changes = std::exchange(m_shroudChanges, {});
    std::vector<Closure> closures = std::exchange(m_closures, {});

    if (m_target != nullptr) {
        ShroudTarget* const shrouds[] = {m_target->displayShroud(), m_target->radarShroud()};
        for (ShroudTarget* shroud : shrouds) {
            if (shroud == nullptr)
                continue;
            // Clearing has to come before the cell changes, since those left in the list were made
            // after the refresh was requested.
            if (fullRefresh)
                shroud->clearShroud();
            for (const ShroudCellChange& change : changes)
                shroud->setShroudCell(change.x, change.y, change.status);
        }
    }
    for (Closure& closure : closures) {
        // After a data error has been logged and reported, the loop goes on with the next closure.
        // Any other error code is thrown on out of flush, and the closures not yet run are
        // destroyed with the local vector.
        try {
            closure();
        } catch (ErrorCode code) {
            // Damaged data the client met ends the game; any other error stays fatal.
            if (!isDataErrorCode(code))
                throw;
            const std::string reason = errorCodeDescription(code);
            logFormat(LogCategory::Client, LogLevel::Error, "a client request failed (0x%08X: %s); the game ends",
                      uint32_t(code), reason.c_str());
            if (m_onFailure)
                m_onFailure(reason);
        }
        closure = nullptr; // destroyed right after it ran
    }
}

void LogicToClient::onLogicFrame()
{
    // Outside deferred mode this neither counts nor flushes, so the queue keeps its requests until
    // flush is called directly.
    if (!m_deferredMode)
        return;
    ++m_deferredFrames;
    flush();
}

void LogicToClient::uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex)
{
    queueForTarget([object, oldIndex, newIndex](LogicToClientTarget& target) {
        target.uiObjectChangedPlayer(object, oldIndex, newIndex);
    });
}

void LogicToClient::uiSelectDrawableOf(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.uiSelectDrawableOf(object); });
}

void LogicToClient::uiDeselectDrawableOf(ObjectID object)
{
    queueForTarget([object](LogicToClientTarget& target) { target.uiDeselectDrawableOf(object); });
}

void LogicToClient::uiDeselectAllDrawables()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiDeselectAllDrawables(); });
}

void LogicToClient::uiHideBeacon(ObjectID beacon)
{
    queueForTarget([beacon](LogicToClientTarget& target) { target.uiHideBeacon(beacon); });
}

void LogicToClient::uiSetBeaconCaption(ObjectID beacon, const UnicodeString& text)
{
    queueForTarget([beacon, text](LogicToClientTarget& target) { target.uiSetBeaconCaption(beacon, text); });
}

void LogicToClient::uiClearPopupMessage()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiClearPopupMessage(); });
}

void LogicToClient::uiSetGamePaused(bool paused)
{
    queueForTarget([paused](LogicToClientTarget& target) { target.uiSetGamePaused(paused); });
}

void LogicToClient::uiCloseGameWindows()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiCloseGameWindows(); });
}

void LogicToClient::uiShowScoreScreen()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiShowScoreScreen(); });
}

void LogicToClient::uiSetShellAside()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiSetShellAside(); });
}

void LogicToClient::uiRaiseScoreScreenBlank()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiRaiseScoreScreenBlank(); });
}

void LogicToClient::uiShowMouseCursor(bool visible)
{
    queueForTarget([visible](LogicToClientTarget& target) { target.uiShowMouseCursor(visible); });
}

// Destroys the window whose pointer is in the shared cell. The cell may still be null at the
// request: if uiLoadWindowFile was queued earlier with the same cell, it fills it during the same
// flush before this closure reads it. Only a missing cell is refused here.
void LogicToClient::uiDestroyWindow(std::shared_ptr<GameWindow*> cell)
{
    if (cell == nullptr)
        return;
    queueForTarget([cell = std::move(cell)](LogicToClientTarget& target) {
        // The pointer is tested at flush and reset afterwards, so a second request for the same
        // cell finds null and does not destroy the window twice.
        if (*cell != nullptr)
            target.uiDestroyWindow(*cell);
        *cell = nullptr;
    });
}

void LogicToClient::setClientFrame(uint32_t frame)
{
    queueForTarget([frame](LogicToClientTarget& target) { target.setClientFrame(frame); });
}

void LogicToClient::uiShowLoadingBackground(const AsciiString& layout)
{
    queueForTarget([layout](LogicToClientTarget& target) { target.uiShowLoadingBackground(layout); });
}

void LogicToClient::uiMessageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail)
{
    queueForTarget([title, text, detail](LogicToClientTarget& target) { target.uiMessageBoxOk(title, text, detail); });
}

void LogicToClient::uiLoadWindowFile(std::shared_ptr<GameWindow*> cell, const AsciiString& file)
{
    if (cell == nullptr)
        return;
    // The caller and the closure share the cell, which receives the window only when flush runs.
    // Until then it keeps its old value, so the caller must not expect a window right after this
    // call.
    queueForTarget(
        [cell = std::move(cell), file](LogicToClientTarget& target) { *cell = target.uiLoadWindowFile(file); });
}

void LogicToClient::uiDisableInput()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiDisableInput(); });
}

void LogicToClient::uiEnableInput()
{
    queueForTarget([](LogicToClientTarget& target) { target.uiEnableInput(); });
}

void LogicToClient::setFramesPerSecondLimit(int32_t limit)
{
    queueForTarget([limit](LogicToClientTarget& target) { target.setFramesPerSecondLimit(limit); });
}

void LogicToClient::setInfantryLightingOverride(float value)
{
    queueForTarget([value](LogicToClientTarget& target) { target.setInfantryLightingOverride(value); });
}

void LogicToClient::viewRequest(const ViewRequest& request)
{
    // The border shroud request skips camera(), so it reaches the target even when there is no
    // tactical view and does not raise m_cameraRequests. Other kinds need the view and go the
    // counted way.
    if (request.kind == ViewRequest::BORDER_SHROUD) {
        queueForTarget([request](LogicToClientTarget& target) { target.viewRequest(request); });
        return;
    }
    camera([this, request] { m_target->viewRequest(request); });
}

void LogicToClient::cameraView(std::function<void(TacticalViewTarget& view)> closure)
{
    // The test must come before the wrapping below: the wrapping lambda is never empty itself, so
    // cameraViewWithTarget could not notice an empty closure, and calling it would throw at flush.
    if (!closure)
        return;
    cameraViewWithTarget(
        [closure = std::move(closure)](TacticalViewTarget& view, LogicToClientTarget&) { closure(view); });
}

void LogicToClient::cameraViewWithTarget(
    std::function<void(TacticalViewTarget& view, LogicToClientTarget& target)> closure)
{
    if (!closure)
        return;
    camera([this, closure = std::move(closure)] {
        // Two conditions hold before the closure runs: camera() has seen that the view exists, and
        // tacticalView() has returned a pointer. The references are meant for the duration of the
        // call, as both are fetched anew for each request.
        if (TacticalViewTarget* view = m_target->tacticalView())
            closure(*view, *m_target);
    });
}

void LogicToClient::drawableFlash(Drawable* drawable, Color colour, int32_t count)
{
    this->drawable(drawable,
                   [this, colour, count](Drawable* found) { m_target->drawableFlash(*found, colour, count); });
}
