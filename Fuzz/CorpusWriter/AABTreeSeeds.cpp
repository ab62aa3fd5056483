// Seeds of the box-tree fuzz target, written with the model writer: a good tree over the twelve
// triangles of a box, a tree whose node names a child before it, and one whose header claims more
// polygon indices than the chunk holds.

#include "Tools/ModelWriter/ModelWriter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void write(const std::filesystem::path& root, const std::string& name, const ChunkNode& tree)
{
    const std::filesystem::path folder = root / "AABTreeLoadFuzzer";
    std::filesystem::create_directories(folder);
    ModelFileBuilder file;
    file.Chunk(tree);
    std::ofstream(folder / name, std::ios::binary) << file.Bytes();
}

// 0 -> (1, 4), 1 -> (2, 3); leaves 2, 3 and 4 hold four triangles each.
AABTreeDef Good_Tree()
{
    const auto node = [](float lo, float hi, uint32_t front, uint32_t back) {
        AABTreeNodeDef n;
        for (int i = 0; i < 3; ++i) {
            n.Min[i] = lo;
            n.Max[i] = hi;
        }
        n.Front = front;
        n.Back = back;
        return n;
    };
    AABTreeDef tree;
    tree.Nodes = {node(-1, 1, 1, 4), node(-1, 1, 2, 3), node(-1, 1, 0x80000000u | 0, 4),
                  node(-1, 1, 0x80000000u | 4, 4), node(-1, 1, 0x80000000u | 8, 4)};
    for (uint32_t i = 0; i < 12; ++i)
        tree.PolyIndices.push_back(i);
    return tree;
}

} // namespace

void writeAABTreeSeeds(const std::filesystem::path& root)
{
    write(root, "good.y3d", AABTree_Chunk(Good_Tree()));
    AABTreeDef backwards = Good_Tree();
    backwards.Nodes[3].Front = 2;
    backwards.Nodes[3].Back = 4;
    write(root, "child-backwards.y3d", AABTree_Chunk(backwards));
    AABTreeDef oversized = Good_Tree();
    oversized.PolyCount = 0x40000000u;
    write(root, "oversized-count.y3d", AABTree_Chunk(oversized));
}
