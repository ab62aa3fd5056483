// Prints the top-level chunks of a model file and the names of the prototypes they hold:
// Y3DDump <file.y3d>. One line per chunk: index, id, size, and the prototype's name when a loader
// of the program reads the chunk (or why it does not); hierarchy trees and animations are named as
// such.
// Y3DDump --bones <file.y3d> [frame] prints the rest pose of every hierarchy tree of the file instead:
// one line per bone with its index, name, parent and world transform (three rows). With a frame it
// then prints the object-space bones of every hierarchical model of the file at that frame of the
// file's first animation of the model's tree (the rest pose when the file has none), as the game
// rules read them.
// A damaged file (a chunk that claims more bytes than the file has, or a record a loader refuses)
// is marked where the damage is and answers 1.
// Y3DDump --model-check <data folder> <log file> runs the game's model check over the folder as the
// game's file system (every model under Art/Y3D, every DDS file under Art/Textures), writes its log,
// prints the summary line and answers 1 when anything was rejected or defined twice.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/File.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/FileSystem/Y3DFileSystem.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Tools/ToolArguments.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// How many bytes the file has after the current chunk's header; the chunk is damaged when it claims more.
long Bytes_Left(FileClass& file)
{
    return std::max(static_cast<long>(file.Size()) - static_cast<long>(file.Tell()), 0L);
}

// The first top-level chunk that claims more bytes than the file holds, named on the error output;
// true when there is none. The file is closed afterwards.
bool Chunks_Fit(FileClass& file, const char* path)
{
    ChunkReaderClass reader(&file);
    bool fit = true;
    for (int index = 0; fit && reader.Next_Chunk(); ++index) {
        if (reader.Chunk_Size() > static_cast<unsigned long>(Bytes_Left(file))) {
            std::fprintf(stderr, "%s: chunk %d id 0x%X claims %u bytes, file has %ld\n", path, index, reader.Chunk_Id(),
                         reader.Chunk_Size(), Bytes_Left(file));
            fit = false;
        } else {
            fit = reader.Leave_Chunk();
        }
    }
    file.Close();
    return fit;
}

// The top-level chunk headers (id, then size with the sub-chunk bit 31) must lie end to end and end
// with the file. False for a file that is no chunk file at all (empty, or bytes after the last chunk
// that make no chunk header); a chunk running past the file's end is named on the error output and
// left to the listing, which marks it.
bool Is_Chunk_File(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&bytes](size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    size_t at = 0;
    int index = 0;
    for (; at + 8 <= bytes.size(); ++index) {
        const uint64_t end = at + 8 + uint64_t(word(at + 4) & 0x7FFFFFFFu);
        if (end > bytes.size()) {
            std::fprintf(stderr, "%s: chunk %d (id 0x%X) ends at byte %llu, past the file's end at %zu\n", path, index,
                         word(at), static_cast<unsigned long long>(end), bytes.size());
            return true;
        }
        at = size_t(end);
    }
    if (index == 0 || at != bytes.size()) {
        std::fprintf(stderr, "%s: no model file: %s\n", path,
                     index == 0 ? "no whole chunk header" : "bytes after the last chunk that make no chunk header");
        return false;
    }
    return true;
}

void Print_Transform(const Matrix3D& world)
{
    for (const Vector4& row : world.Row)
        std::printf(" [%g %g %g %g]", row.X, row.Y, row.Z, row.W);
    std::printf("\n");
}

// The name of the manager's first animation of the tree, or "" for none.
std::string First_Animation_Of(YY3DAssetManager& manager, const char* treeName)
{
    std::string found;
    AssetIterator* iterator = manager.Create_HAnim_Iterator();
    for (iterator->First(); found.empty() && !iterator->Is_Done(); iterator->Next()) {
        HAnimClass* animation = manager.Get_HAnim(iterator->Current_Item_Name());
        if (animation == nullptr)
            continue;
        if (strcasecmp(animation->Get_HName(), treeName) == 0)
            found = animation->Get_Name();
        animation->Release_Ref();
    }
    manager.Release_Iterator(iterator);
    return found;
}

// Every hierarchical model's bones at the frame.
void Print_Model_Bones(YY3DAssetManager& manager, float frame)
{
    for (int32_t p = 0; p < manager.Get_Prototype_Count(); ++p) {
        PrototypeClass* prototype = manager.Peek_Prototype(p);
        const char* treeName = prototype->Get_HTree_Name();
        if (treeName == nullptr)
            continue;
        const std::string animation = First_Animation_Of(manager, treeName);
        std::vector<Matrix3D> bones;
        if (!Evaluate_Model_Bones_At_Frame(manager, prototype->Get_Name(),
                                           animation.empty() ? nullptr : animation.c_str(), frame, bones))
            continue;
        std::printf("model \"%s\" frame %g of %s%s%s: %zu bones\n", prototype->Get_Name(), frame,
                    animation.empty() ? "the rest pose" : "\"", animation.c_str(), animation.empty() ? "" : "\"",
                    bones.size());
        const HTreeClass* tree = manager.Get_HTree(treeName);
        for (size_t i = 0; i < bones.size(); ++i) {
            std::printf("  %zu \"%s\"", i,
                        tree != nullptr ? tree->Get_Bone_Name(int32_t(i)) : HTreeClass::MADE_UP_ROOT);
            Print_Transform(bones[i]);
        }
    }
}

// The trees of the file (and, with a frame, its models' bones); 1 when the file is damaged (what
// comes before the damage is printed).
int Print_Bones(YY3DAssetManager& manager, FileClass& file, const char* path, const float* frame)
{
    const bool fit = Chunks_Fit(file, path);
    manager.Load_Asset_File(file);
    HTreeManagerClass& trees = manager.Peek_Tree_Store();
    for (int32_t t = 0; t < trees.Num_Trees(); ++t) {
        const HTreeClass* tree = trees.Get_Tree_By_Index(t);
        std::printf("tree \"%s\" %d bones\n", tree->Get_Name(), tree->Num_Pivots());
        for (int32_t i = 0; i < tree->Num_Pivots(); ++i) {
            Matrix3D world;
            tree->Evaluate_Rest_Pivot(i, Matrix3D(), world);
            std::printf("  %d \"%s\" parent %d", i, tree->Get_Bone_Name(i), i == 0 ? -1 : tree->Get_Parent_Index(i));
            Print_Transform(world);
        }
    }
    std::printf("%d trees\n", trees.Num_Trees());
    if (frame != nullptr)
        Print_Model_Bones(manager, *frame);
    return fit ? 0 : 1;
}

// A mesh's vertex, triangle, pass and texture counts after its name.
void Print_Mesh_Counts(PrototypeClass& prototype)
{
    if (prototype.Get_Class_Id() != RenderObjClass::CLASS_ID_MESH)
        return;
    RenderObjClass* object = prototype.Create();
    const MeshClass* mesh = static_cast<const MeshClass*>(object);
    if (const MeshModelClass* model = mesh != nullptr ? mesh->Peek_Model() : nullptr) {
        std::printf(" mesh: %d vertices, %d triangles, %d passes, %d textures", model->Get_Vertex_Count(),
                    model->Get_Polygon_Count(), model->Peek_Current_Description()->Get_Pass_Count(),
                    model->Peek_Material_Info()->Texture_Count());
    }
    if (object != nullptr)
        object->Release_Ref();
}

} // namespace

// The model check over the data folder; 0 only when nothing was rejected or defined twice.
int Model_Check(const char* dataFolder, const char* logPath)
{
    LocalFileSystem local(dataFolder);
    FileSystem files;
    Y3DFileSystem factory;
    TheLocalFileSystem = &local;
    TheFileSystem = &files;
    TheFileFactory = &factory;
    int status = 1;
    {
        Y3DAssetManager manager;
        const int32_t duplicatesBefore = manager.Get_Duplicate_Count();
        const int32_t rejected = manager.Run_Model_Check(logPath);
        const int32_t duplicates = manager.Get_Duplicate_Count() - duplicatesBefore;
        if (rejected < 0) {
            std::fprintf(stderr, "%s: cannot write the log\n", logPath);
        } else {
            std::ifstream log(logPath);
            std::string line;
            std::string last;
            while (std::getline(log, line))
                last = line;
            std::printf("%s\n", last.c_str());
            status = rejected == 0 && duplicates == 0 ? 0 : 1;
        }
    }
    TheFileFactory = nullptr;
    TheFileSystem = nullptr;
    TheLocalFileSystem = nullptr;
    return status;
}

int main(int argc, char** argv)
{
    const char* usage = "usage: Y3DDump <file.y3d> | Y3DDump --bones <file.y3d> [frame]\n"
                        "       Y3DDump --model-check <data folder> <log file>\n";
    if (const std::optional<int> done = Tools::checkToolArguments(argc, argv, {"--bones", "--model-check"}, usage))
        return *done;
    if (argc == 4 && std::strcmp(argv[1], "--model-check") == 0)
        return Model_Check(argv[2], argv[3]);
    const bool bones = (argc == 3 || argc == 4) && std::strcmp(argv[1], "--bones") == 0;
    if (argc != 2 && !bones) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    float frame = 0.0f;
    if (argc == 4) {
        char* end = nullptr;
        frame = std::strtof(argv[3], &end);
        if (end == argv[3] || *end != '\0') {
            std::fprintf(stderr, "%s: not a frame\n%s", argv[3], usage);
            return 2;
        }
    }
    const char* path = bones ? argv[2] : argv[1];
    RawFileClass file(path);
    if (file.Open(FileClass::READ) == 0) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return 1;
    }
    if (!Is_Chunk_File(path))
        return 1;
    Y3DAssetManager manager;
    if (bones)
        return Print_Bones(manager, file, path, argc == 4 ? &frame : nullptr);
    ChunkReaderClass reader(&file);
    int index = 0;
    bool damaged = false;
    for (; !damaged && reader.Next_Chunk(); ++index) {
        std::printf("chunk %d id 0x%X size %u", index, reader.Chunk_Id(), reader.Chunk_Size());
        const uint32_t id = reader.Chunk_Id();
        if (reader.Chunk_Size() > static_cast<unsigned long>(Bytes_Left(file))) {
            std::printf(": claims %u bytes, file has %ld\n", reader.Chunk_Size(), Bytes_Left(file));
            damaged = true;
            continue;
        }
        if (id == 0x100) {
            std::printf(": hierarchy tree (--bones prints it)\n");
        } else if (id == 0x200 || id == 0x280 || id == 0x2C0) {
            std::printf(": animation\n");
        } else if (PrototypeLoaderClass* loader = manager.Find_Loader(id); loader == nullptr) {
            std::printf(": no loader\n");
        } else if (PrototypeClass* prototype = loader->Load(reader); prototype == nullptr) {
            const char* why = loader->Last_Failure();
            std::printf(": damaged record%s%s\n", why != nullptr ? ": " : "", why != nullptr ? why : "");
            damaged = true;
        } else {
            std::printf(": prototype \"%s\"", prototype->Get_Name());
            Print_Mesh_Counts(*prototype);
            std::printf("\n");
            prototype->Delete_Self();
        }
        if (!reader.Leave_Chunk())
            damaged = true;
    }
    std::printf("%d chunks%s\n", index, damaged ? ", the file is damaged" : "");
    return damaged ? 1 : 0;
}
