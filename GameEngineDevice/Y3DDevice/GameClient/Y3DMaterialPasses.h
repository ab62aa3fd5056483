#pragma once
// The two material passes the game scene pushes: the shroud pass darkens the terrain and fogged
// objects by the shroud texture (shader 5), the mask pass draws the cross-fade mask (shader 6).
// Both select their set-up through Y3DShaderManager.

#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"

class Y3DShroudMaterialPassClass : public MaterialPassClass {
public:
    // Nothing while the terrain has no shroud texture.
    void Install_Materials() const override;
    void UnInstall_Materials() const override;

protected:
    ~Y3DShroudMaterialPassClass() override = default;
};

class Y3DMaskMaterialPassClass : public MaterialPassClass {
public:
    void Install_Materials() const override;
    // Resets the mask set-up only while uninstalling is allowed (the mask-only pass turns it off and
    // uninstalls once at its end).
    void UnInstall_Materials() const override;
    void setAllowUninstall(bool on) { allowUninstall = on; }
    bool isUninstallAllowed() const { return allowUninstall; }

protected:
    ~Y3DMaskMaterialPassClass() override = default;

private:
    bool allowUninstall = false;
};
