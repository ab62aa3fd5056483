#include "GameEngine/FileSystem/File.h"

#include <gtest/gtest.h>

namespace {

// The file classes' pool rows, as the local file system adds them at engine start.
class PoolRowsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ensureFilePoolRows(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PoolRowsEnvironment);

} // namespace
