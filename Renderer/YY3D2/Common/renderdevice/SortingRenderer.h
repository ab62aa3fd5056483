#pragma once
// SortingRendererClass: translucent draws taken while a scene is traversed, each with a copy of the
// device layer's render state, kept in a chain ordered by view-space depth (largest z first) and
// drawn when the frame driver flushes.
//
// Draws from device buffers are drawn one by one in chain order. Draws whose vertices and indices lie
// in sorting buffers (system memory) and point-group particles go to one pool: their triangles and
// particles are sorted one by one by view-space z (increasing: back to front) and drawn from one
// dynamic vertex range and one dynamic index range in runs of one node.
//
// The pool's ranges are 16-bit: a pool of at most 65535 vertices and 21845 triangles is drawn as one
// batch; a larger one is cut, in sorted order, into batches within those limits, each holding its
// own copy of the vertices of the nodes it uses. Particle records take no room in the index range.
//
// Nodes are reused across frames (pool "SortingNodeStruct"); Deinit destroys them. Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Boxes.h"
#include "BaseLib/DLList.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

// One particle: its position, then what the render core's particle draws read.
struct SortingParticleRecord {
    float position[3];
    uint8_t data[12];
};
static_assert(sizeof(SortingParticleRecord) == 24);

// The particle draw parameters, passed unchanged to the render core's particle draws.
struct SortingParticleParameters {
    uint8_t data[36];
};
static_assert(sizeof(SortingParticleParameters) == 36);

// One pool triangle (or particle: its number within the node and two zero words). The indices are
// relative to the node's first copied vertex.
struct SortingPoolRecord {
    uint16_t indices[3];
    uint16_t node;
    float key;
};
static_assert(sizeof(SortingPoolRecord) == 12);

// Sorts pool records by increasing key: quick sort with the median of the first, middle and last
// keys, insertion sort for parts of 16 or fewer, the smaller part first. Equal keys come out in the
// same order on every run.
void Sort_Pool_Records(SortingPoolRecord* records, uint32_t count);

struct SortingNodeStruct : public DLNodeClass<SortingNodeStruct>, public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(SortingNodeStruct, "SortingNodeStruct")

public:
    static constexpr uint32_t NEW_NODE_SHADER = 0x8441B;

    RenderStateRecord state;
    SphereClass sphere;
    Vector3 viewCentre;
    uint16_t startIndex = 0;
    uint16_t polygonCount = 0;
    uint16_t minVertexIndex = 0;
    uint16_t vertexCount = 0;
    bool particles = false;
    uint32_t firstParticle = 0;
    SortingParticleParameters parameters = {};
};

class SortingRendererClass {
public:
    static constexpr uint32_t MAX_POOL_NODES = 4096;
    static constexpr uint32_t MAX_PARTICLES_PER_NODE = 32768;
    static constexpr uint32_t MAX_BATCH_VERTICES = 65535;
    static constexpr uint32_t MAX_BATCH_TRIANGLES = 21845;

    // Queues an indexed triangle-list draw with the current device state; without a sphere the
    // centre (0, 0, 0) and radius 0 are used.
    static void Insert_Triangles(const SphereClass& sphere, uint16_t startIndex, uint16_t polygonCount,
                                 uint16_t minVertexIndex, uint16_t vertexCount);
    static void Insert_Triangles(uint16_t startIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                                 uint16_t vertexCount);
    // Queues particles (world space) in nodes of at most 32768.
    static void Insert_Particles(const SortingParticleRecord* particles, uint32_t count,
                                 const SortingParticleParameters& parameters);
    // Draws everything queued; afterwards no buffer is bound and view and world are as before.
    static void Flush();
    static void Flush_Sorting_Pool();
    static void Apply_Node_State(const SortingNodeStruct& node);
    // The pool ranges ask for at least n vertices and n / 2 triangles while the device's dynamic
    // buffers are smaller (default 32768).
    static void Set_Min_Vertex_Buffer_Size(uint32_t n);
    // Destroys every node and frees the record and particle arrays.
    static void Deinit();

    // Queued nodes (sorted chain) and nodes kept for reuse (free chain).
    static uint32_t Get_Queued_Count();
    static uint32_t Get_Free_Count();

private:
    static SortingNodeStruct* Take_Node();
    static void Insert_Sorted(SortingNodeStruct* node);
    static void Recycle(SortingNodeStruct* node);
    static bool Pool_Node_Is_Readable(const SortingNodeStruct& node);
    static void Build_Pool_Records();
    static void Draw_Pool_Batch(uint32_t first, uint32_t end, bool wholePool, bool uploaded, uint32_t& particlesDrawn);

    static inline DLListClass<SortingNodeStruct> sortedChain;
    static inline DLListClass<SortingNodeStruct> freeChain;
    static inline std::vector<SortingNodeStruct*> pool;
    static inline uint32_t poolPolygons = 0;
    static inline uint32_t poolVertices = 0;
    static inline std::vector<SortingPoolRecord> records;
    static inline std::vector<SortingParticleRecord> particleArray;
    static inline std::vector<SortingParticleRecord> drawOrderParticles;
    static inline uint32_t minVertexCount = 32768;
    static inline uint32_t minPolygonCount = 16384;
};
