#pragma once
// Y3DAssetServices: what model loading needs in every run, windowed or not: the renderer's file
// factory over the game file system (TheFileFactory), the game's asset manager with load-on-demand
// (TheAssetManager), the bone source over the object types' model draw data (TheBoneSource) and
// the bridge decks from the bridge types' models (TheBridgeGeometrySource).
// A run without a device display makes it with texturing off; the device display makes it before
// its device starts (the manager installs the texture loader). Either way the bones the logic reads
// come from the same model files through the same code.
//
// Installs the four slots for its lifetime and puts back what was there before. Engines share
// one (`shared`): several engines of one process (tests, in-process peers) use the first one made
// while any of them holds it, so no slot is left pointing at a services object that went. Main
// thread.

#include <memory>

class BoneSource;
class BridgeGeometrySource;
class FileFactoryClass;
class Y3DAssetManager;
class Y3DBridgeDecks;
class Y3DFileSystem;
class Y3DModelDrawBoneSource;

class Y3DAssetServices {
public:
    // `texturing`: false for a run without a device (no texture is made).
    explicit Y3DAssetServices(bool texturing);
    // The process's services: the living one, or a new one made with `texturing`.
    static std::shared_ptr<Y3DAssetServices> shared(bool texturing);
    ~Y3DAssetServices();
    Y3DAssetServices(const Y3DAssetServices&) = delete;
    Y3DAssetServices& operator=(const Y3DAssetServices&) = delete;

    Y3DAssetManager& assets() const { return *m_assets; }
    const Y3DModelDrawBoneSource& bones() const { return *m_bones; }

private:
    std::unique_ptr<Y3DFileSystem> m_files;
    std::unique_ptr<Y3DAssetManager> m_assets;
    std::unique_ptr<Y3DModelDrawBoneSource> m_bones;
    std::unique_ptr<Y3DBridgeDecks> m_decks;
    FileFactoryClass* m_previousFiles = nullptr;
    const BoneSource* m_previousBones = nullptr;
    const BridgeGeometrySource* m_previousDecks = nullptr;
    bool m_previousTexturing = true;
};
