/*
 * Simulates and draws the particles of one emitter, held in a ring of slots ordered by birth.
 * Add_New_Particle queues birth records, Update_Kinematics moves them into the ring, retires the
 * expired and advances the rest, and Update_Visuals turns each particle's age into colour, size
 * and the like through key tables. Render then hands the per-slot arrays to the point group, line
 * strip or line group that Make_Renderer created for the render mode. Bounds queries also run the
 * kinematics, so whichever comes first at a given sync time does the work. A null array means that
 * the property is constant and the table's first value applies.
 */
#include "Renderer/YY3D2/Common/renderdevice/ParticleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BaseLib/FastMath.h"
#include "BaseLib/Random.h"
#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace ParticleBufferDetail {

// Slot index AND 15 -> the level from which the slot is hidden.
constexpr uint8_t DECIMATION_TABLE[16] = {11, 3, 7, 14, 0, 13, 1, 2, 5, 12, 15, 6, 9, 8, 4, 10};
// About 1/3600. Rotation starts and randoms smaller than this in magnitude count as zero when
// deciding whether orientations are needed.
constexpr float ROTATION_THRESHOLD = 0.000277778f;
// Must stay a power of two, because the tables are indexed with `slot & (length - 1)`. Slots that
// differ by a multiple of the table length share the same random offset.
constexpr uint32_t MAX_RANDOM_ENTRIES = 32;

float Draw()
{
    return Get_Particle_Random_Generator().Signed_Unit();
}

bool Below(float random, float threshold)
{
    return std::fabs(random) < threshold;
}
// All three components must be small; one large component is enough to make a colour count as
// random.
bool Below(const Vector3& random, float threshold)
{
    return std::fabs(random.X) < threshold && std::fabs(random.Y) < threshold && std::fabs(random.Z) < threshold;
}

float Random_Entry(float random)
{
    return random * Draw();
}
Vector3 Random_Entry(const Vector3& random)
{
    Vector3 entry;
    // Separate statements fix which draw goes to which component. As constructor arguments the
    // draws could be evaluated in any order.
    entry.Z = random.Z * Draw();
    entry.Y = random.Y * Draw();
    entry.X = random.X * Draw();
    return entry;
}

// The low byte of floor(value): orientations in 1/256 turns and frame numbers wrap; values no integer
// holds (from files) give 0.
uint8_t Wrapped_Byte(double value)
{
    // Infinity and NaN have to be caught first: converting NaN to an integer is undefined, and
    // fmod of an infinity yields NaN.
    if (!std::isfinite(value))
        return 0;
    // fmod keeps the sign of its first operand, hence the correction below. For -1.5 the floor is
    // -2, fmod leaves -2 and adding 256 gives 254; 261.5 becomes 5.
    double wrapped = std::fmod(std::floor(value), 256.0);
    if (wrapped < 0.0)
        wrapped += 256.0;
    return uint8_t(wrapped);
}

// The power of two lets callers use length - 1 as a mask: a capacity of 5 gives 8 entries, 100 is
// cut to 32.
uint32_t Random_Length(uint32_t capacity)
{
    return std::min(Next_Power_Of_Two(capacity), MAX_RANDOM_ENTRIES);
}

// Prepares a table from a list (times in seconds) for particles of the maximum age; answers whether
// a per-particle array is needed. `scale` multiplies values and random (rotation: per ms).
template <typename Value>
bool Prepare_Table(ParticleKeyTable<Value>& table, const ParticleKeyTableStruct<Value>& list, uint32_t maxAge,
                   uint32_t capacity, float threshold, float scale = 1.0f, bool forceVarying = false)
{
    const Value start = list.Start * scale;
    const Value random = list.Rand * scale;
    table.random = random;
    table.times.assign(1, 0u);
    table.values.assign(1, start);
    uint32_t kept = 0;
    // Keeps the keys that lie strictly before the maximum age. With a maximum of 2000 ms and keys
    // at 0.5, 1.5 and 3 s, kept is 2, and the third key serves only for the slope of the last
    // segment.
    while (kept < list.NumKeyFrames && 1000.0f * list.KeyTimes[kept] < float(maxAge))
        ++kept;
    // A list with keys is never constant, even if all of them lie beyond the maximum age, since
    // the value still moves towards the first of them. The single entries filled in here keep
    // table lookups valid with key 0.
    if (Below(random, threshold) && list.NumKeyFrames == 0 && !forceVarying) {
        table.constant = true;
        table.keyCount = 0;
        table.slopes.assign(1, Value{});
        table.randomTable.assign(1, Value{});
        table.mask = 0;
        return false;
    }
    table.constant = false;
    for (uint32_t k = 0; k < kept; ++k) {
        // Times from files are whole milliseconds from 0 up to the maximum age that never decrease: an
        // earlier one is taken as the one before it (a step).
        table.times.push_back(std::max(table.times.back(), Saturated(1000.0 * double(list.KeyTimes[k]), maxAge)));
        table.values.push_back(list.Values[k] * scale);
    }
    // The index of the last entry rather than the number of entries: entry 0 is the start value at
    // time 0, so each array holds keyCount + 1 elements.
    table.keyCount = kept;
    const uint32_t entries = kept + 1;
    table.slopes.assign(entries, Value{});
    for (uint32_t j = 0; j + 1 < entries; ++j) {
        const uint32_t span = table.times[j + 1] - table.times[j];
        // Equal key times: a step to the later key, no division by zero.
        table.slopes[j] = span > 0 ? (table.values[j + 1] - table.values[j]) / float(span) : Value{};
    }
    // The first dropped key still shapes the last segment. With values 2 at 1500 ms and 5 at 3000
    // ms the slope is 3 / 1500 per ms, so a particle dying at 2000 ms ends at 3 instead of staying
    // at 2.
    if (kept < list.NumKeyFrames) {
        const float nextTime = 1000.0f * list.KeyTimes[kept];
        const float span = nextTime - float(table.times[entries - 1]);
        if (span > 0.0f)
            table.slopes[entries - 1] = (list.Values[kept] * scale - table.values[entries - 1]) / span;
    }
    // Each slot gets a fixed offset from this table, so a particle keeps its deviation for life.
    // Without randomness one zero entry and mask 0 let the evaluation add the offset without a
    // branch.
    if (!Below(random, threshold)) {
        const uint32_t length = Random_Length(capacity);
        table.randomTable.resize(length);
        for (Value& entry : table.randomTable)
            entry = Random_Entry(random);
        table.mask = length - 1;
    } else {
        table.randomTable.assign(1, Value{});
        table.mask = 0;
    }
    return true;
}

// The key at or below the age, walking down from the previous particle's key (or, for the
// benchmark's baseline, by a binary search of its own).
bool binaryKeySearch = false;

// `key` is both input and output. The caller starts it at keyCount and passes ages that never
// increase, because the walk cannot go back up. times[0] is 0, so the walk ends at entry 0 at the
// latest.
template <typename Value>
uint32_t Key_Index(const ParticleKeyTable<Value>& table, uint32_t age, uint32_t& key)
{
    if (binaryKeySearch) {
        // upper_bound returns the first time greater than the age. Since times[0] is 0 that is
        // never the first element, so subtracting 1 cannot wrap. Where key times are equal it
        // picks the last of them, as the walk does.
        const auto found = std::upper_bound(table.times.begin(), table.times.begin() + table.keyCount + 1, age);
        key = uint32_t(found - table.times.begin()) - 1;
        return key;
    }
    while (key > 0 && table.times[key] > age)
        --key;
    return key;
}

// Linear interpolation plus the slot's random offset. With value 1 at 0 ms and 3 at 1000 ms the
// slope is 0.002, so age 250 gives 1.5 before the offset.
template <typename Value>
Value Evaluate(const ParticleKeyTable<Value>& table, uint32_t age, uint32_t slot, uint32_t& key)
{
    const uint32_t k = Key_Index(table, age, key);
    return table.values[k] + table.slopes[k] * float(age - table.times[k]) + table.randomTable[slot & table.mask];
}

// One table over the particles of the ring from `first` on, oldest first: `store(slot, value)`.
// Births never decrease along the ring, so the key index only walks down, and every run of
// particles between two key times shares one key: the run's end is found among the births, and the
// run itself is plain arithmetic with no key search per particle.
template <typename Value, typename Store>
void Evaluate_Ring(const ParticleKeyTable<Value>& table, const uint32_t* births, uint32_t now, uint32_t first,
                   uint32_t count, uint32_t capacity, Store store)
{
    const uint32_t* times = table.times.data();
    const Value* values = table.values.data();
    const Value* slopes = table.slopes.data();
    const Value* random = table.randomTable.data();
    const uint32_t mask = table.mask;
    const uint32_t last = table.keyCount;
    if (binaryKeySearch) {
        for (uint32_t n = 0, slot = first; n < count; ++n) {
            const uint32_t age = now - births[slot];
            const uint32_t key = uint32_t(std::upper_bound(times, times + last + 1, age) - times) - 1;
            store(slot, values[key] + slopes[key] * float(age - times[key]) + random[slot & mask]);
            if (++slot == capacity)
                slot = 0;
        }
        return;
    }
    // Starts at the highest key because the oldest particle comes first, and is carried from one
    // span to the next since ages go on falling across the wrap.
    uint32_t key = last;
    // The ring as at most two contiguous spans.
    const uint32_t firstSpan = std::min(count, capacity - first);
    // With capacity 8, first 6 and count 5 the spans are 6 to 8 and 0 to 3, ends excluded. Without
    // a wrap the second span is empty.
    const uint32_t spans[2][2] = {{first, first + firstSpan}, {0, count - firstSpan}};
    for (const auto& span : spans) {
        uint32_t slot = span[0];
        while (slot < span[1]) {
            const uint32_t age = now - births[slot];
            while (key > 0 && times[key] > age)
                --key;
            // The run ends at the first particle younger than the key's time.
            uint32_t end = slot + 1;
            // Only the lower limit needs testing: ages fall along the ring, so no later particle
            // can reach the next higher key.
            while (end < span[1] && now - births[end] >= times[key])
                ++end;
            // Copied to locals so that the inner loop is pure arithmetic. Within the run each age
            // is at least keyTime, which keeps the unsigned subtraction below from wrapping.
            const Value base = values[key];
            const Value slope = slopes[key];
            const uint32_t keyTime = times[key];
            for (; slot < end; ++slot)
                store(slot, base + slope * float(now - births[slot] - keyTime) + random[slot & mask]);
        }
    }
}

// Creates the array only if there is none; an existing one stays as it is, with its contents.
template <typename T>
void Make(ShareBufferClass<T>*& array, uint32_t capacity, const char* label = nullptr)
{
    if (array == nullptr)
        array = new ShareBufferClass<T>(int32_t(capacity), label);
}

// Scratch arrays of the segmented-line mode, shared by all buffers.
struct LineScratch {
    std::vector<Vector3> points;
    std::vector<Vector4> colours;
    std::vector<uint8_t> groups;
};
LineScratch& Scratch()
{
    // Render_Line clears the vectors at the start of each call. Clearing keeps their storage, so
    // steady drawing does not allocate again.
    static LineScratch scratch;
    return scratch;
}

} // namespace ParticleBufferDetail

using namespace ParticleBufferDetail;

// ---- construction ----

ParticleBufferClass::ParticleBufferClass(ParticleEmitterClass* owner, uint32_t slots, const ColourKeyList& colour,
                                         const ScalarKeyList& opacity, const ScalarKeyList& size,
                                         const ScalarKeyList& rotation, float orientationRandom,
                                         const ScalarKeyList& frame, const ScalarKeyList& blurTime,
                                         const Vector3& accel, float lifetime, float extra, TextureClass* texture,
                                         const ShaderClass& shader, bool doubleBuffered, uint32_t mode,
                                         uint32_t frameExponent, const EmitterLinePropertiesRecord* line)
    : renderMode(mode), frameMode(frameExponent), acceleration(accel),
      hasAcceleration(accel.X != 0.0f || accel.Y != 0.0f || accel.Z != 0.0f),
      maxAge(Saturated(double(lifetime) * 1000.0, 0xFFFFFFFFu)), lastUpdateTime(YY3D::Get_Sync_Time()),
      capacity(std::max(slots, 1u)), extraValue(extra), doubleBuffer(doubleBuffered), emitter(owner)
{
    // Reads renderMode, maxAge and capacity, which the initialiser list has already set. It also
    // decides which per-slot arrays exist.
    Prepare_Tables(colour, opacity, size, rotation, orientationRandom, frame, blurTime);
    // As many records as slots is enough, since further births would push the oldest out of the
    // ring anyway. Capacity is at least 1, which keeps the modulo steps of queue and ring defined.
    queue.resize(capacity);
    if (mode == RENDER_STREAKS || mode == RENDER_STREAK_PRISMS)
        Set_Forced_Shown(true);
    Make_Renderer(texture, shader, line, size.Start);
    Make(positions[0], capacity);
    if (doubleBuffer)
        Make(positions[1], capacity);
    Make(indices, capacity);
    Make(groupIds, capacity);
    velocities.assign(capacity, Vector3());
    birthTimes.assign(capacity, 0u);
    // An assumed area of 1 gives usable level-of-detail figures until Update_LOD_Costs measures
    // the real one.
    Fill_Costs(1.0f);
    ++totalBuffers;
}

// Copies settings and tables but no particles: the ring and the queue start empty and time runs
// from now. The random tables are copied too, so equal slots in both buffers get equal offsets.
ParticleBufferClass::ParticleBufferClass(const ParticleBufferClass& source)
    : Y3DMPO(), RenderObjClass(source), renderMode(source.renderMode), frameMode(source.frameMode),
      acceleration(source.acceleration), hasAcceleration(source.hasAcceleration), maxAge(source.maxAge),
      lastUpdateTime(YY3D::Get_Sync_Time()), maxSize(source.maxSize), capacity(source.capacity),
      colourTable(source.colourTable), opacityTable(source.opacityTable), sizeTable(source.sizeTable),
      rotationTable(source.rotationTable), rotationBases(source.rotationBases),
      orientationRandomTable(source.orientationRandomTable), orientationMask(source.orientationMask),
      hasOrientation(source.hasOrientation), frameTable(source.frameTable), blurTimeTable(source.blurTimeTable),
      extraValue(source.extraValue), doubleBuffer(source.doubleBuffer), emitter(source.emitter),
      lodCount(std::min(source.capacity, LOD_LEVELS)), lodBias(source.lodBias), tailColour(source.tailColour)
{
    // The coarsest level is lodCount - 1, and a buffer with few slots has fewer levels, so a
    // larger value would index outside the cost arrays.
    decimation = std::min(source.decimation, lodCount - 1);
    queue.resize(capacity);
    // A point group is rebuilt from its settings rather than copied, so the arrays set on the
    // source's group are not carried over.
    if (source.pointGroup) {
        pointGroup = std::make_unique<PointGroupClass>();
        pointGroup->Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
        pointGroup->Set_Texture(source.pointGroup->Peek_Texture());
        pointGroup->Set_Shader(source.pointGroup->Get_Shader());
        pointGroup->Set_Frame_Row_Exponent(source.pointGroup->Get_Frame_Row_Exponent());
        pointGroup->Set_Point_Mode(source.pointGroup->Get_Point_Mode());
    }
    if (source.lineRenderer)
        lineRenderer = std::make_unique<LineStripRendererClass>(*source.lineRenderer);
    if (source.lineGroup) {
        lineGroup = std::make_unique<LineGroupClass>();
        lineGroup->Set_Flag(LineGroupClass::FLAG_WORLD_SPACE, true);
        TextureClass* texture = source.lineGroup->Get_Texture();
        lineGroup->Set_Texture(texture);
        // Get_Texture hands out a counted reference. It is given back only after Set_Texture has
        // been called with the pointer.
        if (texture != nullptr)
            texture->Release_Ref();
        lineGroup->Set_Shader(source.lineGroup->Get_Shader());
        lineGroup->Set_Line_Mode(renderMode == RENDER_STREAK_PRISMS ? 1 : 0);
        Make(tailPositions, capacity, "ParticleBufferClass::TailPosition");
    }
    // Creates an array only where the source has one, which carries over which properties are
    // constant. The contents are not copied; Update_Visuals fills them for the clone's own
    // particles.
    auto same = [&](auto* const& theirs, auto*& ours) {
        if (theirs != nullptr)
            Make(ours, capacity);
    };
    same(source.colours, colours);
    same(source.opacities, opacities);
    same(source.sizes, sizes);
    same(source.orientations, orientations);
    same(source.frames, frames);
    same(source.streakFrames, streakFrames);
    Make(positions[0], capacity);
    if (doubleBuffer)
        Make(positions[1], capacity);
    Make(indices, capacity);
    Make(groupIds, capacity);
    velocities.assign(capacity, Vector3());
    birthTimes.assign(capacity, 0u);
    Fill_Costs(1.0f);
    ++totalBuffers;
}

// Gives up this buffer's reference to each shared array. The vectors and the renderers free
// themselves through their own destructors.
ParticleBufferClass::~ParticleBufferClass()
{
    for (ShareBufferClass<Vector3>*& array : positions)
        Ref_Ptr_Release(array);
    Ref_Ptr_Release(diffuse);
    Ref_Ptr_Release(colours);
    Ref_Ptr_Release(opacities);
    Ref_Ptr_Release(sizes);
    Ref_Ptr_Release(orientations);
    Ref_Ptr_Release(frames);
    Ref_Ptr_Release(streakFrames);
    Ref_Ptr_Release(tailPositions);
    Ref_Ptr_Release(tailDiffuse);
    Ref_Ptr_Release(indices);
    Ref_Ptr_Release(groupIds);
    --totalBuffers;
}

// Builds each table and matches the arrays to it. The drawing code tests the array pointers and
// not the tables, so a pointer must be null exactly when a single value is to be sent to the
// renderer.
void ParticleBufferClass::Prepare_Tables(const ColourKeyList& colour, const ScalarKeyList& opacity,
                                         const ScalarKeyList& size, const ScalarKeyList& rotation,
                                         float orientationRandom, const ScalarKeyList& frame,
                                         const ScalarKeyList& blurTime)
{
    if (Prepare_Table(colourTable, colour, maxAge, capacity, 0.0038f))
        Make(colours, capacity);
    else
        Ref_Ptr_Release(colours);
    if (Prepare_Table(opacityTable, opacity, maxAge, capacity, 0.0038f))
        Make(opacities, capacity);
    else
        Ref_Ptr_Release(opacities);
    if (Prepare_Table(sizeTable, size, maxAge, capacity, 1e-12f))
        Make(sizes, capacity);
    else
        Ref_Ptr_Release(sizes);
    // The largest size reached: the table's values, the last segment at the maximum age, plus the random.
    maxSize = *std::max_element(sizeTable.values.begin(), sizeTable.values.end());
    // With a last key of size 2 at 1500 ms, a slope of 0.004 and a maximum age of 2000 ms, the
    // size reaches 4, which no table entry shows. Key times are capped at maxAge, so the
    // subtraction cannot wrap.
    const uint32_t last = sizeTable.keyCount;
    maxSize =
        std::max(maxSize, sizeTable.values[last] + sizeTable.slopes[last] * float(maxAge - sizeTable.times[last]));
    // The random offset can raise any particle's size, so its full magnitude is added.
    // Update_Bounds pads the box with the result.
    maxSize += std::fabs(sizeTable.random);

    // Rotation: turns per ms, halved slopes, integrated orientation per key, two random tables.
    const bool rotates = !(Below(rotation.Rand, ROTATION_THRESHOLD) && Below(orientationRandom, ROTATION_THRESHOLD) &&
                           Below(rotation.Start, ROTATION_THRESHOLD) && rotation.NumKeyFrames == 0);
    // A steady rate without keys or randomness would count as constant, yet the orientation still
    // changes with age. Passing `rotates` forces a full table in that case; hasOrientation, not
    // the return value, decides on the array.
    Prepare_Table(rotationTable, rotation, maxAge, capacity, ROTATION_THRESHOLD, 0.001f, rotates);
    hasOrientation = rotates;
    // The integral of rate + slope * d is rate * d + slope / 2 * d * d. Storing half the slope
    // lets the orientation be computed as (d * slope + rate) * d.
    for (float& slope : rotationTable.slopes)
        slope *= 0.5f;
    // Turns completed by the time each key is reached, so that evaluation integrates only from the
    // latest key onwards.
    rotationBases.assign(rotationTable.keyCount + 1, 0.0f);
    for (uint32_t k = 1; k <= rotationTable.keyCount; ++k) {
        const float d = float(rotationTable.times[k] - rotationTable.times[k - 1]);
        // From 1 turn per second at 0 s to 3 at 1 s, the stored rate is 0.001 and the halved slope
        // 0.000001. With d = 1000 this adds (0.001 + 0.001) * 1000 = 2 turns, the mean rate over
        // that second.
        rotationBases[k] = (d * rotationTable.slopes[k - 1] + rotationTable.values[k - 1]) * d + rotationBases[k - 1];
    }
    // A starting angle in turns, added once. It is separate from the random part of the rotation
    // table, which is a rate and is multiplied by the age.
    if (!Below(orientationRandom, ROTATION_THRESHOLD)) {
        orientationRandomTable.resize(Random_Length(capacity));
        for (float& entry : orientationRandomTable)
            entry = orientationRandom * Draw();
    } else {
        orientationRandomTable.assign(1, 0.0f);
    }
    // The size is a power of two, or 1 without randomness, in which case the mask is 0 and each
    // slot reads the zero entry.
    orientationMask = uint32_t(orientationRandomTable.size()) - 1;
    if (hasOrientation)
        Make(orientations, capacity);
    else
        Ref_Ptr_Release(orientations);

    // Streaks take their frame as a float, points as a wrapped byte, so at most one of the two
    // frame arrays is created here.
    const bool streaks = renderMode == RENDER_STREAKS || renderMode == RENDER_STREAK_PRISMS;
    if (Prepare_Table(frameTable, frame, maxAge, capacity, 0.1f)) {
        if (streaks)
            Make(streakFrames, capacity);
        else
            Make(frames, capacity);
    }
    // The return value is not needed: blur times get no array, and Update_Visuals tests the
    // table's `constant` flag instead.
    Prepare_Table(blurTimeTable, blurTime, maxAge, capacity, 1e-5f);
}

void ParticleBufferClass::Make_Renderer(TextureClass* texture, const ShaderClass& shader,
                                        const EmitterLinePropertiesRecord* line, float lineWidth)
{
    // At most one renderer is created. Render and Get_Texture later tell the modes apart by which
    // of the three pointers is set.
    switch (renderMode) {
    case RENDER_POINT_TRIANGLES:
    case RENDER_POINT_QUADS:
        pointGroup = std::make_unique<PointGroupClass>();
        pointGroup->Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
        pointGroup->Set_Texture(texture);
        pointGroup->Set_Shader(shader);
        // Limited before narrowing, since 256 would otherwise turn into 0.
        pointGroup->Set_Frame_Row_Exponent(uint8_t(std::min(frameMode, 255u)));
        pointGroup->Set_Point_Mode(renderMode == RENDER_POINT_QUADS ? PointGroupClass::POINT_MODE_QUADS
                                                                    : PointGroupClass::POINT_MODE_TRIANGLES);
        break;
    case RENDER_SEGMENTED_LINE:
        // Without line properties the buffer draws nothing.
        if (line == nullptr)
            break;
        lineRenderer = std::make_unique<LineStripRendererClass>();
        lineRenderer->Init_From_Line_Properties(*line);
        lineRenderer->Set_Texture(texture);
        lineRenderer->Set_Shader(shader);
        // The width is the start size; the size table's keys and randomness do not change the
        // line's width.
        lineRenderer->Set_Width(lineWidth);
        break;
    case RENDER_STREAKS:
    case RENDER_STREAK_PRISMS:
        lineGroup = std::make_unique<LineGroupClass>();
        lineGroup->Set_Flag(LineGroupClass::FLAG_WORLD_SPACE, true);
        lineGroup->Set_Texture(texture);
        lineGroup->Set_Shader(shader);
        lineGroup->Set_Line_Mode(renderMode == RENDER_STREAK_PRISMS ? 1 : 0);
        Make(tailPositions, capacity, "ParticleBufferClass::TailPosition");
        break;
    default: break;
    }
}

RenderObjClass* ParticleBufferClass::Clone() const
{
    return new ParticleBufferClass(*this);
}

// ---- emitter side ----

NewParticleStruct* ParticleBufferClass::Add_New_Particle()
{
    // Returns a reset record for the caller to fill in before the next Update_Kinematics reads it.
    // The pointer refers to queue storage that later births reuse.
    NewParticleStruct* record = &queue[queueTail];
    queueTail = (queueTail + 1) % capacity;
    // In a full queue the tail coincides with the head, so the new record replaces the oldest
    // waiting one. Moving the head on keeps the order oldest first, and the count stays at
    // capacity.
    if (queueCount == capacity)
        queueHead = (queueHead + 1) % capacity;
    else
        ++queueCount;
    *record = NewParticleStruct{};
    return record;
}

// Clears the pointer so that On_Frame_Update and Render_Line leave the emitter alone. The flag
// lets the buffer live on until its last particles are gone.
void ParticleBufferClass::Emitter_Removed()
{
    emitter = nullptr;
    emitterGone = true;
}

// Passes on the renderer's result together with any reference that its Get_Texture takes. Null if
// the mode created no renderer.
TextureClass* ParticleBufferClass::Get_Texture() const
{
    if (pointGroup)
        return pointGroup->Get_Texture();
    if (lineGroup)
        return lineGroup->Get_Texture();
    if (lineRenderer)
        return lineRenderer->Get_Texture();
    return nullptr;
}

// ---- kinematics ----

uint32_t ParticleBufferClass::Next_Slot(uint32_t slot) const
{
    // Expects a slot below capacity; comparing instead of dividing keeps the loops over the ring
    // cheap.
    return slot + 1 == capacity ? 0 : slot + 1;
}

ShareBufferClass<Vector3>* ParticleBufferClass::Current_Positions() const
{
    // With double buffering odd frames use the second array and even frames the first. The result
    // can change with the frame count, so don't keep it beyond the current frame.
    return doubleBuffer && positions[1] != nullptr && (YY3D::Get_Frame_Count() & 1u) != 0 ? positions[1] : positions[0];
}

// Brings the ring up to the sync time. Old particles occupy oldCount slots from `start`, and those
// taken in during this call follow from `end` to `newEnd`. The two groups are kept apart until the
// motion step is done.
void ParticleBufferClass::Update_Kinematics()
{
    const uint32_t now = YY3D::Get_Sync_Time();
    // Several callers per frame are expected; at an unchanged time the first has already done the
    // work. Records queued since then wait until the time moves on.
    if (now == lastUpdateTime)
        return;
    ShareBufferClass<Vector3>* current = Current_Positions();
    ShareBufferClass<Vector3>* other = current == positions[0] ? positions[1] : positions[0];
    Vector3* position = current->Get_Array();

    // Intake of the queue, oldest first.
    while (queueCount > 0) {
        const NewParticleStruct& record = queue[queueHead];
        queueHead = (queueHead + 1) % capacity;
        --queueCount;
        // Unsigned subtraction gives the right age even when the millisecond clock has wrapped
        // between birth and now.
        const uint32_t age = now - record.BirthTime;
        // A record that outlived its time in the queue never takes a slot, so it cannot push out a
        // living particle.
        if (age >= maxAge)
            continue;
        const uint32_t slot = newEnd;
        birthTimes[slot] = record.BirthTime;
        const float t = float(age);
        // Places the particle where it would be now, not at its birth point. Velocities are per
        // millisecond, as t is in milliseconds.
        position[slot] = record.Position + record.Velocity * t;
        velocities[slot] = record.Velocity;
        if (hasAcceleration) {
            position[slot] = position[slot] + acceleration * (t * t * 0.5f);
            velocities[slot] = velocities[slot] + acceleration * t;
        }
        groupIds->Get_Array()[slot] = record.GroupId;
        if (doubleBuffer && other != nullptr)
            other->Get_Array()[slot] = record.Position;
        newEnd = (newEnd + 1) % capacity;
        // The ring was already full, so the slot just written belonged to the oldest particle.
        // With capacity 4, start 0 and four old ones, the newcomer takes slot 0, start becomes 1,
        // and the counts become 3 old and 1 new.
        if (oldCount + newCount == capacity) {
            start = (start + 1) % capacity;
            if (oldCount > 0) {
                --oldCount;
                ++newCount;
            } else {
                // No old particles are left, so the slot lost was the first new one. The new range
                // now begins one later, and newCount stays at capacity.
                end = (end + 1) % capacity;
            }
        } else {
            ++newCount;
        }
    }

    // The oldest die first.
    while (oldCount > 0 && now - birthTimes[start] >= maxAge) {
        // Stopping at the first survivor relies on births being in order around the ring. The new
        // range needs no check, because intake has just turned away expired records against the
        // same `now`.
        start = (start + 1) % capacity;
        --oldCount;
    }

    // Motion of the survivors.
    const float dt = float(now - lastUpdateTime);
    // Covers oldCount slots only: new particles were already placed for the current time and would
    // otherwise move twice.
    for (uint32_t n = 0, slot = start; n < oldCount; ++n, slot = Next_Slot(slot)) {
        Vector3 moved = position[slot] + velocities[slot] * dt;
        if (hasAcceleration) {
            // The position uses the velocity from before this step plus half the acceleration
            // term, which is exact for constant acceleration. Hence the velocity is changed only
            // afterwards.
            moved = moved + acceleration * (dt * dt * 0.5f);
            velocities[slot] = velocities[slot] + acceleration * dt;
        }
        position[slot] = moved;
    }

    // From here on the newcomers count as old, so drawing and bounds need to look at one range
    // only.
    end = newEnd;
    oldCount += newCount;
    newCount = 0;
    lastUpdateTime = now;
    boundsDirty = true;
}

// The switch is global and affects every buffer. Both searches find the same key and differ only
// in how they get there.
void ParticleBufferClass::Set_Binary_Key_Search(bool on)
{
    binaryKeySearch = on;
}

// Expects Update_Kinematics to have run for the same sync time, since it reads the ring range, the
// births and, for streaks, the positions and velocities.
void ParticleBufferClass::Update_Visuals()
{
    const bool streaks = renderMode == RENDER_STREAKS || renderMode == RENDER_STREAK_PRISMS;
    if (colours == nullptr && opacities == nullptr && sizes == nullptr && orientations == nullptr &&
        frames == nullptr && streakFrames == nullptr && !streaks)
        return;
    const uint32_t now = YY3D::Get_Sync_Time();
    const uint32_t* births = birthTimes.data();
    // One pass per table: the key index walks down along the ring, oldest particle first.
    if (colours != nullptr) {
        Vector3* out = colours->Get_Array();
        Evaluate_Ring(colourTable, births, now, start, oldCount, capacity,
                      [out](uint32_t slot, const Vector3& v) { out[slot] = v; });
    }
    if (opacities != nullptr) {
        float* out = opacities->Get_Array();
        Evaluate_Ring(opacityTable, births, now, start, oldCount, capacity,
                      [out](uint32_t slot, float v) { out[slot] = v; });
    }
    if (sizes != nullptr) {
        float* out = sizes->Get_Array();
        // Falling slopes and random offsets can take a size below zero; 0.2 with an offset of -0.5
        // is stored as 0.
        Evaluate_Ring(sizeTable, births, now, start, oldCount, capacity,
                      [out](uint32_t slot, float v) { out[slot] = v > 0.0f ? v : 0.0f; });
    }
    if (frames == nullptr && streakFrames == nullptr && orientations == nullptr && !streaks)
        return;
    // One running key per table, because each has its own key times. All start at the last key, as
    // the loop begins with the oldest particle.
    uint32_t keys[3] = {rotationTable.keyCount, frameTable.keyCount, blurTimeTable.keyCount};
    const Vector3* position = Current_Positions()->Get_Array();
    for (uint32_t n = 0, slot = start; n < oldCount; ++n, slot = Next_Slot(slot)) {
        const uint32_t age = now - births[slot];
        if (orientations != nullptr) {
            const uint32_t k = Key_Index(rotationTable, age, keys[0]);
            const float d = float(age - rotationTable.times[k]);
            // The sum of four parts: turns since the latest key, turns up to that key, the random
            // rate times the age, and the random starting angle.
            const float turns = (d * rotationTable.slopes[k] + rotationTable.values[k]) * d + rotationBases[k] +
                                float(age) * rotationTable.randomTable[slot & rotationTable.mask] +
                                orientationRandomTable[slot & orientationMask];
            // A full turn is 256 steps and whole turns drop out: 1.25 turns give 320 and are
            // stored as 64, -0.25 gives -64 and is stored as 192.
            orientations->Get_Array()[slot] = Wrapped_Byte(256.0 * double(turns));
        }
        if (frames != nullptr || streakFrames != nullptr) {
            const float frame = Evaluate(frameTable, age, slot, keys[1]);
            // Truncating before the wrap sends small negative frames to 0: -0.5 becomes frame 0,
            // where flooring alone would give 255.
            if (frames != nullptr)
                frames->Get_Array()[slot] = Wrapped_Byte(std::trunc(frame));
            if (streakFrames != nullptr)
                streakFrames->Get_Array()[slot] = frame;
        }
        if (streaks && tailPositions != nullptr) {
            const float blur =
                blurTimeTable.constant ? blurTimeTable.values[0] : Evaluate(blurTimeTable, age, slot, keys[2]);
            // The tail lies where the particle would have been `blur` seconds ago at its present
            // velocity. The factor 1000 is needed because velocities are per millisecond.
            tailPositions->Get_Array()[slot] = position[slot] - velocities[slot] * (blur * 1000.0f);
        }
    }
}

// ---- bounds ----

void ParticleBufferClass::Update_Bounds() const
{
    // A bounds query on a const object may therefore advance the simulation. This must come before
    // the dirty test, because the update is what sets the flag.
    const_cast<ParticleBufferClass*>(this)->Update_Kinematics();
    if (!boundsDirty)
        return;
    boundsDirty = false;
    // An empty ring gives a box of no extent at the origin. The early return also keeps
    // position[start] from being taken for a live particle.
    if (oldCount == 0) {
        boxCentre = Vector3();
        boxExtent = Vector3();
        return;
    }
    const Vector3* position = Current_Positions()->Get_Array();
    // Starting from a live particle rather than from zero keeps the origin out of the box.
    Vector3 low = position[start];
    Vector3 high = position[start];
    for (uint32_t n = 0, slot = start; n < oldCount; ++n, slot = Next_Slot(slot)) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], position[slot][axis]);
            high[axis] = std::max(high[axis], position[slot][axis]);
        }
    }
    // Positions say nothing about size, so each side is moved out by the largest size any particle
    // can reach. Positions from 0 to 10 with a size of 1 give centre 5 and extent 6.
    const Vector3 pad(maxSize, maxSize, maxSize);
    boxCentre = ((low - pad) + (high + pad)) * 0.5f;
    boxExtent = ((high + pad) - (low - pad)) * 0.5f;
}

void ParticleBufferClass::Get_Local_Box(AxisBoxClass& box) const
{
    Update_Bounds();
    box = AxisBoxClass(boxCentre, boxExtent);
}

void ParticleBufferClass::Get_Local_Sphere(SphereClass& sphere) const
{
    Update_Bounds();
    // The sphere encloses the padded box: its radius is the half diagonal, so extents of 3, 4 and
    // 0 give 5.
    sphere = SphereClass(boxCentre, boxExtent.Length());
}

// Uses the box without a transform, because the positions are already in world space.
void ParticleBufferClass::Refresh_Bounds() const
{
    Update_Bounds();
    worldBox = AxisBoxClass(boxCentre, boxExtent);
    worldSphere = SphereClass(boxCentre, boxExtent.Length());
    flags |= FLAG_BOUNDS_VALID;
}

// ---- drawing ----

void ParticleBufferClass::Update_Diffuse()
{
    // A null diffuse array tells the drawing code that one colour and alpha apply to the whole
    // buffer.
    if (colours == nullptr && opacities == nullptr) {
        Ref_Ptr_Release(diffuse);
        return;
    }
    Make(diffuse, capacity);
    Vector4* out = diffuse->Get_Array();
    // Covers every slot, dead ones included, because the renderers look colours up by slot. Dead
    // slots are left out through the index list.
    for (uint32_t i = 0; i < capacity; ++i) {
        const Vector3 c = colours != nullptr ? colours->Get_Array()[i] : Vector3(1.0f, 1.0f, 1.0f);
        const float a = opacities != nullptr ? opacities->Get_Array()[i] : 1.0f;
        // Random offsets and extrapolated slopes can leave the range from 0 to 1, so each
        // component is clamped here.
        out[i] = Vector4(std::clamp(c.X, 0.0f, 1.0f), std::clamp(c.Y, 0.0f, 1.0f), std::clamp(c.Z, 0.0f, 1.0f),
                         std::clamp(a, 0.0f, 1.0f));
    }
}

uint32_t ParticleBufferClass::Get_Draw_Indices(bool& everySlot)
{
    // With a full ring and no thinning each slot is drawn, so callers pass null instead of an
    // index list. Otherwise the list holds the visible slots, oldest first.
    everySlot = oldCount == capacity && decimation == 0;
    if (everySlot)
        return oldCount;
    uint32_t count = 0;
    uint32_t* list = indices->Get_Array();
    for (uint32_t n = 0, slot = start; n < oldCount; ++n, slot = Next_Slot(slot))
        if (DECIMATION_TABLE[slot & 15] >= decimation)
            list[count++] = slot;
    return count;
}

void ParticleBufferClass::Render(RenderInfoClass& info)
{
    ShaderClass shader = pointGroup     ? pointGroup->Get_Shader()
                         : lineGroup    ? lineGroup->Get_Shader()
                         : lineRenderer ? lineRenderer->Get_Shader()
                                        : ShaderClass();
    (void)shader; // The sorting renderer is always available: no static sort list is used.
    // Must come first: the visuals and the draw lists below rely on the ring range and positions
    // of the current time.
    Update_Kinematics();
    if (decimation < lodCount - 1)
        Update_Visuals();
    if (pointGroup)
        Render_Points();
    else if (lineRenderer)
        Render_Line(info);
    else if (lineGroup)
        Render_Streaks(info);
}

void ParticleBufferClass::Render_Points()
{
    bool everySlot = false;
    const uint32_t count = Get_Draw_Indices(everySlot);
    // Each property without an array is sent as a single value from its table; the ones with
    // arrays are passed in Set_Arrays.
    if (colours == nullptr)
        pointGroup->Set_Point_Color(colourTable.values[0]);
    if (opacities == nullptr)
        pointGroup->Set_Point_Alpha(opacityTable.values[0]);
    if (sizes == nullptr)
        pointGroup->Set_Point_Size(sizeTable.values[0]);
    if (orientations == nullptr)
        pointGroup->Set_Point_Orientation(0);
    if (frames == nullptr)
        pointGroup->Set_Point_Frame(Wrapped_Byte(std::trunc(frameTable.values[0])));
    // Before Set_Arrays, because this call can create or release the diffuse array whose pointer
    // is passed there.
    Update_Diffuse();
    pointGroup->Set_Arrays(Current_Positions(), diffuse, everySlot ? nullptr : indices, sizes, orientations, frames,
                           int32_t(count));
    Update_Bounds();
    pointGroup->Render();
}

void ParticleBufferClass::Render_Line(RenderInfoClass& info)
{
    Update_Diffuse();
    LineScratch& scratch = Scratch();
    // The three vectors run in parallel with one entry per point, so whatever is added to one must
    // be added to the others.
    scratch.points.clear();
    scratch.colours.clear();
    scratch.groups.clear();
    const Vector3* position = Current_Positions()->Get_Array();
    const Vector4 plain(colourTable.values[0], opacityTable.values[0]);
    for (uint32_t n = 0, slot = start; n < oldCount; ++n, slot = Next_Slot(slot)) {
        if (DECIMATION_TABLE[slot & 15] < decimation)
            continue;
        scratch.points.push_back(position[slot]);
        scratch.colours.push_back(diffuse != nullptr ? diffuse->Get_Array()[slot] : plain);
        scratch.groups.push_back(groupIds->Get_Array()[slot]);
    }
    // While the emitter is active, its own position becomes the last point, so the line reaches it
    // rather than ending at the newest particle. This applies only if the newest drawn particle
    // belongs to the current group; an older group stays detached.
    if (emitter != nullptr && emitter->Is_Emitting() && !scratch.groups.empty() &&
        scratch.groups.back() == currentGroupId) {
        scratch.points.push_back(emitter->Get_Transform().Get_Translation());
        scratch.colours.push_back(scratch.colours.back());
        scratch.groups.push_back(scratch.groups.back());
    }
    if (scratch.points.empty())
        return;
    SphereClass sphere;
    Get_Local_Sphere(sphere);
    const Matrix3D& transform = Get_Transform();
    // Cuts the points into runs of equal group and draws each run as a line of its own. Groups 1,
    // 1, 1, 2, 2, 3 give lines of three and two points; the single point of group 3 is skipped, as
    // a line needs two.
    for (size_t first = 0; first < scratch.points.size();) {
        size_t last = first + 1;
        while (last < scratch.points.size() && scratch.groups[last] == scratch.groups[first])
            ++last;
        if (last - first > 1)
            lineRenderer->Render(info, transform, int32_t(last - first), &scratch.points[first], sphere,
                                 &scratch.colours[first]);
        first = last;
    }
}

// Picks the colour at the tail end of each streak. The result is either the per-slot array
// tailDiffuse or, when that is null, the single tailColour; Render_Streaks tests the pointer to
// tell which.
void ParticleBufferClass::Update_Tail_Colour()
{
    const Vector4 plain(colourTable.values[0], opacityTable.values[0]);
    // Gives the tail the head's colour, on request with zero alpha so that the streak fades along
    // its length. It follows the head in being per slot or a single value.
    auto copy_head = [&](bool clearAlpha) {
        if (diffuse != nullptr) {
            Make(tailDiffuse, capacity, "ParticleBufferClass::TailDiffuse");
            for (uint32_t i = 0; i < capacity; ++i) {
                tailDiffuse->Get_Array()[i] = diffuse->Get_Array()[i];
                if (clearAlpha)
                    tailDiffuse->Get_Array()[i].W = 0.0f;
            }
        } else {
            Ref_Ptr_Release(tailDiffuse);
            tailColour = Vector4(plain.X, plain.Y, plain.Z, clearAlpha ? 0.0f : plain.W);
        }
    };
    TextureClass* texture = lineGroup->Get_Texture();
    if (texture != nullptr) {
        // Only the presence of a texture matters here, so the reference from Get_Texture is
        // returned at once.
        texture->Release_Ref();
        copy_head(false);
        return;
    }
    // Without a texture the shader's blend fields decide. The first two cases need one fixed
    // colour and drop the array; the last two follow the head, with alpha cleared or kept.
    const uint32_t bits = lineGroup->Get_Shader().Get_Bits();
    const uint32_t d = (bits >> ShaderClass::DST_BLEND_SHIFT) & 7u;
    const uint32_t s = (bits >> ShaderClass::SRC_BLEND_SHIFT) & 3u;
    if (d == 2) {
        Ref_Ptr_Release(tailDiffuse);
        tailColour = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    } else if (s == 1 && (d == 1 || d == 3)) {
        Ref_Ptr_Release(tailDiffuse);
        tailColour = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    } else if ((bits & ShaderClass::ALPHA_TEST) != 0 || (s == 2 && d == 5)) {
        copy_head(true);
    } else {
        copy_head(false);
    }
}

void ParticleBufferClass::Render_Streaks(RenderInfoClass& info)
{
    bool everySlot = false;
    const uint32_t count = Get_Draw_Indices(everySlot);
    const Vector3& c = colourTable.values[0];
    if (colours == nullptr)
        lineGroup->Set_Line_Color(c.X, c.Y, c.Z);
    if (opacities == nullptr)
        lineGroup->Set_Line_Alpha(opacityTable.values[0]);
    if (sizes == nullptr)
        lineGroup->Set_Line_Size(sizeTable.values[0]);
    if (streakFrames == nullptr)
        lineGroup->Set_Line_Frame(frameTable.values[0]);
    // The order matters: the tail colour is copied from the diffuse array, so that has to be
    // current first, and Set_Arrays needs the final pointers of both.
    Update_Diffuse();
    Update_Tail_Colour();
    if (tailDiffuse == nullptr)
        lineGroup->Set_Tail_Color(tailColour.X, tailColour.Y, tailColour.Z, tailColour.W);
    lineGroup->Set_Arrays(Current_Positions(), tailPositions, diffuse, tailDiffuse, everySlot ? nullptr : indices,
                          sizes, streakFrames, int32_t(count));
    Update_Bounds();
    lineGroup->Render(info);
}

// ---- scene ----

void ParticleBufferClass::On_Frame_Update()
{
    // The particles move and die by themselves, so bounds from the previous frame cannot be kept.
    Invalidate_Bounds();
    // New births only enter the queue here; the next Update_Kinematics puts them into the ring.
    if (emitter != nullptr)
        emitter->Emit();
    // A finished buffer registers for release with the scene instead of deleting itself inside its
    // own member function.
    if (Is_Complete() && scene != nullptr)
        scene->Register(this, SceneClass::RELEASE);
}

void ParticleBufferClass::On_Added_To_Scene(SceneClass* newScene)
{
    // The base class goes first here and last on removal, so the registration exists only while
    // the base class has the object in a scene.
    RenderObjClass::On_Added_To_Scene(newScene);
    if (newScene != nullptr)
        newScene->Register(this, SceneClass::ON_FRAME_UPDATE);
}

void ParticleBufferClass::On_Removed_From_Scene(SceneClass* oldScene)
{
    if (oldScene != nullptr)
        oldScene->Unregister(this, SceneClass::ON_FRAME_UPDATE);
    RenderObjClass::On_Removed_From_Scene(oldScene);
}

// The queue counts as well: records still waiting there may yet become particles after the emitter
// has gone.
bool ParticleBufferClass::Is_Complete()
{
    return emitterGone && oldCount == 0 && newCount == 0 && queueCount == 0;
}

// ---- level of detail ----

void ParticleBufferClass::Fill_Costs(float area)
{
    // Levels run from 0, the coarsest, to lodCount - 1. The values have one entry more than the
    // costs, so that there is something to read above the finest level.
    lodCosts.assign(lodCount, 0.0f);
    lodValues.assign(lodCount + 1, 0.0f);
    float step = 0.0f;
    switch (renderMode) {
    // The cost per level is a sixteenth of the whole buffer's, times a weight for the shape. Quads
    // with 160 slots give a step of 20, so level 3 costs 60.
    case RENDER_POINT_TRIANGLES: step = float(capacity) / 16.0f; break;
    case RENDER_POINT_QUADS: step = 2.0f * float(capacity) / 16.0f; break;
    case RENDER_SEGMENTED_LINE: step = (2.0f * float(capacity) - 1.0f) / 16.0f; break;
    case RENDER_STREAKS: step = 4.0f * float(capacity) / 16.0f; break;
    case RENDER_STREAK_PRISMS: step = 8.0f * float(capacity) / 16.0f; break;
    default: break;
    }
    for (uint32_t i = 0; i < lodCount; ++i) {
        const float cost = float(i) * step;
        // Level 0 would cost nothing; the tiny replacement keeps the stored cost from being zero.
        lodCosts[i] = cost != 0.0f ? cost : 1e-6f;
    }
    lodValues[0] = LOD_VALUE_LOWEST;
    for (uint32_t i = 1; i < lodCount; ++i) {
        const float cost = lodCosts[i];
        // A benefit factor that nears 1 as the cost grows: cost 1 gives 0.5, cost 10 gives 0.995.
        // Costs of almost nothing are set to 0, as the division would blow up.
        const float b = cost > 1e-4f ? 1.0f - 0.5f / (cost * cost) : 0.0f;
        lodValues[i] = b * area * lodBias / cost;
    }
    // Read by Get_Next_LOD_Value when the buffer is already at its finest level.
    lodValues[lodCount] = LOD_VALUE_NONE;
}

// Either pointer may be null to skip that output. `costs` needs room for lodCount entries,
// `values` for one more.
int32_t ParticleBufferClass::Fill_LOD_Cost_Arrays(CameraClass&, float* values, float* costs) const
{
    for (uint32_t i = 0; i < lodCount; ++i) {
        if (costs != nullptr)
            costs[i] = lodCosts[i];
        if (values != nullptr)
            values[i] = lodValues[i];
    }
    if (values != nullptr)
        values[lodCount] = lodValues[lodCount];
    return 0;
}

void ParticleBufferClass::Update_LOD_Costs(CameraClass& camera)
{
    if (!Is_Not_Hidden())
        return;
    Vector2 viewMin, viewMax, planeMin, planeMax;
    camera.Get_Viewport(viewMin, viewMax);
    camera.Get_View_Plane(planeMin, planeMax);
    const float planeWidth = planeMax.X - planeMin.X;
    const float planeHeight = planeMax.Y - planeMin.Y;
    // Converts view plane units to the share of the viewport they cover; a plane without width or
    // height gives 0 instead of a division by zero.
    const float scaleX = planeWidth != 0.0f ? (viewMax.X - viewMin.X) / planeWidth : 0.0f;
    const float scaleY = planeHeight != 0.0f ? (viewMax.Y - viewMin.Y) / planeHeight : 0.0f;
    const SphereClass& sphere = Get_Bounding_Sphere();
    const float distance = (sphere.Center - camera.Get_Position()).Length();
    const float t = distance != 0.0f ? maxSize / distance : 0.0f;
    const float r = distance != 0.0f ? sphere.Radius / distance : 0.0f;
    // Takes the smaller of the bounding sphere's disc and the summed discs of a full buffer. With
    // radius 2, distance 10, 100 slots and size 0.1 these are 0.04 and 0.01, so the particles
    // decide.
    const float area = std::min(r * r, float(capacity) * t * t) * PI * scaleX * scaleY;
    // Each call takes in a tenth of the new area, so sudden changes do not make the levels jump. A
    // steady area of 1, starting from 0, gives 0.1, then 0.19.
    smoothedArea = 0.1f * area + 0.9f * smoothedArea;
    Fill_Costs(smoothedArea);
}

float ParticleBufferClass::Accumulate_LOD_Cost()
{
    if (!Is_Not_Hidden())
        return Get_LOD_Cost_Total();
    return LODOptimizer::Add_Object(this);
}

// Decimation counts the other way from levels: level = lodCount - 1 - decimation, so more detail
// means a smaller value.
void ParticleBufferClass::Increment_LOD()
{
    if (decimation > 0)
        --decimation;
}

void ParticleBufferClass::Decrement_LOD()
{
    if (decimation < lodCount - 1)
        ++decimation;
}

float ParticleBufferClass::Get_LOD_Cost() const
{
    return lodCosts[lodCount - decimation - 1];
}
float ParticleBufferClass::Get_LOD_Value() const
{
    return lodValues[lodCount - decimation - 1];
}
float ParticleBufferClass::Get_Next_LOD_Value() const
{
    // The entry one above the current level. At decimation 0 the index is lodCount, the extra
    // closing entry.
    return lodValues[lodCount - decimation];
}

void ParticleBufferClass::Set_LOD_Level(int32_t level)
{
    // With 16 levels, level 0 gives decimation 15 and level 20 is cut to 15 and gives 0. Negative
    // levels are handled first, because the unsigned cast would turn them into huge ones and
    // choose the finest.
    decimation = level < 0 ? lodCount - 1 : lodCount - 1 - std::min(uint32_t(level), lodCount - 1);
}

// Values, slopes and random offsets take the same factor, so a size at any age scales evenly; key
// times stay as they are. maxSize must follow, or the bounds would no longer fit the drawn sizes.
void ParticleBufferClass::Scale(float factor)
{
    for (float& value : sizeTable.values)
        value *= factor;
    for (float& slope : sizeTable.slopes)
        slope *= factor;
    for (float& entry : sizeTable.randomTable)
        entry *= factor;
    sizeTable.random *= factor;
    maxSize *= factor;
    acceleration = acceleration * factor;
    // The line renderer got its own copy of the width when it was created, so changing the size
    // table does not reach it.
    if (lineRenderer)
        lineRenderer->Scale(factor);
}
