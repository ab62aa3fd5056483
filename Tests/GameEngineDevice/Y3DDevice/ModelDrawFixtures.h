#pragma once
// The model draw's test model and types, shared by the CPU suites, the GPU captures and the
// benchmark.
//
// Model file "gun.y3d" over the tank tree of the model writer (Tank_Hierarchy: Root 0, TURRET 1,
// BARREL01-03 2-4, MUZZLE01-02 5-6, FIREFX01 7, LAUNCH01 8, LAUNCH03 9, PLAIN 10, TURRETPITCH 11):
//   HLod "Gun": HULL and HEADLIGHT on the root, HATCH and LID on the turret, SKIN on BARREL01,
//     FLASH01 and FLASH02 on the muzzles, MISSILE01-04 on PLAIN;
//   HLod "GunB": the same parts with the hull in another colour (a differently coloured model);
//   animations "Tank.Short" (30 frames at 30 per second: 1,000 ms), "Tank.Long" (60: 2,000 ms)
//   and "Tank.Swing" (31 frames), none of which moves a bone.

#include "Tools/ModelWriter/ModelWriter.h"

#include <string>
#include <vector>

namespace Tests {

// Colours (RGB) of the two hulls and the muzzle cube.
constexpr uint32_t GUN_HULL_COLOUR = 0xFF3060A0u;
constexpr uint32_t GUN_DAMAGED_HULL_COLOUR = 0xFFA04020u;
constexpr uint32_t GUN_FLASH_COLOUR = 0xFFFFFF40u;

// One untextured pass whose material glows in the colour, so each part shows its colour with or
// without lights.
inline MeshDef gunMesh(const std::string& name, const Vector3& centre, const Vector3& extent, uint32_t colour)
{
    return Glowing_Box_Mesh(name, "Gun", centre, extent, colour);
}

inline std::string gunModelFile()
{
    ModelFileBuilder builder;
    builder.Hierarchy(Tank_Hierarchy());
    builder.Raw_Animation(RawAnimationDef{0x40000, "Short", "Tank", 30, 30, {}, {}});
    builder.Raw_Animation(RawAnimationDef{0x40000, "Long", "Tank", 60, 30, {}, {}});
    builder.Raw_Animation(RawAnimationDef{0x40000, "Swing", "Tank", 31, 30, {}, {}});
    const Vector3 small(0.25f, 0.25f, 0.25f);
    builder.Mesh(gunMesh("HULL", Vector3(0.0f, 0.0f, 1.0f), Vector3(2.0f, 1.0f, 1.0f), GUN_HULL_COLOUR));
    builder.Mesh(gunMesh("HULLB", Vector3(0.0f, 0.0f, 1.0f), Vector3(2.0f, 1.0f, 1.0f), GUN_DAMAGED_HULL_COLOUR));
    builder.Mesh(gunMesh("HEADLIGHT", Vector3(2.0f, 0.0f, 1.0f), small, 0xFFFFFFFFu));
    builder.Mesh(gunMesh("HATCH", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.5f, 0.5f, 0.25f), 0xFF808080u));
    builder.Mesh(gunMesh("LID", Vector3(0.0f, 0.0f, 0.3f), small, 0xFF808080u));
    builder.Mesh(gunMesh("SKIN", Vector3(0.5f, 0.0f, 0.0f), small, 0xFF606060u));
    builder.Mesh(gunMesh("FLASH01", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.6f, 0.6f, 0.6f), GUN_FLASH_COLOUR));
    builder.Mesh(gunMesh("FLASH02", Vector3(0.0f, 0.0f, 0.0f), small, GUN_FLASH_COLOUR));
    for (int i = 1; i <= 4; ++i)
        builder.Mesh(gunMesh("MISSILE0" + std::to_string(i), Vector3(0.0f, 0.5f * static_cast<float>(i), 0.0f), small,
                             0xFF40A040u));
    const auto hlod = [](const char* name, const char* hull) {
        HLodArrayDef level{3.4028235e38f,
                           {{0, std::string("Gun.") + hull},
                            {0, "Gun.HEADLIGHT"},
                            {1, "Gun.HATCH"},
                            {1, "Gun.LID"},
                            {2, "Gun.SKIN"},
                            {5, "Gun.FLASH01"},
                            {6, "Gun.FLASH02"},
                            {10, "Gun.MISSILE01"},
                            {10, "Gun.MISSILE02"},
                            {10, "Gun.MISSILE03"},
                            {10, "Gun.MISSILE04"}},
                           {}};
        return HLodDef{0x10000, name, "Tank", {}, {level}, {}, {}};
    };
    builder.HLod(hlod("Gun", "HULL")).HLod(hlod("GunB", "HULLB"));
    return builder.Bytes();
}

// The weapon part of a condition state of the gun.
constexpr const char* GunWeaponBones = "      Turret = TURRET\n"
                                       "      TurretPitch = TurretPitch\n"
                                       "      WeaponRecoilBone = PRIMARY BARREL\n"
                                       "      WeaponMuzzleFlash = PRIMARY MUZZLE\n"
                                       "      WeaponFireFXBone = PRIMARY FIREFX\n"
                                       "      WeaponLaunchBone = PRIMARY LAUNCH\n"
                                       "      WeaponLaunchBone = SECONDARY MISSILE\n";

// The tank the captures and the benchmark show: pristine Gun, damaged GunB.
inline std::string gunTankType(const char* name)
{
    return std::string("Object ") + name +
           "\n  KindOf = SELECTABLE\n"
           "  Draw = Y3DModelDraw ModuleTag_Draw\n"
           "    ProjectileBoneFeedbackEnabledSlots = SECONDARY\n"
           "    DefaultConditionState\n      Model = Gun\n" +
           GunWeaponBones +
           "    End\n"
           "    ConditionState = DAMAGED\n      Model = GunB\n" +
           GunWeaponBones + "    End\n  End\nEnd\n";
}

} // namespace Tests
