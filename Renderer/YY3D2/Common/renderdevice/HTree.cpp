/*
 * Reads a bone skeleton from its chunk and works out the world transform of each bone. Load and
 * Read_Pivots build an array in which a parent comes before its children, and the posing methods
 * depend on that order to finish a tree in one forward pass. The posing methods share the Pose
 * loop and differ in the step they give it, which moves a pivot from its rest place before a
 * capture is applied. The Evaluate methods instead walk from one pivot up to the root and store
 * nothing in the tree.
 */
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimChannel.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"

// Vectors are columns: q = (0, 0, 0.7071, 0.7071) gives the rows (0, -1, 0), (1, 0, 0), (0, 0, 1),
// which turn the X axis onto Y. A quaternion of all zeros gives the identity.
Matrix3x3 Rotation_Of(const Quaternion& q)
{
    const float x = q.X, y = q.Y, z = q.Z, w = q.W;
    return {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w)},
            {2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w)},
            {2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)}};
}

namespace {

// T = T x R(q): the rotation turns, the translation stays.
void Rotate_By(Matrix3D& transform, const Quaternion& q)
{
    Matrix3D rotated;
    Matrix3D::Multiply(transform, Matrix3D(Rotation_Of(q), Vector3()), rotated);
    transform = rotated;
}

} // namespace

void PivotClass::Apply_Capture()
{
    // Both branches combine the rotations alike, pose times control; they differ in the offset. On
    // a pivot turned 90 degrees about Z, a control offset of (1, 0, 0) moves it along world X
    // here, but along world Y in the other branch.
    if (WorldSpaceTranslation) {
        Matrix3D result = Transform;
        result.Set_Rotation(Transform.Get_Rotation() * CapTransform.Get_Rotation());
        result.Set_Translation(Transform.Get_Translation() + CapTransform.Get_Translation());
        Transform = result;
    } else {
        Matrix3D result;
        Matrix3D::Multiply(Transform, CapTransform, result);
        Transform = result;
    }
}

// ---- life ----

HTreeClass::HTreeClass(const HTreeClass& source)
    : Y3DMPO(source), pivotCount(source.pivotCount), scaleFactor(source.scaleFactor)
{
    std::memcpy(name, source.name, sizeof name);
    if (pivotCount == 0)
        return;
    pivots = std::make_unique<PivotClass[]>(size_t(pivotCount));
    for (int32_t i = 0; i < pivotCount; ++i) {
        pivots[i] = source.pivots[i];
        // The copied Parent still points into the source's array, so it is found again by its
        // Index. This needs Index to equal the place in the array, as Read_Pivots ensures.
        if (source.pivots[i].Parent != nullptr)
            pivots[i].Parent = &pivots[source.pivots[i].Parent->Index];
    }
}

void HTreeClass::Free_Pivots()
{
    pivots.reset();
    pivotCount = 0;
    // The scale belongs to the pivots' rest translations, so it goes back to 1 with them; the name
    // is left alone.
    scaleFactor = 1.0f;
}

void HTreeClass::Init_Default()
{
    Free_Pivots();
    name[0] = '\0';
    pivotCount = 1;
    pivots = std::make_unique<PivotClass[]>(1);
    std::strcpy(pivots[0].Name, MADE_UP_ROOT);
}

int32_t HTreeClass::Load(ChunkReaderClass& reader)
{
    Free_Pivots();
    const uint32_t chunkSize = reader.Chunk_Size();
    uint8_t header[HEADER_SIZE];
    if (!reader.Next_Chunk())
        return 1;
    const bool headerRead = reader.Chunk_Id() == CHUNK_HEADER && anim_record::Read(reader, header, sizeof header);
    reader.Leave_Chunk();
    if (!headerRead)
        return 1;
    const bool madeUpRoot = anim_record::U32(header) < VERSION_WITH_ROOT;
    // Added in 64 bits, so a stored count of 0xFFFFFFFF cannot wrap to 0 when the made-up root is
    // counted.
    const uint64_t count = uint64_t(anim_record::U32(header + 20)) + (madeUpRoot ? 1 : 0);
    // The extra 1 allows for the made-up root, which has no record: a chunk of 600 bytes may give
    // at most 11 pivots. The bound also keeps the count within int32_t.
    if (count == 0 || count > chunkSize / PIVOT_RECORD_SIZE + 1)
        return 1;
    std::memcpy(name, header + 4, NAME_SIZE);
    name[NAME_SIZE - 1] = '\0';
    pivotCount = int32_t(count);
    pivots = std::make_unique<PivotClass[]>(size_t(count));
    bool pivotsRead = false;
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == CHUNK_PIVOTS) {
            // A second pivot chunk overwrites the first, and damage in it empties the whole tree.
            if (!Read_Pivots(reader, madeUpRoot)) {
                reader.Leave_Chunk();
                Free_Pivots();
                return 1;
            }
            pivotsRead = true;
        }
        reader.Leave_Chunk();
    }
    // Without pivot records, pivots after the root would have no parent, and Pose follows Parent
    // without a check.
    if (!pivotsRead) {
        Free_Pivots();
        return 1;
    }
    return 0;
}

bool HTreeClass::Read_Pivots(ChunkReaderClass& reader, bool madeUpRoot)
{
    int32_t first = 0;
    if (madeUpRoot) {
        pivots[0] = PivotClass();
        std::strcpy(pivots[0].Name, MADE_UP_ROOT);
        first = 1;
    }
    for (int32_t i = first; i < pivotCount; ++i) {
        uint8_t record[PIVOT_RECORD_SIZE];
        if (!anim_record::Read(reader, record, sizeof record))
            return false;
        PivotClass& pivot = pivots[i];
        pivot = PivotClass();
        std::memcpy(pivot.Name, record, PivotClass::NAME_SIZE);
        pivot.Name[PivotClass::NAME_SIZE - 1] = '\0';
        pivot.Index = i;
        using anim_record::F32;
        // The translation goes in first because Rotate_By keeps it and only turns the axes.
        pivot.BaseTransform.Set_Translation({F32(record + 20), F32(record + 24), F32(record + 28)});
        Rotate_By(pivot.BaseTransform, {F32(record + 44), F32(record + 48), F32(record + 52), F32(record + 56)});
        uint32_t parent = anim_record::U32(record + 16);
        // Stored parent 2 becomes 3. A stored 0xFFFFFFFF, meaning no parent, wraps to 0, which
        // hangs the pivot on the made-up root.
        if (madeUpRoot)
            ++parent;
        if (parent == 0xFFFFFFFFu) {
            if (i != 0)
                return false;
        } else {
            // Parents must come earlier in the array. Pose needs this to find the parent's
            // transform finished, and it rules out cycles, so the walks in the Evaluate methods
            // end at the root.
            if (parent >= uint32_t(i))
                return false;
            pivot.Parent = &pivots[parent];
        }
    }
    pivots[0].Transform.Make_Identity();
    pivots[0].IsVisible = true;
    return true;
}

// ---- queries and control ----

int32_t HTreeClass::Get_Bone_Index(const char* boneName) const
{
    // A missing name and the root both give 0, so a caller cannot tell them apart by the result.
    if (boneName == nullptr)
        return 0;
    for (int32_t i = 0; i < pivotCount; ++i)
        if (strcasecmp(pivots[i].Name, boneName) == 0)
            return i;
    return 0;
}

PivotClass* HTreeClass::Get_Pivot(int32_t index)
{
    // The inline Get_Transform and Get_Visibility dereference this result, so they need a tree
    // that is not empty.
    if (pivotCount == 0)
        return nullptr;
    return &pivots[Valid(index) ? index : 0];
}

const char* HTreeClass::Get_Bone_Name(int32_t index) const
{
    return Valid(index) ? pivots[index].Name : nullptr;
}

int32_t HTreeClass::Get_Parent_Index(int32_t index) const
{
    if (!Valid(index) || pivots[index].Parent == nullptr)
        return 0;
    return pivots[index].Parent->Index;
}

void HTreeClass::Capture_Bone(int32_t index)
{
    // Takes effect at the next pose. Pose applies captures from pivot 1 on, so capturing the root
    // does not change the pose.
    if (Valid(index))
        pivots[index].IsCaptured = true;
}

void HTreeClass::Release_Bone(int32_t index)
{
    // The control transform stays stored, so capturing the bone again without a new
    // Set_Bone_Control reuses it.
    if (Valid(index))
        pivots[index].IsCaptured = false;
}

bool HTreeClass::Is_Bone_Captured(int32_t index) const
{
    return Valid(index) && pivots[index].IsCaptured;
}

void HTreeClass::Set_Bone_Control(int32_t index, const Matrix3D& control, bool worldSpace)
{
    if (!Valid(index))
        return;
    pivots[index].CapTransform = control;
    pivots[index].WorldSpaceTranslation = worldSpace;
}

void HTreeClass::Scale(float factor)
{
    if (factor == 1.0f)
        return;
    // Current world transforms change only at the next pose, and control transforms are not
    // scaled. Factors add up by multiplication: scaling by 2 and then by 3 leaves scaleFactor at
    // 6.
    for (int32_t i = 0; i < pivotCount; ++i) {
        Matrix3D& base = pivots[i].BaseTransform;
        base.Set_Translation(base.Get_Translation() * factor);
    }
    scaleFactor *= factor;
}

// ---- posing ----

void HTreeClass::Apply_Motion(PivotClass& pivot, const Vector3& offset, const Quaternion& rotation)
{
    // The offset is turned by the pivot's axes as they are before the new rotation. With the two
    // lines swapped, the animation's own rotation would bend its offset.
    pivot.Transform.Set_Translation(pivot.Transform.Get_Translation() + pivot.Transform.Rotate_Vector(offset));
    Rotate_By(pivot.Transform, rotation);
}

template <typename Step>
void HTreeClass::Pose(const Matrix3D& root, Step&& step)
{
    if (pivotCount == 0)
        return;
    // The root takes the caller's transform as it is: its BaseTransform and the step are not used
    // for it.
    pivots[0].Transform = root;
    pivots[0].IsVisible = true;
    for (int32_t i = 1; i < pivotCount; ++i) {
        PivotClass& pivot = pivots[i];
        Matrix3D::Multiply(pivot.Parent->Transform, pivot.BaseTransform, pivot.Transform);
        step(pivot);
        // Runs after the step, so a captured pivot shows even when the animation hides it.
        // Children come later in the loop and build on the captured transform, so they move along.
        if (pivot.IsCaptured) {
            pivot.Apply_Capture();
            pivot.IsVisible = true;
        }
    }
}

void HTreeClass::Pose_Base(const Matrix3D& root)
{
    Pose(root, [](PivotClass& pivot) { pivot.IsVisible = true; });
}

void HTreeClass::Pose_Animation(const Matrix3D& root, HAnimClass* animation, float frame)
{
    if (animation == nullptr)
        return Pose_Base(root);
    const int32_t count = animation->Get_Num_Pivots();
    Pose(root, [&](PivotClass& pivot) {
        // Pivots the animation does not cover stay in their rest place and keep the visible flag
        // they had.
        if (pivot.Index >= count)
            return;
        Vector3 offset;
        Quaternion rotation;
        animation->Get_Translation(offset, pivot.Index, frame);
        animation->Get_Orientation(rotation, pivot.Index, frame);
        Apply_Motion(pivot, offset * scaleFactor, rotation);
        pivot.IsVisible = animation->Get_Visibility(pivot.Index, frame);
    });
}

void HTreeClass::Pose_Raw_Animation(const Matrix3D& root, HRawAnimClass* animation, float frame)
{
    if (animation == nullptr)
        return Pose_Base(root);
    const float nearest = std::nearbyint(frame);
    // The range is tested as a float before the cast, so NaN and huge values also end at frame 0.
    // With 30 frames, 29.4 gives 29, while 29.5 rounds to 30, is out of range and gives 0.
    const int32_t whole = nearest >= 0.0f && nearest < float(animation->Get_Num_Frames()) ? int32_t(nearest) : 0;
    const int32_t count = animation->Get_Num_Pivots();
    Pose(root, [&](PivotClass& pivot) {
        if (pivot.Index >= count)
            return;
        Apply_Motion(pivot, animation->Translation_At(pivot.Index, whole) * scaleFactor,
                     animation->Orientation_At(pivot.Index, whole));
        const BitChannelClass* visibility = animation->Peek_Visibility(pivot.Index);
        // A pivot without a visibility channel is visible.
        pivot.IsVisible = visibility == nullptr || visibility->Get_Bit(whole);
    });
}

void HTreeClass::Pose_Blend(const Matrix3D& root, HAnimClass* animA, float frameA, HAnimClass* animB, float frameB,
                            float percentage)
{
    // With one animation missing the other plays alone at its own frame; with both missing
    // Pose_Animation falls back to the rest pose.
    if (animA == nullptr || animB == nullptr)
        return Pose_Animation(root, animA != nullptr ? animA : animB, animA != nullptr ? frameA : frameB);
    const int32_t count = std::min(animA->Get_Num_Pivots(), animB->Get_Num_Pivots());
    Pose(root, [&](PivotClass& pivot) {
        if (pivot.Index >= count)
            return;
        Vector3 tA, tB;
        Quaternion qA, qB, rotation;
        animA->Get_Translation(tA, pivot.Index, frameA);
        animB->Get_Translation(tB, pivot.Index, frameB);
        animA->Get_Orientation(qA, pivot.Index, frameA);
        animB->Get_Orientation(qB, pivot.Index, frameB);
        slerpQuaternion(rotation, qA, qB, percentage);
        Apply_Motion(pivot, (tA * (1.0f - percentage) + tB * percentage) * scaleFactor, rotation);
        // Visibility is not weighted: either animation can show the pivot, even at percentage 0 or
        // 1.
        pivot.IsVisible = animA->Get_Visibility(pivot.Index, frameA) || animB->Get_Visibility(pivot.Index, frameB);
    });
}

void HTreeClass::Pose_Combination(const Matrix3D& root, HAnimComboClass& combination)
{
    int32_t count = 0;
    bool any = false;
    for (int32_t j = 0; j < combination.Get_Num_Anims(); ++j) {
        if (HAnimClass* animation = combination.Peek_Motion(j)) {
            // The animation with the fewest pivots sets the limit for all. With no animation the
            // count stays 0 and the tree takes its rest pose.
            count = any ? std::min(count, animation->Get_Num_Pivots()) : animation->Get_Num_Pivots();
            any = true;
        }
    }
    Pose(root, [&](PivotClass& pivot) {
        if (pivot.Index >= count)
            return;
        Vector3 offset;
        Quaternion rotation;
        float weightSum = 0.0f;
        bool visible = false;
        for (int32_t j = 0; j < combination.Get_Num_Anims(); ++j) {
            HAnimClass* animation = combination.Peek_Motion(j);
            if (animation == nullptr)
                continue;
            const float frame = combination.Get_Frame(j);
            float weight = combination.Get_Weight(j);
            if (const HAnimPivotMapClass* map = combination.Peek_Pivot_Weight_Map(j))
                weight *= map->Get_Weight(pivot.Index);
            if (weight != 0.0f) {
                Vector3 translation;
                Quaternion orientation;
                animation->Get_Translation(translation, pivot.Index, frame);
                animation->Get_Orientation(orientation, pivot.Index, frame);
                // Offsets are summed with their weights as given and not divided by the total, so
                // a single animation of weight 0.5 moves the pivot half way.
                offset = offset + translation * (weight * scaleFactor);
                const bool first = weightSum == 0.0f;
                weightSum += weight;
                if (first) {
                    rotation = orientation;
                } else {
                    // Each rotation enters by its share of the weights so far: weights 0.5, 0.25
                    // and 0.25 give the second a step of 1/3 and the third 1/4. The first is taken
                    // whole.
                    slerpQuaternion(rotation, rotation, orientation, weight / weightSum);
                }
            }
            // Outside the weight test, so an animation of weight 0 can still make the pivot
            // visible.
            if (!visible)
                visible = animation->Get_Visibility(pivot.Index, frame);
        }
        if (weightSum != 0.0f)
            Apply_Motion(pivot, offset, rotation);
        pivot.IsVisible = visible;
    });
}

// ---- single pivots ----

bool HTreeClass::Evaluate_Rest_Pivot(int32_t index, const Matrix3D& object, Matrix3D& out) const
{
    out.Make_Identity();
    if (!Valid(index))
        return false;
    // Goes from the pivot upwards, putting each rest transform in front: for pivot 3 under pivot
    // 1, out becomes B3, then B1 x B3. The root's own rest transform is left out, as in Pose, and
    // captures are ignored.
    for (const PivotClass* pivot = &pivots[index]; pivot->Parent != nullptr; pivot = pivot->Parent)
        out = pivot->BaseTransform * out;
    out = object * out;
    return true;
}

bool HTreeClass::Evaluate_Animated_Pivot(HAnimClass* animation, int32_t index, float frame, const Matrix3D& object,
                                         Matrix3D& out) const
{
    out.Make_Identity();
    if (animation == nullptr || !Valid(index))
        return false;
    for (const PivotClass* pivot = &pivots[index]; pivot->Parent != nullptr; pivot = pivot->Parent) {
        Matrix3D motion;
        if (pivot->Index < animation->Get_Num_Pivots()) {
            animation->Get_Transform(motion, pivot->Index, frame);
            // Rest translations were already scaled by Scale, so only the animated part needs the
            // factor here.
            motion.Set_Translation(motion.Get_Translation() * scaleFactor);
        }
        // The motion acts inside the rest frame, as in Pose_Animation. Captures are not applied,
        // so the result can differ from Get_Transform for a captured pivot or one below it.
        out = (pivot->BaseTransform * motion) * out;
    }
    out = object * out;
    return true;
}
