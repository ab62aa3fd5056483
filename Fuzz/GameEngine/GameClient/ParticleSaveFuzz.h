#pragma once
// What the particle save fuzz target shares with the save tests that write its seed: the
// templates of the saved scene, a post-load queue, and one load of a "CHUNK_ParticleSystem" block
// (its post-load steps run only when the whole block loaded).

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferServices.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstdint>
#include <vector>

namespace Fuzz {

// A smoke with a slave and an ember carried by each smoke particle: every layout branch of the
// save (ORTHO and OUTWARD velocities, BOX and LINE volumes, PingPong wind, alpha and colour keys).
inline constexpr const char* ParticleSaveTemplates =
    "ParticleSystem SaveSmoke\n"
    "  Priority = CONSTANT\n  Shader = ALPHA\n  Type = PARTICLE\n  ParticleName = SaveSmoke.tga\n"
    "  Lifetime = 40 40\n  BurstCount = 2 2\n  Size = 2 3\n  SizeRate = 0.1 0.2\n  SizeRateDamping = 0.99 0.99\n"
    "  Alpha1 = 1 1 0\n  Alpha2 = 0.5 0.5 20\n  Color1 = R:200 G:200 B:200 0\n  Color2 = R:50 G:50 B:50 30\n"
    "  ColorScale = 1 2\n  VelocityType = ORTHO\n  VelOrthoX = -1 1\n  VelOrthoY = -1 1\n  VelOrthoZ = 1 2\n"
    "  VelocityDamping = 0.9 0.95\n  VolumeType = BOX\n  VolBoxHalfSize = X:2 Y:2 Z:1\n"
    "  SlaveSystem = SaveShadow\n  PerParticleAttachedSystem = SaveEmber\n  WindMotion = PingPong\n"
    "  Gravity = -0.01\nEnd\n"
    "ParticleSystem SaveShadow\n"
    "  Priority = CONSTANT\n  Shader = ALPHA_TEST\n  Lifetime = 30 30\n  SlavePosOffset = X:0 Y:0 Z:3\n"
    "  Alpha1 = 1 1 0\nEnd\n"
    "ParticleSystem SaveEmber\n"
    "  Priority = WEAPON_TRAIL\n  Shader = ADDITIVE\n  Lifetime = 6 6\n  SystemLifetime = 8\n  BurstCount = 1 1\n"
    "  Color1 = R:255 G:128 B:0 0\n  VelocityType = OUTWARD\n  VelOutward = 1 1\n  VelOutwardOther = 0.5 0.5\n"
    "  VolumeType = LINE\n  VolLineStart = X:0 Y:0 Z:0\n  VolLineEnd = X:4 Y:0 Z:0\nEnd\n";

// The post-load queue of one load.
class ParticlePostProcessQueue : public XferServices {
public:
    const char* const* kindOfNames() const override
    {
        static const char* const none[] = {nullptr};
        return none;
    }
    void forEachUpgradeTemplate(const std::function<void(const AsciiString&, const UpgradeMaskType&)>&) const override
    {}
    bool findUpgradeMask(const AsciiString&, UpgradeMaskType&) const override { return false; }
    AsciiString userDataFolder() const override { return AsciiString(); }
    void addPostProcessSnapshot(Snapshot& snapshot) override { queue.push_back(&snapshot); }
    std::vector<Snapshot*> queue;
};

// Loads the block into the manager, then runs the post-load steps; a refusal throws its status (the
// queue is dropped: its snapshots may be gone).
inline void loadParticleBlock(ParticleSystemManager& manager, const std::vector<uint8_t>& bytes)
{
    ParticlePostProcessQueue queue;
    XferServices* saved = TheXferServices;
    TheXferServices = &queue;
    try {
        Tests::LoadMemoryXfer in(bytes);
        manager.xfer(in);
        if (in.remaining() != 0)
            throw SAVE_CODE_INVALID_DATA; // a block is read exactly to its end
    } catch (...) {
        TheXferServices = saved;
        throw;
    }
    TheXferServices = saved;
    for (Snapshot* snapshot : queue.queue)
        snapshot->loadPostProcess();
}

inline std::vector<uint8_t> saveParticleBlock(ParticleSystemManager& manager)
{
    Tests::SaveMemoryXfer out;
    manager.xfer(out);
    return out.bytes();
}

} // namespace Fuzz
