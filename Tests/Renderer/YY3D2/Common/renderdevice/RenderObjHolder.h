#pragma once
// A persistent object that holds a saved reference to a render object; loading asks the pointer
// remapper to redirect it to the object loaded in its place.

#include <cstdint>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Persist.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

namespace Tests {

class RenderObjHolderClass : public PersistClass {
public:
    const PersistFactoryClass& Get_Factory() const override;
    bool Save(ChunkWriterClass& writer) override
    {
        const uint64_t identity = Saved_Identity_Of(target);
        return writer.Write_Bytes(&identity, sizeof(identity)) == sizeof(identity);
    }
    bool Load(ChunkReaderClass& reader) override
    {
        uint64_t identity = 0;
        if (reader.Read_Bytes(&identity, sizeof(identity)) != sizeof(identity))
            return false;
        target = reinterpret_cast<RenderObjClass*>(uintptr_t(identity));
        Request_Pointer_Remap(reinterpret_cast<void**>(&target));
        return true;
    }
    RenderObjClass* target = nullptr;
};

inline const SimplePersistFactoryClass<RenderObjHolderClass, 0x20000> holderFactory;
inline const PersistFactoryClass& RenderObjHolderClass::Get_Factory() const
{
    return holderFactory;
}

} // namespace Tests
