#pragma once
// The part of the engine's textures that the device layer uses: TextureBaseClass. The render assets
// complete the textures (loading, filters, pools). Light environments are in LightEnvironment.h
// (included here for the device-layer files that take both), vertex materials in VertexMaterial.h.

#include <cstdint>
#include <string>
#include <utility>

#include "BaseLib/RefCount.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"

struct CoreTexture;
class TextureClass;
class TextureLoadTaskClass;

// An engine texture: a named, reference-counted handle on one render-core texture with what every
// texture has (size, levels wanted, load bookkeeping). TextureClass is the concrete kind; a plain
// base binds its device texture as it is and never loads.
class TextureBaseClass : public RefCountClass {
public:
    // Pool kinds: the default pool loses its contents at a device reset.
    static constexpr uint32_t POOL_DEFAULT = 0;
    static constexpr uint32_t POOL_MANAGED = 1;
    static constexpr uint32_t POOL_SYSTEMMEM = 2;

    TextureBaseClass() : TextureBaseClass(0, 0, 0, POOL_MANAGED, false) {}
    TextureBaseClass(uint32_t width, uint32_t height, int32_t levelsWanted, uint32_t poolKind, bool reducible);
    TextureBaseClass(const TextureBaseClass&) = delete;
    TextureBaseClass& operator=(const TextureBaseClass&) = delete;

    // 0: the 2D texture, the only kind.
    virtual uint32_t Get_Texture_Kind() const { return 0; }
    // Starts loading the pixels unless the texture is ready.
    virtual void Request_Load() {}
    // The loader's way of handing pixels over: keeps a reference to the texture; markReady also
    // takes format and size from its level 0. The last flag has no further effect.
    virtual void Take_Device_Texture(CoreTexture* texture, bool markReady, bool);
    // Binds the render-core texture to the stage (and counts the bind).
    virtual void Apply(uint32_t stage);
    static void Apply_Null(uint32_t stage);
    virtual TextureClass* As_Texture() { return nullptr; }

    // Stamps the last use and answers the device texture (no reference added).
    CoreTexture* Peek_Device_Texture();
    // The same without stamping (statistics and reports).
    CoreTexture* Device_Texture() const { return deviceTexture; }
    // Releases the old render-core texture and keeps a reference to the new one (null allowed).
    void Set_Device_Texture(CoreTexture* texture);
    // Unless a load is pending or the texture is pinned: the device texture goes, the texture is not
    // ready, and its next bind loads it again.
    void Drop_Device_Texture();
    // The reduction a load will apply: 0 for one wanted level or a side of 32 or less, else the
    // renderer's reduction, at most the levels wanted when those are given.
    int32_t Get_Level_Skip() const;

    // Bytes of GPU memory the texture takes.
    virtual uint32_t Get_Texture_Memory_Usage() const { return memoryUsage; }
    void Set_Texture_Memory_Usage(uint32_t bytes) { memoryUsage = bytes; }
    const std::string& Get_Texture_Name() const { return name; }
    // Null leaves the name unchanged.
    void Set_Name(const char* newName)
    {
        if (newName != nullptr)
            name = newName;
    }
    const std::string& Get_Full_Path() const { return fullPath; }
    // Whether the device texture holds the pixels (or the texture never loads any).
    bool Is_Ready() const { return ready; }
    void Set_Ready(bool isReady) { ready = isReady; }

    uint32_t Get_Width() const { return width; }
    uint32_t Get_Height() const { return height; }
    int32_t Get_Levels_Wanted() const { return levelsWanted; }
    uint32_t Get_Pool_Kind() const { return poolKind; }
    bool Is_Plus_Named() const { return plusNamed; }
    bool Is_Compressible() const { return compressible; }
    bool Is_Pinned() const { return pinned; }
    bool Is_Reducible() const { return reducible; }
    bool Has_Tracker() const { return hasTracker; }
    void Set_Has_Tracker(bool tracked) { hasTracker = tracked; }
    const float* Get_Hue_Sat_Val_Shift() const { return hueSatValShift; }
    uint32_t Get_Last_Use_Time() const { return lastUseTime; }
    int32_t Get_Serial_Number() const { return serialNumber; }
    // The loader's task for this texture (null: none pending); the loader sets and clears it.
    TextureLoadTaskClass* Peek_Pending_Task() const { return pendingTask; }
    void Set_Pending_Task(TextureLoadTaskClass* task) { pendingTask = task; }

protected:
    ~TextureBaseClass() override;
    // The renderer's sync time becomes the last use.
    void Stamp();

    int32_t levelsWanted;
    bool ready = false;
    bool plusNamed = false;
    bool compressible = false;
    bool pinned = false;
    bool reducible;
    float hueSatValShift[3] = {};
    uint32_t lastUseTime = 0;
    uint32_t width;
    uint32_t height;
    std::string name;
    std::string fullPath;
    int32_t serialNumber;
    uint32_t poolKind;
    bool hasTracker = false;
    TextureLoadTaskClass* pendingTask = nullptr;

private:
    CoreTexture* deviceTexture = nullptr;
    uint32_t memoryUsage = 0;
};
