/*
 * Hands out files by name through a replaceable global factory, with a plain buffered one as
 * fallback; the scoped holder closes its file and returns it to the factory that made it.
 */
#include "BaseLib/File.h"

FileFactoryClass* TheFileFactory = nullptr;

FileClass* RawFileFactoryClass::Get_File(const char* name)
{
    return new BufferedFileClass(name);
}

void RawFileFactoryClass::Return_File(FileClass* file)
{
    delete file;
}

FileFactoryClass& Current_File_Factory()
{
    static RawFileFactoryClass rawFactory; // stateless
    return TheFileFactory ? *TheFileFactory : rawFactory;
}

AutoFileClass::AutoFileClass(const char* name) : Factory(&Current_File_Factory()), File(Factory->Get_File(name))
{
    if (!File) {
        StandIn = std::make_unique<BufferedFileClass>(name);
        File = StandIn.get();
    }
}

AutoFileClass::~AutoFileClass()
{
    File->Close();
    if (!StandIn)
        Factory->Return_File(File);
}
