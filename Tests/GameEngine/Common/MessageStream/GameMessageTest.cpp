// Messages: arguments in order with their types, zeros and ARG_NONE past the end, typed reads that
// never reinterpret another type's bytes, the 255-argument limit, region corners and type names.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/GameMessageList.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(GameMessageTest, ArgumentsKeepTheirOrderAndTypesAndReadZeroPastTheEnd)
{
    // The player index is given here, so the message does not depend on an installed local player
    // source.
    GameMessage message(MSG_DO_MOVETO, 3);
    message.pushInteger(-7);
    message.pushReal(2.5f);
    message.pushBoolean(true);
    message.pushObjectId(ObjectID(41));
    message.pushDrawableId(DrawableID(42));
    message.pushTeamId(43);
    message.pushLocation({1.0f, 2.0f, 3.0f});
    message.pushPixel({640, 480});
    // Above the largest signed 32-bit value: read back as signed it would be -16, so this checks
    // that timestamps stay unsigned.
    message.pushTimestamp(0xFFFFFFF0u);
    message.pushWideChar(u'\u00e9');

    // The count must be right before the positions below mean anything, so a mismatch ends the
    // test.
    ASSERT_EQ(message.getArgumentCount(), 10);
    EXPECT_EQ(message.getPlayerIndex(), 3);
    const GameMessageArgumentType types[] = {ARG_INTEGER, ARG_REAL,     ARG_BOOLEAN, ARG_OBJECT_ID, ARG_DRAWABLE_ID,
                                             ARG_TEAM_ID, ARG_LOCATION, ARG_PIXEL,   ARG_TIMESTAMP, ARG_WIDE_CHAR};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(message.argumentTypeAt(i), types[i]) << i;
    EXPECT_EQ(message.argumentAt(0).integer(), -7);
    EXPECT_EQ(message.argumentAt(1).real(), 2.5f);
    EXPECT_TRUE(message.argumentAt(2).boolean());
    EXPECT_EQ(message.argumentAt(3).objectID(), ObjectID(41));
    EXPECT_EQ(message.argumentAt(4).drawableID(), DrawableID(42));
    EXPECT_EQ(message.argumentAt(5).teamID(), 43u);
    EXPECT_EQ(message.argumentAt(6).location(), (Coord3D{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(message.argumentAt(7).pixel(), (ICoord2D{640, 480}));
    EXPECT_EQ(message.argumentAt(8).timestamp(), 0xFFFFFFF0u);
    EXPECT_EQ(message.argumentAt(9).wideChar(), u'\u00e9');

    // The position equal to the count, and beyond, and below 0.
    for (const int missing : {10, 11, -1}) {
        // The type is what tells a missing argument from a stored zero, since the value reads as
        // zero in both cases.
        EXPECT_EQ(message.argumentTypeAt(missing), ARG_NONE) << missing;
        EXPECT_TRUE(message.argumentAt(missing).isZero()) << missing;
        EXPECT_EQ(message.argumentAt(missing).location(), Coord3D{}) << missing;
    }
}

TEST(GameMessageTest, TypedReadsAnswerZeroForAnotherStoredType)
{
    // Three different types are stored, so each read below either matches its position's type or
    // must fall back to zero.
    GameMessage message(MSG_DO_ATTACK_OBJECT, 0);
    message.pushReal(1.0f); // bytes 0x3F800000
    message.pushLocation({5.0f, 6.0f, 7.0f});
    message.pushInteger(9);

    // Reinterpreting the bytes 0x3F800000 would give 1065353216.
    EXPECT_EQ(message.integerAt(0), 0); // not the float's bits
    EXPECT_EQ(message.realAt(0), 1.0f);
    EXPECT_EQ(message.objectIdAt(1), INVALID_ID);
    EXPECT_EQ(message.pixelAt(1), ICoord2D{});
    EXPECT_EQ(message.locationAt(1), (Coord3D{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(message.integerAt(2), 9);
    // Position 3 equals the count. A typed read answers the same zero here as for a wrong type, so
    // a caller that must tell them apart has to ask `argumentTypeAt`.
    EXPECT_EQ(message.integerAt(3), 0);
}

TEST(GameMessageTest, PixelRegionTakesTheSmallerCornerAsLow)
{
    GameMessage message(MSG_MOUSE_LEFT_CLICK, 0);
    // Low and high are chosen per axis: x from 10 and 2, y from 5 and 8. The result (2, 5) to (10,
    // 8) therefore uses neither given point as a corner. The region takes one argument position,
    // 0.
    message.pushPixelRegion({10, 5}, {2, 8});
    const IRegion2D region = message.pixelRegionAt(0);
    EXPECT_EQ(region.lo, (ICoord2D{2, 5}));
    EXPECT_EQ(region.hi, (ICoord2D{10, 8}));
}

TEST(GameMessageTest, A256thArgumentIsRefusedAndLeavesTheMessageUnchanged)
{
    GameMessage message(MSG_CREATE_SELECTED_GROUP, 0);
    // The ids run from 1 to 255, so position 254 holds 255 and no stored id is zero.
    for (int i = 0; i < GameMessage::MAX_ARGUMENTS; ++i)
        message.pushObjectId(ObjectID(i + 1));
    // 999 lies outside the ids stored above, so it would show up if the refused push had
    // overwritten the last argument.
    EXPECT_EQ(Tests::thrownErrorCode([&] { message.pushObjectId(ObjectID(999)); }), ERROR_BUG);
    EXPECT_EQ(message.getArgumentCount(), 255);
    EXPECT_EQ(message.objectIdAt(254), ObjectID(255));
    EXPECT_EQ(message.argumentTypeAt(255), ARG_NONE);
}

TEST(GameMessageTest, NewMessagesCarryTheLocalPlayerOfTheInstalledSource)
{
    // Without an explicit player index the constructor asks the installed source, and takes 0 when
    // there is none.
    EXPECT_EQ(GameMessage(MSG_DO_STOP).getPlayerIndex(), 0); // no source installed
    setLocalPlayerIndexSource([] { return int32_t{5}; });
    EXPECT_EQ(GameMessage(MSG_DO_STOP).getPlayerIndex(), 5);
    // The source is shared by the whole process, so it must be taken out again or later tests
    // would create messages for player 5. The checks above are EXPECTs, which let the test run on
    // to this line even when they fail.
    setLocalPlayerIndexSource(nullptr);
    EXPECT_EQ(GameMessage(MSG_DO_STOP).getPlayerIndex(), 0);
}

TEST(GameMessageTest, TypeNamesOfEveryNamedNumberAndTheFallbacks)
{
    // The row macro turns each number and name of the `GAME_MESSAGE_TYPES` list into a pair, with
    // `#name` making the text, so the expected names come from the list itself.
    const std::vector<std::pair<int32_t, const char*>> named = {
#define GAME_MESSAGE_TYPE_ROW(number, name) {number, #name},
        GAME_MESSAGE_TYPES(GAME_MESSAGE_TYPE_ROW)
#undef GAME_MESSAGE_TYPE_ROW
    };
    // Adding or removing a row changes this count, which must then be updated here.
    ASSERT_EQ(named.size(), 293u);
    for (const auto& [number, name] : named)
        EXPECT_STREQ(getMessageTypeName(number), name) << number;

    // Numbers fixed by replays and packets, pinned independently of the table above.
    EXPECT_STREQ(getMessageTypeName(0), "MSG_INVALID");
    EXPECT_STREQ(getMessageTypeName(1), "MSG_FRAME_TICK");
    EXPECT_STREQ(getMessageTypeName(28), "MSG_NEW_GAME");
    EXPECT_STREQ(getMessageTypeName(155), "MSG_END_META_MESSAGES");
    EXPECT_STREQ(getMessageTypeName(188), "MSG_RAW_MOUSE_HWHEEL");
    EXPECT_STREQ(getMessageTypeName(189), "MSG_RAW_CHARACTER");
    EXPECT_STREQ(getMessageTypeName(1095), "MSG_LOGIC_CRC");
    EXPECT_STREQ(getMessageTypeName(1098), "MSG_TEST_AID");
    EXPECT_STREQ(getMessageTypeName(2005), "MSG_OBJECT_JOINED_TEAM");

    // Gaps between the named numbers, and a negative one, get this text.
    for (const int32_t unnamed : {162, 182, 1086, 999, 1500, -3})
        EXPECT_STREQ(getMessageTypeName(unnamed), "UnknownMessage") << unnamed;
    // 2005 is the highest number named above; from 2006 on the answer is a different text.
    for (const int32_t invalid : {2006, 5000, 0x7FFFFFFF})
        EXPECT_STREQ(getMessageTypeName(invalid), "Invalid command") << invalid;
}

TEST(GameMessageListTest, PushBackMovesAMessageFromItsPreviousListAndDestroyingUnlinks)
{
    GameMessageList first;
    GameMessageList second;
    // The messages are made with `new` because a list takes them over when they are linked into
    // it.
    auto* a = new GameMessage(1, 0);
    auto* b = new GameMessage(2, 0);
    auto* c = new GameMessage(3, 0);
    first.pushBack(a);
    first.pushBack(b);
    first.pushBack(c);

    // The push first unlinks b from its old list, which must join a and c to each other. A message
    // that stayed linked in both lists would corrupt their chains.
    second.pushBack(b); // still owned by `first`
    EXPECT_EQ(b->getOwner(), &second);
    EXPECT_EQ(first.getFirstMessage(), a);
    EXPECT_EQ(a->next(), c);
    EXPECT_EQ(c->previous(), a);
    EXPECT_EQ(first.getLastMessage(), c);
    EXPECT_FALSE(first.hasType(2));
    EXPECT_TRUE(second.hasType(2));
    EXPECT_EQ(second.getFirstMessage(), b);
    EXPECT_EQ(b->next(), nullptr);

    // The message to place comes first, the one it goes behind second. This too takes b out of its
    // old list, leaving `second` empty.
    first.insertAfter(b, a); // back, between a and c
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(a->next(), b);
    EXPECT_EQ(b->next(), c);
    EXPECT_EQ(c->previous(), b);

    // The destructor unlinks the message from its owner, so the list is left with no pointer to
    // freed memory. c must not be used after this line.
    delete c; // the last one: the list's end moves back
    EXPECT_EQ(first.getLastMessage(), b);
    EXPECT_EQ(b->next(), nullptr);
    // Taking out the head moves the list's start to b and clears b's link back.
    first.unlink(a);
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(first.getFirstMessage(), b);
    EXPECT_EQ(b->previous(), nullptr);
    // `unlink` goes by the message's owner, so a call on the wrong list leaves b where it is.
    second.unlink(b); // not second's: nothing happens
    EXPECT_EQ(b->getOwner(), &first);
    // The unlink above left a without an owner, so the test frees it itself; b still belongs to
    // `first`.
    delete a;
}

} // namespace
