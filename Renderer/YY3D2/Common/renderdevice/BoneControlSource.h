#pragma once
// BoneControlSourceClass: the owner of bone controls an animated object sets only when its tree is
// posed (Animatable3DObjClass::Request_Bone_Controls). Apply_Bone_Controls sets every control the
// owner changed since its last call, with Control_Bone, in the order it changed them.
//
// Render thread only.

class Animatable3DObjClass;

class BoneControlSourceClass {
public:
    virtual void Apply_Bone_Controls(Animatable3DObjClass& object) = 0;

protected:
    ~BoneControlSourceClass() = default;
};
