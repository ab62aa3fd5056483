// The model check: every model file under "Art\Y3D\" loaded chunk by chunk and every DDS file under
// "Art\Textures\" opened, through the game file system; one log line per problem and a summary.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/File.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimStores.h"
#include "Renderer/YY3D2/Common/renderdevice/DdsFile.h"

namespace {

constexpr uint32_t CHUNK_MESH = 0x0;
constexpr uint32_t CHUNK_HIERARCHY = 0x100;
constexpr uint32_t CHUNK_RAW_ANIMATION = 0x200;
constexpr uint32_t CHUNK_COMPRESSED_ANIMATION = 0x280;
constexpr uint32_t CHUNK_MORPH_ANIMATION = 0x2C0;
constexpr uint32_t CHUNK_HLOD = 0x700;
constexpr uint32_t SIZE_MASK = 0x7FFFFFFFu;

// The order matches CATEGORY_NAMES, and CATEGORY_COUNT stays last because it sizes both that table
// and the tallies.
enum Category { MESHES, HIERARCHIES, ANIMATIONS, HLODS, OTHER, CATEGORY_COUNT };
const char* const CATEGORY_NAMES[CATEGORY_COUNT] = {"meshes", "hierarchies", "animations", "hlods", "other"};

// A chunk lands in one of three counts: stored, refused while its name was already known, or
// refused otherwise. Chunks the reader never got to count as rejected too.
struct Tally {
    int32_t Loaded = 0;
    int32_t Duplicate = 0;
    int32_t Rejected = 0;
};

// An id that is not listed is still tallied, as OTHER, so no chunk drops out of the summary.
Category Category_Of(uint32_t id)
{
    switch (id) {
    case CHUNK_MESH: return MESHES;
    case CHUNK_HIERARCHY: return HIERARCHIES;
    case CHUNK_RAW_ANIMATION:
    case CHUNK_COMPRESSED_ANIMATION:
    case CHUNK_MORPH_ANIMATION: return ANIMATIONS;
    case CHUNK_HLOD: return HLODS;
    default: return OTHER;
    }
}

// Copies the bytes instead of casting the pointer, since a chunk may start at an unaligned offset.
// The caller makes sure that four bytes are there.
uint32_t Read_Word(const uint8_t* bytes)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A fixed 16-byte name field, cut at its first NUL.
std::string Name_Field(const uint8_t* bytes)
{
    // A field without a NUL gives all 16 characters; strnlen does not read past them.
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 16));
}

// Each minimum length is the end of the last name field read, such as 24 + 16 = 40 for a mesh, so
// shorter data gives an empty name instead of a read past its end.
std::string Chunk_Name(uint32_t id, const uint8_t* data, size_t length)
{
    switch (id) {
    case CHUNK_MESH: {
        if (length < 40)
            return {};
        const std::string container = Name_Field(data + 24);
        const std::string mesh = Name_Field(data + 8);
        return container.empty() ? mesh : container + "." + mesh;
    }
    case CHUNK_HIERARCHY: return length >= 20 ? Name_Field(data + 4) : std::string();
    case CHUNK_RAW_ANIMATION:
    case CHUNK_COMPRESSED_ANIMATION:
        // The field at 20 goes in front of the one at 4: "TREE" at 20 and "WALK" at 4 give
        // "TREE.WALK".
        return length >= 36 ? Name_Field(data + 20) + "." + Name_Field(data + 4) : std::string();
    case CHUNK_HLOD: return length >= 24 ? Name_Field(data + 8) : std::string();
    // A morph animation ends here too, so its name stays empty: it is logged as "?" and cannot
    // count as a duplicate.
    default: return {};
    }
}

// The whole file through the game file system; false when it is missing or reads short.
bool Read_Whole_File(const char* name, std::vector<uint8_t>& bytes)
{
    File* file = TheFileSystem->openFile(name, File::READ);
    if (file == nullptr)
        return false;
    const int size = file->size();
    bool complete = size >= 0;
    if (complete) {
        bytes.resize(size_t(size));
        // An empty file counts as complete without a read; its scan then finds no chunks.
        complete = size == 0 || file->read(bytes.data(), size) == size;
    }
    file->close();
    return complete;
}

} // namespace

// Walks the top-level chunks from the bytes alone, independently of the chunk reader, so the check
// knows which chunks the reader ought to reach. A chunk that claims more than is left ends the
// walk and gets no entry. In a 30-byte file whose first chunk holds 12 bytes, the offset moves to
// 20; a second chunk claiming 5 bytes with only 2 left stops the scan at one entry.
std::vector<ModelChunkEntry> Scan_Model_File(const uint8_t* bytes, size_t size)
{
    std::vector<ModelChunkEntry> entries;
    size_t offset = 0;
    while (size - offset >= 8) {
        const uint32_t id = Read_Word(bytes + offset);
        const size_t length = Read_Word(bytes + offset + 4) & SIZE_MASK;
        // Comparing with what remains keeps the offset at or below the size, so the unsigned
        // subtraction in the loop condition cannot wrap.
        if (length > size - offset - 8)
            break;
        ModelChunkEntry entry{id, {}};
        // The first sub-chunk's header and its data, inside this chunk.
        if (length >= 8) {
            const size_t subLength = Read_Word(bytes + offset + 12) & SIZE_MASK;
            // A sub-chunk that claims more than its parent holds is cut to the parent, so the name
            // lookup stays inside this chunk.
            const size_t available = std::min(subLength, length - 8);
            entry.Name = Chunk_Name(id, bytes + offset + 16, available);
        }
        entries.push_back(std::move(entry));
        offset += 8 + length;
    }
    return entries;
}

// Returns -1 when the check cannot run, otherwise the number of rejected chunks, rejected DDS
// files and unreadable model files. Duplicates are not part of that number.
int32_t Y3DAssetManager::Run_Model_Check(const char* logPath)
{
    if (logPath == nullptr)
        return -1;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(std::fopen(logPath, "w"), std::fclose);
    if (!log || TheFileSystem == nullptr || TheFileFactory == nullptr)
        return -1;
    // Saved so that the end of the run can put it back; the early returns above come before the
    // setting is touched.
    const bool onDemand = Get_Load_On_Demand();
    Set_Load_On_Demand(false);

    Tally tallies[CATEGORY_COUNT];
    int32_t files = 0;
    int32_t unreadable = 0;
    int32_t ddsFiles = 0;
    int32_t ddsRejected = 0;

    FilenameList models;
    TheFileSystem->getFileListInDirectory("Art\\Y3D\\", "*.y3d", models, true);
    for (const AsciiString& listed : models) {
        const char* name = listed.str();
        ++files;
        std::vector<uint8_t> bytes;
        FileClass* file = nullptr;
        // A file that is missing or reads short gets no factory file, so the null pointer sends it
        // into the unreadable branch below.
        if (Read_Whole_File(name, bytes))
            file = TheFileFactory->Get_File(name);
        if (file == nullptr || file->Open(FileClass::READ) == 0) {
            std::fprintf(log.get(), "MODELCHECK unreadable %s\n", name);
            ++unreadable;
            if (file != nullptr)
                TheFileFactory->Return_File(file);
            continue;
        }
        // Entries are matched to the reader's chunks by position, so index must advance once for
        // each chunk read.
        const std::vector<ModelChunkEntry> expected = Scan_Model_File(bytes.data(), bytes.size());
        ChunkReaderClass reader(file);
        size_t index = 0;
        for (; reader.Next_Chunk(); ++index) {
            const uint32_t id = reader.Chunk_Id();
            if (index >= expected.size()) {
                // The scan stopped here: the chunk runs past the end of the file.
                ++tallies[OTHER].Rejected;
                std::fprintf(log.get(), "MODELCHECK rejected %s chunk %d id 0x%X name ? (runs past the end)\n", name,
                             int(index), id);
                break;
            }
            const std::string& expectedName = expected[index].Name;
            const Category category = Category_Of(id);
            bool known = false;
            // Asked before the load, because afterwards the name could come from this very chunk
            // and a refusal could no longer be told from a duplicate.
            if (!expectedName.empty()) {
                if (category == HIERARCHIES)
                    known = Peek_Tree_Store().Get_Tree(expectedName.c_str()) != nullptr;
                else if (category == ANIMATIONS)
                    known = Peek_Anim_Store().Peek_Anim(expectedName.c_str()) != nullptr;
                else
                    known = Render_Obj_Exists(expectedName.c_str());
            }
            // An animation looks its tree up by name, which may load the tree's file.
            if (category == ANIMATIONS)
                Set_Load_On_Demand(true);
            const bool stored = Load_File_Chunk(reader, name, int32_t(index));
            Set_Load_On_Demand(false);
            // A stored chunk counts as loaded even if its name was known; the name only decides
            // how a refusal is counted.
            if (stored) {
                ++tallies[category].Loaded;
            } else if (known) {
                ++tallies[category].Duplicate;
            } else {
                ++tallies[category].Rejected;
                std::fprintf(log.get(), "MODELCHECK rejected %s chunk %d id 0x%X name %s\n", name, int(index), id,
                             expectedName.empty() ? "?" : expectedName.c_str());
            }
            if (!reader.Leave_Chunk()) {
                // This chunk is already tallied, so the loop below must start after it. With five
                // entries and a failure at index 2, chunks 3 and 4 are reported as not reached.
                ++index;
                break;
            }
        }
        for (; index < expected.size(); ++index) {
            ++tallies[OTHER].Rejected;
            std::fprintf(log.get(), "MODELCHECK rejected %s chunk %d id 0x%X name %s (not reached)\n", name, int(index),
                         expected[index].Id, expected[index].Name.empty() ? "?" : expected[index].Name.c_str());
        }
        file->Close();
        TheFileFactory->Return_File(file);
    }

    FilenameList textures;
    TheFileSystem->getFileListInDirectory("Art\\Textures\\", "*.dds", textures, true);
    for (const AsciiString& listed : textures) {
        ++ddsFiles;
        DDSFileClass dds;
        if (!dds.Open(listed.str(), 0) || !dds.Load_Data()) {
            std::fprintf(log.get(), "MODELCHECK rejected %s (DDS)\n", listed.str());
            ++ddsRejected;
        }
    }

    // Each kind of problem is added once: 2 unreadable files, 1 bad DDS file and 4 rejected chunks
    // give 7.
    int32_t rejectedTotal = unreadable + ddsRejected;
    // The summary is one log line built by several calls; only the last one writes the line end.
    std::fprintf(log.get(), "MODELCHECK files %d unreadable %d", files, unreadable);
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        std::fprintf(log.get(), " %s %d/%d/%d", CATEGORY_NAMES[c], tallies[c].Loaded, tallies[c].Duplicate,
                     tallies[c].Rejected);
        rejectedTotal += tallies[c].Rejected;
    }
    std::fprintf(log.get(), " (loaded/duplicate/rejected) dds %d rejected %d; rejected total %d\n", ddsFiles,
                 ddsRejected, rejectedTotal);
    log.reset();
    Set_Load_On_Demand(onDemand);
    return rejectedTotal;
}
