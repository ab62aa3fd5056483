// Module base classes and the per-class pool pattern: pools made once, blocks returned when a
// constructor throws, owners and the saved version bytes.
#include "GameEngine/Common/Thing/Module.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace {

using Tests::thrownErrorCode;

class RaceTestModule : public ObjectModule {
    MODULE_GLUE(RaceTestModule)
public:
    RaceTestModule(Thing* thing, const ModuleData* data) : ObjectModule(thing, data) {}
};

class ThrowingTestModule : public ObjectModule {
    MODULE_GLUE(ThrowingTestModule)
public:
    ThrowingTestModule(Thing* thing, const ModuleData* data) : ObjectModule(thing, data) { throw ERROR_BUG; }
};

class PlainTestModule : public DrawableModule {
    MODULE_GLUE(PlainTestModule)
public:
    PlainTestModule(Thing* thing, const ModuleData* data) : DrawableModule(thing, data) {}
};

// A thing that is neither an object nor a drawable.
class BareThing : public Thing {};

class ModuleTest : public Tests::ModuleTestBase {
protected:
    static void SetUpTestSuite()
    {
        theMemoryPoolRegistry().addPoolSizeRow("RaceTestModule", 8, 8);
        theMemoryPoolRegistry().addPoolSizeRow("ThrowingTestModule", 8, 8);
        theMemoryPoolRegistry().addPoolSizeRow("PlainTestModule", 8, 8);
    }
    ModuleData data;
};

TEST_F(ModuleTest, TheFirstModulesOfAClassMakeItsPoolOnceEvenWhenThreadsRace)
{
    ASSERT_EQ(theMemoryPoolRegistry().findPool("RaceTestModule"), nullptr);
    Module* made[2] = {};
    std::barrier start(2);
    auto create = [&](int i) {
        start.arrive_and_wait();
        made[i] = createModuleInstance<RaceTestModule>(nullptr, &data);
    };
    std::thread first(create, 0);
    std::thread second(create, 1);
    first.join();
    second.join();

    MemoryPool* pool = theMemoryPoolRegistry().findPool("RaceTestModule");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(made[0]->getObjectMemoryPool(), pool);
    EXPECT_EQ(made[1]->getObjectMemoryPool(), pool);
    EXPECT_EQ(pool->getUsedBlockCount(), 2u);
    EXPECT_EQ(pool->getBlockSize() % MemoryPool::BLOCK_ALIGNMENT, 0u);
    EXPECT_GE(pool->getBlockSize(), sizeof(RaceTestModule));
    delete made[0];
    delete made[1];
    EXPECT_EQ(pool->getUsedBlockCount(), 0u);
}

TEST_F(ModuleTest, AFailedConstructionGivesItsBlockBack)
{
    MemoryPool* pool = ThrowingTestModule::getClassMemoryPool();
    const std::size_t used = pool->getUsedBlockCount();
    EXPECT_EQ(thrownErrorCode([&] { createModuleInstance<ThrowingTestModule>(nullptr, &data); }), ERROR_BUG);
    EXPECT_EQ(pool->getUsedBlockCount(), used);

    MemoryPool* plainPool = PlainTestModule::getClassMemoryPool();
    EXPECT_EQ(thrownErrorCode([&] { createModuleInstance<PlainTestModule>(nullptr, nullptr); }), ERROR_BAD_INI);
    EXPECT_EQ(plainPool->getUsedBlockCount(), 0u);
}

TEST_F(ModuleTest, AModuleWithoutOwnerSavesItsTwoVersionBytes)
{
    BareThing thing;
    std::unique_ptr<ObjectModule> objectModule(static_cast<ObjectModule*>(RaceTestModule::createInstance(&thing, &data)));
    std::unique_ptr<DrawableModule> drawableModule(
        static_cast<DrawableModule*>(PlainTestModule::createInstance(nullptr, &data)));
    EXPECT_EQ(objectModule->getObject(), nullptr);
    EXPECT_EQ(drawableModule->getDrawable(), nullptr);
    EXPECT_EQ(objectModule->getModuleData(), &data);

    for (Module* module : {static_cast<Module*>(objectModule.get()), static_cast<Module*>(drawableModule.get())}) {
        Tests::RecordingXfer xfer;
        module->xfer(xfer);
        module->crc(xfer);
        EXPECT_EQ(xfer.bytes(), (std::vector<uint8_t>{1, 1}));
    }
    EXPECT_EQ(objectModule->getModuleNameKey(), TheNameKeyGenerator->nameToKey("RaceTestModule"));
    EXPECT_EQ(drawableModule->getModuleNameKey(), TheNameKeyGenerator->nameToKey("PlainTestModule"));
}

} // namespace
