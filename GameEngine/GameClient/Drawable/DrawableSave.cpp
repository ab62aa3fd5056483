// The drawable's save, version 7. Layout, in order (v: the version in hand):
//  drawable id; model conditions (v >= 2); position and facing (3 <= v < 5) or the transform
//  (v >= 5); selection-flash and colour-tint envelopes (a bool each, then the envelope); decal type
//  (4 raw bytes); explicit, stealth and effective stealth opacity, decal fade target, step and
//  opacity; the bound object's id; status, tint status, previous tint status; fade mode (4 raw
//  bytes), fade frame and length; the client physics (a bool, then 17 reals and 2 ints; the
//  oscillator phases are not kept); the module lists; stealth look (4 raw bytes); flash count and
//  colour; hidden, hidden by stealth; detected glow; the extra transform (identity flag, 48 raw
//  bytes) and instance scale; a reserved object id; model conditions (v < 2); expiration frame; the
//  icons (a byte count, then per icon its type name, keep frame, animation name and animation);
//  the ambient switch (v >= 4), the script's ambient switch (v >= 6) and the custom ambient sound
//  (v >= 7: a bool, a marker bool, the base event name and the description's overrides).
//
// Loads refuse what they cannot hold: a drawable id of 0 or at or above 2^24, a bound object id
// that is not the object's, an icon or animation name that names nothing, a count past the bytes
// left, or a module-list count other than 2 are SAVE_CODE_INVALID_DATA; a real that is not finite,
// a decal type, fade mode or stealth look outside its names are XFER_STATUS_BAD_VALUE.
#include "GameEngine/GameClient/Drawable/Drawable.h"

#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/BitNamesXfer.h"
#include "GameEngine/Common/Thing/ModuleListXfer.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <memory>

namespace {

constexpr XferVersion DRAWABLE_SAVE_VERSION = 7;

void finiteOrRefuse(float value)
{
    if (!std::isfinite(value))
        throw XFER_STATUS_BAD_VALUE;
}

// A real that a load refuses when it is not finite.
void xferFiniteReal(Xfer& xfer, float& value)
{
    xfer.xferReal(value);
    if (xfer.mode() == XFER_MODE_LOAD)
        finiteOrRefuse(value);
}

// A 32-bit enumeration as raw bytes; a loaded value outside [0, last] is refused.
void xferRawEnum(Xfer& xfer, int32_t& value, int32_t last)
{
    xfer.xferUser(&value, 4);
    if (xfer.mode() == XFER_MODE_LOAD && (value < 0 || value > last))
        throw XFER_STATUS_BAD_VALUE;
}

// A count read from a save must fit in the bytes left at `bytesEach` bytes at least per entry.
void countFits(const Xfer& xfer, int64_t count, int64_t bytesEach)
{
    const int64_t left = xfer.bytesLeftToRead();
    if (count < 0 || (left >= 0 && count * bytesEach > left))
        throw SAVE_CODE_INVALID_DATA;
}

} // namespace

void Drawable::xfer(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (loading && m_ambientSound != nullptr) {
        if (TheAudio != nullptr)
            TheAudio->killEventImmediately(m_ambientSound->m_event.getPlayingHandle());
        delete m_ambientSound;
        m_ambientSound = nullptr;
    }

    XferVersion version = DRAWABLE_SAVE_VERSION;
    xfer.xferVersion(version, DRAWABLE_SAVE_VERSION);

    DrawableID id = m_id;
    xfer.xferDrawableID(id);
    if (loading) {
        if (id == INVALID_DRAWABLE_ID || id >= GameClient::DRAWABLE_ID_LIMIT)
            throw SAVE_CODE_INVALID_DATA;
        if (TheGameClient != nullptr)
            TheGameClient->claimDrawableId(this, id);
        else
            setDrawableId(id);
    }

    if (version >= 2) {
        ModelConditionFlags conditions = m_conditions;
        xferModelConditionFlags(conditions, xfer);
        if (loading)
            replaceModelConditionBits(conditions, true);
    }

    if (version >= 3 && version < 5) {
        Coord3D position = *getPosition();
        float facing = getOrientation();
        xfer.xferCoord3D(position);
        xfer.xferReal(facing);
        if (loading) {
            for (float value : {position.x, position.y, position.z, facing})
                finiteOrRefuse(value);
            setPosition(position);
            setFacingAngle(facing);
        }
    } else if (version >= 5) {
        Matrix3D transform = *getTransform();
        xfer.xferMatrix3D(transform);
        if (loading)
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    finiteOrRefuse(transform[row][column]);
        setTransform(transform);
    }

    for (std::unique_ptr<TintEnvelope>* envelope : {&m_selectionFlashEnvelope, &m_colorTintEnvelope}) {
        bool present = *envelope != nullptr;
        xfer.xferBool(present);
        if (!present)
            continue;
        if (loading && *envelope == nullptr)
            *envelope = std::make_unique<TintEnvelope>();
        xfer.xferSnapshot(envelope->get());
    }

    int32_t decal = m_decalType;
    xferRawEnum(xfer, decal, TERRAIN_DECAL_SHADOW_TEXTURE);
    if (loading)
        setDecalType(decal);

    for (float* value : {&m_explicitOpacity, &m_stealthOpacity, &m_effectiveStealthOpacity, &m_decalFadeTarget,
                         &m_decalFadeStep, &m_decalOpacity})
        xferFiniteReal(xfer, *value);

    ObjectID boundId = m_object != nullptr ? m_object->getID() : INVALID_ID;
    xfer.xferObjectID(boundId);
    if (loading && boundId != (m_object != nullptr ? m_object->getID() : INVALID_ID))
        throw SAVE_CODE_INVALID_DATA;

    xfer.xferUnsignedInt(m_status);
    xfer.xferUnsignedInt(m_tintStatus);
    xfer.xferUnsignedInt(m_previousTintStatus);
    int32_t fadeMode = m_fadeMode;
    xferRawEnum(xfer, fadeMode, FADE_OUT);
    m_fadeMode = fadeMode;
    xfer.xferUnsignedInt(m_fadeFrame);
    xfer.xferUnsignedInt(m_fadeLength);

    bool hasLocoInfo = m_locoInfo != nullptr;
    xfer.xferBool(hasLocoInfo);
    if (hasLocoInfo) {
        DrawableLocoInfo& info = ensureLocoInfo();
        for (float* value :
             {&info.pitch, &info.pitchRate, &info.roll, &info.rollRate, &info.yaw, &info.accelerationPitch,
              &info.accelerationPitchRate, &info.accelerationRoll, &info.accelerationRollRate, &info.bumpVelocity,
              &info.bumpHeight, &info.wobbleDirection, &info.frontLeftWheel, &info.frontRightWheel, &info.rearLeftWheel,
              &info.rearRightWheel, &info.frontWheelAngle})
            xferFiniteReal(xfer, *value);
        xfer.xferInt(info.airborneFrames);
        xfer.xferInt(info.previousAirborneFrames);
    }

    xferDrawModules(xfer);

    int32_t look = m_stealthLook;
    xferRawEnum(xfer, look, STEALTHLOOK_INVISIBLE);
    m_stealthLook = look;
    xfer.xferInt(m_flashCount);
    xfer.xferColor(m_flashColor);
    xfer.xferBool(m_hidden);
    xfer.xferBool(m_hiddenByStealth);
    xferFiniteReal(xfer, m_detectedGlow);
    xfer.xferBool(m_instanceIsIdentity);
    float extra[12];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            extra[row * 4 + column] = m_instance[row][column];
    xfer.xferUser(extra, sizeof(extra));
    if (loading) {
        for (int i = 0; i < 12; ++i) {
            finiteOrRefuse(extra[i]);
            m_instance[i / 4][i % 4] = extra[i];
        }
    }
    xferFiniteReal(xfer, m_instanceScale);
    ObjectID reserved = INVALID_ID; // kept for the layout; nothing uses it
    xfer.xferObjectID(reserved);

    if (version < 2) {
        ModelConditionFlags conditions = m_conditions;
        xferModelConditionFlags(conditions, xfer);
        if (loading)
            replaceModelConditionBits(conditions, true);
    }
    xfer.xferUnsignedInt(m_expirationFrame);
    xferIcons(xfer);

    if (loading) {
        // The stealth update sets the look again from the object.
        m_stealthLook = STEALTHLOOK_NONE;
        if (m_hidden || m_hiddenByStealth)
            applyHiddenState();
    }
    if (xfer.mode() != XFER_MODE_SAVE)
        m_conditionsDirty = true;
    if (loading)
        silenceAmbientSound();

    if (version >= 4)
        xfer.xferBool(m_ambientSoundEnabled);
    if (version >= 6)
        xfer.xferBool(m_ambientSoundEnabledByScript);
    if (version >= 7)
        xferCustomAmbientSound(xfer);
}

void Drawable::xferIcons(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    uint8_t count = 0;
    if (!loading && m_iconInfo != nullptr)
        for (const Anim2D* icon : m_iconInfo->icons)
            if (icon != nullptr)
                ++count;
    xfer.xferUnsignedByte(count);

    if (!loading) {
        if (m_iconInfo == nullptr)
            return;
        for (int32_t type = 0; type < ICON_TYPE_COUNT; ++type) {
            Anim2D* icon = m_iconInfo->icons[static_cast<std::size_t>(type)];
            if (icon == nullptr)
                continue;
            AsciiString name(DrawableIconTypeNames[type]);
            xfer.xferAsciiString(name);
            xfer.xferUnsignedInt(m_iconInfo->keepTill[static_cast<std::size_t>(type)]);
            AsciiString animation =
                icon->animationTemplate() != nullptr ? icon->animationTemplate()->getName() : AsciiString();
            xfer.xferAsciiString(animation);
            xfer.xferSnapshot(icon);
        }
        return;
    }

    if (m_iconInfo != nullptr)
        m_iconInfo->clear();
    if (count > ICON_TYPE_COUNT)
        throw SAVE_CODE_INVALID_DATA;
    if (count == 0)
        return;
    countFits(xfer, count, 6); // two length bytes and the keep frame at least
    DrawableIconInfo* info = ensureIconInfo();
    for (uint8_t i = 0; i < count; ++i) {
        AsciiString name;
        xfer.xferAsciiString(name);
        const DrawableIconType type = drawableIconTypeFromName(name);
        if (type == ICON_INVALID)
            throw SAVE_CODE_INVALID_DATA;
        const auto index = static_cast<std::size_t>(type);
        xfer.xferUnsignedInt(info->keepTill[index]);
        AsciiString animationName;
        xfer.xferAsciiString(animationName);
        const Anim2DTemplate* animation =
            TheAnim2DCollection != nullptr ? TheAnim2DCollection->findTemplateByName(animationName) : nullptr;
        if (animation == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        delete info->icons[index];
        info->icons[index] = new Anim2D(animation, TheAnim2DCollection);
        try {
            xfer.xferSnapshot(info->icons[index]);
        } catch (...) {
            info->killIcon(type); // a refused animation is not kept
            throw;
        }
    }
}

void Drawable::xferCustomAmbientSound(Xfer& xfer)
{
    bool present = m_customAmbientSound != nullptr;
    xfer.xferBool(present);
    if (!present)
        return;
    bool isMarker = m_customAmbientSound == noAmbientSoundMarker();
    xfer.xferBool(isMarker);
    if (xfer.mode() != XFER_MODE_LOAD) {
        if (isMarker)
            return;
        AsciiString base = m_customAmbientSound->baseEventName();
        xfer.xferAsciiString(base);
        m_customAmbientSound->xferOverrides(xfer);
        return;
    }
    if (isMarker) {
        setCustomAmbientSoundNone();
        return;
    }
    AsciiString base;
    xfer.xferAsciiString(base);
    const AudioEventInfo* found = TheAudio != nullptr ? TheAudio->findEventInfo(base) : nullptr;
    auto description =
        found != nullptr ? std::make_unique<DynamicAudioEventInfo>(*found) : std::make_unique<DynamicAudioEventInfo>();
    nameCustomAmbientInfo(*description);
    description->xferOverrides(xfer);
    if (found == nullptr)
        return; // read only to stay in step with the file: the template's sound plays
    AudioEventInfo& registered = TheAudio->addEventInfo(std::move(description));
    clearCustomAmbientSound(false);
    m_customAmbientSound = registered.asDynamic();
}

void Drawable::xferDrawModules(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    if (xfer.mode() == XFER_MODE_SAVE)
        pushConditionsIfDirty();
    uint16_t lists = 2;
    xfer.xferUnsignedShort(lists);
    if (lists != 2)
        throw SAVE_CODE_INVALID_DATA;
    xferModulesByTag(xfer, m_drawModules.data(), m_drawModules.size() - 1);
    const std::size_t updates = m_clientUpdateModules.empty() ? 0 : m_clientUpdateModules.size() - 1;
    xferModulesByTag(xfer, m_clientUpdateModules.data(), updates);
}

void Drawable::loadPostProcess()
{
    if (m_object != nullptr)
        setTransform(*m_object->getTransformMatrix());
    if (m_ambientSoundEnabled && m_ambientSoundEnabledByScript)
        startAmbientSound(true);
    else
        silenceAmbientSound();
}
