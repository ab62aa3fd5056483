/*
 * Builds the model-loading services, points the global slots at them, and undoes both in reverse
 * order when the last holder lets go.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DAssetServices.h"

#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/FileSystem/Y3DFileSystem.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawBoneSource.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBridgeBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

std::shared_ptr<Y3DAssetServices> Y3DAssetServices::shared(bool texturing)
{
    // Held weakly, so this static does not keep the services alive: once the last engine drops its
    // pointer, lock() gives null and the next call builds a new set with its own `texturing`
    // value.
    static std::weak_ptr<Y3DAssetServices> living;
    std::shared_ptr<Y3DAssetServices> services = living.lock();
    if (services == nullptr) {
        services = std::make_shared<Y3DAssetServices>(texturing);
        living = services;
    }
    return services;
}

Y3DAssetServices::Y3DAssetServices(bool texturing)
    : m_files(std::make_unique<Y3DFileSystem>()), m_previousFiles(TheFileFactory), m_previousBones(TheBoneSource),
      m_previousDecks(TheBridgeGeometrySource), m_previousTexturing(YY3D::Is_Texturing_Enabled())
{
    TheFileFactory = m_files.get();
    YY3D::Enable_Texturing(texturing);
    m_assets = std::make_unique<Y3DAssetManager>();
    m_assets->Set_Load_On_Demand(true);
    m_bones = std::make_unique<Y3DModelDrawBoneSource>();
    TheBoneSource = m_bones.get();
    m_decks = std::make_unique<Y3DBridgeDecks>();
    TheBridgeGeometrySource = m_decks.get();
}

Y3DAssetServices::~Y3DAssetServices()
{
    // A slot is put back only while it still holds this object's pointer, so a source that someone
    // else installed later stays in place.
    if (TheBridgeGeometrySource == m_decks.get())
        TheBridgeGeometrySource = m_previousDecks;
    m_decks.reset();
    if (TheBoneSource == m_bones.get())
        TheBoneSource = m_previousBones;
    m_bones.reset();
    m_assets.reset();
    YY3D::Enable_Texturing(m_previousTexturing);
    if (TheFileFactory == m_files.get())
        TheFileFactory = m_previousFiles;
    m_files.reset();
}
