// The weapon side of the model draw: launch, pristine and current bones, barrel counts, fire
// effects, recoil and muzzle flashes, projectiles shown per shot left, turret and pitch bones.
// The bone data comes from the condition states' resolution in the module data, so launch
// transforms equal the bone source's on every machine.

#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Numbered bone names carry two digits, so the searches below stop after "prefix99".
constexpr int32_t LAST_NUMBERED_BONE = 99;

Matrix3D zRotation(float angle)
{
    Matrix3D turn;
    turn.Set_Z_Rotation(angle, Vector3(0.0f, 0.0f, 0.0f));
    return turn;
}

Matrix3D yRotation(float angle)
{
    // Rotate_Y turns the matrix it is called on, so this relies on a new Matrix3D starting as the
    // identity.
    Matrix3D turn;
    turn.Rotate_Y(angle);
    return turn;
}

// "prefix" for index 0, else "prefixNN".
AsciiString boneNameAt(const char* prefix, int32_t index)
{
    // Index 0 means the bare name; "Barrel" with index 3 gives "Barrel03". Callers that start at 0
    // therefore ask for one unnumbered bone, not for a series.
    if (index == 0)
        return AsciiString(prefix);
    char name[256];
    std::snprintf(name, sizeof(name), "%s%02d", prefix, index);
    return AsciiString(name);
}

bool slotInRange(int32_t slot)
{
    return slot >= 0 && slot < MODEL_DRAW_WEAPON_SLOTS;
}

// Whether time stands still for the frame being drawn, asked of the client once per frame rather
// than once per recoiling draw: a frame is one client frame stamp (a client update at one logic
// frame) at one renderer clock. A state's preparation forgets the answer. Main thread only.
struct TimeFrozenAnswer {
    uint64_t frameStamp = 0; // 0: none (every client made moves the stamp past it)
    uint32_t syncTime = 0;
    bool frozen = false;
};
TimeFrozenAnswer lastTimeFrozenAnswer;

[[gnu::noinline]] bool refreshTimeFrozenAnswer(const GameClient& client, uint32_t syncTime)
{
    lastTimeFrozenAnswer = TimeFrozenAnswer{GameClient::frameStamp(), syncTime, client.isTimeFrozen()};
    return lastTimeFrozenAnswer.frozen;
}

// Recoil moves in real frames only: a render-only frame between two logic steps, or time standing
// still, poses the barrels where they stand.
[[gnu::always_inline]] inline bool recoilHeldThisFrame()
{
    const GameClient* client = TheGameClient;
    // Without a client nothing holds the recoil, so the barrels advance.
    if (client == nullptr)
        return false;
    // Asked before the cached answer is looked at, because the cache covers the time-frozen
    // question alone.
    if (client->isRenderOnlyFrame())
        return true;
    const TimeFrozenAnswer& last = lastTimeFrozenAnswer;
    const uint32_t syncTime = YY3D::Get_Sync_Time();
    // Both halves of the key must match: a new client frame stamp or a moved renderer clock asks
    // the client again.
    if (last.frameStamp != GameClient::frameStamp() || last.syncTime != syncTime)
        return refreshTimeFrozenAnswer(*client, syncTime);
    return last.frozen;
}

} // namespace

// ---- Recoil and muzzle flashes.

void Y3DModelDraw::RecoilRecords::assign(const std::array<std::size_t, MODEL_DRAW_WEAPON_SLOTS>& counts)
{
    // Lays the slots' records out back to back and keeps the start of each. Counts of 2, 0 and 3
    // give starts 0, 2 and 2, and the closing entry 5, so a slot's length is the next start minus
    // its own.
    std::size_t total = 0;
    for (std::size_t slot = 0; slot < counts.size(); ++slot) {
        m_start[slot] = static_cast<uint16_t>(total);
        // The cap of 255 per slot lets a barrel index fit the 8-bit index of a listed moving
        // barrel, and keeps the total (765 at most) within the 16-bit starts.
        total += std::min<std::size_t>(counts[slot], UINT8_MAX);
    }
    m_start.back() = static_cast<uint16_t>(total);
    // Small totals use the inline array, larger ones the heap. Both branches write fresh records,
    // so no shift, state or flash pointer of the previous layout survives.
    if (total <= m_inline.size()) {
        m_heap = {};
        m_inline.fill(RecoilInfo{});
    } else {
        m_heap.assign(total, RecoilInfo{});
    }
}

// Rebuilds the recoil records for a state: one per barrel, with its recoil bone and flash object
// looked up on the current render object. It must run again whenever either changes, since bone
// indices and flash pointers belong to that pair.
void Y3DModelDraw::resetRecoil(const ModelConditionState& state)
{
    // Owed controls go out first, because the lines below empty the list and the records that hold
    // them.
    applyPendingRecoilControls();
    lastTimeFrozenAnswer = TimeFrozenAnswer{};
    // Makes the next poseTurrets set the bones even if the angles have not changed.
    m_turretsPosed = false;
    m_recoilActive = true;
    // The list of moving barrels is emptied here, so the next update has to look at every record
    // again to find the ones that move or flash.
    m_walkAllBarrels = true;
    m_movingBarrelCount = 0;
    m_recordControlsPending = false;
    const bool barrelsKnown = (state.validationFlags & MODEL_STATE_BARRELS) != 0;
    std::array<std::size_t, MODEL_DRAW_WEAPON_SLOTS> counts{};
    for (std::size_t slot = 0; slot < counts.size(); ++slot)
        counts[slot] = state.weaponBarrels[slot].size();
    m_recoil.assign(counts);
    for (int32_t slot = 0; slot < MODEL_DRAW_WEAPON_SLOTS; ++slot) {
        const auto& barrels = state.weaponBarrels[static_cast<std::size_t>(slot)];
        const std::span<RecoilInfo> records = m_recoil[static_cast<std::size_t>(slot)];
        // The records then keep their default contents, with neither bones nor flashes taken from
        // the state.
        if (m_renderObject == nullptr || !barrelsKnown)
            continue;
        for (std::size_t i = 0; i < records.size(); ++i) {
            RecoilInfo& record = records[i];
            // Indexing the state's barrels with the record index is in range, as a slot never has
            // more records than barrels.
            record.recoilBone = barrels[i].recoilBone;
            // Captured once for the object's life with this state; controlled when the shift changes.
            if (record.recoilBone != 0 && state.weaponHasRecoil[static_cast<std::size_t>(slot)])
                m_renderObject->Capture_Bone(record.recoilBone);
            if (barrels[i].muzzleFlashBone == 0)
                continue;
            // The render object keeps its parts for as long as it lives; no reference is kept here.
            if (RenderObjClass* flash = m_renderObject->Get_Sub_Object_On_Bone(0, barrels[i].muzzleFlashBone);
                flash != nullptr) {
                record.flash = flash;
                flash->Release_Ref();
            }
        }
    }
    if (m_renderObject != nullptr && (state.validationFlags & MODEL_STATE_TURRETS) != 0)
        for (const ModelConditionState::Turret& turret : state.turrets) {
            if (turret.turretBone != 0)
                m_renderObject->Capture_Bone(turret.turretBone);
            if (turret.pitchBone != 0)
                m_renderObject->Capture_Bone(turret.pitchBone);
        }
}

// flashHidden remembers the last value handed to the flash, so Set_Hidden is called on a change
// alone. A remembered value that is neither 0 nor 1 matches neither case and lets the call
// through.
[[gnu::always_inline]] inline void Y3DModelDraw::setMuzzleFlashHidden(RecoilInfo& record, bool hidden)
{
    if (record.flash == nullptr || record.flashHidden == (hidden ? 1 : 0))
        return;
    record.flash->Set_Hidden(hidden);
    record.flashHidden = hidden ? 1 : 0;
}

// Finds the flashes through the state's bone indices instead of the recoil records, so it does not
// depend on resetRecoil having filled the records for this state. Slots without recoil are left
// alone.
void Y3DModelDraw::hideMuzzleFlashes(const ModelConditionState& state)
{
    if ((state.validationFlags & MODEL_STATE_BARRELS) == 0 || m_renderObject == nullptr)
        return;
    for (int32_t slot = 0; slot < MODEL_DRAW_WEAPON_SLOTS; ++slot) {
        if (!state.weaponHasRecoil[static_cast<std::size_t>(slot)])
            continue;
        for (const ModelConditionState::Barrel& barrel : state.weaponBarrels[static_cast<std::size_t>(slot)]) {
            if (barrel.muzzleFlashBone == 0)
                continue;
            if (RenderObjClass* flash = m_renderObject->Get_Sub_Object_On_Bone(0, barrel.muzzleFlashBone);
                flash != nullptr) {
                flash->Set_Hidden(true);
                flash->Release_Ref();
            }
        }
    }
}

namespace {

// One frame of a barrel's motion (a record or a listed barrel): pushed back at a speed that damps
// each frame, up to the maximum, then settling back to 0 at a constant speed.
template <class Motion>
[[gnu::always_inline]] inline void advanceRecoil(Motion& motion, float damping, float maxDistance, float settleSpeed)
{
    // The motion counts calls, not elapsed time. With speed 2.0, damping 0.4, maximum 3.0 and
    // settle speed 0.065 the shift goes 2.0, 2.8, then 3.12 cut to 3.0; settling back takes 47
    // more calls, as 46 of them cover 2.99.
    if (motion.state == Y3DModelDraw::RECOIL_START) {
        motion.shift += motion.speed;
        motion.speed *= damping;
        if (motion.shift >= maxDistance) {
            motion.shift = maxDistance;
            motion.state = Y3DModelDraw::RECOIL_SETTLE;
        } else if (std::fabs(motion.speed) < 0.01f) {
            // Ends a push too weak to reach the maximum, which would otherwise never settle. With
            // a maximum of 4.0 and the speeds above, the sixth call leaves a speed of about 0.008
            // and settling starts from a shift near 3.32.
            motion.state = Y3DModelDraw::RECOIL_SETTLE;
        }
    } else if (motion.state == Y3DModelDraw::RECOIL_SETTLE) {
        motion.shift -= settleSpeed;
        // Clamped so that a rested barrel stands at exactly 0 and not slightly in front of its
        // rest position.
        if (motion.shift <= 0.0f) {
            motion.shift = 0.0f;
            motion.state = Y3DModelDraw::RECOIL_IDLE;
        }
    }
}

Matrix3D recoilPush(float shift)
{
    Matrix3D push;
    // The push runs backwards along the bone's X axis: a shift of 2.8 gives the translation (-2.8,
    // 0, 0). The rotation part is left as the new matrix has it.
    push.Set_Translation(Vector3(-shift, 0.0f, 0.0f));
    return push;
}

} // namespace

// Steps one record during a full walk and returns whether it still needs later passes. `owed` is
// set but never cleared here, so the caller can gather it over many records.
bool Y3DModelDraw::stepRecoil(RecoilInfo& record, const RecoilPass& pass, bool& owed)
{
    // Decided before the motion advances: a barrel that reaches its maximum in this pass still
    // shows its flash, and the next pass hides it.
    setMuzzleFlashHidden(record, record.state != RECOIL_START);
    // Without a bone there is no push to wait for, so the state goes idle at once and the flash
    // alone keeps the barrel in need of another pass.
    if (record.recoilBone == 0) {
        record.state = RECOIL_IDLE;
        return record.flashHidden == 0; // a shown flash is hidden by a later pass
    }
    // While time is held the shift stays, but the flash above and the pose check below are still
    // handled.
    if (!pass.frozen)
        advanceRecoil(record, pass.damping, pass.maxDistance, pass.settleSpeed);
    // posedShift is the shift the bone was last given or is owed. Comparing with it avoids a bone
    // control for a barrel that did not move.
    if (record.posedShift != record.shift) {
        record.posedShift = record.shift;
        record.controlPending = true;
        m_recordControlsPending = true;
        owed = true;
    }
    return record.flashHidden == 0 || record.state != RECOIL_IDLE;
}

Y3DModelDraw::MovingBarrel* Y3DModelDraw::findMovingBarrel(std::size_t slot, std::size_t index)
{
    for (uint8_t i = 0; i < m_movingBarrelCount; ++i)
        if (m_movingBarrels[i].slot == slot && m_movingBarrels[i].index == index)
            return &m_movingBarrels[i];
    return nullptr;
}

namespace {

// Guards against state numbers read from a saved game. advanceRecoil does nothing for an unknown
// one, so such a barrel would stay listed for ever.
bool knownRecoilState(int32_t state)
{
    return state == Y3DModelDraw::RECOIL_IDLE || state == Y3DModelDraw::RECOIL_START ||
           state == Y3DModelDraw::RECOIL_SETTLE;
}

} // namespace

// Moves a barrel from its record to the short list that updateRecoil steps. From here until the
// barrel is retired the list entry holds the current state, shift and speed, and the record's
// copies are stale.
void Y3DModelDraw::listMovingBarrel(std::size_t slot, std::size_t index)
{
    if (m_walkAllBarrels)
        return; // the next pass lists them
    // A full list is given up: its entries are written back to their records and the next update
    // walks everything. The new barrel needs no entry, as its record is already up to date.
    if (m_movingBarrelCount == m_movingBarrels.size()) {
        for (uint8_t i = 0; i < m_movingBarrelCount; ++i)
            retireMovingBarrel(m_movingBarrels[i]);
        m_movingBarrelCount = 0;
        m_walkAllBarrels = true;
        return;
    }
    RecoilInfo& record = m_recoil[slot][index];
    MovingBarrel& barrel = m_movingBarrels[m_movingBarrelCount++];
    barrel.flashObject = record.flash;
    barrel.shift = record.shift;
    barrel.speed = record.speed;
    barrel.recoilBone = record.recoilBone;
    barrel.slot = static_cast<uint8_t>(slot);
    barrel.index = static_cast<uint8_t>(index);
    barrel.state = static_cast<uint8_t>(record.state);
    barrel.flash = record.flashHidden == 0 ? FLASH_SHOWN : FLASH_NONE;
    // The owed control moves with the barrel. If the record kept its mark too, applyRecoilControls
    // would set the same bone twice, the second time at the record's old shift.
    barrel.controlPending = record.controlPending;
    record.controlPending = false;
}

// A snapshot with the listed barrels' current values written over the stale records. The live
// records and the list stay as they are, so it can be taken in the middle of a recoil.
Y3DModelDraw::RecoilRecords Y3DModelDraw::recoil() const
{
    RecoilRecords records = m_recoil;
    storeMovingBarrels(records);
    return records;
}

void Y3DModelDraw::storeMovingBarrels(RecoilRecords& into) const
{
    for (uint8_t i = 0; i < m_movingBarrelCount; ++i) {
        const MovingBarrel& barrel = m_movingBarrels[i];
        RecoilInfo& record = into[barrel.slot][barrel.index];
        record.state = barrel.state;
        record.shift = barrel.shift;
        record.speed = barrel.speed;
        // Without a flash object the record's own flashHidden is kept, as the entry has no real
        // flash state to report.
        if (barrel.flashObject != nullptr)
            record.flashHidden = barrel.flash == FLASH_SHOWN ? 0 : 1;
    }
}

// Writes a list entry back to its record. Dropping an entry without this call would lose its
// motion and any control it still owes; the caller removes the entry from the list.
void Y3DModelDraw::retireMovingBarrel(const MovingBarrel& barrel)
{
    RecoilInfo& record = m_recoil[barrel.slot][barrel.index];
    record.state = barrel.state;
    record.shift = barrel.shift;
    record.speed = barrel.speed;
    if (barrel.flashObject != nullptr)
        record.flashHidden = barrel.flash == FLASH_SHOWN ? 0 : 1;
    // The bone stands at this shift or is owed it, so the record must not look unposed to a later
    // stepRecoil. It is also the shift applyRecoilControls uses for an owed record.
    record.posedShift = barrel.shift;
    if (barrel.controlPending) {
        record.controlPending = true;
        m_recordControlsPending = true;
    }
}

// Needs a render object. With an animatable one the controls wait until it is posed; otherwise
// they are written right here, so the list and records must be consistent before the call.
[[gnu::always_inline]] inline void Y3DModelDraw::owePose()
{
    if (m_animatable != nullptr)
        m_animatable->Request_Bone_Controls(); // set when the tree is posed: frames nobody draws write no bone
    else
        applyRecoilControls(*m_renderObject);
}

[[gnu::noinline]] void Y3DModelDraw::walkAllBarrels()
{
    // Leaves m_walkAllBarrels set, so the walk is tried again on a later update once the state has
    // barrels and a render object exists.
    if (m_curState == nullptr || (m_curState->validationFlags & MODEL_STATE_BARRELS) == 0 || m_renderObject == nullptr)
        return;
    // Cleared before the loop because listMovingBarrel ignores barrels while it is set. If the
    // list overflows during the walk, the flag is set again and the next update walks too.
    m_walkAllBarrels = false;
    const RecoilPass pass = recoilPass(recoilHeldThisFrame());
    bool owed = false;
    for (int32_t slot = 0; slot < MODEL_DRAW_WEAPON_SLOTS; ++slot) {
        if (!m_curState->weaponHasRecoil[static_cast<std::size_t>(slot)])
            continue;
        const std::span<RecoilInfo> records = m_recoil[static_cast<std::size_t>(slot)];
        // A loaded record in no known state does not move: it is stepped once here, not listed.
        for (std::size_t i = 0; i < records.size(); ++i)
            if (stepRecoil(records[i], pass, owed) && knownRecoilState(records[i].state))
                listMovingBarrel(static_cast<std::size_t>(slot), i);
    }
    // After an overflow the list is empty although barrels still move, so the flag has to count as
    // activity.
    m_recoilActive = m_walkAllBarrels || m_movingBarrelCount > 0;
    if (owed)
        owePose();
}

// Runs after a step in which a flash must go or a barrel has come to rest. It hides those flashes,
// retires the resting barrels and closes the gaps in the list.
[[gnu::noinline]] void Y3DModelDraw::settleMovingBarrels(bool owed)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < m_movingBarrelCount; ++i) {
        MovingBarrel& barrel = m_movingBarrels[i];
        if (barrel.flash == FLASH_TO_HIDE) {
            barrel.flashObject->Set_Hidden(true);
            barrel.flash = FLASH_NONE;
        }
        // Entries are packed in place, in order. With entries 0, 1 and 2 and entry 1 at rest,
        // entry 2 is copied to place 1 and two are kept. `kept` counts every entry that stays,
        // even one that needs no copy.
        if (barrel.flash == FLASH_NONE && barrel.state == RECOIL_IDLE)
            retireMovingBarrel(barrel);
        else if (kept++ != i)
            m_movingBarrels[kept - 1] = barrel;
    }
    m_movingBarrelCount = kept;
    // Every barrel rests, posed at its shift, with its flash hidden: nothing to do until a shot.
    m_recoilActive = kept > 0;
    // Comes after the list is packed, as owePose may apply the controls at once and reads both the
    // list and the records.
    if (owed)
        owePose();
}

void Y3DModelDraw::updateRecoil()
{
    // Only a walk lists barrels, and it needs a state with barrels on a render object; a new state or
    // render object (the preparation) starts with a walk again, so listed barrels have both.
    if (m_walkAllBarrels)
        return walkAllBarrels();
    // Only the listed barrels move or flash; the others rest posed at their shift. The step itself
    // calls nothing: hiding a flash (the only time the pass reads a record) and letting a rested
    // barrel go wait until all are stepped.
    const RecoilPass pass = recoilPass(recoilHeldThisFrame());
    bool owed = false;
    bool settling = false;
    for (MovingBarrel& barrel : std::span(m_movingBarrels.data(), m_movingBarrelCount)) {
        // The flash shows while the shot pushes the barrel back.
        if (barrel.flash == FLASH_SHOWN && barrel.state != RECOIL_START) {
            // Marked here and hidden in settleMovingBarrels, which always follows because
            // `settling` is set with it.
            barrel.flash = FLASH_TO_HIDE;
            settling = true;
        }
        // Happens even while time is held: a barrel without a recoil bone has nothing to move, so
        // its flash lasts until the next pass.
        if (barrel.recoilBone == 0) {
            barrel.state = RECOIL_IDLE;
        } else if (!pass.frozen) {
            // A listed barrel's bone stands (or is owed) at its shift: only a step that moves it owes
            // a control.
            const float before = barrel.shift;
            advanceRecoil(barrel, pass.damping, pass.maxDistance, pass.settleSpeed);
            if (barrel.shift != before) {
                barrel.controlPending = true;
                owed = true;
            }
        }
        // A boneless barrel turns idle while its flash is still shown. It is kept for one more
        // pass, in which the flash is marked for hiding and the barrel can be retired.
        settling = settling || (barrel.state == RECOIL_IDLE && barrel.flash != FLASH_SHOWN);
    }
    if (settling)
        return settleMovingBarrels(owed);
    if (owed)
        owePose();
}

// The callback behind Request_Bone_Controls: it writes the shifts as they stand at that moment, so
// several updates between two poses cost one control per barrel.
void Y3DModelDraw::RecoilControlSource::Apply_Bone_Controls(Animatable3DObjClass& object)
{
    m_draw.applyRecoilControls(object);
}

// Writes the owed controls and clears their marks, so a second call without a new step does
// nothing. An owed control sits either in a list entry or in a record, hence the two loops.
void Y3DModelDraw::applyRecoilControls(RenderObjClass& object)
{
    for (uint8_t i = 0; i < m_movingBarrelCount; ++i) {
        MovingBarrel& barrel = m_movingBarrels[i];
        if (barrel.controlPending) {
            barrel.controlPending = false;
            object.Control_Bone(barrel.recoilBone, recoilPush(barrel.shift), false);
        }
    }
    // Spares the walk over all records in the usual case, where just the listed barrels owe
    // something.
    if (!m_recordControlsPending)
        return;
    m_recordControlsPending = false;
    for (RecoilInfo& record : m_recoil.all()) {
        if (!record.controlPending)
            continue;
        record.controlPending = false;
        object.Control_Bone(record.recoilBone, recoilPush(record.posedShift), false);
    }
}

// Brings the deferred controls forward. Without an animatable object there is nothing to do,
// because owePose has then applied them already.
void Y3DModelDraw::applyPendingRecoilControls()
{
    if (m_animatable != nullptr)
        m_animatable->Apply_Requested_Bone_Controls();
}

// Plays the effect at the barrel's fire bone and starts its recoil and flash. The result tells
// whether the effect was played, not whether the barrel recoils.
bool Y3DModelDraw::handleWeaponFireFX(const WeaponFireFXInfo& shot)
{
    if (m_curState == nullptr || (m_curState->validationFlags & MODEL_STATE_BARRELS) == 0 || !slotInRange(shot.slot))
        return false;
    const auto& barrels = m_curState->weaponBarrels[static_cast<std::size_t>(shot.slot)];
    if (barrels.empty())
        return false;
    // An index outside the barrels falls back to the first: with two barrels, shots -1 and 5 both
    // use barrel 0.
    const std::size_t index = shot.shotIndex < 0 || static_cast<std::size_t>(shot.shotIndex) >= barrels.size()
                                  ? 0
                                  : static_cast<std::size_t>(shot.shotIndex);
    const ModelConditionState::Barrel& barrel = barrels[index];
    bool played = false;
    if (shot.fx != nullptr && barrel.fireFXBone != 0 && m_renderObject != nullptr) {
        const Drawable* owner = drawable();
        const Object* object = owner != nullptr ? owner->getObject() : nullptr;
        // A hidden draw places the effect at the logic object instead of the bone. If there is no
        // object, the bone is used even when hidden.
        if (m_renderObject->Is_Hidden() && object != nullptr) {
            shot.fx->playAtPosition(object->getPosition(), object->getTransformMatrix(), shot.weaponSpeed,
                                    shot.victimPosition, shot.damageRadius);
        } else {
            const Matrix3D at = m_renderObject->Get_Bone_Transform(barrel.fireFXBone);
            const Vector3 t = at.Get_Translation();
            const Coord3D position{t.X, t.Y, t.Z};
            shot.fx->playAtPosition(&position, &at, shot.weaponSpeed, shot.victimPosition, shot.damageRadius);
        }
        played = true;
    }
    if (barrel.recoilBone == 0 && barrel.muzzleFlashBone == 0)
        return played;
    const auto slot = static_cast<std::size_t>(shot.slot);
    const float speed = getData().initialRecoilSpeed();
    // A listed barrel is changed in the list, as its record is stale. The shift is kept, so a new
    // shot pushes on from where the barrel stands: from 1.0 with speed 2.0 it reaches a maximum of
    // 3.0 in one step.
    if (MovingBarrel* moving = findMovingBarrel(slot, index); moving != nullptr) {
        moving->state = RECOIL_START;
        moving->speed = speed;
        if (moving->flashObject != nullptr && moving->flash != FLASH_SHOWN) {
            moving->flashObject->Set_Hidden(false);
            moving->flash = FLASH_SHOWN;
        }
        return played;
    }
    const std::span<RecoilInfo> records = m_recoil[slot];
    // Barrels beyond the 255 records of a slot have an effect but no recoil or flash.
    if (index >= records.size())
        return played;
    RecoilInfo& record = records[index];
    // The record must be complete before listMovingBarrel copies it; when a full walk is due
    // instead, the walk reads the same fields.
    setMuzzleFlashHidden(record, false);
    m_recoilActive = true;
    record.state = RECOIL_START;
    record.speed = speed;
    // Barrels of slots without recoil are not stepped.
    if (m_curState->weaponHasRecoil[slot])
        listMovingBarrel(slot, index);
    return played;
}

// ---- Turrets.

void Y3DModelDraw::poseTurrets()
{
    if (m_curState == nullptr || (m_curState->validationFlags & MODEL_STATE_TURRETS) == 0 || m_renderObject == nullptr)
        return;
    const Object* object = drawable() != nullptr ? drawable()->getObject() : nullptr;
    const AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
    // Without an AI the angles stay 0, so the turrets stand at their art angles alone.
    TurretAngles angles{};
    if (ai != nullptr)
        readTurretAngles(*ai, angles);
    // Compared bit for bit: the same bits give the same bone controls.
    if (!m_turretsPosed || std::memcmp(angles.data(), m_posedTurretAngles.data(), sizeof(angles)) != 0)
        setTurretBones(angles);
}

// Fills the array as angle and pitch of turret 0, then of turret 1. A turret without bones is not
// asked about and stays at 0, so it never causes a difference from the posed angles.
[[gnu::noinline]] void Y3DModelDraw::readTurretAngles(const AIUpdateInterface& ai, TurretAngles& angles) const
{
    for (int32_t i = 0; i < MODEL_DRAW_TURRETS; ++i) {
        const ModelConditionState::Turret& turret = m_curState->turrets[static_cast<std::size_t>(i)];
        float& angle = angles[static_cast<std::size_t>(2 * i)];
        float& pitch = angles[static_cast<std::size_t>(2 * i + 1)];
        // A refused query resets both values, whatever the call may have written to them.
        if ((turret.turretBone != 0 || turret.pitchBone != 0) && !ai.getTurretAngleAndPitch(i, &angle, &pitch)) {
            angle = 0.0f;
            pitch = 0.0f;
        }
    }
}

// Compares turret by turret, so turning one does not set the bones of the other again. After
// resetRecoil, m_turretsPosed is false and every turret with bones is set.
[[gnu::noinline]] void Y3DModelDraw::setTurretBones(const TurretAngles& angles)
{
    for (int32_t i = 0; i < MODEL_DRAW_TURRETS; ++i) {
        const ModelConditionState::Turret& turret = m_curState->turrets[static_cast<std::size_t>(i)];
        const float angle = angles[static_cast<std::size_t>(2 * i)];
        const float pitch = angles[static_cast<std::size_t>(2 * i + 1)];
        float& posedAngle = m_posedTurretAngles[static_cast<std::size_t>(2 * i)];
        float& posedPitch = m_posedTurretAngles[static_cast<std::size_t>(2 * i + 1)];
        if ((turret.turretBone == 0 && turret.pitchBone == 0) ||
            (m_turretsPosed && std::memcmp(&posedAngle, &angle, sizeof(float)) == 0 &&
             std::memcmp(&posedPitch, &pitch, sizeof(float)) == 0))
            continue; // no bones, or they stand at these angles already
        posedAngle = angle;
        posedPitch = pitch;
        applyPendingRecoilControls(); // bone controls are set in the order they change
        // The art angles correct for how the model was built: angle 0.5 with art angle 0.25 turns
        // the bone by 0.75 about Z, and pitch 0.3 with art pitch 0.1 turns it by -0.4 about Y.
        if (turret.turretBone != 0)
            m_renderObject->Control_Bone(turret.turretBone, zRotation(angle + turret.artAngle), false);
        if (turret.pitchBone != 0)
            m_renderObject->Control_Bone(turret.pitchBone, yRotation(-(pitch + turret.artPitch)), false);
    }
    m_turretsPosed = true;
}

// ---- Bone queries.

int32_t Y3DModelDraw::getBarrelCount(int32_t slot) const
{
    // Reports what is already resolved for the current state and resolves nothing itself, so the
    // count is 0 until the barrels are known.
    if (m_curState == nullptr || !slotInRange(slot) || (m_curState->validationFlags & MODEL_STATE_BARRELS) == 0)
        return 0;
    return static_cast<int32_t>(m_curState->weaponBarrels[static_cast<std::size_t>(slot)].size());
}

// Answers for the conditions passed in, not for the state on display. The result tells whether
// `launch` was written; the turret positions may be filled even when it is false.
bool Y3DModelDraw::getProjectileLaunchOffset(const ModelConditionFlags& conditions, int32_t slot, int32_t barrel,
                                             Matrix3D* launch, int32_t turret, Coord3D* turretRotationPosition,
                                             Coord3D* turretPitchPosition) const
{
    const ModelConditionState* state = getData().findBestState(conditions);
    if (state == nullptr || !slotInRange(slot))
        return false;
    Drawable* owner = drawable();
    // The cast fills the cache inside the shared module data. No render object is passed, so the
    // bones come from the state's own model and not from whatever pose is being drawn.
    const_cast<ModelConditionState*>(state)->resolveBones(nullptr, owner != nullptr ? owner->scale() : 1.0f,
                                                          getData().extraPublicBones());
    const bool turretKnown = turret >= 0 && turret < MODEL_DRAW_TURRETS;
    bool written = false;
    const auto& barrels = state->weaponBarrels[static_cast<std::size_t>(slot)];
    if (!barrels.empty() && launch != nullptr) {
        const std::size_t index =
            barrel < 0 || static_cast<std::size_t>(barrel) >= barrels.size() ? 0 : static_cast<std::size_t>(barrel);
        *launch = barrels[index].launchTransform;
        // The pristine transform is turned by the art angle first and by the negated art pitch
        // second; rotations do not commute, so the order matters.
        if (turretKnown) {
            const ModelConditionState::Turret& bones = state->turrets[static_cast<std::size_t>(turret)];
            *launch = yRotation(-bones.artPitch) * (zRotation(bones.artAngle) * *launch);
        }
        written = true;
    }
    // Both positions are zeroed before the turret check, so a caller passing turret -1 gets zeros
    // and not stale values.
    if (turretRotationPosition != nullptr)
        *turretRotationPosition = Coord3D{0.0f, 0.0f, 0.0f};
    if (turretPitchPosition != nullptr)
        *turretPitchPosition = Coord3D{0.0f, 0.0f, 0.0f};
    if (!turretKnown)
        return written;
    const ModelConditionState::Turret& bones = state->turrets[static_cast<std::size_t>(turret)];
    const Coord3D* offset = owner != nullptr ? getData().attachBoneOffset(*owner) : nullptr;
    // Writes one turret position: the pristine bone's place, or zero when the turret names no such
    // bone or it is unknown, plus the attach offset if there is one.
    const auto place = [&](Coord3D* out, NameKeyType key) {
        if (out == nullptr)
            return;
        if (key != NAMEKEY_INVALID)
            state->pristineBonePosition(key, *out);
        if (offset != nullptr) {
            out->x += offset->x;
            out->y += offset->y;
            out->z += offset->z;
        }
    };
    place(turretRotationPosition, bones.turretNameKey);
    place(turretPitchPosition, bones.pitchNameKey);
    return written;
}

// Collects pristine bones by name and returns how many were found. Start index 0 asks for the bare
// name; from 1 the search runs through "prefix01", "prefix02" and so on up to the first gap, so
// bones 01, 02 and 04 give 2.
int32_t Y3DModelDraw::getPristineBonePositions(const ModelConditionFlags& conditions, const char* boneName,
                                               int32_t startIndex, Coord3D* positions, Matrix3D* transforms,
                                               int32_t maximum) const
{
    const ModelConditionState* state = getData().findBestState(conditions);
    if (state == nullptr || boneName == nullptr)
        return 0;
    Drawable* owner = drawable();
    // The live render object may serve only if it shows this very state; for another state its
    // skeleton could be a different model's.
    const_cast<ModelConditionState*>(state)->resolveBones(state == m_curState ? m_renderObject : nullptr,
                                                          owner != nullptr ? owner->scale() : 1.0f,
                                                          getData().extraPublicBones());
    // Keeps `count` within the local array; a maximum of 0 or less finds nothing.
    maximum = std::min(maximum, MAX_BONE_POSITIONS);
    Matrix3D found[MAX_BONE_POSITIONS];
    int32_t count = 0;
    for (int32_t i = startIndex; i <= LAST_NUMBERED_BONE && count < maximum; ++i) {
        AsciiString name = boneNameAt(boneName, i);
        // The name is lower-cased before the key is made, to match the lower-cased public bone
        // names of the states.
        name.toLower();
        const ModelConditionState::PristineBone* bone = state->findPristineBone(TheNameKeyGenerator->nameToKey(name));
        if (bone == nullptr) {
            const Object* object = owner != nullptr ? owner->getObject() : nullptr;
            // The first missing bone puts the object's own transform, or a default matrix, in the
            // next free place. It is not counted, so a caller that finds 0 bones still has a
            // usable first transform.
            if (transforms != nullptr)
                transforms[count] = object != nullptr ? *object->getTransformMatrix() : Matrix3D();
            break;
        }
        found[count++] = bone->transform;
        if (startIndex == 0)
            break;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (transforms != nullptr)
            transforms[i] = found[i];
        if (positions != nullptr) {
            const Vector3 t = found[i].Get_Translation();
            positions[i] = Coord3D{t.X, t.Y, t.Z};
        }
    }
    return count;
}

int32_t Y3DModelDraw::getPristineBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                               Matrix3D* transforms, int32_t maximum) const
{
    // Without a drawable the empty condition set is used.
    const ModelConditionFlags conditions =
        drawable() != nullptr ? drawable()->modelConditions() : ModelConditionFlags();
    return getPristineBonePositions(conditions, boneName, startIndex, positions, transforms, maximum);
}

// Reads the bones as posed now and returns them relative to the render object. Names are looked up
// as given, and a missing bone ends the search without writing a fallback.
int32_t Y3DModelDraw::getCurrentBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions,
                                              Matrix3D* transforms, int32_t maximum) const
{
    if (m_renderObject == nullptr || boneName == nullptr)
        return 0;
    maximum = std::min(maximum, MAX_BONE_POSITIONS);
    Matrix3D rigidInverse;
    // The orthogonal inverse treats the rotation part as free of scale, so the drawable's scale is
    // handed to scaledRotation separately.
    m_renderObject->Get_Transform().Get_Orthogonal_Inverse(rigidInverse);
    const Matrix3D inverse = scaledRotation(rigidInverse, drawable() != nullptr ? drawable()->scale() : 1.0f);
    int32_t count = 0;
    for (int32_t i = startIndex; i <= LAST_NUMBERED_BONE && count < maximum; ++i) {
        const AsciiString name = boneNameAt(boneName, i);
        const int32_t bone = m_renderObject->Get_Bone_Index(name.str());
        // Bone index 0 stands for "not found", so the root bone cannot be asked for by name here.
        if (bone == 0)
            break;
        const Matrix3D local = inverse * m_renderObject->Get_Bone_Transform(bone);
        if (transforms != nullptr)
            transforms[count] = local;
        if (positions != nullptr) {
            const Vector3 t = local.Get_Translation();
            positions[count] = Coord3D{t.X, t.Y, t.Z};
        }
        ++count;
        if (startIndex == 0)
            break;
    }
    return count;
}

// Takes the exact name, without numbering, and gives the world transform as posed. On false the
// output is left untouched.
bool Y3DModelDraw::getCurrentWorldspaceClientBonePositions(const char* boneName, Matrix3D& transform) const
{
    if (m_renderObject == nullptr || boneName == nullptr)
        return false;
    const int32_t bone = m_renderObject->Get_Bone_Index(boneName);
    if (bone == 0)
        return false;
    transform = m_renderObject->Get_Bone_Transform(bone);
    return true;
}

bool Y3DModelDraw::getBoneTransformOrIdentity(const char* boneName, Matrix3D& transform) const
{
    // Here the output is not written at all; the identity is stored when a render object exists
    // but lacks the bone. Both cases return false.
    if (m_renderObject == nullptr)
        return false;
    if (getCurrentWorldspaceClientBonePositions(boneName, transform))
        return true;
    transform.Make_Identity();
    return false;
}

// ---- Clips and supplies.

void Y3DModelDraw::updateProjectileClipStatus(uint32_t shotsRemaining, uint32_t maxShots, int32_t slot)
{
    // The slot is checked before it is used as a shift count, and more shots left than the maximum
    // is refused, as the unsigned subtraction below would wrap.
    if (!slotInRange(slot) || (getData().projectileBoneFeedbackEnabledSlots() & (1u << slot)) == 0 ||
        maxShots < shotsRemaining || m_renderObject == nullptr || m_curState == nullptr)
        return;
    const uint32_t fired = maxShots - shotsRemaining;
    // A name the model does not have is skipped. The found sub-object comes with a reference that
    // must be released.
    const auto show = [this](const AsciiString& name, bool hidden) {
        if (RenderObjClass* sub = m_renderObject->Find_Sub_Object(name.str()); sub != nullptr) {
            setSubObjectTreeHidden(*sub, hidden);
            sub->Release_Ref();
        }
    };
    const AsciiString& hideShow = m_curState->weaponHideShowBone[static_cast<std::size_t>(slot)];
    if (!hideShow.isEmpty()) {
        // A single named sub-object stands for the whole clip: it shows while the clip is full and
        // disappears with the first shot.
        show(hideShow, fired > 0);
    } else {
        const AsciiString& launch = m_curState->weaponLaunchBone[static_cast<std::size_t>(slot)];
        // With 4 shots at most and 1 left, 3 are fired: sub-objects 01 to 03 are hidden and 04 is
        // shown. Shots beyond 99 have no numbered sub-object.
        const uint32_t last = std::min<uint32_t>(maxShots, LAST_NUMBERED_BONE);
        for (uint32_t i = 1; i <= last && !launch.isEmpty(); ++i)
            show(boneNameAt(launch.str(), static_cast<int32_t>(i)), i <= fired);
    }
    // Runs last, because the calls above may have changed sub-objects that an override also names.
    if (!m_subObjectOverrides.empty())
        updateSubObjects();
}

void Y3DModelDraw::updateDrawModuleSupplyStatus(int32_t current, int32_t maximum)
{
    (void)maximum;
    Drawable* owner = drawable();
    if (owner == nullptr)
        return;
    // The bit is looked up by name on the first call that gets here and kept for later ones.
    static const int32_t carrying = ModelConditionFlags::bitOf("CARRYING");
    // Any positive amount sets the condition, and 0 or less clears it; the maximum plays no part.
    if (current > 0)
        owner->setModelConditionBit(carrying);
    else
        owner->clearModelConditionBit(carrying);
}
