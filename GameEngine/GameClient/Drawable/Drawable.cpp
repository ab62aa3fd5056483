/*
 * Connects the draw and client update modules of a template with an optional game object and
 * passes state on to them. The constructor enrols the drawable with the game client, builds both
 * module arrays and then tells the modules that the set is complete; an object is bound
 * separately. Loops walk the arrays up to a null terminator. Condition changes gather in
 * m_conditions behind a dirty flag and reach the models when drawModules() is next called, unless
 * the freeze depth shared by all drawables is above zero. applyRequest turns the logic's requests
 * into calls of the same methods.
 */
#include "GameEngine/GameClient/Drawable/Drawable.h"

#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// Indexed by decal type, so the order must match the type numbers: type 5 is "EXJunkCrate". The
// array bound follows the highest type, which keeps that type a valid index too.
const char* const TerrainDecalTextureNames[TERRAIN_DECAL_SHADOW_TEXTURE + 1] = {"TERRAIN_DECAL_DEMORALIZED_OBSOLETE",
                                                                                "EXHorde",
                                                                                "EXHorde_UP",
                                                                                "EXHordeB",
                                                                                "EXHordeB_UP",
                                                                                "EXJunkCrate",
                                                                                "EXHordeC_UP",
                                                                                "EXChemSuit",
                                                                                "",
                                                                                ""};

namespace {

// One counter for all drawables. While it is above zero, pushConditionsIfDirty leaves changes
// pending and the models keep their last pushed state; a forced replaceModelConditionBits still
// gets through.
int32_t g_freezeDepth = 0; // nesting of begin/endModelConditionFreeze

// Calls `visit` with the draw interface of every draw module that offers one.
template <class Visit>
void forEachDrawInterface(DrawModule* const* modules, Visit&& visit)
{
    // Walks to the null terminator, so `modules` must point at a terminated array even when it
    // holds no module. The walk cannot be stopped early: visitors that want one answer have to
    // ignore the later calls themselves.
    for (DrawModule* const* module = modules; *module != nullptr; ++module)
        if (ObjectDrawInterface* draw = (*module)->getObjectDrawInterface())
            visit(*draw);
}

// Whether the global tree-sway switch is on: always while extra animations are on.
bool treeSwayEnabled()
{
    // useTreeSway counts only once extra animations are disabled. Without global data the sway is
    // on.
    const GlobalData* data = TheWritableGlobalData;
    return data == nullptr || !data->extraAnimationsDisabled || data->useTreeSway;
}

bool extraAnimationsDisabled()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->extraAnimationsDisabled;
}

// One line for each template and module name that cannot be made, however many drawables try.
void logUnbuildableModule(const ThingTemplate& thing, const AsciiString& name, const char* list)
{
    static std::mutex guard;
    static std::set<std::pair<std::string, std::string>> logged;
    std::lock_guard lock(guard);
    // `second` is false for a pair already in the set. The list name is not part of the key, so
    // one module name failing in both lists of a template is logged once. The lock guards the
    // shared set against threads that report at the same time.
    if (!logged.emplace(thing.getName().str(), name.str()).second)
        return;
    logFormat(LogCategory::Client, LogLevel::Error, "%s of %s: no %s module \"%s\"; the drawable goes without it", list,
              thing.getName().str(), list, name.str());
}

// A map is being loaded (its objects' drawables start their sounds once it is done).
bool mapLoading()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->loading;
}

bool isFakeStructure(const ThingTemplate* thing)
{
    // Static, so the kind's name is looked up once. A null template counts as not fake.
    static const KindOfType fake = KindOfMaskType::bitOf("FS_FAKE");
    return thing != nullptr && thing->isKindOf(fake);
}

} // namespace

Drawable::Drawable(const ThingTemplate* thingTemplate, uint32_t statusBits) : Thing(thingTemplate), m_status(statusBits)
{
    // Enrolled before the modules are built, so the failure path below has to take the drawable
    // off the client's list again.
    if (TheGameClient != nullptr)
        TheGameClient->enrolDrawable(this);
    if (TheGameClient == nullptr || thingTemplate == nullptr) {
        // Without a client or a template the drawable gets no modules, and the return also skips
        // the icons and the ambient sound.
        m_instanceScale = 0.0f;
        return;
    }
    try {
        m_instanceScale = resolvedTemplate()->getAssetScale();
        buildModules(*resolvedTemplate());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the modules made so far are
        // deleted here and the client drops its pointer to this drawable. The lists may or may not
        // have their terminator yet; deleting a null does nothing.
        for (DrawModule* module : m_drawModules)
            delete module;
        for (ClientUpdateModule* module : m_clientUpdateModules)
            delete module;
        TheGameClient->unenrolDrawable(this);
        throw;
    }
    // A second pass after both arrays are complete, so a module can look for its siblings in this
    // call. Draw modules are told before client update modules. The array is read directly, which
    // pushes no conditions yet.
    for (DrawModule* const* module = m_drawModules.data(); *module != nullptr; ++module)
        (*module)->onModulesCreated();
    if (ClientUpdateModule* const* updates = clientUpdateModules())
        for (; *updates != nullptr; ++updates)
            (*updates)->onModulesCreated();
    loadIconImages();
    // A map or a save game that loads starts the sounds when it is done.
    if (!mapLoading() && !(TheGameState != nullptr && TheGameState->isLoading()))
        startAmbientSound();
}

// Creates the modules in the template's order, draw modules first. The raw pointers in both
// vectors are owned by the drawable and deleted in its destructor.
void Drawable::buildModules(const ThingTemplate& thing)
{
    // Draw modules: a High one is left out at a lower static level while extra animations are off.
    const int32_t staticLevel =
        TheGameLODManager != nullptr ? TheGameLODManager->getStaticLevel() : int32_t{STATIC_GAME_LOD_UNKNOWN};
    const bool reduced = extraAnimationsDisabled();
    m_drawModules.clear();
    for (const ModuleInfo::Entry& entry : thing.getDrawModuleInfo().entries()) {
        // With a required level of 2 and a static level of 1, 2 > 1 leaves the entry out; at
        // static level 2 it stays. An entry without data states no requirement and is kept.
        if (reduced && entry.data != nullptr && entry.data->getMinimumRequiredGameLOD() > staticLevel)
            continue;
        Module* module = TheModuleFactory != nullptr
                             ? TheModuleFactory->createModule(this, entry.moduleName, entry.data, MODULE_KIND_DRAW)
                             : nullptr;
        // The cast of a null gives null, so a missing factory, a null from the factory and a
        // module of another class all take the same path below.
        auto* draw = dynamic_cast<DrawModule*>(module);
        if (draw == nullptr) {
            // A module that cannot be made must not end the array early: the later ones stay.
            delete module;
            logUnbuildableModule(thing, entry.moduleName, "Draw");
            continue;
        }
        m_drawModules.push_back(draw);
    }
    // Added even when no module was made, so code that reads modules[0] finds a null instead of
    // running past the end.
    m_drawModules.push_back(nullptr);

    const ModuleInfo& updates = thing.getClientUpdateModuleInfo();
    // This return leaves the vector without a terminator. Code that walks the client update
    // modules must therefore check for the empty case first, as clientUpdateModuleByKey does.
    if (updates.empty())
        return;
    static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    // With the sway off, shrubbery loses just its "SwayClientUpdate" entries, compared without
    // regard to case. Other client update modules of the same template are still built.
    const bool skipSway = thing.isKindOf(shrubbery) && !treeSwayEnabled();
    for (const ModuleInfo::Entry& entry : updates.entries()) {
        if (skipSway && entry.moduleName.compareNoCase("SwayClientUpdate") == 0)
            continue;
        Module* module =
            TheModuleFactory != nullptr
                ? TheModuleFactory->createModule(this, entry.moduleName, entry.data, MODULE_KIND_CLIENT_UPDATE)
                : nullptr;
        auto* update = dynamic_cast<ClientUpdateModule*>(module);
        if (update == nullptr) {
            delete module;
            logUnbuildableModule(thing, entry.moduleName, "ClientUpdate");
            continue;
        }
        m_clientUpdateModules.push_back(update);
    }
    // If the loop kept no entry, the vector still holds this null, so it is not empty and walks
    // stop at once.
    m_clientUpdateModules.push_back(nullptr);
}

Drawable::~Drawable()
{
    // The playing sound is stopped while its event still exists. m_customAmbientSound is dropped
    // without a delete.
    stopAmbientHandle();
    delete m_ambientSound;
    m_ambientSound = nullptr;
    m_customAmbientSound = nullptr;
    clearCaptionText();
    // The string sits in the manager's list, so it must go back through the manager; a plain
    // delete would leave its neighbours pointing at freed memory. Without a manager the pointer is
    // just dropped, as the manager's destructor frees what is still listed.
    if (m_constructionString != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(m_constructionString);
    m_constructionString = nullptr;
    for (DrawModule* module : m_drawModules)
        delete module;
    for (ClientUpdateModule* module : m_clientUpdateModules)
        delete module;
    // Leaves a terminated array without modules in place of dangling pointers, so a walk during
    // the rest of the teardown finds nothing to call.
    m_drawModules.assign(1, nullptr);
    m_clientUpdateModules.clear();
    if (TheGameClient != nullptr)
        TheGameClient->removeRayEffect(this);
    m_object = nullptr;
    m_clientLink = 0;
}

// ---- Binding.

void Drawable::bindToObject(Object* object)
{
    // Set before the colour update, which returns at once without an object. Null unbinds: the
    // models keep their last colour, but the draw modules are still told.
    m_object = object;
    if (m_object != nullptr)
        updateIndicatorColor();
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->onDrawableBoundToObject();
}

void Drawable::updateIndicatorColor()
{
    if (m_object == nullptr)
        return;
    // Without global data the day colour is used. The decal is refreshed along with the colour
    // because it depends on the relation between the object's team and the local player.
    const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
    setModelColor(night ? m_object->getNightIndicatorColor() : m_object->getIndicatorColor());
    applyFakeStructureDecal();
}

void Drawable::applyFakeStructureDecal()
{
    if (m_object == nullptr || !isFakeStructure(resolvedTemplate()))
        return;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // With no local player the relation counts as hostile. Enemies get no decal, so the ground
    // does not give the fake away to them; everyone else sees the template's shadow texture.
    const Relationship relation = local != nullptr ? local->relationWithTeam(m_object->getTeam()) : ENEMIES;
    setDecalType(relation == ENEMIES ? TERRAIN_DECAL_NONE : TERRAIN_DECAL_SHADOW_TEXTURE);
}

// ---- Modules.

DrawModule* const* Drawable::drawModules()
{
    // Getting the array pushes pending conditions first, so a caller that goes on to ask for
    // bones, bounds or barrels gets answers for the current state, unless a freeze is on. Code
    // that reads m_drawModules directly skips this.
    pushConditionsIfDirty();
    return m_drawModules.data();
}

void Drawable::pushConditionsIfDirty()
{
    if (!m_conditionsDirty || g_freezeDepth > 0)
        return;
    // Must use the raw array: the flag is still set here, so drawModules() would call back into
    // this method without end.
    forEachDrawInterface(m_drawModules.data(),
                         [this](ObjectDrawInterface& draw) { draw.replaceModelConditionState(m_conditions); });
    m_conditionsDirty = false;
}

ClientUpdateModule* Drawable::clientUpdateModuleByKey(NameKeyType key) const
{
    // An empty vector has no terminator to stop at, so it must not be walked.
    if (m_clientUpdateModules.empty())
        return nullptr;
    for (ClientUpdateModule* const* module = m_clientUpdateModules.data(); *module != nullptr; ++module)
        if ((*module)->getModuleNameKey() == key)
            return *module;
    return nullptr;
}

// ---- Model conditions.

void Drawable::changeModelConditionBits(const ModelConditionFlags& clear, const ModelConditionFlags& set)
{
    // Clears run before sets, so a bit named in both ends up set. The work is done on a copy: with
    // condition 3 on, clearing 3 and setting 3 gives the same flags, and nothing is marked dirty.
    ModelConditionFlags changed = m_conditions;
    for (int bit = 0; bit < MODEL_CONDITION_COUNT; ++bit) {
        if (clear.test(bit))
            changed.set(bit, false);
    }
    for (int bit = 0; bit < MODEL_CONDITION_COUNT; ++bit) {
        if (set.test(bit))
            changed.set(bit, true);
    }
    if (changed == m_conditions)
        return;
    m_conditions = changed;
    setModelConditionsDirty();
}

void Drawable::changeModelConditionBit(int32_t clearBit, int32_t setBit)
{
    // -1 means no bit for either argument. As in changeModelConditionBits, naming the same bit
    // twice leaves it set.
    ModelConditionFlags changed = m_conditions;
    if (clearBit != -1)
        changed.set(clearBit, false);
    if (setBit != -1)
        changed.set(setBit, true);
    if (changed == m_conditions)
        return;
    m_conditions = changed;
    setModelConditionsDirty();
}

void Drawable::replaceModelConditionBits(const ModelConditionFlags& flags, bool force)
{
    // `force` skips this test, so equal flags are pushed again. That serves callers that need the
    // models to choose their state anew.
    if (!force && flags == m_conditions)
        return;
    m_conditions = flags;
    if (!force) {
        setModelConditionsDirty();
        return;
    }
    // The forced push happens at once, even inside a freeze. The raw array keeps a dirty flag left
    // from earlier from causing a second push through drawModules().
    forEachDrawInterface(m_drawModules.data(),
                         [this](ObjectDrawInterface& draw) { draw.replaceModelConditionState(m_conditions); });
    m_conditionsDirty = false;
}

void Drawable::setBodyDamageState(int32_t state)
{
    static constexpr int32_t bits[] = {3, 4, 5}; // DAMAGED, REALLYDAMAGED, RUBBLE
    ModelConditionFlags changed = m_conditions;
    // All three bits are cleared first so that at most one is left on. State 2 sets bits[1], which
    // is 4, REALLYDAMAGED. State 0, or a number outside 1 to 3, leaves the three off.
    for (int32_t bit : bits)
        changed.set(bit, false);
    if (state >= 1 && state <= 3)
        changed.set(bits[state - 1], true);
    if (changed != m_conditions) {
        m_conditions = changed;
        setModelConditionsDirty();
    }
    // Runs whether or not a bit changed. It is held back while a map loads and while either of the
    // two sound switches is off.
    if (!mapLoading() && m_ambientSoundEnabled && m_ambientSoundEnabledByScript)
        startAmbientSoundForState(state, TheWritableGlobalData != nullptr ? TheWritableGlobalData->timeOfDay : 2);
}

void Drawable::setTimeOfDay(int32_t timeOfDay)
{
    if (m_ambientSoundEnabled && m_ambientSoundEnabledByScript) {
        // Without an object or a body module the sound is chosen for state 0. The time comes from
        // the argument, not from the global data.
        int32_t state = 0;
        if (m_object != nullptr && m_object->getBodyModule() != nullptr)
            state = static_cast<int32_t>(m_object->getBodyModule()->getDamageState());
        startAmbientSoundForState(state, timeOfDay);
    }
    // Going through changeModelConditionBit means that a repeated call with the same time of day
    // leaves the conditions clean.
    if (timeOfDay == TIME_OF_DAY_NIGHT)
        changeModelConditionBit(-1, MODELCONDITION_NIGHT);
    else
        changeModelConditionBit(MODELCONDITION_NIGHT, -1);
}

void Drawable::beginModelConditionFreeze()
{
    // The outermost freeze first pushes what is pending on the listed drawables, so the models
    // hold the latest state for its duration. This must come before the increment, since
    // pushConditionsIfDirty does nothing once the depth is above zero. Nested calls just count.
    if (g_freezeDepth == 0 && TheGameClient != nullptr)
        for (Drawable* drawable = TheGameClient->drawableListHead(); drawable != nullptr; drawable = drawable->next())
            drawable->pushConditionsIfDirty();
    ++g_freezeDepth;
}

void Drawable::endModelConditionFreeze()
{
    // An unmatched end is ignored. At a depth of -1 the next begin would only return to 0 and
    // freeze nothing. Changes made during the freeze are not pushed here; they go out with each
    // drawable's next drawModules() call.
    if (g_freezeDepth > 0)
        --g_freezeDepth;
}

int32_t Drawable::modelConditionFreezeDepth()
{
    return g_freezeDepth;
}

// ---- Identity and lists.

void Drawable::setDrawableId(DrawableID id)
{
    if (id == m_id)
        return;
    // The client gets just the drawable, so the old id has to be cleared while m_id still holds
    // it, and the new one stored after the assignment below. An invalid id is neither cleared nor
    // stored.
    if (m_id != INVALID_DRAWABLE_ID && TheGameClient != nullptr)
        TheGameClient->clearDrawableId(this);
    m_id = id;
    if (m_id != INVALID_DRAWABLE_ID && TheGameClient != nullptr)
        TheGameClient->storeDrawableId(this);
    // The sound event refers to the drawable by its id, so it has to follow the change.
    if (m_id != INVALID_DRAWABLE_ID && m_ambientSound != nullptr)
        m_ambientSound->m_event.setDrawableId(m_id);
}

Drawable* Drawable::prependToList(Drawable* head)
{
    // Both links are overwritten, so the drawable must be out of its old list before this call.
    // removeFromList leaves them null.
    m_previous = nullptr;
    m_next = head;
    if (head != nullptr)
        head->m_previous = this;
    return head;
}

void Drawable::removeFromList(Drawable** head)
{
    // The neighbours are joined while this drawable's links are still intact; clearing them comes
    // last. The head moves on only when it points at this drawable, so removing one that is in no
    // list changes nothing. A null `head` will do for one that has a predecessor.
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    else if (head != nullptr && *head == this)
        *head = m_next;
    m_next = m_previous = nullptr;
}

// ---- Placement and queries of the bound object.

const Matrix3D* Drawable::getTransform() const
{
    // The object's transform takes precedence while one is bound; the drawable's own serves the
    // unbound case.
    return m_object != nullptr ? m_object->getTransformMatrix() : getTransformMatrix();
}

void Drawable::setExtraTransform(const Matrix3D* transform)
{
    // The flag is kept in step with the matrix but not worked out from it: an identity matrix
    // passed in still counts as an extra transform. Null is the way to take it off.
    if (transform != nullptr) {
        m_instance = *transform;
        m_instanceIsIdentity = false;
    } else {
        m_instance.Make_Identity();
        m_instanceIsIdentity = true;
    }
}

bool Drawable::isSelectable() const
{
    return m_object != nullptr && m_object->isSelectable();
}

bool Drawable::mayAnimate(bool considerPower) const
{
    // A drawable without an object has nothing that could disable it.
    if (m_object == nullptr)
        return true;
    constexpr uint8_t SCRIPT_UNDERPOWERED = 2;
    // Tested before the early yes below, so a script can stop the animation of an object that is
    // not disabled in the usual sense.
    if (considerPower && (m_object->getScriptStatus() & SCRIPT_UNDERPOWERED) != 0)
        return false;
    if (!m_object->isDisabled())
        return true;
    static const KindOfType helipad = KindOfMaskType::bitOf("PRODUCED_AT_HELIPAD");
    // For objects of the PRODUCED_AT_HELIPAD kind these five types are not looked at, so an EMP,
    // for example, does not stop their animation.
    if (!m_object->hasKindOf(helipad)) {
        for (DisabledType type :
             {DISABLED_HACKED, DISABLED_EMP, DISABLED_PARALYZED, DISABLED_UNMANNED, DISABLED_SUBDUED})
            if (m_object->isDisabledByType(type))
                return false;
    }
    // Reached by objects with some other disabled type. Of those, just low power counts, and then
    // only when the caller asked for it.
    return !(considerPower && m_object->isDisabledByType(DISABLED_UNDERPOWERED));
}

// ---- Forwarding to the draw modules.

void Drawable::setModelColor(Color colour)
{
    forEachDrawInterface(drawModules(), [colour](ObjectDrawInterface& draw) { draw.replaceIndicatorColor(colour); });
}

void Drawable::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    applyHiddenState();
}

void Drawable::applyHiddenState()
{
    // The two reasons for hiding are independent: with m_hidden false and m_hiddenByStealth true
    // the modules are told to hide. Clearing one flag therefore does not reveal a drawable the
    // other still hides. Hiding also ends its selection.
    const bool hidden = m_hidden || m_hiddenByStealth;
    if (hidden && TheInGameUI != nullptr)
        TheInGameUI->deselectDrawable(this);
    forEachDrawInterface(drawModules(), [hidden](ObjectDrawInterface& draw) { draw.setHidden(hidden); });
}

void Drawable::setShroudHidden(bool obscured)
{
    if (obscured == m_shroudHidden)
        return;
    // This call belongs to DrawModule itself, so modules without an object interface get it too.
    // Being under the shroud is kept apart from m_hidden and does not end the selection.
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->setFullyObscuredByShroud(obscured);
    m_shroudHidden = obscured;
}

void Drawable::setSelectable(bool selectable)
{
    // Turning it off ends a current selection. The value is not kept here: isSelectable() asks the
    // object.
    if (!selectable && TheInGameUI != nullptr)
        TheInGameUI->deselectDrawable(this);
    forEachDrawInterface(drawModules(), [selectable](ObjectDrawInterface& draw) { draw.setSelectable(selectable); });
}

void Drawable::setShadowsEnabled(bool enabled)
{
    if (enabled)
        m_status |= DRAWABLE_STATUS_SHADOWS;
    else
        m_status &= ~uint32_t{DRAWABLE_STATUS_SHADOWS};
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->setShadowsEnabled(enabled);
}

void Drawable::allocateShadows()
{
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->allocateShadows();
}

void Drawable::releaseShadows()
{
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->releaseShadows();
}

void Drawable::reactToGeometryChange()
{
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->reactToGeometryChange();
}

void Drawable::preloadAssets(int32_t timeOfDay)
{
    // Read directly, so preloading does not push pending conditions as a side effect.
    for (DrawModule* const* module = m_drawModules.data(); *module != nullptr; ++module)
        (*module)->preloadAssets(static_cast<uint32_t>(timeOfDay));
    if (ClientUpdateModule* const* updates = clientUpdateModules())
        for (; *updates != nullptr; ++updates)
            (*updates)->preloadAssets(static_cast<uint32_t>(timeOfDay));
}

void Drawable::setDecalType(int32_t type)
{
    if (type == m_decalType)
        return;
    m_decalType = type;
    // The decal goes to the first draw module alone, so a drawable with several modules does not
    // show it several times. The type is remembered even if there is no module to take it.
    DrawModule* const* modules = drawModules();
    if (modules[0] != nullptr)
        modules[0]->setTerrainDecal(type);
}

void Drawable::setDecalSize(float width, float height)
{
    DrawModule* const* modules = drawModules();
    if (modules[0] != nullptr)
        modules[0]->setTerrainDecalSize(width, height);
}

void Drawable::setDecalFade(float target, float step)
{
    // A call with the running target is ignored altogether, so it cannot change the step of a fade
    // under way.
    if (target == m_decalFadeTarget)
        return;
    m_decalFadeTarget = target;
    m_decalFadeStep = step;
}

void Drawable::setAnimationDuration(uint32_t frames)
{
    forEachDrawInterface(drawModules(), [frames](ObjectDrawInterface& draw) { draw.setAnimationLoopDuration(frames); });
}

void Drawable::setAnimationCompletionTime(uint32_t frames)
{
    forEachDrawInterface(drawModules(),
                         [frames](ObjectDrawInterface& draw) { draw.setAnimationCompletionTime(frames); });
}

void Drawable::setAnimationFrame(int32_t frame)
{
    forEachDrawInterface(drawModules(), [frame](ObjectDrawInterface& draw) { draw.setAnimationFrame(frame); });
}

void Drawable::setSubObjectHidden(const AsciiString& name, bool hidden)
{
    // The interface asks whether to show the part, so the flag is turned round.
    forEachDrawInterface(drawModules(), [&](ObjectDrawInterface& draw) { draw.showSubObject(name, !hidden); });
}

void Drawable::applySubObjectVisibility()
{
    forEachDrawInterface(drawModules(), [](ObjectDrawInterface& draw) { draw.updateSubObjects(); });
}

void Drawable::notifySupplyLevel(int32_t current, int32_t maximum)
{
    forEachDrawInterface(drawModules(),
                         [=](ObjectDrawInterface& draw) { draw.updateDrawModuleSupplyStatus(current, maximum); });
}

void Drawable::updateProjectileSubObjects(uint32_t shotsRemaining, uint32_t maxShots, int32_t slot)
{
    // Uses the raw array, so pending conditions stay pending: the clip is applied to the state the
    // models now have.
    forEachDrawInterface(m_drawModules.data(), [=](ObjectDrawInterface& draw) {
        draw.updateProjectileClipStatus(shotsRemaining, maxShots, slot);
    });
}

void Drawable::markDependentModelsReady()
{
    forEachDrawInterface(drawModules(), [](ObjectDrawInterface& draw) { draw.notifyDrawModuleDependencyCleared(); });
}

bool Drawable::isAnyDrawModuleVisible()
{
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        if ((*module)->isVisible())
            return true;
    return false;
}

bool Drawable::queryModelBounds(Coord3D* position, float* radius, Matrix3D* transform)
{
    // Asks the first draw module alone. False covers no module, no object interface and no model;
    // the outputs may be unwritten then and must not be read.
    DrawModule* const* modules = drawModules();
    if (modules[0] == nullptr)
        return false;
    const ObjectDrawInterface* draw = modules[0]->getObjectDrawInterface();
    return draw != nullptr && draw->clientOnlyGetRenderObjInfo(position, radius, transform);
}

int32_t Drawable::weaponBarrelCount(int32_t slot)
{
    // The first interface that reports barrels decides the count. Later ones are still visited but
    // not asked.
    int32_t count = 0;
    forEachDrawInterface(drawModules(), [&](ObjectDrawInterface& draw) {
        if (count == 0)
            count = draw.getBarrelCount(slot);
    });
    return count;
}

namespace {

// Bones of every draw interface through `find` (the pristine or the posed model), each adding what
// it finds up to the remaining maximum; the outputs advance by what was added.
using BoneFinder = int32_t (ObjectDrawInterface::*)(const char*, int32_t, Coord3D*, Matrix3D*, int32_t) const;
// The member pointer lets one loop serve both the pristine and the posed lookup.
int32_t collectBones(DrawModule* const* modules, BoneFinder find, const char* boneName, int32_t startIndex,
                     Coord3D* positions, Matrix3D* transforms, int32_t maximum)
{
    int32_t total = 0;
    forEachDrawInterface(modules, [&](ObjectDrawInterface& draw) {
        if (total >= maximum)
            return;
        // With a maximum of 8 and 3 bones from the first interface, the next one writes from the
        // fourth place on and may add 5. An output the caller left null is passed on as null and
        // must not be advanced.
        const int32_t found = (draw.*find)(boneName, startIndex, positions, transforms, maximum - total);
        total += found;
        if (positions != nullptr)
            positions += found;
        if (transforms != nullptr)
            transforms += found;
    });
    return total;
}

} // namespace

int32_t Drawable::collectBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                       Matrix3D* transforms, int32_t maximum)
{
    return collectBones(drawModules(), &ObjectDrawInterface::getPristineBonePositions, boneName, startIndex, positions,
                        transforms, maximum);
}

int32_t Drawable::collectCurrentBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                              Matrix3D* transforms, int32_t maximum)
{
    return collectBones(drawModules(), &ObjectDrawInterface::getCurrentBonePositions, boneName, startIndex, positions,
                        transforms, maximum);
}

bool Drawable::currentBoneTransform(const char* boneName, Matrix3D& transform)
{
    // The first interface that finds the bone wins. The flag keeps later ones from writing over
    // `transform`.
    bool found = false;
    forEachDrawInterface(drawModules(), [&](ObjectDrawInterface& draw) {
        if (!found)
            found = draw.getCurrentWorldspaceClientBonePositions(boneName, transform);
    });
    return found;
}

bool Drawable::projectileLaunchTransform(int32_t slot, int32_t barrel, Matrix3D* launch, int32_t turret,
                                         Coord3D* turretRotationPosition, Coord3D* turretPitchPosition)
{
    bool found = false;
    forEachDrawInterface(drawModules(), [&](ObjectDrawInterface& draw) {
        // The wanted conditions are passed along instead of relying on the model's state, which
        // can lag behind m_conditions during a freeze. The first interface with an answer wins.
        if (!found)
            found = draw.getProjectileLaunchOffset(m_conditions, slot, barrel, launch, turret, turretRotationPosition,
                                                   turretPitchPosition);
    });
    return found;
}

bool Drawable::handleWeaponFireEffects(int32_t slot, int32_t shotIndex, const FXList* fx, float weaponSpeed,
                                       float recoilAmount, float recoilAngle, const Coord3D* victimPosition,
                                       float damageRadius)
{
    // The recoil kicks the client physics' acceleration tilt, against the shot's direction
    // relative to the facing; a drawable whose physics never ran has nothing to kick.
    if (recoilAmount != 0.0f) {
        // A shot along the facing leaves 0 after the subtraction and PI after the turn: cos is -1
        // and sin about 0, so the pitch rate drops by recoilAmount and the roll rate hardly
        // changes. Without an object the angle is used as given.
        float angle = recoilAngle;
        if (m_object != nullptr)
            angle -= m_object->getOrientation();
        angle += PI;
        if (m_locoInfo != nullptr) {
            m_locoInfo->accelerationPitchRate += GameMath::cos(angle) * recoilAmount;
            m_locoInfo->accelerationRollRate += GameMath::sin(angle) * recoilAmount;
        }
    }
    const WeaponFireFXInfo shot{slot, shotIndex, fx, weaponSpeed, victimPosition, damageRadius};
    // The shot is offered until one interface says it played the effects, so they are not played
    // twice. False tells the caller that none did.
    bool played = false;
    forEachDrawInterface(drawModules(), [&](ObjectDrawInterface& draw) {
        if (!played)
            played = draw.handleWeaponFireFX(shot);
    });
    return played;
}

// ---- Stealth looks and opacities.

void Drawable::setStealthLook(int32_t look)
{
    // Setting the same look again does nothing, so the opacity is not reset by repeated calls.
    if (look == m_stealthLook)
        return;
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    const bool isMine = resolvedTemplate() != nullptr && resolvedTemplate()->isKindOf(mine);
    // Back to opaque for each new look, or the opacity of a friendly stealth look would linger.
    // The friendly cases below lower it again.
    m_stealthOpacity = 1.0f;
    switch (look) {
    case STEALTHLOOK_NONE:
    case STEALTHLOOK_DISGUISED_ENEMY:
        m_hiddenByStealth = false;
        m_detectedGlow = 0.0f;
        break;
    case STEALTHLOOK_VISIBLE_DETECTED:
        m_hiddenByStealth = false;
        // Mines get no glow when detected.
        m_detectedGlow = isMine ? 0.0f : 1.0f;
        break;
    case STEALTHLOOK_INVISIBLE:
        m_hiddenByStealth = true;
        m_detectedGlow = 0.0f;
        break;
    case STEALTHLOOK_VISIBLE_FRIENDLY:
    case STEALTHLOOK_VISIBLE_FRIENDLY_DETECTED: {
        const StealthUpdateInterface* stealth = m_object != nullptr ? m_object->getStealth() : nullptr;
        // A disguised object leaves before the friendly opacity is applied, so it stays at 1. The
        // glow is left as it was.
        if (stealth != nullptr && stealth->isDisguised()) {
            m_hiddenByStealth = false;
            break;
        }
        // -1 means the object gives no opacity of its own. The global setting is used then, or 0.5
        // without global data.
        const float minimum = stealth != nullptr ? stealth->getFriendlyOpacityMin() : -1.0f;
        if (minimum != -1.0f)
            m_stealthOpacity = minimum;
        else
            m_stealthOpacity = TheWritableGlobalData != nullptr ? TheWritableGlobalData->stealthFriendlyOpacity : 0.5f;
        m_hiddenByStealth = false;
        // The || binds more tightly than the ?:, so the glow is 0 for the undetected look or for a
        // mine, and 1 for anything else that was detected.
        m_detectedGlow = look == STEALTHLOOK_VISIBLE_FRIENDLY || isMine ? 0.0f : 1.0f;
        break;
    }
    default: break;
    }
    m_stealthLook = look;
    // Must follow the switch, since it combines the m_hiddenByStealth just chosen with m_hidden
    // and tells the modules.
    applyHiddenState();
}

float Drawable::setEffectiveOpacity(float pulse, float opacity)
{
    // -1 keeps the present base opacity. Other values are clamped to 0..1 and stay in force for
    // later calls.
    if (opacity != -1.0f)
        m_stealthOpacity = std::clamp(opacity, 0.0f, 1.0f);
    // The pulse moves the result between the base opacity and fully opaque. A base of 0.4 with a
    // pulse of 0.5 gives 0.4 + 0.5 * 0.6 = 0.7; a pulse of 0 gives 0.4 and 1 gives 1. The return
    // value, here 0.6, is the span the pulse can cover.
    m_effectiveStealthOpacity = m_stealthOpacity + std::clamp(pulse, 0.0f, 1.0f) * (1.0f - m_stealthOpacity);
    return 1.0f - m_stealthOpacity;
}

void Drawable::copyStealthStateFrom(const Drawable& other)
{
    m_explicitOpacity = other.m_explicitOpacity;
    m_stealthOpacity = other.m_stealthOpacity;
    m_effectiveStealthOpacity = other.m_effectiveStealthOpacity;
    m_stealthLook = other.m_stealthLook;
    m_detectedGlow = other.m_detectedGlow;
    // Hiding is taken over in one direction: if the other is hidden for either reason, both flags
    // are set here, but a visible one does not reveal this drawable. The modules are not told at
    // this point.
    if (other.m_hidden || other.m_hiddenByStealth) {
        m_hidden = true;
        m_hiddenByStealth = true;
    }
}

// ---- Caption.

void Drawable::setCaptionText(const UnicodeString& text)
{
    // Empty text removes the caption and gives its display string back.
    if (text.isEmpty()) {
        clearCaptionText();
        return;
    }
    // Filtered on a copy, since the argument is const. m_caption and the display string both hold
    // the filtered text.
    UnicodeString filtered = text;
    if (TheLanguageFilter != nullptr)
        TheLanguageFilter->filterText(filtered);
    m_caption = filtered;
    // The display string is made for the first caption and reused for later ones, so the font is
    // chosen just once.
    if (m_captionDisplayString == nullptr)
        m_captionDisplayString = newCaptionFontString();
    if (m_captionDisplayString != nullptr)
        m_captionDisplayString->setText(m_caption);
}

DisplayString* Drawable::newCaptionFontString()
{
    if (TheDisplayStringManager == nullptr)
        return nullptr;
    DisplayString* string = TheDisplayStringManager->newDisplayString();
    // The manager has already set the default font; it stays if the language data or the font
    // library is not there. Otherwise the caption font replaces it, at a size scaled by the
    // language data.
    if (TheGlobalLanguageData != nullptr && TheFontLibrary != nullptr) {
        const FontDesc& font = TheGlobalLanguageData->drawableCaptionFont;
        string->setFont(
            TheFontLibrary->findOrLoadFont(font.name, TheGlobalLanguageData->scaledPointSize(font.size), font.bold));
    }
    return string;
}

void Drawable::clearCaptionText()
{
    m_caption.clear();
    if (m_captionDisplayString != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(m_captionDisplayString);
    // Cleared even without a manager, so a later setCaptionText makes a new string instead of
    // writing to the old one.
    m_captionDisplayString = nullptr;
}

// ---- Selection, flashes and tints.

TintEnvelope& Drawable::selectionEnvelope()
{
    // Made on first use, so a drawable that never flashes carries no envelope. selectionFlashColor
    // reads a missing one as no flash.
    if (m_selectionFlashEnvelope == nullptr)
        m_selectionFlashEnvelope = std::make_unique<TintEnvelope>();
    return *m_selectionFlashEnvelope;
}

TintEnvelope& Drawable::tintEnvelope()
{
    if (m_colorTintEnvelope == nullptr)
        m_colorTintEnvelope = std::make_unique<TintEnvelope>();
    return *m_colorTintEnvelope;
}

void Drawable::onSelected()
{
    // Selecting what is already selected does not flash again; flashSelection does so regardless.
    if (m_selected)
        return;
    m_selected = true;
    flashSelection();
}

void Drawable::flashSelection()
{
    // The riders of a container are flashed with it through its contain module.
    flashAsSelected();
    if (m_object != nullptr)
        if (ContainModuleInterface* contain = m_object->getContain())
            contain->flashRiderAsSelected();
}

void Drawable::flashAsSelected(const RGBColor* colour)
{
    RGBColor target;
    // A colour passed in is used as it is, without the saturation step. A drawable without an
    // object has no default colour and so does not flash.
    if (colour != nullptr)
        target = *colour;
    else if (!defaultSelectionFlashColor(&target))
        return;
    // The numbers are attack, decay and sustain frames, in the order flashColorTint uses: no
    // attack, 4 frames of decay, 1 of sustain.
    selectionEnvelope().play(target, 0, 4, 1);
}

void Drawable::flashColorTint(const RGBColor* colour, uint32_t decayFrames, uint32_t attackFrames,
                              uint32_t sustainFrames)
{
    // This method takes decay before attack, while play() takes attack first, so the swap here is
    // needed. Without a colour the three frame counts are ignored and a white 1, 4, 1 flash plays.
    if (colour != nullptr)
        tintEnvelope().play(*colour, attackFrames, decayFrames, sustainFrames);
    else
        tintEnvelope().play(RGBColor{1.0f, 1.0f, 1.0f}, 1, 4, 1);
    // The flash and the tint held by setColorTint share one envelope. A flash replaces the held
    // tint, so its lock has to go too.
    m_status &= ~uint32_t{DRAWABLE_STATUS_TINT_COLOR_LOCKED};
}

void Drawable::setColorTint(const RGBColor* colour)
{
    if (colour != nullptr) {
        // No attack and no decay. The status bit marks the tint as held until it is cleared with a
        // null colour or replaced by flashColorTint.
        tintEnvelope().play(*colour, 0, 0, 1);
        m_status |= DRAWABLE_STATUS_TINT_COLOR_LOCKED;
    } else {
        tintEnvelope().setIdle();
        m_status &= ~uint32_t{DRAWABLE_STATUS_TINT_COLOR_LOCKED};
    }
}

std::optional<RGBColor> Drawable::selectionFlashColor() const
{
    if (m_selectionFlashEnvelope == nullptr || !m_selectionFlashEnvelope->isActive())
        return std::nullopt;
    return m_selectionFlashEnvelope->currentColor();
}

std::optional<RGBColor> Drawable::colorTint() const
{
    // A held tint takes precedence over the envelope, even while a flash is running.
    if (m_heldTint.has_value())
        return m_heldTint;
    if (m_colorTintEnvelope == nullptr || !m_colorTintEnvelope->isActive())
        return std::nullopt;
    return m_colorTintEnvelope->currentColor();
}

bool Drawable::defaultSelectionFlashColor(RGBColor* colour) const
{
    // On false `colour` is left untouched.
    if (m_object == nullptr || colour == nullptr)
        return false;
    const GlobalData* data = TheWritableGlobalData;
    RGBColor house{1.0f, 1.0f, 1.0f};
    if (data != nullptr && data->selectionFlashHouseColor) {
        const Color indicator = m_object->getIndicatorColor();
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; higher bits are ignored.
        // 0xFF8000 gives 1.0, about 0.502 and 0.
        house = RGBColor{static_cast<float>((indicator >> 16) & 0xFFu) / 255.0f,
                         static_cast<float>((indicator >> 8) & 0xFFu) / 255.0f,
                         static_cast<float>(indicator & 0xFFu) / 255.0f};
    }
    // Without global data the factor comes from a default-built GlobalDataValues, made once, so
    // the fallback follows the default defined there.
    static const float defaultFactor = GlobalDataValues{}.selectionFlashSaturationFactor;
    saturateFlashColor(house, data != nullptr ? data->selectionFlashSaturationFactor : defaultFactor);
    *colour = house;
    return true;
}

void Drawable::saturateFlashColor(RGBColor& colour, float factor)
{
    // Stretches each channel about 0.5, which maps to 0 whatever the factor. With a factor of 2,
    // 1.0 stays 1.0, 0.75 becomes 0.5 and 0 becomes -1. The result is not clamped, so callers must
    // expect channels below 0.
    const float half = factor / 2.0f;
    colour.red = colour.red * factor - half;
    colour.green = colour.green * factor - half;
    colour.blue = colour.blue * factor - half;
}

// ---- Transform history.

void Drawable::reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle)
{
    renderUpdate(oldTransform, oldPosition, oldAngle);
}

void Drawable::renderUpdate(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle)
{
    if (TheGameClient != nullptr) {
        const uint32_t now = TheGameClient->updateCount();
        // The old transform is kept for the first change of a client frame only. A second move in
        // the same frame must not overwrite it, or the history would hold a place from the middle
        // of the frame.
        if (now != m_lastTransformFrame) {
            if (oldTransform != nullptr)
                m_previousTransform = *oldTransform;
            int32_t gap = 1;
            // Frames since the last recorded change: from frame 100 to 103 the gap is 3. A first
            // change, with 0 recorded, keeps the gap at 1.
            if (m_lastTransformFrame != 0 && m_lastTransformFrame < now)
                gap = static_cast<int32_t>(now - m_lastTransformFrame);
            // A gap of 5 or more counts as 1, so a long rest is not taken for one slow movement.
            m_transformFrameGap = gap >= 5 ? 1 : gap;
            m_lastTransformFrame = now;
        }
    }
    // The modules hear of each change, including further ones within the same frame.
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->reactToTransformChange(oldTransform, oldPosition, oldAngle);
}

// ---- Requests of the logic.

void Drawable::applyRequest(const DrawableRequest& request)
{
    // The cases go through the ordinary methods, so their tests for unchanged values and their
    // effects on the selection hold here too. A kind without a case is ignored.
    switch (request.kind) {
    case DrawableRequest::SET_OBJECT: {
        // The request carries an id, not a pointer, and the object is looked up when the request
        // is applied. INVALID_ID or a missing game logic gives null, which unbinds the drawable.
        Object* object = request.objectId != INVALID_ID && TheGameLogic != nullptr
                             ? TheGameLogic->findObjectByID(request.objectId)
                             : nullptr;
        bindToObject(object);
        break;
    }
    case DrawableRequest::SET_TRANSFORM: {
        // Three rows of four floats. The translation is the last of each row, at 3, 7 and 11,
        // which is where SET_EXTRA_TRANSLATION reads it as well.
        const float* t = request.transform;
        setTransform(Matrix3D(Vector4(t[0], t[1], t[2], t[3]), Vector4(t[4], t[5], t[6], t[7]),
                              Vector4(t[8], t[9], t[10], t[11])));
        break;
    }
    case DrawableRequest::CHANGE_MODEL_CONDITIONS: {
        ModelConditionFlags clear;
        ModelConditionFlags set;
        for (int bit = 0; bit < MODEL_CONDITION_COUNT; ++bit) {
            // The flags arrive packed in 64-bit words: bit 70 is bit 6 of word 1. The one must be
            // 64 bits wide before the shift, since shifting a 32-bit int by 32 or more is
            // undefined.
            const int word = bit / 64;
            const uint64_t mask = uint64_t{1} << (bit % 64);
            if ((request.clearConditions[word] & mask) != 0)
                clear.set(bit);
            if ((request.setConditions[word] & mask) != 0)
                set.set(bit);
        }
        changeModelConditionBits(clear, set);
        break;
    }
    case DrawableRequest::INDICATOR_COLOR_CHANGED: updateIndicatorColor(); break;
    case DrawableRequest::SET_SELECTABLE: setSelectable(request.flag); break;
    case DrawableRequest::GEOMETRY_CHANGED: reactToGeometryChange(); break;
    case DrawableRequest::SET_DECAL_FADE: setDecalFade(request.decalOpacity, request.decalStep); break;
    case DrawableRequest::SET_ANIMATION_FRAMES:
        // Raised to 0 before the cast, as -1 would otherwise turn into 4294967295 frames.
        setAnimationDuration(static_cast<uint32_t>(std::max(request.values[0], 0)));
        break;
    case DrawableRequest::SET_ANIMATION_FRAME: setAnimationFrame(request.values[0]); break;
    case DrawableRequest::SET_HIDDEN: setHidden(request.flag); break;
    case DrawableRequest::SET_SHADOWS_ENABLED: setShadowsEnabled(request.flag); break;
    case DrawableRequest::SET_EXTRA_TRANSLATION: {
        // y is drawn before x, and the order decides which random number each axis gets. The
        // height is not shaken. The result replaces the extra transform set before, so shakes do
        // not add up.
        const float y = getClientRandomReal(-request.shudder, request.shudder);
        const float x = getClientRandomReal(-request.shudder, request.shudder);
        Matrix3D offset;
        offset.Set_Translation(Vector3(request.transform[3] + x, request.transform[7] + y, request.transform[11]));
        setExtraTransform(&offset);
        break;
    }
    case DrawableRequest::SET_DISABLED_TINT:
    case DrawableRequest::SET_SUBDUED_TINT:
    case DrawableRequest::SET_POISONED_TINT:
    case DrawableRequest::SET_WEAPON_BONUS_TINT: {
        // The last branch stands for SET_WEAPON_BONUS_TINT. A further kind added to the case
        // labels needs its own test here, or it would change the frenzy bit.
        const uint32_t bit = request.kind == DrawableRequest::SET_DISABLED_TINT   ? TINT_STATUS_DISABLED
                             : request.kind == DrawableRequest::SET_SUBDUED_TINT  ? TINT_STATUS_SUBDUED
                             : request.kind == DrawableRequest::SET_POISONED_TINT ? TINT_STATUS_POISONED
                                                                                  : TINT_STATUS_FRENZY;
        if (request.flag)
            setTintStatus(bit);
        else
            clearTintStatus(bit);
        break;
    }
    case DrawableRequest::SET_AMMO_DISPLAY:
        // Both counts are raised to 0 before they become unsigned; the slot is passed on as it
        // came.
        updateProjectileSubObjects(static_cast<uint32_t>(std::max(request.values[0], 0)),
                                   static_cast<uint32_t>(std::max(request.values[1], 0)), request.values[2]);
        break;
    }
}
