// The object's own model-condition set: kept without a drawable, saved and restored, and handed to
// a drawable as the same change.
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

namespace {

using Tests::LoadMemoryXfer;
using Tests::LogicTestHarness;
using Tests::SaveMemoryXfer;

// Checks that an object keeps its model conditions itself and that a drawable, if there is one, is
// told of a change through a queued request. One test works on a lamp made without a drawable and
// sends its state through a save and a load; the other makes a normal lamp and reads what its
// recording drawable received.
constexpr const char* kLampType = "Object Lamp\n"
                                  "  KindOf = SELECTABLE\n"
                                  "End\n";

class LogicModelConditionTest : public ::testing::Test {
protected:
    LogicModelConditionTest() { harness.load(kLampType); }

    Object* createWithoutDrawable()
    {
        // With no client in place, create makes no drawable. The global is put back before the
        // return, so that later creations find the client again.
        ThingClientInterface* client = TheThingClient;
        TheThingClient = nullptr;
        Object* object = harness.create("Lamp");
        TheThingClient = client;
        return object;
    }

    LogicTestHarness harness;
};

TEST_F(LogicModelConditionTest, AChangeWithoutADrawableIsKeptSavedAndRestored)
{
    Object* lamp = createWithoutDrawable();
    ASSERT_EQ(lamp->getDrawable(), nullptr);
    lamp->setModelConditionState(MODELCONDITION_NIGHT);
    lamp->setModelConditionState(MODELCONDITION_RIDER1);
    lamp->clearAndSetModelConditionState(MODELCONDITION_NIGHT, MODELCONDITION_SNOW);

    const ModelConditionFlags& conditions = lamp->getModelConditionFlags();
    EXPECT_FALSE(conditions.test(MODELCONDITION_NIGHT));
    EXPECT_TRUE(conditions.test(MODELCONDITION_SNOW));
    EXPECT_TRUE(conditions.test(MODELCONDITION_RIDER1));

    // conditions refers to the lamp's own set and follows the change below, so the comparison
    // after the load needs a copy.
    const ModelConditionFlags before = conditions;
    SaveMemoryXfer out;
    lamp->xfer(out);
    lamp->clearAndSetModelConditionState(MODELCONDITION_SNOW, MODELCONDITION_NIGHT); // a load replaces the set
    LoadMemoryXfer in(out.bytes());
    lamp->xfer(in);
    EXPECT_EQ(lamp->getModelConditionFlags(), before);
    SaveMemoryXfer again;
    lamp->xfer(again);
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST_F(LogicModelConditionTest, AChangeReachesTheDrawableAsOneRequest)
{
    Object* lamp = harness.create("Lamp");
    ASSERT_NE(lamp->getDrawable(), nullptr);
    Tests::RecordingDrawable* drawable = Tests::RecordingClient::fromHandle(lamp->getDrawable());
    // Requests left over from the creation are delivered and dropped here, so the count of 1 below
    // covers just the change.
    harness.queue.flush();
    drawable->requests.clear();

    ModelConditionFlags clear;
    clear.set(MODELCONDITION_NIGHT);
    ModelConditionFlags set;
    set.set(MODELCONDITION_SNOW);
    set.set(MODELCONDITION_RIDER1);
    lamp->changeModelConditions(clear, set);
    harness.queue.flush();

    ASSERT_EQ(drawable->requests.size(), 1u);
    const DrawableRequest& request = drawable->requests.front();
    EXPECT_EQ(request.kind, DrawableRequest::CHANGE_MODEL_CONDITIONS);
    for (int word = 0; word < 2; ++word) {
        EXPECT_EQ(request.clearConditions[word], clear.words()[word]);
        EXPECT_EQ(request.setConditions[word], set.words()[word]);
    }
    // NIGHT was not set before, so clearing it leaves no trace and the set is exactly SNOW and
    // RIDER1.
    EXPECT_EQ(lamp->getModelConditionFlags(), set);
}

} // namespace
