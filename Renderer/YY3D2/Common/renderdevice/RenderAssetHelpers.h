#pragma once
// Small helpers the render assets call: the deep copy of a particle key table, the filter settings
// every texture starts with, and the description of a hierarchical model. None of them draws or
// touches the device.

#include <cstdint>
#include <cstring>
#include <new>

class SnapPointsClass;

// The bounded copy of the short names of boxes, rings and spheres: at most 31 characters of the
// text (which need not end inside its field when it comes from a file record of `sourceSize`
// bytes), then a terminator; null copies as "".
inline void Copy_Short_Name(char (&destination)[32], const char* source, size_t sourceSize = 32)
{
    size_t length = 0;
    if (source != nullptr)
        while (length < sourceSize && length < sizeof destination - 1 && source[length] != '\0')
            ++length;
    if (length != 0)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

// A particle key table: the value at time 0, the random spread and key-count keys (times in seconds
// and values). The record owns its two arrays (operator new); both are null when the count is 0.
// Value is float for scalar tables and a three-float vector for vector tables.
template <typename Value>
struct ParticleKeyTableStruct {
    Value Start;
    Value Rand;
    uint32_t NumKeyFrames;
    float* KeyTimes;
    Value* Values;
};

// Copies source into destination with arrays of its own. The destination's previous arrays are not
// freed: it is an empty record, or its holder has freed or handed them on.
template <typename Value>
void Copy_Particle_Key_Table(ParticleKeyTableStruct<Value>& destination, const ParticleKeyTableStruct<Value>& source)
{
    std::memcpy(&destination.Start, &source.Start, sizeof(Value));
    std::memcpy(&destination.Rand, &source.Rand, sizeof(Value));
    destination.NumKeyFrames = source.NumKeyFrames;
    destination.KeyTimes = nullptr;
    destination.Values = nullptr;
    if (source.NumKeyFrames == 0)
        return;
    destination.KeyTimes = static_cast<float*>(::operator new(sizeof(float) * source.NumKeyFrames));
    destination.Values = static_cast<Value*>(::operator new(sizeof(Value) * source.NumKeyFrames));
    std::memcpy(destination.KeyTimes, source.KeyTimes, sizeof(float) * source.NumKeyFrames);
    std::memcpy(destination.Values, source.Values, sizeof(Value) * source.NumKeyFrames);
}

// Frees a record's two arrays and empties it.
template <typename Value>
void Free_Particle_Key_Table(ParticleKeyTableStruct<Value>& table)
{
    ::operator delete(table.KeyTimes);
    ::operator delete(table.Values);
    table.KeyTimes = nullptr;
    table.Values = nullptr;
    table.NumKeyFrames = 0;
}

// How a texture is sampled on its stage. Filter codes: 0 none (point; as mip filter: no mips), 1 fast
// (linear; as mip filter: the nearest level), 2 the best the device and the filter level allow, 3 the
// stage's default. Address modes: 0 repeat, 1 clamp.
class TextureFilterSettingsClass {
public:
    // A texture of exactly one mip level gets no mip filtering; 0 asks for the whole chain.
    explicit TextureFilterSettingsClass(int32_t mipLevelCount)
        : MinFilter(3), MagFilter(3), MipFilter(mipLevelCount == 1 ? 0 : 3), UAddressMode(0), VAddressMode(0)
    {}

    // Sends the codes through the sampling tables (textures) to the stage's sampler states; a code
    // outside its range leaves that state as it is.
    void Apply(uint32_t stage) const;

    int32_t MinFilter;
    int32_t MagFilter;
    int32_t MipFilter;
    int32_t UAddressMode;
    int32_t VAddressMode;
};

// The description of a hierarchical model, read from its model chunk and owned by one prototype:
// names, the render objects to attach to bones, and the snap points (one reference held).
class HModelDescClass {
public:
    struct SubObjectStruct {
        char Name[32];
        int32_t BoneIndex;
    };

    // Empty names, no sub-objects and no snap points.
    HModelDescClass();
    HModelDescClass(const HModelDescClass&) = delete;
    HModelDescClass& operator=(const HModelDescClass&) = delete;

    // Frees the sub-objects and gives up the snap points' reference; the names stay. Harmless twice.
    void Reset();

    char Name[32];
    char ModelName[16];
    char HierarchyName[16];
    int32_t SubObjectCount;
    SubObjectStruct* SubObjects;
    SnapPointsClass* SnapPoints;
};
