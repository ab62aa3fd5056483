#pragma once
// A bone table that answers for the logic's bone queries while it lives (the previous source comes
// back afterwards).

#include "GameEngine/Common/Thing/BoneSource.h"

#include <utility>

namespace Tests {

class ScopedBoneTable {
public:
    ScopedBoneTable() : m_previous(TheBoneSource) { TheBoneSource = &table; }
    ~ScopedBoneTable() { TheBoneSource = m_previous; }
    ScopedBoneTable(const ScopedBoneTable&) = delete;
    ScopedBoneTable& operator=(const ScopedBoneTable&) = delete;

    // A state of the type whose bones stand at their local offsets.
    void add(const char* thingName, std::vector<BoneTable::Bone> bones, ModelConditionFlags required = {})
    {
        BoneTable::State state;
        state.thingName = AsciiString(thingName);
        state.required = required;
        state.bones = std::move(bones);
        table.addState(std::move(state));
    }
    static BoneTable::Bone bone(const char* name, float x, float y, float z = 0.0f)
    {
        Matrix3D transform;
        transform.Set_Translation({x, y, z});
        return {AsciiString(name), transform};
    }

    BoneTable table;

private:
    const BoneSource* m_previous;
};

} // namespace Tests
