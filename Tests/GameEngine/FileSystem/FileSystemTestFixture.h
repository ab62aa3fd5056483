#pragma once
// A local file system rooted in a temporary folder, an archive file system and the facade, installed
// in their slots for one test.

#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class FileSystemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_local = std::make_unique<LocalFileSystem>(m_folder.path());
        TheLocalFileSystem = m_local.get();
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_fileSystem;
    }
    void TearDown() override
    {
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }

    // The whole content of a game file through the facade, or "<none>".
    static std::string contentOf(std::string_view name, int access = File::READ)
    {
        File* file = TheFileSystem->openFile(name, access);
        if (file == nullptr)
            return "<none>";
        std::size_t bytes = 0;
        std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
        return std::string(data.get(), bytes);
    }

    Tests::TempFolder m_folder;
    std::unique_ptr<LocalFileSystem> m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_fileSystem;
};
