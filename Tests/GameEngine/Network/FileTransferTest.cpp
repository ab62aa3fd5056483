// Map files from the host to the other players: the path rules, which announces and files are
// taken, progress tables, and that a received file never replaces one that is there or reports
// done when it could not be written. Each peer of the lab has its own user-data folder: the
// services' folder is switched to the peer's own before each peer's update.
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/NetCommandWrapperList.h"
#include "GameEngine/Settings/MapPaths.h"
#include "GameEngine/Settings/XferServices.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LockstepLab.h"
#include "Tests/Support/LockstepSamples.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Tests;

namespace {

constexpr const char* MapFile = "maps\\alpine\\alpine.map";

// Services that answer only the user-data folder.
class UserDataServices final : public XferServices {
public:
    UserDataServices() { TheXferServices = this; }
    ~UserDataServices() override { TheXferServices = nullptr; }
    const char* const* kindOfNames() const override { return nullptr; }
    void forEachUpgradeTemplate(const std::function<void(const AsciiString&, const UpgradeMaskType&)>&) const override
    {}
    bool findUpgradeMask(const AsciiString&, UpgradeMaskType&) const override { return false; }
    AsciiString userDataFolder() const override { return userData; }
    void addPostProcessSnapshot(::Snapshot&) override {}
    AsciiString userData;
};

class FileTransferLab {
public:
    FileTransferLab() : lab(4, {})
    {
        lab.setup();
        for (int p = 0; p < 4; ++p) {
            folders[p] = root.path("peer" + std::to_string(p)) + "/";
            std::filesystem::create_directories(folders[p]);
            lab.host(p).game.setMap(AsciiString((folders[p] + MapFile).c_str()));
        }
    }

    // The real path of the map file on peer p (as received paths read), with its services' folder in place.
    AsciiString mapPath(int p)
    {
        use(p);
        return realMapPath(AsciiString("UserData\\Maps\\Alpine\\Alpine.map"), services.userData);
    }
    std::string diskMapPath(int p) const { return folders[p] + "maps/alpine/alpine.map"; }
    void use(int p) { services.userData = AsciiString(folders[p].c_str()); }

    void run(int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10) {
            lab.lab.clock().advanceMilliseconds(10);
            for (int p = 0; p < 4; ++p) {
                use(p);
                lab.manager(p).update(true);
            }
        }
    }

    TempFolder root;
    UserDataServices services;
    ManagedLockstepLab lab;
    std::string folders[4];
};

void writeDiskFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string contentsOf(std::size_t bytes)
{
    std::string text(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        text[i] = char('a' + i % 23);
    return text;
}

} // namespace

TEST(FileTransferTest, PathRules)
{
    const struct {
        const char* path;
        bool passes;
    } cases[] = {
        {"Maps\\Alpine\\Alpine.map", true},
        {"UserData\\Maps\\My Map\\map.ini", true},
        {"maps\\x\\Y.TGA", true},
        {"Maps\\Alpine.map", false},           // no folder
        {"Maps\\a\\b\\c.map", false},          // two folders
        {"Maps\\a\\..\\b.map", false},         // parent
        {"Maps\\a/b.map", false},              // forward slash
        {"D:\\Maps\\a\\b.map", false},         // no prefix
        {"Maps\\a\\readme", false},            // no extension
        {"Maps\\a\\b.exe", false},             // not a map's extension
        {"Maps\\a\\b\x01.map", false},         // control character
        {"Maps\\\\b.map", false},              // empty folder name
        {"UserData\\Maps\\a\\c:b.txt", false}, // drive or stream separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionManager::isTransferablePath(AsciiString(c.path)), c.passes) << c.path;
}

TEST(FileTransferTest, AnnouncesAreTakenOnlyFromTheHostForTheMapsFolder)
{
    FileTransferLab t;
    ConnectionManager& receiver = t.lab.manager(1);
    auto announce = [&](uint32_t issuer, uint16_t fileId, const char* realPath) {
        CommandHandle command(new NetFileAnnounceCommandMsg);
        command->setPlayerSlot(issuer);
        command->setCommandId(uint16_t(900 + fileId));
        auto& a = static_cast<NetFileAnnounceCommandMsg&>(*command);
        t.use(1);
        a.setPath(AsciiString(realPath));
        a.setFileId(fileId);
        a.setRecipientMask(0x0E);
        deliver(t.lab, 1, int(issuer), *command, 0x02);
    };
    const std::string own = t.folders[1] + MapFile;
    const std::string otherFolder = t.folders[1] + "maps\\other\\other.map";
    const AsciiString otherPath =
        realMapPath(AsciiString("UserData\\Maps\\Other\\Other.map"), AsciiString(t.folders[1].c_str()));
    announce(2, 11, own.c_str());
    EXPECT_EQ(receiver.getFileProgress(0, t.mapPath(1)), 0) << "from slot 2";
    announce(0, 12, otherFolder.c_str());
    EXPECT_EQ(receiver.getFileProgress(0, otherPath), 0) << "outside the map's folder";
    announce(0, 13, own.c_str());
    EXPECT_EQ(receiver.getFileProgress(0, t.mapPath(1)), 100) << "a non-recipient counts as done";
    EXPECT_EQ(receiver.getFileProgress(1, t.mapPath(1)), 0);

    // Received progress only rises and stays within 0..100.
    auto progress = [&](uint16_t fileId, uint32_t percent, uint16_t id) {
        CommandHandle command(new NetFileProgressCommandMsg);
        command->setPlayerSlot(2);
        command->setCommandId(id);
        static_cast<NetFileProgressCommandMsg&>(*command).setFileId(fileId);
        static_cast<NetFileProgressCommandMsg&>(*command).setProgress(percent);
        deliver(t.lab, 1, 2, *command, 0x02);
    };
    progress(13, 60, 950);
    progress(13, 40, 951);
    EXPECT_EQ(receiver.getFileProgress(2, t.mapPath(1)), 60);
    progress(13, 4000, 952);
    EXPECT_EQ(receiver.getFileProgress(2, t.mapPath(1)), 100);
}

TEST(FileTransferTest, HostSendsToRecipientsWhoWriteOnlyNewFiles)
{
    FileTransferLab t;
    const std::string contents = contentsOf(2900); // seven chunks
    writeDiskFile(t.diskMapPath(0), contents);
    writeDiskFile(t.diskMapPath(3), "installed"); // slot 3 has a map of that name
    std::filesystem::create_directories(t.folders[2]);
    writeDiskFile(t.folders[2] + "maps", "a file where the folder goes"); // slot 2 cannot write

    ConnectionManager& host = t.lab.manager(0);
    const AsciiString path = t.mapPath(0);
    const uint16_t fileId = host.sendFileAnnounce(path, 0x0E);
    ASSERT_NE(fileId, 0);
    EXPECT_EQ(host.getFileProgress(0, path), 100);
    EXPECT_EQ(host.getFileProgress(1, path), 0);
    host.sendFile(path, 0x0E, fileId);
    t.run(3000);

    t.use(0);
    EXPECT_EQ(host.getFileProgress(1, path), 100);
    EXPECT_EQ(readFileText(t.diskMapPath(1)), contents);
    EXPECT_LT(host.getFileProgress(3, path), 100) << "an existing file is kept and reports no 100";
    EXPECT_GT(host.getFileProgress(3, path), 0);
    EXPECT_EQ(readFileText(t.diskMapPath(3)), "installed");
    EXPECT_LT(host.getFileProgress(2, path), 100) << "an unwritable folder reports no 100";
    EXPECT_FALSE(std::filesystem::exists(t.diskMapPath(3) + ".tmp"));

    // A file that cannot be read is not announced, and the lobby is told.
    const AsciiString missing((t.folders[0] + "maps\\alpine\\missing.map").c_str());
    EXPECT_EQ(host.sendFileAnnounce(missing, 0x02), 0);
    const std::vector<std::string>& calls = t.lab.host(0).calls;
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) {
                               return call.find("lobby sendFile") == 0 &&
                                      call.find("Not sending file") != std::string::npos &&
                                      call.find("missing.map' to 2") != std::string::npos;
                           }),
              calls.end());
}
