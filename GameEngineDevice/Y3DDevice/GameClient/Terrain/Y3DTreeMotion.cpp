// The moving side of the tree buffer: the sway the vertex shader applies, trees bent aside by
// passing units, trees toppled by heavy units, the in-place vertex refresh, and the draw itself.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTreeDrawModuleData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cmath>

namespace {

// A full fall in radians, about 87 degrees, so a toppled tree stops just short of lying flat.
constexpr float MAX_FALL = 1.521709f;
// Ceiling on the steps one stepAnimation call may run, so a long hitch can't turn into a long
// catch-up loop.
constexpr int32_t MAX_STEPS = 8;

} // namespace

// A script freeze, the debug window and a game pause all count. A null singleton counts as not
// frozen, so the trees still move without a script engine or game logic.
bool Y3DTreeBuffer::isFrozen() const
{
    if (TheScriptEngine != nullptr && (TheScriptEngine->isTimeFrozen() || TheScriptEngine->isHeldByDebugWindow()))
        return true;
    return TheGameLogic != nullptr && TheGameLogic->isGamePaused();
}

// Rebuilds the sway table and the random channel settings when the breeze carries a new version.
// Without a script engine a default Breeze is used. stepSway skips this while frozen, so a change
// made then is picked up at the first step after the freeze.
void Y3DTreeBuffer::applyBreezeIfChanged()
{
    const Breeze breeze = TheScriptEngine != nullptr ? TheScriptEngine->getBreeze() : Breeze{};
    if (static_cast<int32_t>(breeze.version) == m_breezeVersion)
        return;
    // Each entry is the offset of the tip of a unit trunk tilted by angle a: sin(a) sideways along
    // the breeze direction and cos(a) - 1 in height. With a = 0 the offset is zero; with a = 0.5
    // it is about 0.48 sideways and 0.12 down.
    for (int32_t i = 0; i < SWAY_POINTS; ++i) {
        const float a = std::cos(static_cast<float>(i) * 2.0f * PI / 101.0f) * breeze.intensity + breeze.lean;
        m_swayTable[static_cast<std::size_t>(i)] =
            Vector3(std::sin(a) * breeze.directionX, std::sin(a) * breeze.directionY, std::cos(a) - 1.0f);
    }
    for (int32_t i = 0; i < m_treeCount; ++i)
        getTree(i).swayChannel = getClientRandomInt(1, SWAY_CHANNELS, __FILE__, __LINE__);
    // The random factors lie between 1 - h and 1 + h: a randomness of 0.4 gives 0.8 to 1.2.
    const float h = breeze.randomness * 0.5f;
    const float period = static_cast<float>(std::max<int16_t>(breeze.period, 1));
    for (std::size_t c = 0; c < SWAY_CHANNELS; ++c) {
        // Speed is in table entries per 33 ms frame, so a period of 50 gives about 2 entries a
        // frame. The floor at 0 matters when randomness exceeds 2, where a negative speed would
        // drive the phase below the start of the table.
        m_channelSpeed[c] =
            std::max(100.0f / period * getClientRandomReal(1.0f - h, 1.0f + h, __FILE__, __LINE__), 0.0f);
        m_channelPhase[c] = 0.0f;
        m_channelAmplitude[c] = getClientRandomReal(1.0f - h, 1.0f + h, __FILE__, __LINE__);
    }
    m_breezeVersion = breeze.version;
    // The channels are written into the vertices.
    ++m_cacheGeneration;
    m_rebuild = true;
}

// Turns elapsed time into one sway vector per channel, which setShaderConstants uploads. While
// frozen the phases hold still but m_lastDrawMs keeps moving, so the end of a freeze causes no
// jump in phase.
void Y3DTreeBuffer::stepSway(uint32_t nowMs)
{
    const bool frozen = isFrozen();
    if (!frozen)
        applyBreezeIfChanged();
    // The time wraps every 1256.637 seconds, which is 400 pi. Over that span the 0.31 and 0.17
    // terms of the gust make 62 and 34 whole turns, so the gust runs on smoothly across the wrap
    // while the value stays small enough for float precision.
    m_swayTime = static_cast<float>(nowMs % 1256637u) * 0.001f;
    float frames = 0.0f;
    // The first call has no earlier time and advances by nothing. Later gaps are cut to 250 ms, so
    // a stall moves a phase by at most about 7.6 frames' worth. The unsigned subtraction stays
    // right when the millisecond counter wraps.
    if (m_hadDraw)
        frames = static_cast<float>(std::min<uint32_t>(nowMs - m_lastDrawMs, 250u)) / 33.0f;
    m_lastDrawMs = nowMs;
    m_hadDraw = true;
    for (int32_t i = 0; i < SWAY_CHANNELS; ++i) {
        const auto c = static_cast<std::size_t>(i);
        float& phase = m_channelPhase[c];
        if (!frozen) {
            // The phase is a position in the sway table, kept from 0 up to 99. The wrap is a loop
            // because a fast channel can pass 99 more than once in one call.
            phase += frames * m_channelSpeed[c];
            while (phase >= 99.0f)
                phase -= 99.0f;
        }
        // Neighbouring entries are blended: a phase of 12.25 gives k = 12 and g = 0.25, so three
        // quarters of entry 12 and one quarter of entry 13. Clamping to SWAY_POINTS - 2 keeps k +
        // 1 inside the table.
        const auto k =
            static_cast<std::size_t>(std::clamp(static_cast<int32_t>(std::floor(phase)), 0, SWAY_POINTS - 2));
        const float g = phase - static_cast<float>(k);
        const float fi = static_cast<float>(i);
        // The gust factor stays within 0.7 to 1.3 and depends on the channel index, so the
        // channels don't swell in unison.
        const float gust =
            1.0f + 0.3f * std::sin(1.7f * fi + 0.31f * m_swayTime) * std::sin(0.9f * fi + 0.17f * m_swayTime);
        m_swayVectors[c] = (m_swayTable[k] * (1.0f - g) + m_swayTable[k + 1] * g) * (m_channelAmplitude[c] * gust);
    }
}

// Runs falling, sinking and bending in whole steps, so their pace doesn't depend on the draw rate.
// It changes state only; refreshMovingTrees later picks the trees by their moved flag and writes
// the vertices.
void Y3DTreeBuffer::stepAnimation(float frameScale)
{
    if (isFrozen()) {
        m_carried = 0.0f;
        return;
    }
    // A negative or non-finite scale adds nothing. The leftover fraction waits for the next call:
    // 0.6 carried plus 0.75 gives one step and carries 0.35.
    const float frames = m_carried + (std::isfinite(frameScale) ? std::max(frameScale, 0.0f) : 0.0f);
    const float whole = std::floor(frames);
    m_carried = frames - whole;
    // Capping at 1000 before the cast keeps a huge float from overflowing the integer. Whole
    // frames beyond MAX_STEPS are dropped, not carried.
    const int32_t steps = std::min(static_cast<int32_t>(std::min(whole, 1000.0f)), MAX_STEPS);
    for (int32_t s = 0; s < steps; ++s)
        for (int32_t i = 0; i < m_treeCount; ++i) {
            Tree& tree = getTree(i);
            // A negative type marks a removed tree and must be filtered out before getType is
            // called with it.
            if (tree.type < 0)
                continue;
            const Y3DTreeDrawModuleData& data = *getType(tree.type).data;
            // The topple states are tested before the push, so a tree knocked over in mid-bend no
            // longer advances its pushFraction.
            if (tree.toppleState == TOPPLE_FALLING || tree.toppleState == TOPPLE_FOGGED) {
                stepTopple(tree);
                tree.moved = true;
                tree.cacheGeneration = 0;
            } else if (tree.toppleState == TOPPLE_DOWN) {
                if (!data.killWhenFinishedToppling)
                    continue;
                // Removal only marks the slot and requests a rebuild, so the indices used by this
                // loop and by the cell lists stay valid.
                if (tree.sinkFrames == 0) {
                    tree.type = TYPE_REMOVED;
                    m_rebuild = true;
                    continue;
                }
                --tree.sinkFrames;
                tree.moved = true;
                tree.cacheGeneration = 0;
                // A sinkDistance of 20 over a sinkTime of 100 lowers the tree by 0.2 a step. The
                // location and the topple transform are lowered together so that they keep
                // agreeing on the height.
                const float drop = data.sinkTime > 0 ? data.sinkDistance / static_cast<float>(data.sinkTime) : 0.0f;
                tree.location.z -= drop;
                Vector3 t = tree.toppleTransform.Get_Translation();
                t.Z -= drop;
                tree.toppleTransform.Set_Translation(t);
            } else if (tree.pushSpeed != 0.0f) {
                tree.moved = true;
                tree.cacheGeneration = 0;
                // The fraction climbs to 1 at the outward speed, then turns round and returns at 1
                // / moveInwardTime. With times of 10 and 20 that is 0.1 a step out and 0.05 back.
                // Clamping at 0 and zeroing the speed leaves the tree at rest and out of this
                // branch.
                tree.pushFraction += tree.pushSpeed;
                if (tree.pushFraction >= 1.0f) {
                    tree.pushFraction = 1.0f;
                    tree.pushSpeed = -1.0f / static_cast<float>(std::max(data.moveInwardTime, 1));
                } else if (tree.pushFraction <= 0.0f) {
                    tree.pushFraction = 0.0f;
                    tree.pushSpeed = 0.0f;
                }
            }
        }
}

// Advances one fall by one step: rotate by the current velocity, then either handle the landing or
// accelerate. The tree needs a valid type and must be falling or fogged, which stepAnimation has
// checked.
void Y3DTreeBuffer::stepTopple(Tree& tree)
{
    const Y3DTreeDrawModuleData& data = *getType(tree.type).data;
    const PartitionManager* cells = ThePartitionManager;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // While the shroudedness for the local player is 3, the tree waits in the fogged state with
    // its angle and velocity untouched.
    if (cells != nullptr && local != nullptr &&
        cells->shroudednessAtPoint(local->getPlayerIndex(), tree.location) == 3) {
        tree.toppleState = TOPPLE_FOGGED;
        return;
    }
    const Coord3D& dir = tree.toppleDirection;
    // Once that value changes, a fogged tree goes straight to the down state without bounce or
    // effect. If its type is killed after toppling, the zero sinkFrames makes the next step remove
    // it instead of sinking it.
    if (tree.toppleState == TOPPLE_FOGGED) {
        tree.toppleTransform.In_Place_Pre_Rotate_X(-MAX_FALL * dir.y);
        tree.toppleTransform.In_Place_Pre_Rotate_Y(MAX_FALL * dir.x);
        tree.fallAngle = MAX_FALL;
        tree.toppleVelocity = 0.0f;
        tree.toppleState = TOPPLE_DOWN;
        if (data.killWhenFinishedToppling)
            tree.sinkFrames = 0;
        m_refresh = true;
        return;
    }
    float c = tree.toppleVelocity;
    // The last step is shortened to stop at MAX_FALL: at angle 1.50 with velocity 0.05, c becomes
    // about 0.022.
    if (tree.fallAngle + c > MAX_FALL)
        c = MAX_FALL - tree.fallAngle;
    // The two rotations tip the trunk toward toppleDirection: (1, 0) turns about Y alone and (0,
    // 1) about X alone. After a bounce c is negative and lifts the trunk again.
    tree.toppleTransform.In_Place_Pre_Rotate_X(-c * dir.y);
    tree.toppleTransform.In_Place_Pre_Rotate_Y(c * dir.x);
    tree.fallAngle += c;
    m_refresh = true;
    if (tree.fallAngle >= MAX_FALL && tree.toppleVelocity > 0.0f) {
        // A landing reverses and scales the velocity: 0.2 with a bounce of 0.3 becomes -0.06, and
        // the acceleration then brings the trunk down again. A rebound below 0.01 ends the fall
        // and sets up the sinking; one from 0.01 up to 0.03 bounces without the effect.
        tree.toppleVelocity = -data.bounceVelocityPercent * tree.toppleVelocity;
        if ((tree.toppleOptions & TOPPLE_NO_BOUNCE) != 0 || std::fabs(tree.toppleVelocity) < 0.01f) {
            tree.toppleVelocity = 0.0f;
            tree.toppleState = TOPPLE_DOWN;
            if (data.killWhenFinishedToppling)
                tree.sinkFrames = data.sinkTime;
        } else if (std::fabs(tree.toppleVelocity) >= 0.03f && (tree.toppleOptions & TOPPLE_NO_FX) == 0 &&
                   data.bounceFX != nullptr) {
            const Vector3 top = tree.toppleTransform.Transform_Vector(Vector3(0.0f, 0.0f, 21.0f));
            const Coord3D at{top.X, top.Y, top.Z};
            data.bounceFX->playAtPosition(&at, &tree.toppleTransform);
        }
    } else {
        tree.toppleVelocity += tree.toppleAcceleration;
    }
}

// Tests one object against the trees near it and starts a topple or a push; stepAnimation carries
// the motion on. The bounds and cell lists must already be filled in.
void Y3DTreeBuffer::reactToMover(const Object& object)
{
    static const KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    if (object.hasKindOf(immobile))
        return;
    const GeometryInfo& geometry = object.getGeometryInfo();
    float radius = geometry.getMajorRadius();
    // A box counts with its shorter half side, so a long vehicle doesn't disturb trees well out to
    // its flanks.
    if (geometry.getGeomType() == GEOMETRY_BOX)
        radius = std::min(radius, geometry.getMinorRadius());
    const float reach = radius + 7.0f;
    const Coord3D& at = *object.getPosition();
    const float w = m_boundsMaxX - m_boundsMinX;
    const float h = m_boundsMaxY - m_boundsMinY;
    // Writing the tests as !(w > 0) rejects NaN bounds as well as empty ones.
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(reach) || !std::isfinite(at.x) || !std::isfinite(at.y))
        return;
    const auto span = [](float lo, float hi, float v0, float v1, float extent) {
        const float scale = static_cast<float>(GRID) - 0.1f;
        const float a = std::floor(std::clamp(v0, lo, hi) / extent * scale);
        const float b = std::ceil(std::clamp(v1, lo, hi) / extent * scale);
        // Clamping as floats first keeps the integer casts in range. The first index is at most
        // GRID - 1; the second is an exclusive end and at most GRID.
        return std::pair<int32_t, int32_t>(std::clamp(static_cast<int32_t>(std::clamp(a, 0.0f, 100.0f)), 0, GRID - 1),
                                           std::clamp(static_cast<int32_t>(std::clamp(b, 0.0f, 100.0f)), 0, GRID));
    };
    const auto [c0, c1] = span(m_boundsMinX, m_boundsMaxX, at.x - reach, at.x + reach, w);
    const auto [r0, r1] = span(m_boundsMinY, m_boundsMaxY, at.y - reach, at.y + reach, h);
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    const Coord3D* facing = object.facingDirection2D();
    // At least one row and one column are visited even when the span collapses. Each cell holds
    // the head of a list linked through nextInCell, which a negative index ends.
    for (int32_t row = r0; row < std::max(r1, r0 + 1); ++row)
        for (int32_t col = c0; col < std::max(c1, c0 + 1); ++col)
            for (int32_t i = m_grid[static_cast<std::size_t>(row * GRID + col)]; i >= 0; i = getTree(i).nextInCell) {
                Tree& tree = getTree(i);
                if (tree.type < 0)
                    continue;
                const float dx = tree.location.x - at.x;
                const float dy = tree.location.y - at.y;
                const float dz = tree.location.z - at.z;
                if (dx * dx + dy * dy + dz * dz > reach * reach)
                    continue;
                const Y3DTreeDrawModuleData& data = *getType(tree.type).data;
                // A crusher above level 1 topples a tree whose type allows it and doesn't bend it.
                // A tree already toppling is left alone, so its fall isn't restarted on later
                // contacts.
                if (object.getCrusherLevel() > 1 && data.doTopple) {
                    if (tree.toppleState != TOPPLE_UPRIGHT)
                        continue;
                    // The tree falls straight away from the object: an offset of (3, 4) gives the
                    // direction (0.6, 0.8). With no horizontal offset, +X is used to avoid
                    // dividing by zero.
                    const float length = std::sqrt(dx * dx + dy * dy);
                    tree.toppleDirection =
                        length > 0.0f ? Coord3D{dx / length, dy / length, 0.0f} : Coord3D{1.0f, 0.0f, 0.0f};
                    const float speed = std::max(data.minimumToppleSpeed, 0.0f);
                    tree.toppleVelocity = speed * data.initialVelocityPercent;
                    tree.toppleAcceleration = speed * data.initialAccelPercent;
                    tree.fallAngle = 0.0f;
                    tree.toppleOptions = 0;
                    tree.toppleState = TOPPLE_FALLING;
                    tree.toppleTransform.Make_Identity();
                    tree.toppleTransform.Set_Translation(Vector3(tree.location.x, tree.location.y, tree.location.z));
                    if (data.toppleFX != nullptr)
                        data.toppleFX->playAtPosition(&tree.location);
                    m_refresh = true;
                } else if (data.moveOutwardTime > 1) {
                    // Every tree of the same drawable bends with the one reached.
                    for (int32_t j = 0; j < m_treeCount; ++j) {
                        Tree& other = getTree(j);
                        if (other.drawableId != tree.drawableId || other.type < 0)
                            continue;
                        // The frame is stored even when the push is then refused. A unit that
                        // stays in contact therefore keeps renewing the block and can push again
                        // only after a gap of at least 3 frames.
                        const uint32_t last = other.lastPushFrame;
                        other.lastPushFrame = frame;
                        // A tree still bent also refuses the push, and the break then leaves the
                        // remaining trees of this drawable unvisited.
                        if ((other.lastPusher == object.getID() && frame - last < 3) || other.pushFraction != 0.0f)
                            break;
                        other.lastPusher = object.getID();
                        const float ox = other.location.x - at.x;
                        const float oy = other.location.y - at.y;
                        // The sign of the cross product tells on which side of the heading the
                        // tree stands, and it bends out to that side. Facing (1, 0) with the tree
                        // at oy = 2 gives 2, so left, and the push direction (0, 1). A tree dead
                        // ahead goes right.
                        const bool left = facing->x * oy - facing->y * ox > 0.0f;
                        other.pushDirX = left ? -facing->y : facing->y;
                        other.pushDirY = left ? facing->x : -facing->x;
                        other.pushSpeed =
                            1.0f / static_cast<float>(std::max(getType(other.type).data->moveOutwardTime, 1));
                        m_refresh = true;
                    }
                }
            }
}

// Rewrites only the vertices of trees that moved, in place, leaving the indices and batches as
// they are. It depends on firstVertex and buffer still matching the last build.
void Y3DTreeBuffer::refreshMovingTrees()
{
    const ObjectLights lights;
    for (int32_t j = 0; j < MAX_BUFFERS; ++j) {
        const auto p = static_cast<std::size_t>(j);
        if (m_vertexCount[p] == 0 || m_vertexBuffer[p] == nullptr)
            continue;
        // The buffer is locked at the first tree that needs writing, so a buffer with no movement
        // isn't locked at all. The lock is released at the end of each pass of the outer loop.
        Vertex* out = nullptr;
        std::unique_ptr<VertexBufferLockClass> lock;
        for (int32_t i = 0; i < m_treeCount; ++i) {
            Tree& tree = getTree(i);
            if (tree.buffer != j || tree.type < 0)
                continue;
            const bool moving =
                tree.pushSpeed != 0.0f || tree.toppleState == TOPPLE_FALLING || tree.toppleState == TOPPLE_FOGGED;
            // A tree that came to rest in the last step is written once more, at rest.
            if (!moving && !tree.moved)
                continue;
            tree.moved = false;
            tree.cacheGeneration = 0;
            // Asks for another refresh as long as something is in motion.
            if (moving)
                m_refresh = true;
            // The range check keeps a tree from being written past the vertices in use.
            if (!tree.visible || tree.firstVertex + getType(tree.type).vertexCount > m_vertexCount[p])
                continue;
            if (lock == nullptr) {
                lock = std::make_unique<VertexBufferLockClass>(m_vertexBuffer[p], 0);
                out = static_cast<Vertex*>(lock->Get_Data());
            }
            if (out != nullptr)
                writeTreeVertices(tree, out + tree.firstVertex, true, lights);
        }
    }
}

// Fills the constant array and uploads it; drawBatches calls it only when there is a vertex
// shader. stepSway must have run first for the sway vectors to be current.
void Y3DTreeBuffer::setShaderConstants(CameraClass& camera)
{
    Matrix4x4 world;
    Matrix4x4 view;
    Matrix4x4 projection;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, world);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_PROJECTION, projection);
    (void)camera;
    // Column-vector engine matrices: projection x view x world, written by rows (the transpose of
    // the row-vector form).
    const Matrix4x4 all = projection * view * world;
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            m_constants[static_cast<std::size_t>(4 + r)][static_cast<std::size_t>(c)] = all[r][c];
    // Constant 8 is a zero vector placed just ahead of the channel vectors, which start at 9.
    m_constants[8] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < SWAY_CHANNELS; ++i) {
        const Vector3& s = m_swayVectors[static_cast<std::size_t>(i)];
        m_constants[static_cast<std::size_t>(9 + i)] = {s.X, s.Y, s.Z, m_swayTime};
    }
    const Y3DShroud* shroud = TheTerrainRenderObject != nullptr ? TheTerrainRenderObject->getShroud() : nullptr;
    if (shroud != nullptr && shroud->getCellsX() > 0 && shroud->getCellsY() > 0) {
        m_constants[32] = {shroud->getCellWidth() - shroud->getTextureOffsetX(),
                           shroud->getCellHeight() - shroud->getTextureOffsetY(), 0.0f, 0.0f};
        // The scale turns world units into texture coordinates: a texture 64 cells wide with cells
        // of 10 units gives 1/640 per unit. Without a usable shroud both constants are cleared, so
        // no old values linger.
        m_constants[33] = {1.0f / (static_cast<float>(shroud->getTextureWidth()) * shroud->getCellWidth()),
                           1.0f / (static_cast<float>(shroud->getTextureHeight()) * shroud->getCellHeight()), 1.0f,
                           1.0f};
    } else {
        m_constants[32] = {};
        m_constants[33] = {};
    }
    // Fifteen constants from 4 cover the matrix rows in 4 to 7, the zero vector in 8 and the sway
    // vectors from 9 on.
    RenderDevice::Set_Vertex_Shader_Constants(4, m_constants[4].data(), 15);
    RenderDevice::Set_Vertex_Shader_Constants(32, m_constants[32].data(), 2);
}

// Draws the batches buffer by buffer, so each pair of vertex and index buffers is bound once.
// Stage 0 carries the tree texture and stage 1 the shroud, each with its own texture coordinate
// set.
void Y3DTreeBuffer::drawBatches(CameraClass& camera)
{
    RenderDevice::Set_Shader(ShaderClass(SHADER_TREES));
    RenderDevice::Set_Engine_Texture(0, m_atlas);
    RenderDevice::Set_Engine_Texture(1, nullptr);
    TextureStageBlock stage0;
    stage0.texCoordIndex = 0;
    TextureStageBlock stage1;
    stage1.texCoordIndex = 1;
    RenderDevice::Set_Texture_Stage_Block(0, stage0);
    RenderDevice::Set_Texture_Stage_Block(1, stage1);
    Y3DShaderManager::setShroudTextureStage(1);
    if (m_vertexShader != nullptr)
        setShaderConstants(camera);
    RenderDevice::Set_FVF(VERTEX_FORMAT);
    for (int32_t j = 0; j < MAX_BUFFERS; ++j) {
        const auto p = static_cast<std::size_t>(j);
        if (m_indexCount[p] == 0 || m_vertexBuffer[p] == nullptr || m_indexBuffer[p] == nullptr)
            continue;
        RenderDevice::Set_Index_Buffer(m_indexBuffer[p], 0);
        RenderDevice::Set_Vertex_Buffer(m_vertexBuffer[p]);
        if (m_vertexShader != nullptr) {
            // The buffers are applied first: applying a vertex buffer switches to its format's
            // declaration and drops the bound vertex shader.
            RenderDevice::Apply_Dirty_State();
            RenderDevice::Set_Vertex_Shader(static_cast<CoreVertexShader*>(m_vertexShader));
            RenderDevice::Set_Texture_Stage_Block(0, stage0);
            RenderDevice::Set_Texture_Stage_Block(1, stage1);
        }
        for (const Batch& batch : m_batches) {
            if (batch.buffer != j)
                continue;
            RenderDevice::Set_Engine_Texture(0, batch.texture != nullptr ? batch.texture : m_atlas);
            // The triangle count is passed as 16 bits, so a batch must stay below 65536 triangles.
            RenderDevice::Draw_Triangles(batch.startIndex, static_cast<uint16_t>(batch.indexCount / 3),
                                         batch.firstVertex, batch.vertexCount);
        }
    }
    // The shaders are unbound and the cached state is dropped, so whatever draws next doesn't
    // inherit the tree setup.
    RenderDevice::Set_FVF(VERTEX_FORMAT);
    RenderDevice::Set_Vertex_Shader(nullptr);
    RenderDevice::Set_Pixel_Shader(nullptr);
    RenderDevice::Invalidate_Cached_State();
}
