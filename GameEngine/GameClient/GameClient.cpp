#include "GameEngine/GameClient/GameClient.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/RayEffect.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cassert>
#include <thread>

namespace {

// Interface art that would otherwise load on first use.
constexpr const char* WarmUpTextures[] = {
    "ptspruce01.tga", "exrktflame.tga", "cvlimo3_d2.tga", "exfthrowerstream.tga", "uvrockbug_d1.tga",
    "arcbackgroundc.tga", "grade3.tga", "framebasec.tga", "gradec.tga", "frametopc.tga", "arcbackgrounda.tga",
    "arcglow2.tga", "framebasea.tga", "gradea.tga", "frametopa.tga", "sauserinterface256_002.tga",
    "sauserinterface256_001.tga", "unitbackgrounda.tga", "sauserinterface256_004.tga", "sagentank.tga",
    "sauserinterface256_005.tga", "sagenair.tga", "sauserinterface256_003.tga", "sagenspec.tga",
    "snuserinterface256_003.tga", "snuserinterface256_002.tga", "unitbackgroundc.tga",
    "snuserinterface256_004.tga", "sngenredarm.tga", "snuserinterface256_001.tga", "sngenspewea.tga",
    "sngensecpol.tga", "ciburn.tga", "ptmaple02.tga", "scuserinterface256_005.tga", "scuserinterface256_002.tga",
    "sauserinterface256_006.tga", "pmcrates.tga"};

const std::thread::id MainThread = std::this_thread::get_id();

int32_t viewingPlayerIndex()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr ? local->getPlayerIndex() : 0;
}

} // namespace

GameClient::GameClient() : m_idTable(INITIAL_ID_TABLE_SIZE, nullptr), m_rayEffects(std::make_unique<RayEffectSystem>())
{
    m_translatorIds.fill(0);
}

GameClient::~GameClient()
{
    // Every drawable, then the ray effects, the display and the translators this client added.
    while (m_drawableList != nullptr)
        discardDrawable(m_drawableList);
    if (TheRayEffects == m_rayEffects.get())
        TheRayEffects = nullptr;
    m_rayEffects.reset();
    if (m_display != nullptr && TheDisplay == m_display.get())
        TheDisplay = nullptr;
    m_display.reset();
    if (TheMessageStream != nullptr)
        for (int32_t i = 0; i < m_translatorCount; ++i)
            TheMessageStream->dropTranslator(m_translatorIds[static_cast<std::size_t>(i)]);
    m_translatorCount = 0;
    Drawable::releaseClassStatics();
    if (m_installed) {
        if (TheThingClient == this)
            TheThingClient = nullptr;
        if (TheGameClient == this)
            TheGameClient = nullptr;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->setTarget(nullptr);
        removeAudioDrawableLookup(this);
    }
}

std::unique_ptr<Display> GameClient::newDisplay()
{
    return std::make_unique<HeadlessDisplay>();
}

void GameClient::init()
{
    // The services in their order; a step whose service does not exist yet is marked and empty.
    // 1. frame length: the renderer's (device layer).
    // 2. the group-number look and 5. the mapped images, 6. the 2D animations: read by the
    //    engine's client definition stores.
    // 3. display-string manager, 4. keyboard: not yet.
    // 7. translators.
    if (TheMessageStream != nullptr && m_translatorCount == 0) {
        m_translatorIds[0] = TheMessageStream->addTranslator(std::make_unique<GameClientMessageDispatcher>(),
                                                             GameClientMessageDispatcher::PRIORITY);
        m_translatorCount = 1;
    }
    // 8. font library, 9. mouse: not yet.
    // 10. display.
    m_display = newDisplay();
    if (m_display != nullptr) {
        m_display->init();
        m_display->setName("TheDisplay");
        TheDisplay = m_display.get();
        logText(LogCategory::Client, LogLevel::Info,
                "display: " + std::string(dynamic_cast<HeadlessDisplay*>(m_display.get()) != nullptr ? "headless" : "device") +
                    ", " + std::to_string(m_display->width()) + " x " + std::to_string(m_display->height()));
    }
    // 11. header templates, 12. window manager, 13. IME manager, 14. shell, 15. in-game interface,
    // 16. challenge modes, 17. hot keys, 18. terrain visual: not yet.
    // 19. ray effects.
    m_rayEffects->init();
    m_rayEffects->setName("TheRayEffects");
    TheRayEffects = m_rayEffects.get();
    // 20. mouse set-up, 21. video player, 22. language filter (made by the engine), 23. campaigns,
    // 24. announcer, 25. group-number strings, 26. snow: not yet.

    TheGameClient = this;
    TheThingClient = this;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->setTarget(this);
    installAudioDrawableLookup(this);
    m_installed = true;
}

void GameClient::reset()
{
    if (TheInGameUI != nullptr)
        TheInGameUI->deselectAllDrawables();
    while (m_drawableList != nullptr)
        discardDrawable(m_drawableList);
    m_idTable.assign(INITIAL_ID_TABLE_SIZE, nullptr);
    if (TheDisplay != nullptr)
        TheDisplay->reset();
    m_rayEffects->reset();
    m_lastPassFrame = 0xFFFFFFFFu;
}

bool GameClient::isTimeFrozen() const
{
    if (TheTacticalView != nullptr && TheTacticalView->isTimeFrozen() && !TheTacticalView->isCameraMovementFinished())
        return true;
    if (TheScriptEngine != nullptr && (TheScriptEngine->isHeldByDebugWindow() || TheScriptEngine->isTimeFrozen()))
        return true;
    return TheGameLogic != nullptr && TheGameLogic->isGamePaused();
}

bool GameClient::skipsDrawing() const
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr || !data->runnerMode)
        return false;
    const uint32_t firstFrameToDraw = data->jumpToFrame > 0 ? static_cast<uint32_t>(data->jumpToFrame) : 0xFFFFFFFFu;
    if (m_frameNumber == 0 || m_frameNumber >= firstFrameToDraw)
        return false;
    const int32_t mode = TheGameLogic != nullptr ? TheGameLogic->getGameMode() : int32_t{GAME_NONE};
    return data->automationScript.empty() || (mode != GAME_SHELL && mode != GAME_NONE);
}

void GameClient::update()
{
    ++m_updateCount;
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_FRAME_TICK)->pushTimestamp(m_frameNumber);
    // Intro movies, keyboard, mouse, announcer, camera tracking, window manager and video player
    // join here with their services.

    const int32_t localIndex = viewingPlayerIndex();
    bool advanced = false;
    if (isTimeFrozen() || m_frameNumber == m_lastPassFrame) {
        m_lastPassFrame = m_frameNumber;
    } else {
        m_lastPassFrame = m_frameNumber;
        advanced = true;
        drawablePass(localIndex);
    }

    if (advanced && TheParticleSystemManager != nullptr)
        TheParticleSystemManager->setLocalPlayerIndex(localIndex);
    // The display's draw steps the particle systems; without a draw the client does.
    if (skipsDrawing() || TheDisplay == nullptr) {
        if (advanced)
            stepParticles(localIndex);
        return;
    }

    if (TheDisplay != nullptr) {
        TheDisplay->update();
        if (m_drawAfterStepRequested) {
            m_drawAfterStepRequested = false;
            m_drawKind = 1;
            TheDisplay->draw();
            m_drawKind = 0;
            m_drawAfterStepDone = true;
        } else {
            TheDisplay->draw();
        }
    }
}

void GameClient::stepParticles(int32_t localPlayerIndex)
{
    (void)localPlayerIndex; // the manager has it already
    if (TheParticleSystemManager != nullptr)
        TheParticleSystemManager->update();
}

void GameClient::drawablePass(int32_t localIndex)
{
    constexpr int32_t FOGGED = 3; // fogged and shrouded objects are hidden by the shroud
    Drawable* next = nullptr;
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = next) {
        next = drawable->next();
        if (const Object* object = drawable->getObject())
            drawable->setShroudHidden(object->getShroudedStatus(localIndex) >= FOGGED);
        drawable->clientUpdate();
    }
}

// ---- Drawables.

Drawable* GameClient::allocateDrawable(const ThingTemplate* thing, uint32_t statusBits)
{
    if (thing == nullptr)
        return nullptr;
    return new Drawable(thing, statusBits);
}

void GameClient::enrolDrawable(Drawable* drawable)
{
    if (m_nextDrawableId >= DRAWABLE_ID_LIMIT) {
        logFormat(LogCategory::Client, LogLevel::Error,
                  "%llu drawables made in this run: the drawable id table cannot grow further",
                  static_cast<unsigned long long>(m_nextDrawableId - 1));
        throw ERROR_BUG;
    }
    const auto id = static_cast<DrawableID>(m_nextDrawableId++);
    drawable->setDrawableId(id);
    drawable->prependToList(m_drawableList);
    m_drawableList = drawable;
}

void GameClient::unenrolDrawable(Drawable* drawable)
{
    drawable->removeFromList(&m_drawableList);
    clearDrawableId(drawable);
}

void GameClient::discardDrawable(Drawable* drawable)
{
    if (drawable == nullptr)
        return;
    if (TheInGameUI != nullptr)
        TheInGameUI->deselectDrawable(drawable);
    drawable->clearClientLink();
    drawable->removeFromList(&m_drawableList);
    if (Object* object = drawable->getObject())
        object->setDrawable(nullptr);
    clearDrawableId(drawable);
    delete drawable;
}

Drawable* GameClient::drawableById(DrawableID id) const
{
    if (id == INVALID_DRAWABLE_ID || id >= m_idTable.size())
        return nullptr;
    return m_idTable[id];
}

std::size_t GameClient::drawableCount() const
{
    std::size_t count = 0;
    for (const Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        ++count;
    return count;
}

void GameClient::storeDrawableId(Drawable* drawable)
{
    const uint32_t id = drawable->drawableId();
    while (id >= m_idTable.size())
        m_idTable.resize(m_idTable.empty() ? INITIAL_ID_TABLE_SIZE : m_idTable.size() * 2, nullptr);
    m_idTable[id] = drawable;
}

void GameClient::clearDrawableId(Drawable* drawable)
{
    const uint32_t id = drawable->drawableId();
    if (id < m_idTable.size())
        m_idTable[id] = nullptr;
}

void GameClient::forEachDrawableInBox(const Region3D* box, DrawableCallback callback, void* userData)
{
    Drawable* next = nullptr;
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = next) {
        next = drawable->next();
        const Coord3D* p = drawable->getPosition();
        if (box == nullptr || (p->x >= box->lo.x && p->x <= box->hi.x && p->y >= box->lo.y && p->y <= box->hi.y &&
                               p->z >= box->lo.z && p->z <= box->hi.z))
            callback(drawable, userData);
    }
}

void GameClient::setTimeOfDay(int32_t timeOfDay)
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->setTimeOfDay(timeOfDay);
}

void GameClient::dropAllShadows()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->releaseShadows();
}

void GameClient::createAllShadows()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->allocateShadows();
}

void GameClient::warmUpAssets(int32_t timeOfDay)
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->preloadAssets(timeOfDay);
    if (TheThingFactory != nullptr) {
        static const KindOfType preload = KindOfMaskType::bitOf("PRELOAD");
        for (const ThingTemplate* thing = TheThingFactory->firstTemplate(); thing != nullptr;
             thing = thing->friend_getNextTemplate()) {
            if (!thing->isKindOf(preload))
                continue;
            if (Drawable* drawable = TheThingFactory->createDrawable(thing)) {
                drawable->preloadAssets(timeOfDay);
                destroyDrawable(drawable);
            }
        }
    }
    // The command bar's images join with its service.
    if (TheParticleSystemManager != nullptr)
        TheParticleSystemManager->preloadTextures();
    if (TheDisplay != nullptr)
        for (const char* texture : WarmUpTextures)
            TheDisplay->preloadTexture(texture); // a missing texture is skipped by the display
}

void GameClient::refreshFakeStructureDecals()
{
    static const KindOfType fake = KindOfMaskType::bitOf("FS_FAKE");
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next()) {
        const Object* object = drawable->getObject();
        if (object == nullptr || !object->hasKindOf(fake))
            continue;
        const Relationship relation = local != nullptr ? local->relationWithTeam(object->getTeam()) : ENEMIES;
        drawable->setDecalType(relation == ENEMIES ? TERRAIN_DECAL_NONE : TERRAIN_DECAL_SHADOW_TEXTURE);
    }
}

void GameClient::notifyDrawablesGameStarted()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->onGameStarted();
}

void GameClient::refreshIconState()
{
    // The icon state the drawing copies from the objects comes with the drawable's icons.
}

// ---- Ray effects.

void GameClient::createRayEffect(const Coord3D* start, const Coord3D* end, const ThingTemplate* thing)
{
    if (start == nullptr || end == nullptr || TheThingFactory == nullptr)
        return;
    Drawable* drawable = TheThingFactory->createDrawable(thing);
    if (drawable == nullptr)
        return;
    const Coord3D middle{start->x + (end->x - start->x) * 0.5f, start->y + (end->y - start->y) * 0.5f,
                         start->z + (end->z - start->z) * 0.5f};
    drawable->setPosition(middle);
    m_rayEffects->addRayEffect(drawable, start, end);
}

void GameClient::removeRayEffect(Drawable* drawable)
{
    m_rayEffects->deleteRayEffect(drawable);
}

void GameClient::rayEffectData(Drawable* drawable, RayEffectData* out) const
{
    if (drawable == nullptr || out == nullptr)
        return;
    if (const RayEffectData* entry = m_rayEffects->findEntry(drawable))
        *out = *entry;
}

void GameClient::addScorchMark(const Coord3D* position, float radius, int32_t scorchType)
{
    (void)position;
    (void)radius;
    (void)scorchType;
}

// ---- ThingClientInterface.

Drawable* GameClient::createDrawable(const ThingTemplate* thing, uint32_t statusBits)
{
    return allocateDrawable(thing, statusBits);
}

void GameClient::destroyDrawable(Drawable* drawable)
{
    discardDrawable(drawable);
}

// ---- LogicToClientTarget.

void GameClient::checkMainThread() const
{
    // Drawable mutators of the logic run on the main thread, during the flush after the step.
    assert(std::this_thread::get_id() == MainThread);
}

DrawableID GameClient::drawableId(const Drawable& drawable) const
{
    return drawable.drawableId();
}

Drawable* GameClient::findDrawable(DrawableID id) const
{
    return drawableById(id);
}

Drawable* GameClient::findDrawableOfObject(ObjectID id) const
{
    const Object* object = findObject(id);
    return object != nullptr ? object->getDrawable() : nullptr;
}

ObjectID GameClient::objectId(const Object& object) const
{
    return object.getID();
}

Object* GameClient::findObject(ObjectID id) const
{
    return TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

bool GameClient::tacticalViewExists() const
{
    return TheTacticalView != nullptr;
}

bool GameClient::inGameUIExists() const
{
    return TheInGameUI != nullptr;
}

// The tactical view, the in-game interface and the drawable's flashes and emoticons take these
// requests once they can; until then they change nothing.
void GameClient::replayCamera(const Coord3D&, float, float, float, int32_t, const ICoord2D&) {}
void GameClient::flashDrawableAsSelected(Drawable&, const RGBColor*) {}
void GameClient::showEmoticon(Drawable&, const AsciiString&, int32_t, uint32_t) {}
void GameClient::uiMessage(const UnicodeString&, uint32_t) {}
void GameClient::uiMilitarySubtitle(const AsciiString&, int32_t, uint32_t) {}
void GameClient::uiFloatingText(const UnicodeString&, const Coord3D&, Color, uint32_t) {}
void GameClient::uiAddWorldAnimation(const Anim2DTemplate*, const Coord3D&, int32_t, float, float, uint32_t) {}
void GameClient::uiAddNamedTimer(const AsciiString&, const UnicodeString&, bool) {}
void GameClient::uiRemoveNamedTimer(const AsciiString&) {}
void GameClient::uiShowNamedTimerDisplay(bool) {}
void GameClient::uiAddSuperweapon(int32_t, const AsciiString&, ObjectID, const SpecialPowerTemplate*) {}
void GameClient::uiRemoveSuperweapon(int32_t, const AsciiString&, ObjectID, const SpecialPowerTemplate*) {}
void GameClient::uiSetSuperweaponDisplayEnabledByScript(bool) {}
void GameClient::uiSetObjectSuperweaponHiddenByScript(ObjectID, bool) {}
void GameClient::uiAddIdleWorker(Object&) {}
void GameClient::uiRemoveIdleWorker(ObjectID, int32_t) {}
void GameClient::uiSetDisplayedMaxWarning(bool) {}

const Anim2DTemplate* GameClient::findAnim2DTemplate(const AsciiString& name) const
{
    return m_animations != nullptr ? m_animations->findTemplateByName(name) : nullptr;
}

void GameClient::drawableRequest(Drawable& drawable, const DrawableRequest& request)
{
    checkMainThread();
    drawable.applyRequest(request);
}

void GameClient::drawableShowSubObjects(Drawable& drawable, const std::vector<AsciiString>& show,
                                        const std::vector<AsciiString>& hide)
{
    checkMainThread();
    for (const AsciiString& name : show)
        drawable.setSubObjectHidden(name, false);
    for (const AsciiString& name : hide)
        drawable.setSubObjectHidden(name, true);
    if (!show.empty() || !hide.empty())
        drawable.applySubObjectVisibility();
}

void GameClient::drawableSetTerrainDecal(Drawable& drawable, int32_t decalType)
{
    checkMainThread();
    drawable.setDecalType(decalType);
}

// ---- AudioDrawableLookup.

bool GameClient::drawablePosition(DrawableID id, Coord3D& position) const
{
    const Drawable* drawable = drawableById(id);
    if (drawable == nullptr)
        return false;
    position = *drawable->getPosition();
    return true;
}

ObjectID GameClient::drawableObjectId(DrawableID id) const
{
    const Drawable* drawable = drawableById(id);
    return drawable != nullptr && drawable->getObject() != nullptr ? drawable->getObject()->getID() : INVALID_ID;
}
