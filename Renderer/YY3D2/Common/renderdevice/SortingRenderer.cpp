/*
 * Defers indexed triangle and particle draws until a flush, so that they can be drawn in depth
 * order. Each queued draw becomes a node with a snapshot of the render state, held in a chain
 * ordered by view-space z. The flush draws nodes with device buffers one by one and collects the
 * others in a pool, whose triangles and particles are sorted individually and drawn in batches
 * from shared dynamic buffers. Used nodes return to a free chain for the next frame's queuing. All
 * queues and scratch arrays are shared static state, and particle data must stay in place until
 * the pool has been drawn.
 */
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace sorting_renderer {

// Ranges of this many records or fewer are left to the insertion sort, which also finishes what
// the partitioning leaves.
constexpr uint32_t INSERTION_SORT_LIMIT = 16;
// Stride in bytes of the vertices the pool reads and copies. A node whose vertex format has
// another size is refused by Pool_Node_Is_Readable, since all pooled vertices share one dynamic
// buffer.
constexpr size_t SORTING_VERTEX_SIZE = 44;

// Only these types may be cast to the sorting buffer classes, whose arrays the CPU reads directly.
bool Is_Sorting_Buffer_Type(uint32_t type)
{
    return type == BUFFER_TYPE_SORTING || type == BUFFER_TYPE_DYNAMIC_SORTING;
}

// The view-space z of a point under a row-vector matrix.
float View_Z(const Matrix4x4& m, float x, float y, float z)
{
    return x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
}

// Stable, because only strictly greater keys are shifted. A count of 0 or 1 does nothing.
void Insertion_Sort(SortingPoolRecord* records, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i) {
        const SortingPoolRecord record = records[i];
        uint32_t j = i;
        for (; j > 0 && records[j - 1].key > record.key; --j)
            records[j] = records[j - 1];
        records[j] = record;
    }
}

// The first vertex a node's draw reads in its stream-0 array.
uint32_t First_Source_Vertex(const SortingNodeStruct& node)
{
    return static_cast<uint32_t>(node.state.vertexRangeOffset) + node.state.indexBaseOffset + node.minVertexIndex;
}

// The cast is unchecked: call this only for indexed pool nodes, whose buffer types Flush has
// tested.
const uint16_t* Source_Indices(const SortingNodeStruct& node)
{
    return static_cast<const SortingIndexBufferClass*>(node.state.indexBuffer)->Get_Array() +
           node.state.indexRangeOffset + node.startIndex;
}

// Points at the vertex numbered minVertexIndex, so indices used with it must already have that
// minimum subtracted.
const uint8_t* Source_Vertices(const SortingNodeStruct& node)
{
    return static_cast<const SortingVertexBufferClass*>(node.state.vertexBuffers[0])->Get_Array() +
           static_cast<size_t>(First_Source_Vertex(node)) * SORTING_VERTEX_SIZE;
}

// The position is the first 12 bytes of a vertex. With keepsZ the matrix leaves z unchanged, so
// the stored z is returned without the multiplication.
float Vertex_Z(const uint8_t* vertices, uint16_t index, const Matrix4x4& m, bool keepsZ)
{
    float position[3];
    std::memcpy(position, vertices + static_cast<size_t>(index) * SORTING_VERTEX_SIZE, sizeof position);
    return keepsZ ? position[2] : View_Z(m, position[0], position[1], position[2]);
}

} // namespace sorting_renderer

using namespace sorting_renderer;

// Quicksort into ascending key order. Records with equal keys may change their relative order once
// the count exceeds the insertion sort's limit.
void Sort_Pool_Records(SortingPoolRecord* records, uint32_t count)
{
    while (count > INSERTION_SORT_LIMIT) {
        // Median of the first, middle and last keys, moved to the front as the pivot.
        const uint32_t middle = count / 2;
        const uint32_t last = count - 1;
        if (records[middle].key < records[0].key)
            std::swap(records[middle], records[0]);
        if (records[last].key < records[0].key)
            std::swap(records[last], records[0]);
        if (records[last].key < records[middle].key)
            std::swap(records[last], records[middle]);
        // First, middle and last keys 5, 1, 3 have been ordered to 1, 3, 5 by now; this swap gives
        // 3, 1, 5, so the pivot 3 waits at the front while the scans start behind it.
        std::swap(records[0], records[middle]);
        const float pivot = records[0].key;

        // Hoare partition around the pivot.
        uint32_t i = 0;
        uint32_t j = count;
        for (;;) {
            // Both scans stop on keys equal to the pivot, which keeps the two parts balanced when
            // many keys are the same. The downward scan needs no bound because the pivot itself at
            // index 0 stops it.
            do
                ++i;
            while (i < count && records[i].key < pivot);
            do
                --j;
            while (records[j].key > pivot);
            if (i >= j)
                break;
            std::swap(records[i], records[j]);
        }
        // Index j is the pivot's final place. It belongs to neither part, so every pass shrinks
        // the range.
        std::swap(records[0], records[j]);

        // Recurse into the smaller part, loop over the larger.
        SortingPoolRecord* right = records + j + 1;
        const uint32_t leftCount = j;
        const uint32_t rightCount = count - j - 1;
        // Recursing only into the smaller part at least halves the count per level, which keeps
        // the stack depth logarithmic even for badly split input.
        if (leftCount < rightCount) {
            Sort_Pool_Records(records, leftCount);
            records = right;
            count = rightCount;
        } else {
            Sort_Pool_Records(right, rightCount);
            count = leftCount;
        }
    }
    Insertion_Sort(records, count);
}

// ---- queuing ----

SortingNodeStruct* SortingRendererClass::Take_Node()
{
    // A reused node still carries the values of its last use. Only the particle flag is reset
    // here, because the indexed path never writes it; the callers overwrite the other fields they
    // use.
    SortingNodeStruct* node = freeChain.Remove_Head();
    if (node != nullptr) {
        node->particles = false;
        return node;
    }
    node = new SortingNodeStruct();
    node->state.shader = ShaderClass(SortingNodeStruct::NEW_NODE_SHADER);
    return node;
}

// Keeps the chain in descending view-space z. A new node goes behind those with an equal z, so
// ties keep their submission order. The walk is linear in the number of queued nodes.
void SortingRendererClass::Insert_Sorted(SortingNodeStruct* node)
{
    SortingNodeStruct* next = sortedChain.Head();
    while (next != nullptr && !(next->viewCentre.Z < node->viewCentre.Z))
        next = next->Next();
    sortedChain.Add_Before(node, next);
}

// The snapshot is released before the node is parked, so nodes on the free chain hold no resources
// and Deinit can simply delete them.
void SortingRendererClass::Recycle(SortingNodeStruct* node)
{
    RenderDevice::Release_Snapshot(node->state);
    freeChain.Add_Head(node);
}

// Captures the current render state, so the caller may change it as soon as this returns. The
// sphere is in object space; its centre only decides the node's place in the chain.
void SortingRendererClass::Insert_Triangles(const SphereClass& sphere, uint16_t startIndex, uint16_t polygonCount,
                                            uint16_t minVertexIndex, uint16_t vertexCount)
{
    FrameStatistics::Record_Sorted_Draw(polygonCount, vertexCount);
    SortingNodeStruct* node = Take_Node();
    RenderDevice::Capture_State(node->state);
    node->sphere = sphere;
    node->startIndex = startIndex;
    node->polygonCount = polygonCount;
    node->minVertexIndex = minVertexIndex;
    node->vertexCount = vertexCount;

    // Row-vector convention: world applies first, then view. With no rotation or scale and a
    // combined z translation of -10, a centre at z 2 gets the view z -8.
    const Matrix4x4 m = node->state.world * node->state.view;
    const Vector3& c = sphere.Center;
    for (int j = 0; j < 3; ++j)
        node->viewCentre[j] = c.X * m[0][j] + c.Y * m[1][j] + c.Z * m[2][j] + m[3][j];
    Insert_Sorted(node);
}

// Without a sphere the node is ordered by the view-space position of its object's origin.
void SortingRendererClass::Insert_Triangles(uint16_t startIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                                            uint16_t vertexCount)
{
    Insert_Triangles(SphereClass(Vector3(0.0f, 0.0f, 0.0f), 0.0f), startIndex, polygonCount, minVertexIndex,
                     vertexCount);
}

// Splits the particles into nodes of at most MAX_PARTICLES_PER_NODE; one more than twice that
// limit makes three nodes, and a count of 0 queues nothing. The records are copied, so the
// caller's array is not needed afterwards.
void SortingRendererClass::Insert_Particles(const SortingParticleRecord* particles, uint32_t count,
                                            const SortingParticleParameters& parameters)
{
    for (uint32_t done = 0; done < count;) {
        const uint32_t chunk = std::min(count - done, MAX_PARTICLES_PER_NODE);
        const SortingParticleRecord* first = particles + done;
        // Counted as quads, two triangles and four vertices per particle.
        FrameStatistics::Record_Sorted_Draw(2 * chunk, 4 * chunk);
        SortingNodeStruct* node = Take_Node();
        RenderDevice::Capture_State(node->state);
        node->particles = true;
        // Kept as an index rather than a pointer, because later insertions may reallocate the
        // array.
        node->firstParticle = static_cast<uint32_t>(particleArray.size());
        node->parameters = parameters;
        particleArray.insert(particleArray.end(), first, first + chunk);
        node->startIndex = 0;
        // For particle nodes this field holds the number of particles, and the vertex count stays
        // 0 because they take no room in the shared vertex range.
        node->polygonCount = static_cast<uint16_t>(chunk);
        node->minVertexIndex = 0;
        node->vertexCount = 0;

        Vector3 centre(0.0f, 0.0f, 0.0f);
        for (uint32_t i = 0; i < chunk; ++i)
            for (int j = 0; j < 3; ++j)
                centre[j] += first[i].position[j];
        for (int j = 0; j < 3; ++j)
            centre[j] /= static_cast<float>(chunk);
        node->sphere = SphereClass(centre, 0.0f);
        // Particle positions are already in world space, so only the view matrix is applied, both
        // here and for the sort keys.
        const Matrix4x4& v = node->state.view;
        for (int j = 0; j < 3; ++j)
            node->viewCentre[j] = centre.X * v[0][j] + centre.Y * v[1][j] + centre.Z * v[2][j] + v[3][j];
        Insert_Sorted(node);
        done += chunk;
    }
}

// ---- flushing ----

bool SortingRendererClass::Pool_Node_Is_Readable(const SortingNodeStruct& node)
{
    if (node.particles)
        return true;
    const auto* vertices = static_cast<const SortingVertexBufferClass*>(node.state.vertexBuffers[0]);
    const auto* indices = static_cast<const SortingIndexBufferClass*>(node.state.indexBuffer);
    // The null tests must come first, as the size test already dereferences the vertex buffer.
    if (vertices == nullptr || indices == nullptr || vertices->FVF_Info().Get_FVF_Size() != SORTING_VERTEX_SIZE)
        return false;
    if (First_Source_Vertex(node) + node.vertexCount > vertices->Get_Vertex_Count())
        return false;
    const uint32_t indexCount = 3u * node.polygonCount;
    if (static_cast<uint32_t>(node.state.indexRangeOffset) + node.startIndex + indexCount > indices->Get_Index_Count())
        return false;
    // Checks every index against the node's own vertex block, since only that block is copied.
    // With a minimum of 100 and 4 vertices, indices 100 to 103 pass and 104 drops the whole node.
    const uint16_t* source = Source_Indices(node);
    for (uint32_t i = 0; i < indexCount; ++i) {
        const int32_t relative = static_cast<int32_t>(source[i]) - node.minVertexIndex;
        if (relative < 0 || relative >= node.vertexCount)
            return false;
    }
    return true;
}

// Empties the sorted chain. Nodes drawn directly go out during the walk, so they precede
// everything in the pool whatever their depth.
void SortingRendererClass::Flush()
{
    // Drawing the nodes overwrites both transforms, so the caller's are saved here and put back as
    // the last step.
    Matrix4x4 view;
    Matrix4x4 world;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, world);

    while (SortingNodeStruct* node = sortedChain.Remove_Head()) {
        // Both buffers must be of a sorting type; a node with just one of them takes the direct
        // path.
        const bool pooled = node->particles || (Is_Sorting_Buffer_Type(node->state.vertexBufferTypes[0]) &&
                                                Is_Sorting_Buffer_Type(node->state.indexBufferType));
        if (pooled) {
            // A node whose ranges would read past its arrays is dropped like a node beyond the pool's room.
            if (pool.size() < MAX_POOL_NODES && Pool_Node_Is_Readable(*node)) {
                pool.push_back(node);
                // Each particle counts as one polygon, so this total equals the number of sort
                // records the pool will produce.
                poolPolygons += node->polygonCount;
                poolVertices += node->vertexCount;
            } else {
                Recycle(node);
            }
            continue;
        }
        RenderDevice::Load_State(node->state);
        RenderDevice::Draw_Triangles(node->startIndex, node->polygonCount, node->minVertexIndex, node->vertexCount);
        RenderDevice::Release_Record_Resources();
        Recycle(node);
    }

    // Drawing is forced on for the pool alone; the nodes drawn above ran under the caller's
    // setting, which is restored right after.
    const bool wasDrawing = RenderDevice::Is_Drawing_Enabled();
    RenderDevice::Enable_Drawing(true);
    Flush_Sorting_Pool();
    RenderDevice::Enable_Drawing(wasDrawing);

    RenderDevice::Set_Soft_Draw(false);
    RenderDevice::Set_Index_Buffer(nullptr, 0);
    RenderDevice::Set_Vertex_Buffer(nullptr, 0);
    DynamicVBAccessClass::Reset(false);
    DynamicIBAccessClass::Reset(false);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
}

// Makes one record per triangle or particle, keyed by view-space z. The record's node number is an
// index into the pool, so the pool must not be reordered until the batches are drawn.
void SortingRendererClass::Build_Pool_Records()
{
    records.clear();
    records.reserve(std::max(poolPolygons, minPolygonCount));
    for (uint32_t n = 0; n < pool.size(); ++n) {
        const SortingNodeStruct& node = *pool[n];
        const uint16_t poolIndex = static_cast<uint16_t>(n);
        if (node.particles) {
            const Matrix4x4& v = node.state.view;
            for (uint32_t i = 0; i < node.polygonCount; ++i) {
                const float* p = particleArray[node.firstParticle + i].position;
                records.push_back({{static_cast<uint16_t>(i), 0, 0}, poolIndex, View_Z(v, p[0], p[1], p[2])});
            }
            continue;
        }
        const Matrix4x4 m = node.state.world * node.state.view;
        // True when the combined matrix passes z through exactly. The comparison is exact on
        // purpose of correctness: a nearly matching matrix takes the full computation.
        const bool keepsZ = m[0][2] == 0.0f && m[1][2] == 0.0f && m[2][2] == 1.0f && m[3][2] == 0.0f;
        const uint16_t* source = Source_Indices(node);
        const uint8_t* vertices = Source_Vertices(node);
        for (uint32_t t = 0; t < node.polygonCount; ++t) {
            SortingPoolRecord record = {{}, poolIndex, 0.0f};
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) {
                // Rebased to the node's first vertex: index 102 with a minimum of 100 becomes 2.
                // The result indexes the source block here, and later needs only the node's batch
                // offset added.
                record.indices[k] = static_cast<uint16_t>(source[3 * t + k] - node.minVertexIndex);
                sum += Vertex_Z(vertices, record.indices[k], m, keepsZ);
            }
            // The key is the mean of the corner depths: -3, -6 and -9 give -6.
            record.key = sum / 3.0f;
            records.push_back(record);
        }
    }
}

// Runs in a fixed order: records are built and sorted, particles are laid out to match, batches
// are drawn, and only then are the nodes and their particles given up.
void SortingRendererClass::Flush_Sorting_Pool()
{
    if (pool.empty())
        return;
    Build_Pool_Records();
    Sort_Pool_Records(records.data(), static_cast<uint32_t>(records.size()));

    // The drawing-order particle array, uploaded once for every batch.
    drawOrderParticles.clear();
    // Copying in sorted order makes neighbouring particle records of a node neighbours in the
    // array too, so a run can be drawn as one range.
    for (const SortingPoolRecord& record : records) {
        const SortingNodeStruct& node = *pool[record.node];
        if (node.particles)
            drawOrderParticles.push_back(particleArray[node.firstParticle + record.indices[0]]);
    }
    bool uploaded = false;
    // The cast relies on both particle types having the same layout. If the upload fails, the flag
    // stays false and the batches pass the particles from memory instead.
    if (!drawOrderParticles.empty())
        uploaded = RenderDevice::Upload_Particles(reinterpret_cast<const ParticleDrawData*>(drawOrderParticles.data()),
                                                  static_cast<uint32_t>(drawOrderParticles.size()));

    // Indexed totals only: particles take no room in the ranges.
    uint32_t indexedVertices = 0;
    uint32_t indexedPolygons = 0;
    for (const SortingNodeStruct* node : pool) {
        if (node->particles)
            continue;
        indexedVertices += node->vertexCount;
        indexedPolygons += node->polygonCount;
    }
    const bool wholePool = indexedVertices <= MAX_BATCH_VERTICES && indexedPolygons <= MAX_BATCH_TRIANGLES;

    // Runs on across all batches, because the particle array is laid out once for the whole pool.
    uint32_t particlesDrawn = 0;
    const uint32_t count = static_cast<uint32_t>(records.size());
    if (wholePool) {
        Draw_Pool_Batch(0, count, true, uploaded, particlesDrawn);
    } else {
        // Cut the sorted records where the next one would take the batch past either limit.
        std::vector<bool> inBatch(pool.size(), false);
        uint32_t first = 0;
        while (first < count) {
            std::fill(inBatch.begin(), inBatch.end(), false);
            uint32_t vertices = 0;
            uint32_t triangles = 0;
            uint32_t end = first;
            for (; end < count; ++end) {
                const SortingNodeStruct& node = *pool[records[end].node];
                // Particles never end a batch, as they use neither vertices nor indices of it.
                if (node.particles)
                    continue;
                // A node's vertices are copied once per batch, so only its first triangle there
                // adds them. Records A, B, A with 100 vertices in A and 50 in B need 150, not 250.
                // A node spread over several batches is copied again in each.
                const uint32_t extraVertices = inBatch[records[end].node] ? 0 : node.vertexCount;
                // Every batch has to take at least one record for the loop to advance, so a single
                // node's vertices must fit within the vertex limit.
                if (triangles + 1 > MAX_BATCH_TRIANGLES || vertices + extraVertices > MAX_BATCH_VERTICES)
                    break;
                inBatch[records[end].node] = true;
                vertices += extraVertices;
                ++triangles;
            }
            Draw_Pool_Batch(first, end, false, uploaded, particlesDrawn);
            first = end;
        }
    }

    // Recycling waits until now because the records reach their nodes through the pool and the
    // snapshots supply the state for drawing.
    for (SortingNodeStruct* node : pool)
        Recycle(node);
    pool.clear();
    poolPolygons = 0;
    poolVertices = 0;
    particleArray.clear();
}

// Draws the sorted records from first up to, but not including, end. It fills one vertex and one
// index range, then issues a draw for each run of records from the same node.
void SortingRendererClass::Draw_Pool_Batch(uint32_t first, uint32_t end, bool wholePool, bool uploaded,
                                           uint32_t& particlesDrawn)
{
    // Where each node's vertices start in this batch (-1: not copied). The whole pool copies every
    // indexed node in pool order; a cut batch only the nodes its records use, also in pool order.
    std::vector<int32_t> offsets(pool.size(), -1);
    // The 0 only marks a node as used; the loop below replaces it with the real start.
    if (!wholePool)
        for (uint32_t r = first; r < end; ++r)
            if (!pool[records[r].node]->particles)
                offsets[records[r].node] = 0;
    uint32_t vertexTotal = 0;
    uint32_t triangleTotal = 0;
    for (uint32_t n = 0; n < pool.size(); ++n) {
        if (pool[n]->particles || (!wholePool && offsets[n] < 0))
            continue;
        // Starts are running totals: used nodes with 4, 10 and 6 vertices start at 0, 4 and 14.
        offsets[n] = static_cast<int32_t>(vertexTotal);
        vertexTotal += pool[n]->vertexCount;
    }
    for (uint32_t r = first; r < end; ++r)
        if (!pool[records[r].node]->particles)
            ++triangleTotal;

    // Where the default dynamic buffer is smaller than the configured minimum, the request is
    // raised to that minimum: a minimum of 5000 and a need of 1200 ask for 5000. Otherwise 0 lets
    // the batch's own need decide.
    const uint32_t minVertices = DynamicVBAccessClass::Get_Default_Vertex_Count() < minVertexCount ? minVertexCount : 0;
    const uint32_t minTriangles =
        DynamicIBAccessClass::Get_Default_Index_Count() < 3 * minPolygonCount ? minPolygonCount : 0;
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, std::max(minVertices, vertexTotal));
    // The block ends the lock's lifetime before the range is bound for drawing.
    if (vertexTotal > 0) {
        DynamicVBLockClass lock(&vertexRange);
        uint8_t* destination = lock.Get_Formatted_Vertex_Array();
        if (destination != nullptr)
            for (uint32_t n = 0; n < pool.size(); ++n)
                if (offsets[n] >= 0 && !pool[n]->particles)
                    std::memcpy(destination + static_cast<size_t>(offsets[n]) * SORTING_VERTEX_SIZE,
                                Source_Vertices(*pool[n]),
                                static_cast<size_t>(pool[n]->vertexCount) * SORTING_VERTEX_SIZE);
    }
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, 3 * std::max(minTriangles, triangleTotal));
    if (triangleTotal > 0) {
        DynamicIBLockClass lock(&indexRange);
        uint16_t* destination = lock.Get_Index_Array();
        // Indices are written in sorted order, and this is what puts the triangles in depth order;
        // the vertices stay in pool order. A record (2, 0, 1) of a node starting at 4 becomes 6,
        // 4, 5.
        if (destination != nullptr)
            for (uint32_t r = first; r < end; ++r) {
                const SortingPoolRecord& record = records[r];
                if (pool[record.node]->particles)
                    continue;
                for (int k = 0; k < 3; ++k)
                    *destination++ = static_cast<uint16_t>(record.indices[k] + offsets[record.node]);
            }
    }
    // If either range could not be had, the triangles are skipped, but the counters below still
    // advance and particles are still drawn.
    const bool rangesValid = vertexRange.Is_Valid() && indexRange.Is_Valid();
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    RenderDevice::Apply_Dirty_State();

    uint32_t triangleNumber = 0;
    for (uint32_t r = first; r < end;) {
        const uint16_t nodeIndex = records[r].node;
        // Consecutive records of one node share a state and become one draw: nodes A, A, B, A give
        // three draws with runs of 2, 1 and 1.
        uint32_t runEnd = r + 1;
        while (runEnd < end && records[runEnd].node == nodeIndex)
            ++runEnd;
        const uint32_t run = runEnd - r;
        const SortingNodeStruct& node = *pool[nodeIndex];
        Apply_Node_State(node);
        if (node.particles) {
            const auto* parameters = reinterpret_cast<const ParticleDrawData*>(&node.parameters);
            if (uploaded)
                RenderDevice::Draw_Particle_Range(particlesDrawn, run, parameters);
            else
                RenderDevice::Draw_Particles(drawOrderParticles[particlesDrawn].position, run, parameters);
            // Must advance by the full run whichever call drew it, or later particle runs would
            // start at the wrong entry.
            particlesDrawn += run;
        } else {
            // Counts indexed triangles only, matching how the index range was packed without
            // particles. After 5 triangles the next run starts at index 15. The start is narrowed
            // to 16 bits, so three times the batch's triangle count has to fit.
            if (rangesValid)
                RenderDevice::Draw_Triangles(static_cast<uint16_t>(3 * triangleNumber), static_cast<uint16_t>(run),
                                             static_cast<uint16_t>(offsets[nodeIndex]), node.vertexCount);
            triangleNumber += run;
        }
        r = runEnd;
    }
}

// Sets the node's state but not its vertex and index buffers, since the batch's shared ranges are
// already bound and must stay so.
void SortingRendererClass::Apply_Node_State(const SortingNodeStruct& node)
{
    const RenderStateRecord& state = node.state;
    RenderDevice::Set_Shader(state.shader);
    RenderDevice::Set_Soft_Draw(state.softDraw);
    RenderDevice::Set_Material(state.material);
    const uint32_t stageCount = std::min(Device_Caps::Get_Texture_Stage_Count(), RenderDevice::MAX_TEXTURE_STAGES);
    for (uint32_t stage = 0; stage < stageCount; ++stage)
        RenderDevice::Set_Engine_Texture(stage, state.textures[stage]);
    RenderDevice::Set_Transform_Direct(RenderDevice::TRANSFORM_WORLD, state.world);
    RenderDevice::Set_Transform_Direct(RenderDevice::TRANSFORM_VIEW, state.view);
    // Lights matter only to a lit material. Enabled lights are taken from slot 0 up to the first
    // disabled one, which is sent as null: with slots 0 and 1 enabled, slot 2 gets the null and
    // slot 3 is not touched.
    if (state.material != nullptr && state.material->Get_Lighting()) {
        uint32_t light = 0;
        for (; light < RenderDevice::MAX_LIGHTS && state.lightEnabled[light]; ++light)
            RenderDevice::Set_Light_Direct(light, &state.lights[light]);
        if (light < RenderDevice::MAX_LIGHTS)
            RenderDevice::Set_Light_Direct(light, nullptr);
    }
}

// Derives the triangle minimum at two triangles per four vertices, so 5000 vertices go with 2500
// triangles. The next flush picks the values up.
void SortingRendererClass::Set_Min_Vertex_Buffer_Size(uint32_t n)
{
    minVertexCount = n;
    minPolygonCount = n / 2;
}

// Discards queued draws without drawing them. Queued and pooled nodes still hold snapshots that
// must be released before deletion; free nodes gave theirs up in Recycle.
void SortingRendererClass::Deinit()
{
    while (SortingNodeStruct* node = sortedChain.Remove_Head()) {
        RenderDevice::Release_Snapshot(node->state);
        delete node;
    }
    for (SortingNodeStruct* node : pool) {
        RenderDevice::Release_Snapshot(node->state);
        delete node;
    }
    pool.clear();
    while (SortingNodeStruct* node = freeChain.Remove_Head())
        delete node;
    poolPolygons = 0;
    poolVertices = 0;
    // Swapping with an empty vector gives the storage back, whereas clear would keep the capacity.
    std::vector<SortingPoolRecord>().swap(records);
    std::vector<SortingParticleRecord>().swap(particleArray);
    std::vector<SortingParticleRecord>().swap(drawOrderParticles);
}

// Walks the chain, so the cost grows with its length. Nodes already moved to the pool are not
// included.
uint32_t SortingRendererClass::Get_Queued_Count()
{
    uint32_t count = 0;
    for (const SortingNodeStruct* node = sortedChain.Head(); node != nullptr; node = node->Next())
        ++count;
    return count;
}

// Counts the nodes waiting for reuse; Take_Node allocates only when this would be 0.
uint32_t SortingRendererClass::Get_Free_Count()
{
    uint32_t count = 0;
    for (const SortingNodeStruct* node = freeChain.Head(); node != nullptr; node = node->Next())
        ++count;
    return count;
}
