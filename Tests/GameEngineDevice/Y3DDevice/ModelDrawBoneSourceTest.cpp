// The bones of the model draw data: numbered bones and barrels, the sub-object fallback, the pose
// frame, and the bone source the logic reads them through.

#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawBoneSource.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// One tank whose weapon slots cover different bone cases: PRIMARY has numbered bones with recoil,
// muzzle and fire effect names, SECONDARY has a gap in its numbers, and TERTIARY names an
// unnumbered bone. The DAMAGED state uses the same model but takes its bones from the last frame
// of an animation, and it names a launch bone that the model lacks.
constexpr const char* TankType = "Object TestTank\n"
                                 "  Draw = Y3DModelDraw ModuleTag_Draw\n"
                                 "    ExtraPublicBone = Hatch\n"
                                 "    DefaultConditionState\n"
                                 "      Model = Tank\n"
                                 "      Turret = TURRET\n"
                                 "      TurretArtAngle = 30\n"
                                 "      TurretPitch = TurretPitch\n"
                                 "      TurretArtPitch = 10\n"
                                 "      WeaponRecoilBone = PRIMARY BARREL\n"
                                 "      WeaponMuzzleFlash = PRIMARY MUZZLE\n"
                                 "      WeaponFireFXBone = PRIMARY FIREFX\n"
                                 "      WeaponLaunchBone = SECONDARY LAUNCH\n"
                                 "      WeaponLaunchBone = TERTIARY PLAIN\n"
                                 "    End\n"
                                 "    ConditionState = DAMAGED\n"
                                 "      Model = Tank\n"
                                 "      Animation = Tank.Rise\n"
                                 "      Flags = PRISTINE_BONE_POS_IN_FINAL_FRAME\n"
                                 "      WeaponLaunchBone = PRIMARY MISSING\n"
                                 "    End\n"
                                 "  End\n"
                                 "End\n";

// Sets up two types with equal draw data, the tank's model in a memory file and the bone source
// under test. Nothing is resolved by the constructor, so each test decides when that happens. The
// file factory is declared before the asset manager and so outlives it.
class ModelDrawBoneSourceTest : public ::testing::Test {
protected:
    ModelDrawBoneSourceTest()
    {
        // Registration comes before loading, since the type text names Y3DModelDraw.
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                         MODULE_IFACE_DRAW);
        h.load(TankType);
        // The same draw under another name: a twin whose drawables ask other things of it.
        std::string twin = TankType;
        // Only the first match, the object's own name, is replaced, and 8 is its length. The model
        // and bone names stay the same, so both types should save the same bytes.
        twin.replace(twin.find("TestTank"), 8, "TestTwin");
        h.load(twin);
        // Models are read when first asked for, so it is enough that the file is added before a
        // test resolves bones.
        assets.Set_Load_On_Demand(true);
        files.Add("tank.y3d", Tank_Model_File()); // model names are lower-cased
    }
    const ThingTemplate& tank() const { return *h.thing("TestTank"); }
    // Gives the data held by the type itself, which its drawables share. What one call resolves
    // there is seen by later calls in the same test.
    const Y3DModelDrawModuleData& data() const { return *Y3DModelDrawBoneSource::modelDrawDataOf(tank()); }
    static ModelConditionFlags damaged()
    {
        ModelConditionFlags flags;
        flags.set(ModelConditionFlags::bitOf("DAMAGED"));
        return flags;
    }
    // Runs `ask` as the logic does: inside a time when bones may be resolved.
    template <class F>
    void duringLogic(F ask)
    {
        // The loading flag opens the time in which bones may be resolved. A failed ASSERT inside
        // the lambda leaves only the lambda, so the flag is still cleared and the rest of the test
        // runs.
        h.logic.setLoadingGame(true);
        ask();
        h.logic.setLoadingGame(false);
    }
    // Records everything the data would write to a save, which lets tests compare resolved state
    // byte by byte.
    static std::vector<uint8_t> saved(Y3DModelDrawModuleData& data)
    {
        RecordingXfer xfer;
        data.xfer(xfer);
        return xfer.bytes();
    }

    LogicTestHarness h;
    MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    Y3DModelDrawBoneSource bones;
};

TEST_F(ModelDrawBoneSourceTest, OutsideLogicTimeNothingIsResolvedOrStored)
{
    Matrix3D transform;
    // Outside logic time the bone source answers "not found" and 0 barrels, even for a bone that
    // the model has.
    EXPECT_FALSE(bones.findBone(tank(), ModelConditionFlags(), "TURRET", transform));
    EXPECT_EQ(bones.getBarrelCount(tank(), ModelConditionFlags(), 0), 0);
    for (const ModelConditionState& state : data().conditionStates()) {
        // The launch bone flag is masked out because it may be set without any resolving; the
        // other flags must still be clear.
        EXPECT_EQ(state.validationFlags & ~MODEL_STATE_HAS_LAUNCH_BONE, 0);
        EXPECT_TRUE(state.pristineBones.empty());
    }
    // The environment step is refused as well: the set of resolved environments stays empty.
    data().resolveStatesForEnvironment(1.0f, false, false);
    EXPECT_EQ(data().resolvedEnvironments(), 0);
}

TEST_F(ModelDrawBoneSourceTest, BarrelsFollowTheNumberedBonesUpToTheFirstGap)
{
    duringLogic([&] {
        const ModelConditionFlags pristine;
        EXPECT_EQ(bones.getBarrelCount(tank(), pristine, 0), 3); // BARREL01-03
        EXPECT_EQ(bones.getBarrelCount(tank(), pristine, 1), 1); // LAUNCH01 and 03, no 02
        EXPECT_EQ(bones.getBarrelCount(tank(), pristine, 2), 1); // only unnumbered
        Matrix3D launch;
        ASSERT_TRUE(bones.findLaunchBone(tank(), pristine, 2, 0, launch));
        EXPECT_FLOAT_EQ(launch.Get_Translation().Z, 4.0f);
        // The slot has one barrel, so index 1 is past the end and is reported as a failure. That
        // differs from a named bone the model lacks, which succeeds with the identity matrix.
        EXPECT_FALSE(bones.findLaunchBone(tank(), pristine, 2, 1, launch));

        const ModelConditionState& state = *data().findBestState(pristine);
        const auto& primary = state.weaponBarrels[0];
        ASSERT_EQ(primary.size(), 3u);
        // The fire effect bone has a fallback. When a barrel has a muzzle bone but no effect bone
        // of its own, it takes the previous barrel's; with neither, it stays 0.
        EXPECT_NE(primary[0].fireFXBone, 0);
        EXPECT_EQ(primary[1].fireFXBone, primary[0].fireFXBone); // FIREFX02 missing beside MUZZLE02
        EXPECT_EQ(primary[2].fireFXBone, 0);                     // neither FIREFX03 nor MUZZLE03
        EXPECT_NE(primary[0].recoilBone, primary[2].recoilBone);
        // Recoil is recorded per slot, and only PRIMARY names a recoil bone.
        EXPECT_TRUE(state.weaponHasRecoil[0]);
        EXPECT_FALSE(state.weaponHasRecoil[1]);

        // A launch bone that does not exist gives the identity.
        ASSERT_TRUE(bones.findLaunchBone(tank(), damaged(), 0, 0, launch));
        const Matrix3D identity;
        // Compared as raw bytes, so the matrix must match exactly and not merely within a
        // tolerance.
        EXPECT_EQ(std::memcmp(&launch, &identity, sizeof(Matrix3D)), 0);
    });
}

TEST_F(ModelDrawBoneSourceTest, BonesComeFromTheFixedFrameTheSubObjectsAndTheTurret)
{
    duringLogic([&] {
        Matrix3D turret;
        // The type spells the bone TURRET, so this lower-case query also shows that case doesn't
        // matter.
        ASSERT_TRUE(bones.findBone(tank(), ModelConditionFlags(), "turret", turret));
        EXPECT_FLOAT_EQ(turret.Get_Translation().X, 0.0f);
        EXPECT_FLOAT_EQ(turret.Get_Translation().Z, 2.0f);
        Matrix3D risen;
        ASSERT_TRUE(bones.findBone(tank(), damaged(), "TURRET", risen)); // the last frame of its animation
        EXPECT_FLOAT_EQ(risen.Get_Translation().X, TANK_RISE_STEP);
        Matrix3D hatch;
        // Hatch is not a bone but a sub-object attached to TURRET, so the lookup falls back to it
        // and returns the turret bone's own matrix.
        ASSERT_TRUE(bones.findBone(tank(), ModelConditionFlags(), "Hatch", hatch)); // the sub-object on TURRET
        EXPECT_EQ(std::memcmp(&hatch, &turret, sizeof(Matrix3D)), 0);
        Matrix3D none;
        EXPECT_FALSE(bones.findBone(tank(), ModelConditionFlags(), "Nothing", none));
        // The starting values differ from the expected answers, so the checks prove that both were
        // written.
        float angle = 0.0f;
        float pitch = 1.0f;
        ASSERT_TRUE(bones.getTurretRestAngles(tank(), ModelConditionFlags(), 0, angle, pitch));
        // The type gives degrees and the data holds radians: 30 degrees is 0.5235988 and 10
        // degrees is 0.1745329.
        EXPECT_NEAR(angle, 0.5235988f, 1e-6f);
        EXPECT_NEAR(pitch, 0.1745329f, 1e-6f);
        // The state defines only its first turret, so the second has no rest angles to give.
        EXPECT_FALSE(bones.getTurretRestAngles(tank(), ModelConditionFlags(), 1, angle, pitch));
        const ModelConditionState::Turret& turretBones = data().findBestState(ModelConditionFlags())->turrets[0];
        EXPECT_NE(turretBones.turretBone, 0);
        EXPECT_NE(turretBones.pitchBone, 0);
        EXPECT_NE(turretBones.pitchBone, turretBones.turretBone);
    });
}

TEST_F(ModelDrawBoneSourceTest, WhatDrawsAskOutsideLogicTimeLeavesTheChecksumBytesAlone)
{
    // Saving takes the data as non-const, since one xfer function serves both reading and writing.
    auto& tankData = const_cast<Y3DModelDrawModuleData&>(data());
    auto& twinData =
        const_cast<Y3DModelDrawModuleData&>(*Y3DModelDrawBoneSource::modelDrawDataOf(*h.thing("TestTwin")));
    // The twin's drawables choose states and resolve their environment between logic frames.
    twinData.resolveStatesForEnvironment(1.0f, false, false);
    twinData.resolveStatesForEnvironment(1.0f, true, false);
    // Choosing states may fill the cache of best states, but that must not show in the saved
    // bytes, as the comparison with the untouched tank proves.
    twinData.findBestState(damaged());
    twinData.findBestState(ModelConditionFlags());
    EXPECT_EQ(saved(twinData), saved(tankData));
    // The logic then asks both the same.
    duringLogic([&] {
        bones.getBarrelCount(tank(), ModelConditionFlags(), 0);
        bones.getBarrelCount(*h.thing("TestTwin"), ModelConditionFlags(), 0);
    });
    // Equal again once both are resolved, so the twin's earlier queries left nothing behind that
    // changes what the logic resolves.
    EXPECT_EQ(saved(twinData), saved(tankData));
}

TEST_F(ModelDrawBoneSourceTest, TheDataSavesItsBonesAndLoadsThemBack)
{
    auto& data = const_cast<Y3DModelDrawModuleData&>(this->data());
    const std::vector<uint8_t> unresolved = saved(data);
    duringLogic([&] { bones.getBarrelCount(tank(), ModelConditionFlags(), 0); });
    const std::vector<uint8_t> resolved = saved(data);
    // The resolved bones take up extra bytes, so the two saves differ in shape. The mismatch at
    // the end of the test relies on this.
    ASSERT_GT(resolved.size(), unresolved.size());

    // Bytes of the same shape load back and save the same.
    std::vector<uint8_t> changed = resolved;
    // Flips one bit of a stored value and leaves the counts alone. Saving the changed bytes again
    // proves that the load took the values from the stream and did not keep its own.
    changed[changed.size() - 1] ^= 0x01;
    ReplayXfer load(changed);
    data.xfer(load);
    EXPECT_EQ(saved(data), changed);
    // A save that resolved nothing cannot be read over resolved data.
    ReplayXfer mismatch(unresolved);
    EXPECT_THROW(data.xfer(mismatch), XferStatus);
}

} // namespace
