// The audio event field parsers.

#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/INI/INI.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeAudioEventServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::FieldParserRun;
using Tests::loadDefinitions;
using Tests::OK;
using Loads = std::vector<std::string>;

// The expected loads show when the parser asks for a description: once for each name it takes, and
// once with an empty name for NoSound. A missing name fails before the event is touched, so the
// name, description and load list stay as they were.
TEST(AudioEventParsers, AudioEventTakesTheNameOrNoSoundThenTheDescription)
{
    const struct {
        const char* name;
        const char* before; // event name before the line, "" for an empty event
        const char* value;  // rest of the field line
        ErrorCode code;
        const char* after; // event name afterwards
        bool described;    // a description is attached afterwards
        Loads loads;
    } cases[] = {
        {"name on empty", "", "GUIClick", OK, "GUIClick", true, {"GUIClick"}},
        {"name without description", "", "Unheard", OK, "Unheard", false, {"Unheard"}},
        {"NoSound on empty", "", "NoSound", OK, "", false, {""}},
        {"NoSound on existing", "GUIClick", "NoSound", OK, "", false, {""}},
        {"same name again", "GUIClick", "GUIClick", OK, "GUIClick", true, {"GUIClick"}},
        {"other name", "GUIClick", "RadarEvent", OK, "RadarEvent", true, {"RadarEvent"}},
        {"NoSound in any case", "GUIClick", "nosound", OK, "", false, {""}},
        {"only the first word", "", "GUIClick trailing", OK, "GUIClick", true, {"GUIClick"}},
        {"missing name", "GUIClick", "", ERROR_BAD_INI, "GUIClick", true, {}},
    };
    for (const auto& c : cases) {
        // The fake lives for one round only, so no audio manager is left when the checks after the
        // loop run.
        Tests::FakeAudioEventServices audio;
        audio.addDescription("GUIClick");
        audio.addDescription("RadarEvent");
        AudioEventRTS event(AsciiString(c.before));
        audio.loadEventInfo(event);
        // The load that prepared the event is forgotten here, so only the parser's own loads are
        // compared.
        audio.loads.clear();

        EXPECT_EQ(FieldParserRun::run(INI::parseAudioEvent, c.value, event), c.code) << c.name;
        EXPECT_EQ(event.getEventName(), c.after) << c.name;
        EXPECT_EQ(event.getEventInfo(), c.described ? audio.descriptionOf(c.after) : nullptr) << c.name;
        EXPECT_EQ(audio.loads, c.loads) << c.name;
    }

    // Without an audio manager the name is still taken; no description is attached.
    AudioEventRTS event;
    EXPECT_EQ(FieldParserRun::run(INI::parseAudioEvent, "GUIClick", event), OK);
    EXPECT_EQ(event.getEventName(), "GUIClick");
    EXPECT_EQ(event.getEventInfo(), nullptr);
}

// The field is a pointer the parser may fill, keep or clear. A name on null creates a holder, a
// name on an existing holder renames it in place, and NoSound deletes it and leaves null. A
// missing name is an error that changes nothing.
TEST(AudioEventParsers, DynamicAudioEventIsCreatedRenamedAndDeletedThroughItsPool)
{
    MemoryPool* pool = DynamicAudioEventRTS::getClassMemoryPool();
    const struct {
        const char* name;
        const char* before; // null: the field is null before the line
        const char* value;
        ErrorCode code;
        const char* after; // null: the field is null afterwards
        int poolChange;    // blocks in use afterwards minus before
        bool sameHolder;   // an existing holder is kept (not replaced)
        Loads loads;
    } cases[] = {
        {"name on null", nullptr, "VoiceMove", OK, "VoiceMove", 1, false, {"VoiceMove"}},
        {"NoSound on null", nullptr, "NoSound", OK, nullptr, 0, false, {}},
        {"NoSound on existing", "VoiceMove", "NoSound", OK, nullptr, -1, false, {}},
        {"rename existing", "VoiceMove", "SoundDie", OK, "SoundDie", 0, true, {"SoundDie"}},
        {"missing name", "VoiceMove", "", ERROR_BAD_INI, "VoiceMove", 0, true, {}},
        {"missing name on null", nullptr, "", ERROR_BAD_INI, nullptr, 0, false, {}},
    };
    for (const auto& c : cases) {
        Tests::FakeAudioEventServices audio;
        audio.addDescription("VoiceMove");
        audio.addDescription("SoundDie");
        DynamicAudioEventRTS* field = nullptr;
        if (c.before != nullptr)
            field = new DynamicAudioEventRTS(AudioEventRTS(AsciiString(c.before)));
        DynamicAudioEventRTS* const holderBefore = field;
        // Counted after the starting holder is made, so the difference is the parser's alone: 1
        // for a new holder, 0 for a rename, -1 for NoSound on an existing one.
        const std::size_t usedBefore = pool->getUsedBlockCount();

        EXPECT_EQ(FieldParserRun::run(INI::parseDynamicAudioEvent, c.value, field), c.code) << c.name;
        // Both counts are cast to signed first, because an unsigned subtraction would wrap when a
        // holder was deleted.
        EXPECT_EQ(static_cast<long>(pool->getUsedBlockCount()) - static_cast<long>(usedBefore), c.poolChange) << c.name;
        if (c.after == nullptr) {
            EXPECT_EQ(field, nullptr) << c.name;
        } else {
            // This must stop the test, since the next lines read through the pointer.
            ASSERT_NE(field, nullptr) << c.name;
            EXPECT_EQ(field->m_event.getEventName(), c.after) << c.name;
            // The starting holder was built without loading its description, so after an error
            // there is none to compare.
            if (c.code == OK) {
                EXPECT_EQ(field->m_event.getEventInfo(), audio.descriptionOf(c.after)) << c.name;
            }
        }
        if (c.sameHolder) {
            EXPECT_EQ(field, holderBefore) << c.name;
        }
        EXPECT_EQ(audio.loads, c.loads) << c.name;
        // The test owns whatever holder is left. Deleting null does nothing, so the NoSound cases
        // need no check of their own.
        delete field;
    }
}

TEST(AudioDefinitionBlocks, WithoutTheirReadersVideoAndMiscAudioBlocksAreSkipped)
{
    // An empty result means that the whole text was read without an error, so both blocks were
    // passed over up to their End lines.
    EXPECT_EQ(loadDefinitions("Video Intro\n  Filename = x\nEnd\nMiscAudio\n  GUIClickSound = Click\nEnd\n"), "");
}

} // namespace
