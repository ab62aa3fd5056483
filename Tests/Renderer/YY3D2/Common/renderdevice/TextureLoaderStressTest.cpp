// Many threads request loads of the same textures (foreground and background) while the render
// thread updates and the loader thread reads; run under the thread sanitizer (label "tsan"). Every
// texture ends ready and every task is handed over.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

class TextureLoaderStressTest : public FakeGpuDevice {};

TEST_F(TextureLoaderStressTest, RequestsFromManyThreadsWhileTheOwnerUpdates)
{
    Start();
    const Tests::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    constexpr int TEXTURES = 24;
    std::vector<TextureClass*> textures;
    for (int i = 0; i < TEXTURES; ++i) {
        ArtWriter::DdsDescription description;
        description.width = 16u << (i % 3);
        description.height = 16;
        description.mipLevels = 0;
        description.levels = {ArtWriter::Fill::Solid({uint8_t(i * 10), 0, 0, 255})};
        const std::string path = (dir / ("t" + std::to_string(i) + ".dds")).string();
        ASSERT_TRUE(ArtWriter::Write_File(path, ArtWriter::Write_Dds(description)));
        // Made with no loader installed: nothing is asked for until the threads ask.
        textures.push_back(new TextureClass(path.c_str(), path.c_str(), 0, 0, true, true));
    }
    TextureLoader::Start();
    std::atomic<int> done{0};
    std::vector<std::thread> requesters;
    for (int t = 0; t < 6; ++t) {
        requesters.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                TextureClass* texture = textures[size_t((t * 7 + round) % TEXTURES)];
                if ((t + round) % 3 == 0)
                    TextureLoader::Request_Foreground_Load(texture);
                else
                    TextureLoader::Request_Background_Load(texture);
            }
            ++done;
        });
    }
    while (done.load() < 6)
        TextureLoader::Update(nullptr);
    for (std::thread& thread : requesters)
        thread.join();
    // Textures started by the last updates are still with the loader thread.
    TextureLoader::Flush();
    for (TextureClass* texture : textures) {
        EXPECT_TRUE(texture->Is_Ready()) << texture->Get_Texture_Name();
        EXPECT_EQ(texture->Peek_Pending_Task(), nullptr);
        texture->Release_Ref();
    }
    EXPECT_TRUE(TextureLoader::Stop());
    TextureLoader::Free_Queues();
}

} // namespace
