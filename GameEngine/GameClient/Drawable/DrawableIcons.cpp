// The icons and bars over a drawable: the capture of the object's state after each logic step and
// the per-frame overlay drawn from that copy.
#include "GameEngine/GameClient/Drawable/Drawable.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

// Turns a snapshot of the object into the icons, bars and texts drawn over a drawable.
// captureObjectState fills m_iconState, and paintIconsAndBars then computes the bar's screen
// rectangle once and hands it to the painters, most of which place themselves relative to it.
// Running animations live in m_iconInfo and are made on demand by iconOf, while the painters
// remove them when their condition ends. Shared images and default animations come from one static
// IconImages, so loadIconImages has to run before anything based on them can appear. Squad numbers
// take a detour: the drawable is registered with the game client, and paintGroupNumber draws them
// separately.
const char* const DrawableIconTypeNames[ICON_TYPE_COUNT] = {"DefaultHeal",
                                                            "StructureHeal",
                                                            "VehicleHeal",
                                                            "Demoralized_OBSOLETE",
                                                            "BombTimed",
                                                            "BombRemote",
                                                            "Disabled",
                                                            "BattlePlanIcon_Bombard",
                                                            "BattlePlanIcon_HoldTheLine",
                                                            "BattlePlanIcon_SeekAndDestroy",
                                                            "Emoticon",
                                                            "Enthusiastic",
                                                            "Subliminal",
                                                            "CarBomb"};

DrawableIconType drawableIconTypeFromName(const AsciiString& name)
{
    // The position in the name table is the enum value, so the table and DrawableIconType must
    // keep the same order.
    for (int32_t type = 0; type < ICON_TYPE_COUNT; ++type)
        if (name.compareNoCase(DrawableIconTypeNames[type]) == 0)
            return static_cast<DrawableIconType>(type);
    return ICON_INVALID;
}

DrawableIconInfo::~DrawableIconInfo()
{
    // The slots are raw owning pointers, so nothing else would free the animations.
    clear();
}

void DrawableIconInfo::clear()
{
    for (int32_t type = 0; type < ICON_TYPE_COUNT; ++type)
        killIcon(static_cast<DrawableIconType>(type));
}

void DrawableIconInfo::killIcon(DrawableIconType type)
{
    // ICON_INVALID is -1 and would turn into a huge index after the cast, so values outside the
    // table are ignored.
    if (type < 0 || type >= ICON_TYPE_COUNT)
        return;
    delete icons[static_cast<std::size_t>(type)];
    // Null marks the slot as free for iconOf and keeps a later clear from deleting the animation
    // twice. Deleting an already empty slot does nothing.
    icons[static_cast<std::size_t>(type)] = nullptr;
    keepTill[static_cast<std::size_t>(type)] = 0;
}

namespace {

// A heal shows for three seconds (90 logic frames) after it, and never in a game's first 90 frames.
constexpr uint32_t HEAL_ICON_FRAMES = 90;
// The weapon-set flag of a car bomb.
constexpr int32_t WEAPONSET_FLAG_CARBOMB = 7;
// Seconds per logic frame, as the sticky bomb's countdown counts them.
constexpr float SECONDS_PER_FRAME = 0.033333335f;
// The caption's text colour (the interface's caption colour once the in-game interface has one).
constexpr Color CAPTION_COLOR = 0xFFFFFFFFu;

// The badges, pips and default icon animations every drawable shares; looked up by the first
// drawable made and forgotten by Drawable::releaseClassStatics.
struct IconImages {
    // Set once the lookups have been made, whether or not they found anything.
    bool loaded = false;
    // Indexed by veterancy level. Entry 0 stays null, so level 0 shows no badge.
    const Image* veteranBadges[4] = {nullptr, nullptr, nullptr, nullptr};
    const Image* ammoFull = nullptr;
    const Image* ammoEmpty = nullptr;
    const Image* pipFull = nullptr;
    const Image* pipEmpty = nullptr;
    // Null for a type without a default animation or one whose name was not found. iconOf then
    // returns null unless it is given a fallback.
    const Anim2DTemplate* defaults[ICON_TYPE_COUNT] = {};
};

IconImages& iconImages()
{
    static IconImages images;
    return images;
}

const Image* findImage(const char* name)
{
    return TheMappedImageCollection != nullptr ? TheMappedImageCollection->findImageByName(name) : nullptr;
}

uint32_t logicNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// The screen point of a world point; false unless it lies on the tactical view.
bool project(const Coord3D& world, ICoord2D& pixel)
{
    // A result of 0 from worldToScreen is the one taken as on the view. Without a view nothing
    // projects, so whatever depends on a screen point is not drawn.
    return TheTacticalView != nullptr && TheTacticalView->worldToScreen(&world, &pixel) == 0;
}

float iconZoom()
{
    const float zoom = TheTacticalView != nullptr ? TheTacticalView->zoomForIcons() : 1.0f;
    // Callers divide by the zoom, so zero and negative values are replaced by 1.
    return zoom > 0.0f ? zoom : 1.0f;
}

// Packs alpha, red, green and blue from the high byte to the low one. Channels are cut to whole
// numbers and clamped: opaque(0.5, 1, 0) gives 127, 255 and 0, which is 0xFF7FFF00.
uint32_t opaque(float red, float green, float blue)
{
    const auto channel = [](float value) {
        return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(value * 255.0f), 0, 255));
    };
    return 0xFF000000u | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

// Bars appear for a selected drawable or the one under the mouse. A true result also means
// TheWritableGlobalData is not null, and the two pip painters rely on that when they read their
// offsets.
bool showsBars(const Drawable& drawable)
{
    if (TheWritableGlobalData == nullptr || !TheWritableGlobalData->showObjectHealth)
        return false;
    if (drawable.isSelected())
        return true;
    // The test against INVALID_DRAWABLE_ID keeps a drawable without an id from matching when the
    // interface reports that same id.
    return TheInGameUI != nullptr && TheInGameUI->mousedOverDrawableId() == drawable.drawableId() &&
           drawable.drawableId() != INVALID_DRAWABLE_ID;
}

// Asks the template, not the captured state, so it needs no object. A drawable without a template
// is of no kind.
bool templateIsKindOf(const Drawable& drawable, const char* kind)
{
    const ThingTemplate* thing = drawable.resolvedTemplate();
    return thing != nullptr && thing->isKindOf(KindOfMaskType::bitOf(kind));
}

// Where a bomb icon goes: `share` of the bar's width, centred on the bar, its top 5 pixels below the
// bar's middle, the height keeping the image's proportions.
struct IconRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// For a bar from (100, 50) to (200, 53), a share of 0.5 and a 40 by 20 image, the width is 50, x
// is 50 + 100 - 25 = 125, y is 51 + 5 = 56 and the height is 20 * 50 / 40 = 25.
IconRect bombIconRect(const IRegion2D& region, float share, const Anim2D& icon)
{
    const float barWidth = static_cast<float>(region.hi.x - region.lo.x);
    IconRect rect;
    rect.width = static_cast<int32_t>(barWidth * share);
    rect.x =
        static_cast<int32_t>(barWidth * 0.5f + static_cast<float>(region.lo.x) - static_cast<float>(rect.width) * 0.5f);
    rect.y =
        static_cast<int32_t>(static_cast<float>(region.hi.y - region.lo.y) * 0.5f + static_cast<float>(region.lo.y)) +
        5;
    const auto imageWidth = static_cast<int32_t>(icon.currentImageWidth());
    // An image without width gives height 0 instead of a division by zero.
    rect.height = imageWidth > 0 ? static_cast<int32_t>(icon.currentImageHeight()) * rect.width / imageWidth : 0;
    return rect;
}

// One log line per unknown emoticon name, however often it is asked for.
void logUnknownEmoticon(const AsciiString& name)
{
    static std::set<std::string> logged;
    // emplace reports true just for the first insertion of a name, which is what limits the log to
    // one line.
    if (logged.emplace(name.str()).second)
        logFormat(LogCategory::Client, LogLevel::Warn, "emoticon \"%s\": no such animation; nothing is shown",
                  name.str());
}

} // namespace

void Drawable::loadIconImages()
{
    IconImages& images = iconImages();
    if (images.loaded)
        return;
    // Marked as loaded before the lookups, so a missing image is not searched for again by every
    // new drawable. The image and animation collections therefore have to be filled before the
    // first call.
    images.loaded = true;
    images.veteranBadges[1] = findImage("SCVeter1");
    images.veteranBadges[2] = findImage("SCVeter2");
    images.veteranBadges[3] = findImage("SCVeter3");
    images.ammoFull = findImage("SCPAmmoFull");
    images.ammoEmpty = findImage("SCPAmmoEmpty");
    images.pipFull = findImage("SCPPipFull");
    images.pipEmpty = findImage("SCPPipEmpty");
    for (int32_t type = 0; type < ICON_TYPE_COUNT; ++type) {
        // These two types have no default animation. An emoticon is given its animation by name in
        // showEmoticon.
        if (type == ICON_DEMORALIZED_OBSOLETE || type == ICON_EMOTICON || TheAnim2DCollection == nullptr)
            continue;
        images.defaults[type] = TheAnim2DCollection->findTemplateByName(DrawableIconTypeNames[type]);
    }
}

void Drawable::releaseClassStatics()
{
    // Assigning a fresh object drops the pointers without deleting what they refer to and clears
    // the loaded flag, so the next loadIconImages looks everything up again.
    iconImages() = IconImages{};
    releaseAmbientStatics();
}

// Most drawables need no icon storage until something is shown, so reading code tests m_iconInfo
// for null and code that fills a slot comes through here.
DrawableIconInfo* Drawable::ensureIconInfo()
{
    if (m_iconInfo == nullptr)
        m_iconInfo = std::make_unique<DrawableIconInfo>();
    return m_iconInfo.get();
}

void Drawable::killIcon(DrawableIconType type)
{
    // Removing an icon does not create the storage just to find it empty.
    if (m_iconInfo != nullptr)
        m_iconInfo->killIcon(type);
}

// Returns the running animation of a type, making it if the slot is empty. The fallback takes
// precedence over the shared default, but has no effect while an animation is already running. The
// result may be null, and the type must be a real one, because the index is not checked here.
Anim2D* Drawable::iconOf(DrawableIconType type, const Anim2DTemplate* fallback)
{
    DrawableIconInfo& info = *ensureIconInfo();
    // A reference to the slot, so the new animation is stored, and thereby owned, as soon as it is
    // made.
    Anim2D*& icon = info.icons[static_cast<std::size_t>(type)];
    if (icon == nullptr) {
        const Anim2DTemplate* animation = fallback != nullptr ? fallback : iconImages().defaults[type];
        if (animation != nullptr)
            icon = new Anim2D(animation, TheAnim2DCollection);
    }
    return icon;
}

void Drawable::showEmoticon(const AsciiString& name, int32_t durationFrames, uint32_t queuedFrame)
{
    // The old emoticon goes first, so an unknown name also ends the one that was showing.
    killIcon(ICON_EMOTICON);
    const Anim2DTemplate* animation =
        TheAnim2DCollection != nullptr ? TheAnim2DCollection->findTemplateByName(name) : nullptr;
    if (animation == nullptr) {
        logUnknownEmoticon(name);
        return;
    }
    DrawableIconInfo& info = *ensureIconInfo();
    info.icons[ICON_EMOTICON] = new Anim2D(animation, TheAnim2DCollection);
    // Time counts from the frame the request was queued, not from the frame it is handled. Queued
    // at frame 100 for 60 frames, it is kept until 160, still drawn in frame 160 and removed at
    // 161. A negative duration keeps it until another step removes it.
    info.keepTill[ICON_EMOTICON] =
        durationFrames < 0 ? DrawableIconInfo::KEEP_FOREVER : queuedFrame + static_cast<uint32_t>(durationFrames);
}

// ---- Capture after the logic step.

void Drawable::captureObjectState()
{
    // Runs over the object once per capture and copies plain values, so the painters need no
    // access to it. Each painter that uses a value depends on the flag captured with it, such as
    // hasObject or hasBody.
    DrawableIconState& state = m_iconState;
    const Object* object = m_object;
    state.hasObject = object != nullptr;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    state.shroudStatusValid = local != nullptr && object != nullptr;
    state.shroudStatus = state.shroudStatusValid ? object->getShroudedStatus(local->getPlayerIndex()) : 0;
    // The other fields keep their previous values here, so they mean nothing while hasObject is
    // false.
    if (object == nullptr)
        return;

    // The kind bits are looked up by name on the first call and reused afterwards.
    static const KindOfType ignored = KindOfMaskType::bitOf("IGNORED_IN_GUI");
    static const KindOfType noHeal = KindOfMaskType::bitOf("NO_HEAL_ICON");
    static const KindOfType forceAttackable = KindOfMaskType::bitOf("FORCEATTACKABLE");
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");

    const GeometryInfo& geometry = object->getGeometryInfo();
    state.position = *object->getPosition();
    object->getHealthBoxPosition(state.healthBoxPosition);
    state.hasHealthBox = object->getHealthBoxDimensions(state.healthBoxHeight, state.healthBoxWidth);
    state.heightAbovePosition = geometry.getMaxHeightAbovePosition();
    state.boundingSphereRadius = geometry.getBoundingSphereRadius();
    // Reads state.position, so it must come after the position has been copied.
    geometry.centerPosition(state.position, state.geometryCenter);

    const Player* controller = object->getControllingPlayer();
    state.controlledByLocalPlayer = controller != nullptr && controller == local;
    state.playerColor = controller != nullptr ? controller->getPlayerColor() : 0;
    const Team* team = object->getTeam();
    // Decided through the team's controlling player, whereas controlledByLocalPlayer above asks
    // the object itself. The squad number depends on this one, the ammo and passenger pips on the
    // other.
    state.locallyControlled = team != nullptr && local != nullptr && team->getControllingPlayer() == local;
    // The value -1 both means no squad and keeps the search below going. The loop stops at the
    // first match, so an object in squads 2 and 5 shows 2.
    state.groupNumber = -1;
    if (state.locallyControlled && controller != nullptr) {
        std::vector<ObjectID> members;
        for (int32_t squad = 0; squad < 10 && state.groupNumber < 0; ++squad) {
            members.clear();
            if (controller->getHotkeyTeam(squad, members) &&
                std::find(members.begin(), members.end(), object->getID()) != members.end())
                state.groupNumber = squad;
        }
    }
    state.formationId = object->getFormationId();
    state.effectivelyDead = object->isEffectivelyDead();
    state.ignoredInGui = object->hasKindOf(ignored);
    state.noHealIcon = object->hasKindOf(noHeal);
    state.forceAttackable = object->hasKindOf(forceAttackable);
    state.statusBits = object->getStatusBits();

    Weapon* weapon = object->getCurrentWeapon();
    state.hasAmmo = weapon != nullptr;
    state.ammoClipSize =
        weapon != nullptr && weapon->getTemplate() != nullptr ? weapon->getTemplate()->getClipSize() : 0;
    // A reloading weapon counts as empty, which makes paintAmmoPips draw the whole clip with empty
    // pips.
    state.ammoInClip = weapon != nullptr && weapon->getStatus() != RELOADING_CLIP
                           ? static_cast<int32_t>(weapon->getRemainingAmmo())
                           : 0;

    const ContainModuleInterface* contain = object->getContain();
    int32_t pips = 0;
    int32_t full = 0;
    // The two counts are used just when getPipInfo returns true. Otherwise they are stored as 0.
    state.hasPassengerPips = contain != nullptr && contain->getPipInfo(pips, full);
    state.passengerPipCount = state.hasPassengerPips ? pips : 0;
    state.passengerCount = state.hasPassengerPips ? full : 0;
    state.passengerInfantry = 0;
    // A count above zero implies that contain is not null, so the list can be asked for without
    // another test.
    if (state.passengerCount > 0)
        if (const std::list<Object*>* carried = contain->getContainedItemsList())
            for (const Object* passenger : *carried)
                if (passenger != nullptr && passenger->hasKindOf(infantry))
                    ++state.passengerInfantry;

    const BodyModuleInterface* body = object->getBodyModule();
    state.hasBody = body != nullptr;
    // Without a body, health and maximum are 0 and hasBody is false, which keeps the health bar
    // and the heal icon away.
    state.health = body != nullptr ? body->getHealth() : 0.0f;
    state.maxHealth = body != nullptr ? body->getMaxHealth() : 0.0f;
    state.lastHealFrame = body != nullptr ? body->getLastHealingFrame() : 0;

    state.enthusiastic = object->testWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC);
    state.subliminal = object->testWeaponBonusCondition(WEAPONBONUSCONDITION_SUBLIMINAL);
    state.carBomb = object->testWeaponSetFlag(WEAPONSET_FLAG_CARBOMB);

    static const LazyNameKey stickyBombKey("StickyBombUpdate");
    const auto* bomb = dynamic_cast<const StickyBombUpdate*>(object->findModuleByNameKey(stickyBombKey.key()));
    // A bomb module without a target is not treated as an attached bomb.
    state.hasStickyBomb = bomb != nullptr && bomb->getTargetObject() != nullptr;
    state.stickyBombDetonationFrame = state.hasStickyBomb ? bomb->getDieFrame() : 0;
    // A detonation frame of 0 means no timer, which selects the remote bomb icon instead of the
    // countdown.
    state.stickyBombTimed = state.stickyBombDetonationFrame != 0;

    state.disabledForIcon = false;
    for (DisabledType type :
         {DISABLED_HACKED, DISABLED_EMP, DISABLED_PARALYZED, DISABLED_UNDERPOWERED, DISABLED_SUBDUED})
        state.disabledForIcon = state.disabledForIcon || object->isDisabledByType(type);
    // Being held rules this out even when another kind of disabling applies as well. It selects
    // the blue colours of the health bar.
    state.disabledNotHeld = object->isDisabled() && !object->isDisabledByType(DISABLED_HELD);
    state.constructionPercent = object->getConstructionPercent();
    state.hasExperience = object->getExperienceTracker() != nullptr;
    // The level is later used as an index into four badges, so it is forced into 0 to 3.
    state.veterancyLevel = std::clamp(object->getVeterancyLevel(), 0, 3);
}

// ---- The overlay.

std::optional<IRegion2D> Drawable::healthBarRegion() const
{
    if (!m_iconState.hasObject)
        return std::nullopt;
    Coord3D anchor = m_iconState.healthBoxPosition;
    Coord3D offset;
    // The captured position belongs to the last logic step. The offset moves it to where the
    // drawable is rendered in this frame, so the bar does not lag behind a moving model.
    renderInterpolationOffset(&offset);
    anchor.x += offset.x;
    anchor.y += offset.y;
    anchor.z += offset.z;
    ICoord2D screen;
    if (!project(anchor, screen) || !m_iconState.hasHealthBox)
        return std::nullopt;
    const float width = m_iconState.healthBoxWidth / iconZoom();
    IRegion2D region;
    // The bar reaches 45 percent of its width to the left of the point and the rest to the right.
    // With a box width of 100, zoom 2 and screen point (400, 300) the width is 50, x runs from 377
    // to 427 and y from 298 to 301.
    region.lo.x = static_cast<int32_t>(static_cast<float>(screen.x) - width * 0.45f);
    region.hi.x = static_cast<int32_t>(static_cast<float>(region.lo.x) + width);
    region.lo.y = static_cast<int32_t>(static_cast<float>(screen.y) - 1.5f);
    region.hi.y = static_cast<int32_t>(static_cast<float>(region.lo.y) + 3.0f);
    return region;
}

void Drawable::paintIconsAndBars()
{
    if (TheGameLogic != nullptr && !TheGameLogic->isDrawIconUIEnabled())
        return;
    if (TheScriptEngine != nullptr && TheScriptEngine->isScreenFadeActive())
        return;
    // Worked out once, so the icons of one frame line up with the same bar.
    const std::optional<IRegion2D> region = healthBarRegion();
    if (!m_iconState.hasObject)
        return;
    paintHealthBar(region);
    paintEmoticon(region);
    paintCaption();
    paintConstructionText();
    // A dead or hidden object still gets the four elements above, subject to their own tests, but
    // none of those below.
    if (m_iconState.effectivelyDead || m_iconState.ignoredInGui)
        return;
    paintHealIcon(region);
    paintBombIcons(region);
    if (m_selected && m_iconState.locallyControlled && TheGameClient != nullptr) {
        const bool inSquad = m_iconState.groupNumber >= 0 && m_iconState.groupNumber <= 9;
        if (!inSquad)
            m_groupNumberString = nullptr;
        // A formation without a squad is registered as well, since paintGroupNumber also draws the
        // formation letter.
        if (inSquad || m_iconState.formationId != 0)
            TheGameClient->addGroupNumberDrawable(this);
    }
    paintMoraleIcon(region);
    paintDisabledIcon(region);
    paintAmmoPips(region);
    paintContainerPips(region);
    paintVeteranBadge();
}

void Drawable::paintHealthBar(const std::optional<IRegion2D>& region)
{
    const DrawableIconState& state = m_iconState;
    // A maximum of 0 must be ruled out before the division below. Force-attackable objects show no
    // bar even when selected.
    if (!region || !showsBars(*this) || state.forceAttackable || !state.hasBody || state.health == 0.0f ||
        state.maxHealth == 0.0f || TheDisplay == nullptr)
        return;
    const float ratio = state.health / state.maxHealth;
    uint32_t fill = 0;
    uint32_t outline = 0;
    const bool underConstruction = (state.statusBits & objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION)) != 0;
    if (underConstruction || state.disabledNotHeld) {
        // Blue stays fixed while green follows health. At half health the fill is 0xFF007FFF, and
        // the outline, scaled by 128, is 0xFF004080.
        fill = 0xFF000000u | (static_cast<uint32_t>(static_cast<int32_t>(ratio * 255.0f)) & 0xFFu) << 8 | 0xFFu;
        outline = 0xFF000000u | (static_cast<uint32_t>(static_cast<int32_t>(ratio * 128.0f)) & 0xFFu) << 8 | 0x80u;
    } else {
        float red = 1.0f;
        float green = 1.0f;
        // Runs from red over yellow to green. At a ratio of 0.25 red is 1 and green 0.5, at 0.5
        // both are 1, and at 0.75 red is 0.5 and green 1.
        if (ratio < 0.5f)
            green = 1.0f - (0.5f - ratio) * 2.0f;
        else
            red = 1.0f - (ratio - 0.5f) * 2.0f;
        // The outline is the same colour at half brightness, taken before the damage state shifts
        // the fill.
        outline = opaque(red * 0.5f, green * 0.5f, 0.0f);
        static const int32_t damaged = ModelConditionFlags::bitOf("DAMAGED");
        static const int32_t reallyDamaged = ModelConditionFlags::bitOf("REALLYDAMAGED");
        float fillRed = red;
        float fillGreen = green;
        // The model's damage state pushes the fill further: really damaged towards red, undamaged
        // towards green, and damaged leaves it as it is. An undamaged model at ratio 0.75 gets red
        // 0.25 and green 1. Really damaged is tested first and wins if both conditions are set.
        if (m_conditions.test(reallyDamaged)) {
            fillRed = (red + 1.0f) * 0.5f;
            fillGreen = green * 0.5f;
        } else if (!m_conditions.test(damaged)) {
            fillRed = red * 0.5f;
            fillGreen = (green + 1.0f) * 0.5f;
        }
        fill = opaque(fillRed, fillGreen, 0.0f);
    }
    const int32_t width = region->hi.x - region->lo.x;
    // At least 3 pixels, so that one row is left for the fill inside the outline.
    const int32_t height = std::max(region->hi.y - region->lo.y, 3);
    TheDisplay->drawOpenRect(region->lo.x, region->lo.y, width, height, 1.0f, outline);
    // The fill lies within the one-pixel outline and is scaled by health: 50 pixels at ratio 0.5
    // give 48 * 0.5 = 24.
    TheDisplay->drawFillRect(region->lo.x + 1, region->lo.y + 1,
                             static_cast<int32_t>(static_cast<float>(width - 2) * ratio), height - 2, fill);
}

void Drawable::paintEmoticon(const std::optional<IRegion2D>& region)
{
    Anim2D* emoticon = m_iconInfo != nullptr ? m_iconInfo->icons[ICON_EMOTICON] : nullptr;
    if (emoticon == nullptr)
        return;
    // Without a rectangle the emoticon is deleted, not just skipped, so one that leaves the view
    // does not come back. The comparison is strict, so the keep frame itself is still drawn.
    if (!region || m_iconInfo->keepTill[ICON_EMOTICON] < logicNow()) {
        killIcon(ICON_EMOTICON);
        return;
    }
    const auto width = static_cast<int32_t>(emoticon->currentImageWidth());
    const auto height = static_cast<int32_t>(emoticon->currentImageHeight());
    // Centred on the bar. A 20 pixel image over a bar from 377 to 427 starts at 25 + 377 - 10 =
    // 392, with its lower edge on the bar's lower edge.
    const int32_t x = static_cast<int32_t>(static_cast<float>(region->hi.x - region->lo.x) * 0.5f +
                                           static_cast<float>(region->lo.x) - static_cast<float>(width) * 0.5f);
    emoticon->drawInRect(x, region->hi.y - height, width, height);
}

void Drawable::paintCaption()
{
    if (m_captionDisplayString == nullptr || TheDisplay == nullptr)
        return;
    ICoord2D screen;
    if (!project(m_iconState.geometryCenter, screen))
        return;
    int32_t width = 0;
    int32_t height = 0;
    m_captionDisplayString->getSize(&width, &height);
    const int32_t x = screen.x - width / 2;
    // The backing and its frame are one pixel larger than the text on each side. They are drawn
    // first, because the text has to lie on top.
    TheDisplay->drawFillRect(x - 1, screen.y - 1, width + 2, height + 2, 0x7D000000u);
    TheDisplay->drawOpenRect(x - 1, screen.y - 1, width + 2, height + 2, 1.0f, 0xFF141414u);
    m_captionDisplayString->draw(x, screen.y, CAPTION_COLOR, 0xFF000000u);
}

void Drawable::paintConstructionText()
{
    const uint64_t bits = m_iconState.statusBits;
    // A building that is being sold shows no percentage even if its construction flag is still
    // set.
    const bool building = (bits & objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION)) != 0 &&
                          (bits & objectStatusBit(OBJECT_STATUS_SOLD)) == 0;
    if (!building) {
        // This string belongs to the drawable, so it goes back to the manager when construction
        // ends. The pointer is cleared in either case.
        if (m_constructionString != nullptr && TheDisplayStringManager != nullptr)
            TheDisplayStringManager->freeDisplayString(m_constructionString);
        m_constructionString = nullptr;
        // No construction percentage equals -1, so the next construction is certain to set its
        // text.
        m_lastConstructionPercent = -1.0f;
        return;
    }
    if (m_constructionString == nullptr) {
        m_constructionString = newCaptionFontString();
        if (m_constructionString == nullptr)
            return; // no text without display strings
        m_lastConstructionPercent = -1.0f;
    }
    // The text is formatted again just when the percentage has changed, not in every rendered
    // frame.
    if (m_iconState.constructionPercent != m_lastConstructionPercent) {
        const UnicodeString label =
            TheGameText != nullptr ? TheGameText->lookUp("CONTROLBAR:UnderConstructionDesc") : UnicodeString();
        UnicodeString text;
        // The looked-up label is itself the format string, so a translation must keep a conversion
        // that fits one floating-point value.
        text.format(label.str(), m_iconState.constructionPercent);
        m_constructionString->setText(text);
        m_lastConstructionPercent = m_iconState.constructionPercent;
    }
    ICoord2D screen;
    if (!project(m_iconState.geometryCenter, screen) || screen.x <= 0)
        return;
    m_constructionString->draw(screen.x - m_constructionString->getWidth() / 2, screen.y, 0xFFFFFFFFu, 0xFF000000u);
}

void Drawable::paintHealIcon(const std::optional<IRegion2D>& region)
{
    const DrawableIconState& state = m_iconState;
    if (state.noHealIcon || (state.statusBits & objectStatusBit(OBJECT_STATUS_SOLD)) != 0)
        return;
    DrawableIconType type = ICON_DEFAULT_HEAL;
    // The first matching kind wins, so a template that is both a structure and a vehicle uses the
    // structure icon.
    if (templateIsKindOf(*this, "STRUCTURE"))
        type = ICON_STRUCTURE_HEAL;
    else if (templateIsKindOf(*this, "VEHICLE"))
        type = ICON_VEHICLE_HEAL;
    const uint32_t now = logicNow();
    // A unit healed at frame 1000 shows the icon up to frame 1090. The test on now is needed
    // because a last heal frame of 0 would otherwise look recent: at frame 50 the difference is
    // just 50. Full health hides the icon at once.
    const bool shown = state.hasBody && state.health != state.maxHealth && now > HEAL_ICON_FRAMES &&
                       now - state.lastHealFrame <= HEAL_ICON_FRAMES;
    if (!shown) {
        killIcon(type);
        return;
    }
    // Off the view the animation is kept, so it does not begin again when the unit returns.
    if (!region)
        return;
    Anim2D* icon = iconOf(type);
    if (icon == nullptr)
        return;
    const auto width = static_cast<int32_t>(icon->currentImageWidth());
    const auto height = static_cast<int32_t>(icon->currentImageHeight());
    // Centred at three quarters of the bar and standing on its upper edge. The disabled icon uses
    // the left end of the same row.
    const int32_t x = static_cast<int32_t>(static_cast<float>(region->hi.x - region->lo.x) * 0.75f +
                                           static_cast<float>(region->lo.x) - static_cast<float>(width) * 0.5f);
    icon->drawInRect(x, region->lo.y - height, width, height);
}

// Handles the car bomb, the remote bomb and the timed bomb in turn, then sweeps the two sticky
// bomb slots. Those expire by keep frame: a slot that was not drawn and renewed lately is emptied
// at the end.
void Drawable::paintBombIcons(const std::optional<IRegion2D>& region)
{
    const DrawableIconState& state = m_iconState;
    const uint32_t now = logicNow();
    // Players other than the controller get no hint that the vehicle is a car bomb.
    if (state.carBomb && state.controlledByLocalPlayer) {
        Anim2D* icon = iconOf(ICON_CARBOMB);
        if (icon != nullptr && region) {
            const IconRect rect = bombIconRect(*region, 0.5f, *icon);
            icon->drawInRect(rect.x, rect.y, rect.width, rect.height);
            // The sweep below does not look at this slot. The icon goes when the condition above
            // fails.
            m_iconInfo->keepTill[ICON_CARBOMB] = DrawableIconInfo::KEEP_FOREVER;
        }
    } else {
        killIcon(ICON_CARBOMB);
    }

    if (state.hasStickyBomb && !state.stickyBombTimed) {
        Anim2D* icon = iconOf(ICON_BOMB_REMOTE);
        if (icon != nullptr && region) {
            const IconRect rect = bombIconRect(*region, 0.65f, *icon);
            icon->drawInRect(rect.x, rect.y, rect.width, rect.height);
            // Drawn at frame 100 it is kept until 101, so repeated rendering of frame 100 leaves
            // it alone. At frame 101 it is either drawn and renewed before the sweep or removed by
            // it. Off the view nothing renews it.
            m_iconInfo->keepTill[ICON_BOMB_REMOTE] = now + 1;
        }
    } else if (state.hasStickyBomb) {
        DrawableIconInfo& info = *ensureIconInfo();
        const Anim2DTemplate* timed = iconImages().defaults[ICON_BOMB_TIMED];
        const Anim2DTemplate* remote = iconImages().defaults[ICON_BOMB_REMOTE];
        // Done when the countdown is first made. Afterwards the animation runs by itself and is
        // not set again from the detonation frame.
        if (info.icons[ICON_BOMB_TIMED] == nullptr && timed != nullptr && remote != nullptr &&
            timed->getNumFrames() > 0) {
            // The slot is overwritten next, so an animation left in it would leak. Making both
            // anew also starts them together.
            info.killIcon(ICON_BOMB_REMOTE);
            info.icons[ICON_BOMB_REMOTE] = new Anim2D(remote, TheAnim2DCollection);
            Anim2D* countdown = info.icons[ICON_BOMB_TIMED] = new Anim2D(timed, TheAnim2DCollection);
            // A detonation frame already passed counts as no seconds left.
            const int64_t framesLeft = std::max<int64_t>(int64_t{state.stickyBombDetonationFrame} - now, 0);
            // Rounded up, so a started second counts in full: 290 frames left are about 9.67
            // seconds and become 10.
            const auto seconds = static_cast<uint32_t>(std::ceil(static_cast<float>(framesLeft) * SECONDS_PER_FRAME));
            const uint32_t last = timed->getNumFrames() - 1u;
            // The animation's last image stands for no seconds left. With 21 images and 10 seconds
            // the countdown starts at image 20 - 10 = 10. More than 20 seconds start it at image
            // 0, because the subtraction is limited and cannot wrap below zero.
            countdown->setMinFrame(static_cast<uint16_t>(last - std::min(last, seconds)));
            countdown->restart();
        }
        Anim2D* countdown = info.icons[ICON_BOMB_TIMED];
        if (region && countdown != nullptr) {
            // The remote bomb under the countdown, both in the countdown's rectangle.
            const IconRect rect = bombIconRect(*region, 0.65f, *countdown);
            if (Anim2D* underneath = info.icons[ICON_BOMB_REMOTE])
                underneath->drawInRect(rect.x, rect.y, rect.width, rect.height);
            countdown->drawInRect(rect.x, rect.y, rect.width, rect.height);
            info.keepTill[ICON_BOMB_TIMED] = now + 1;
            info.keepTill[ICON_BOMB_REMOTE] = now + 1;
        }
    }
    // Comes after the drawing, because it has to see the keep frames renewed above. An expired or
    // never drawn slot holds a value not above now and is emptied.
    if (m_iconInfo != nullptr) {
        if (m_iconInfo->keepTill[ICON_BOMB_TIMED] <= now)
            m_iconInfo->killIcon(ICON_BOMB_TIMED);
        if (m_iconInfo->keepTill[ICON_BOMB_REMOTE] <= now)
            m_iconInfo->killIcon(ICON_BOMB_REMOTE);
    }
}

void Drawable::paintMoraleIcon(const std::optional<IRegion2D>& region)
{
    // Both variants are removed, because either may be running from before. While enthusiasm
    // lasts, a change of variant just draws the other slot and leaves the first one in place.
    if (!m_iconState.enthusiastic || !region) {
        killIcon(ICON_ENTHUSIASTIC);
        killIcon(ICON_ENTHUSIASTIC_SUBLIMINAL);
        return;
    }
    Anim2D* icon = iconOf(m_iconState.subliminal ? ICON_ENTHUSIASTIC_SUBLIMINAL : ICON_ENTHUSIASTIC);
    if (icon == nullptr)
        return;
    // Infantry and other small units get half size, vehicles three quarters, structures and huge
    // vehicles full size. HUGE_VEHICLE is tested before VEHICLE, so a unit of both kinds is drawn
    // at full size.
    float scale = 0.5f;
    if (templateIsKindOf(*this, "STRUCTURE") || templateIsKindOf(*this, "HUGE_VEHICLE"))
        scale = 1.0f;
    else if (templateIsKindOf(*this, "VEHICLE"))
        scale = 0.75f;
    const auto width = static_cast<int32_t>(static_cast<float>(icon->currentImageWidth()) * scale);
    const auto height = static_cast<int32_t>(static_cast<float>(icon->currentImageHeight()) * scale);
    // Centred at a quarter of the bar and a quarter of its own height below it: a 32 pixel image
    // on a vehicle is 24 high and starts 6 pixels under the lower edge.
    icon->drawInRect(static_cast<int32_t>(static_cast<float>(region->hi.x - region->lo.x) * 0.25f +
                                          static_cast<float>(region->lo.x) - static_cast<float>(width) * 0.5f),
                     static_cast<int32_t>(static_cast<float>(height) * 0.25f + static_cast<float>(region->hi.y)), width,
                     height);
}

void Drawable::paintDisabledIcon(const std::optional<IRegion2D>& region)
{
    if (!m_iconState.disabledForIcon) {
        killIcon(ICON_DISABLED);
        return;
    }
    Anim2D* icon = iconOf(ICON_DISABLED);
    // The animation is made even when there is nowhere to draw it and is kept until the disabling
    // ends.
    if (icon == nullptr || !region)
        return;
    const auto width = static_cast<int32_t>(icon->currentImageWidth());
    const auto height = static_cast<int32_t>(icon->currentImageHeight());
    icon->drawInRect(region->lo.x, region->lo.y - height, width, height);
}

void Drawable::paintAmmoPips(const std::optional<IRegion2D>& region)
{
    const DrawableIconState& state = m_iconState;
    const IconImages& images = iconImages();
    // showsBars has to pass before the global data is read below without a test of its own.
    if (!region || !showsBars(*this) || !state.controlledByLocalPlayer || !state.hasAmmo ||
        images.ammoFull == nullptr || images.ammoEmpty == nullptr || TheDisplay == nullptr)
        return;
    Coord3D offset;
    renderInterpolationOffset(&offset);
    const Coord3D& world = TheWritableGlobalData->ammoPipWorldOffset;
    // The anchor is the top of the object at its rendered position plus a configured world offset.
    // It decides visibility and height, while x comes from the left end of the health bar.
    const Coord3D anchor{state.position.x + offset.x + world.x, state.position.y + offset.y + world.y,
                         state.position.z + offset.z + world.z + state.heightAbovePosition};
    ICoord2D screen;
    if (!project(anchor, screen))
        return;
    int32_t x = region->lo.x;
    const int32_t y =
        static_cast<int32_t>(TheWritableGlobalData->ammoPipScreenOffset.y * state.boundingSphereRadius) + screen.y;
    // Both pip images are drawn at the size of the empty one, so the row keeps an even spacing.
    const int32_t width = images.ammoEmpty->getImageSize().x;
    const int32_t height = images.ammoEmpty->getImageSize().y;
    // A clip of 5 with 3 rounds left draws three full pips and two empty ones. A clip size of 0
    // draws none.
    for (int32_t i = 0; i < state.ammoClipSize; ++i) {
        TheDisplay->drawImage(i < state.ammoInClip ? images.ammoFull : images.ammoEmpty, x, y + 1, x + width,
                              y + 1 + height, 0xFFFFFFFFu, DRAW_IMAGE_ALPHA);
        x += width + 1;
    }
}

void Drawable::paintContainerPips(const std::optional<IRegion2D>& region)
{
    const DrawableIconState& state = m_iconState;
    const IconImages& images = iconImages();
    // An empty transport shows no pips at all, not a row of empty ones.
    if (!region || !showsBars(*this) || !state.controlledByLocalPlayer || !state.hasPassengerPips ||
        state.passengerCount == 0 || TheDisplay == nullptr)
        return;
    Coord3D offset;
    renderInterpolationOffset(&offset);
    const Coord3D& world = TheWritableGlobalData->containerPipWorldOffset;
    const Coord3D anchor{state.position.x + offset.x + world.x, state.position.y + offset.y + world.y,
                         state.position.z + offset.z + world.z + state.heightAbovePosition};
    ICoord2D screen;
    // Checks the pip count too, since the row is pointless without one, and needs the empty image
    // for its size.
    if (!project(anchor, screen) || state.passengerPipCount <= 0 || images.pipEmpty == nullptr)
        return;
    int32_t x = region->lo.x;
    const int32_t y =
        static_cast<int32_t>(TheWritableGlobalData->containerPipScreenOffset.y * state.boundingSphereRadius) + screen.y;
    const int32_t width = images.pipEmpty->getImageSize().x;
    const int32_t height = images.pipEmpty->getImageSize().y;
    for (int32_t i = 0; i < state.passengerPipCount; ++i) {
        // The infantry count comes first in the row. With 8 pips, 5 passengers and 3 infantry
        // there are three green pips, two blue ones and three empty ones.
        if (i < state.passengerCount)
            TheDisplay->drawImage(images.pipFull, x, y, x + width, y + height,
                                  i < state.passengerInfantry ? 0xFF00FF00u : 0xFF0000FFu, DRAW_IMAGE_ALPHA);
        else
            TheDisplay->drawImage(images.pipEmpty, x, y + 1, x + width, y + 1 + height, 0xFFFFFFFFu, DRAW_IMAGE_ALPHA);
        x += width + 1;
    }
}

void Drawable::paintVeteranBadge()
{
    const DrawableIconState& state = m_iconState;
    if (!state.hasExperience || state.veterancyLevel < 0 || state.veterancyLevel > 3 || TheDisplay == nullptr)
        return;
    const Image* badge = iconImages().veteranBadges[state.veterancyLevel];
    ICoord2D screen;
    // Level 0 has no image and ends here.
    if (badge == nullptr || !project(state.healthBoxPosition, screen) || !state.hasHealthBox)
        return;
    // With a box width of 100, zoom 1 and screen x 400 the result is 65 + 400 = 465, just right of
    // the bar, which ends at 455. Dividing by the zoom keeps the badge next to the bar when both
    // shrink.
    const int32_t x =
        static_cast<int32_t>((1.3f / iconZoom()) * state.healthBoxWidth * 0.5f + static_cast<float>(screen.x));
    const ICoord2D& size = badge->getImageSize();
    TheDisplay->drawImage(badge, x + 1, screen.y + 1, x + 1 + size.x, screen.y + 1 + size.y, 0xFFFFFFFFu,
                          DRAW_IMAGE_ALPHA);
}

void Drawable::paintGroupNumber()
{
    // Computed again, because this method takes no rectangle and is not called from
    // paintIconsAndBars.
    const std::optional<IRegion2D> region = healthBarRegion();
    const DrawGroupInfo* look = TheDrawGroupInfo;
    if (!region || look == nullptr || TheDisplayStringManager == nullptr)
        return;
    const DrawableIconState& state = m_iconState;
    // The settings choose between the owner's colour and a fixed one, and the squad number and
    // formation letter share it.
    const Color colour = look->usePlayerColor ? state.playerColor : look->colorForText;
    const int32_t width = region->hi.x - region->lo.x;
    if (state.groupNumber >= 0 && state.groupNumber <= 9) {
        // The horizontal position is either a pixel offset from the bar's left end or a fraction
        // of its width: 0.5 on a 50 pixel bar starting at 377 gives 402.
        const int32_t x = look->positionX.isPixels
                              ? region->lo.x + look->positionX.pixels
                              : static_cast<int32_t>(static_cast<float>(width) * look->positionX.fraction +
                                                     static_cast<float>(region->lo.x));
        const int32_t y = look->positionY.isPixels
                              ? region->lo.y + look->positionY.pixels
                              : static_cast<int32_t>(static_cast<float>(width) * look->positionY.fraction +
                                                     static_cast<float>(region->lo.y));
        // The string comes from the manager by number, so it must not be freed or changed through
        // this drawable.
        m_groupNumberString = TheDisplayStringManager->groupNumberString(state.groupNumber);
        if (m_groupNumberString != nullptr)
            m_groupNumberString->draw(x, y, colour, look->colorForTextDropShadow, look->dropShadowOffsetX,
                                      look->dropShadowOffsetY);
    }
    // Independent of the squad number, so both can appear. The letter uses the veteran badge's
    // formula and stands 10 pixels further right.
    if (state.formationId != 0) {
        ICoord2D screen;
        DisplayString* label = TheDisplayStringManager->formationLetterString();
        if (label != nullptr && project(state.healthBoxPosition, screen) && state.hasHealthBox)
            label->draw(static_cast<int32_t>((1.3f / iconZoom()) * state.healthBoxWidth * 0.5f + 10.0f +
                                             static_cast<float>(screen.x)),
                        screen.y, colour, look->colorForTextDropShadow, look->dropShadowOffsetX,
                        look->dropShadowOffsetY);
    }
}
