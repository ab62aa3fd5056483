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

// Small module classes, each made for one situation, drive the shared creation, pool and save
// code. A class gets its memory pool when it is first needed, sized by a row that has to be
// registered beforehand, and its modules take blocks from that pool and give them back on
// deletion. Saving writes a version byte for the class and for its parents before any fields. The
// pools are global, so the tests compare block counts around each action.
class RaceTestModule : public ObjectModule {
    MODULE_GLUE(RaceTestModule, ModuleData)
public:
    RaceTestModule(Thing* thing, const ModuleData* data) : ObjectModule(thing, data) {}
};

class ThrowingTestModule : public ObjectModule {
    MODULE_GLUE(ThrowingTestModule, ModuleData)
public:
    // Throws after the ObjectModule part is complete, so that part is destroyed and the block is
    // handed back by the class's own operator delete.
    ThrowingTestModule(Thing* thing, const ModuleData* data) : ObjectModule(thing, data) { throw ERROR_BUG; }
};

class PlainTestModule : public DrawableModule {
    MODULE_GLUE(PlainTestModule, ModuleData)
public:
    PlainTestModule(Thing* thing, const ModuleData* data) : DrawableModule(thing, data) {}
};

// Data with one value, and a module of the third version that saves it and reads it typed.
class LimitData : public ModuleData {
public:
    int32_t limit = 7;
};

class VersionedTestModule : public ObjectModule {
    MODULE_GLUE(VersionedTestModule, LimitData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    // The base class is set up first, which is what allows getData to be used for the count.
    VersionedTestModule(Thing* thing, const ModuleData* data) : ObjectModule(thing, data), m_count(getData().limit) {}
    // Version 3 added the count.
    void xfer(Xfer& xfer) override
    {
        loadedVersion = xferVersionAndBase<ObjectModule>(this, xfer);
        // The version guard keeps the count as constructed when an older save is read, since such
        // a save holds no bytes for it. New fields need a higher version and a guard of their own.
        if (loadedVersion >= 3)
            xfer.xferInt(m_count);
    }
    int32_t m_count;
    XferVersion loadedVersion = 0;
};

// A thing that is neither an object nor a drawable.
class BareThing : public Thing {};

class ModuleTest : public Tests::ModuleTestBase {
protected:
    // Runs once before the first test, because a class's size row must exist before its pool is
    // made.
    static void SetUpTestSuite()
    {
        theMemoryPoolRegistry().addPoolSizeRow("RaceTestModule", 8, 8);
        theMemoryPoolRegistry().addPoolSizeRow("ThrowingTestModule", 8, 8);
        theMemoryPoolRegistry().addPoolSizeRow("PlainTestModule", 8, 8);
        theMemoryPoolRegistry().addPoolSizeRow("VersionedTestModule", 8, 8);
    }
    ModuleData data;
};

TEST_F(ModuleTest, TheFirstModulesOfAClassMakeItsPoolOnceEvenWhenThreadsRace)
{
    // Proves that the race below really is the first use. The pool stays once made, so no earlier
    // test may create a RaceTestModule.
    ASSERT_EQ(theMemoryPoolRegistry().findPool("RaceTestModule"), nullptr);
    Module* made[2] = {};
    // Holds both threads until the two have arrived, so that they ask for the missing pool at
    // nearly the same time.
    std::barrier start(2);
    auto create = [&](int i) {
        start.arrive_and_wait();
        // Each thread writes only its own slot, and the slots are read after both joins, so no
        // lock is needed.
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
    // Two blocks used in the one registered pool mean that neither thread made a second pool.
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
    // The constructor of this class does not throw by itself; the error comes from the null data.
    EXPECT_EQ(thrownErrorCode([&] { createModuleInstance<PlainTestModule>(nullptr, nullptr); }), ERROR_BAD_INI);
    EXPECT_EQ(plainPool->getUsedBlockCount(), 0u);
}

TEST_F(ModuleTest, AModuleWithoutOwnerSavesItsTwoVersionBytes)
{
    // Declared before the modules so that it outlives the one that refers to it. It is a Thing but
    // not an object, so getObject must answer null.
    BareThing thing;
    std::unique_ptr<ObjectModule> objectModule(
        static_cast<ObjectModule*>(RaceTestModule::createInstance(&thing, &data)));
    std::unique_ptr<DrawableModule> drawableModule(
        static_cast<DrawableModule*>(PlainTestModule::createInstance(nullptr, &data)));
    EXPECT_EQ(objectModule->getObject(), nullptr);
    EXPECT_EQ(drawableModule->getDrawable(), nullptr);
    EXPECT_EQ(objectModule->getModuleData(), &data);

    for (Module* module : {static_cast<Module*>(objectModule.get()), static_cast<Module*>(drawableModule.get())}) {
        Tests::RecordingXfer xfer;
        module->xfer(xfer);
        module->crc(xfer);
        // Two bytes in total, one version for each of the two class levels; crc adds none.
        EXPECT_EQ(xfer.bytes(), (std::vector<uint8_t>{1, 1}));
    }
    EXPECT_EQ(objectModule->getModuleNameKey(), TheNameKeyGenerator->nameToKey("RaceTestModule"));
    EXPECT_EQ(drawableModule->getModuleNameKey(), TheNameKeyGenerator->nameToKey("PlainTestModule"));
}

TEST_F(ModuleTest, AVersionedSaveWritesItsOwnVersionThenItsParentsAndLoadsOlderVersions)
{
    // The module refers to this record, so the record is declared first and destroyed last.
    LimitData limit;
    std::unique_ptr<VersionedTestModule> module(
        static_cast<VersionedTestModule*>(VersionedTestModule::createInstance(nullptr, &limit)));
    EXPECT_EQ(module->m_count, 7) << "the data read through the module's own data class";

    Tests::RecordingXfer out;
    module->xfer(out);
    // The own version 3 comes first, then the two parent versions, then the count 7 as four bytes
    // with the lowest first.
    EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{3, 1, 1, 7, 0, 0, 0}));

    struct Case {
        std::vector<uint8_t> bytes;
        XferVersion version;
        int32_t count;
    } const cases[] = {
        {{3, 1, 1, 9, 0, 0, 0}, 3, 9}, {{2, 1, 1}, 2, 7}, // before the count: the constructed value stays
    };
    for (const Case& c : cases) {
        Tests::ReplayXfer in(c.bytes);
        // Reset for each case; otherwise the 9 loaded by the first would still be there when the
        // second expects 7.
        module->m_count = 7;
        module->xfer(in);
        EXPECT_EQ(module->loadedVersion, c.version);
        EXPECT_EQ(module->m_count, c.count);
    }
    // Version 4 is above the class's current 3, so the load is refused with a status, though the
    // bytes that follow have the known layout.
    Tests::ReplayXfer tooNew(std::vector<uint8_t>{4, 1, 1, 9, 0, 0, 0});
    EXPECT_EQ(Tests::thrownXferStatus([&] { module->xfer(tooNew); }), XFER_STATUS_VERSION_TOO_NEW);
}

} // namespace
