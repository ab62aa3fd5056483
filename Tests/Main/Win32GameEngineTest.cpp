// The platform engine's factory operations: each subsystem it makes fills its singleton slots while
// it exists and leaves them empty once destroyed; the module registry is the device layer's one.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "Main/Win32GameEngine.h"

#include <gtest/gtest.h>

namespace {

class FactoryEngine : public Win32GameEngine {
public:
    FactoryEngine() : Win32GameEngine(nullptr) {}
    using Win32GameEngine::createArchiveFileSystem;
    using Win32GameEngine::createLocalFileSystem;
    using Win32GameEngine::createModuleFactory;
};

TEST(Win32GameEngine, FactoriesFillTheirSlotsWhileTheirSubsystemsExist)
{
    FactoryEngine engine;
    {
        const auto local = engine.createLocalFileSystem();
        const auto archives = engine.createArchiveFileSystem();
        const auto modules = engine.createModuleFactory();
        ASSERT_TRUE(local && archives && modules);
        EXPECT_NE(TheLocalFileSystem, nullptr);
        EXPECT_NE(TheFileSystem, nullptr);
        EXPECT_NE(TheArchiveFileSystem, nullptr);
        EXPECT_EQ(TheModuleFactory, dynamic_cast<ModuleFactory*>(modules.get()));
    }
    EXPECT_EQ(TheLocalFileSystem, nullptr);
    EXPECT_EQ(TheFileSystem, nullptr);
    EXPECT_EQ(TheArchiveFileSystem, nullptr);
    EXPECT_EQ(TheModuleFactory, nullptr);
}

TEST(Win32GameEngine, ModuleRegistryKnowsTheDrawKinds)
{
    NameKeyGenerator nameKeys;
    NameKeyGenerator* const previous = TheNameKeyGenerator;
    TheNameKeyGenerator = &nameKeys;
    {
        FactoryEngine engine;
        const auto modules = engine.createModuleFactory();
        modules->init();
        ASSERT_NE(dynamic_cast<Y3DModuleFactory*>(modules.get()), nullptr);
        EXPECT_EQ(TheModuleFactory->interfaceMaskOf("Y3DModelDraw", MODULE_KIND_DRAW), MODULE_IFACE_DRAW);
    }
    TheNameKeyGenerator = previous;
}

} // namespace
