/*
 * Installing sets a shader up and uninstalling resets it; the shroud pass does neither without a
 * shroud texture, and the mask pass resets only when permitted.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMaterialPasses.h"

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"

void Y3DShroudMaterialPassClass::Install_Materials() const
{
    TextureClass* shroud = Y3DShaderManager::peekShroudTexture();
    if (shroud == nullptr)
        return;
    Y3DShaderManager::setTexture(0, shroud);
    Y3DShaderManager::setShader(Y3DShaderManager::ST_SHROUD_TEXTURE, 0);
}

void Y3DShroudMaterialPassClass::UnInstall_Materials() const
{
    // Same test as the install, so the two stay paired as long as the texture does not appear or
    // vanish in between.
    if (Y3DShaderManager::peekShroudTexture() == nullptr)
        return;
    Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
}

void Y3DMaskMaterialPassClass::Install_Materials() const
{
    Y3DShaderManager::setShader(Y3DShaderManager::ST_MASK_TEXTURE, 0);
}

void Y3DMaskMaterialPassClass::UnInstall_Materials() const
{
    if (allowUninstall)
        Y3DShaderManager::resetShader(Y3DShaderManager::ST_MASK_TEXTURE);
}
