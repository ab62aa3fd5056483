/*
 * Checks how an audio event holds its name, its attached description, its owner and its playing
 * handle, and how it depends on the installed audio services. A name alone gives no description: a
 * load call attaches one, and it counts only while its own name still matches the event's. Whether
 * an event plays is not stored in it but asked of the installed manager by handle. Constructing
 * the fake services installs them and leaving their scope removes them, so the position of each
 * fake within a test decides what the event sees. The last test covers the pooled holder that
 * carries an event by value.
 */
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "Tests/Support/FakeAudioEventServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(AudioEventRTS, DefaultEventIsEmptyWithoutOwnerOrOwnVolume)
{
    const AudioEventRTS event;
    EXPECT_TRUE(event.getEventName().isEmpty());
    EXPECT_EQ(event.getEventInfo(), nullptr);
    EXPECT_EQ(event.getOwnerKind(), AUDIO_OWNER_NONE);
    EXPECT_EQ(event.getObjectId(), INVALID_ID);
    EXPECT_EQ(event.getDrawableId(), INVALID_DRAWABLE_ID);
    EXPECT_EQ(event.getVolume(), 0.5f); // neither its own volume nor a description
    EXPECT_EQ(event.getPlayerIndex(), -1);
    EXPECT_EQ(event.getPlayingHandle(), AHSV_NoSound);
    EXPECT_EQ(event.getHandleToReplace(), AHSV_NoSound);
    EXPECT_EQ(event.getPitch(), 1.0f);
    EXPECT_EQ(event.getVolumeShift(), 0.0f);
    EXPECT_EQ(event.getDelay(), 0.0f);
    EXPECT_EQ(event.getLoopCount(), 1);
    EXPECT_EQ(event.getVariantIndex(), -1);
    EXPECT_EQ(event.getTimeOfDay(), 2); // afternoon
    EXPECT_EQ(event.getPlayPortion(), PP_Attack);
    EXPECT_FALSE(event.isLogicalAudio());
    EXPECT_FALSE(event.isUninterruptible());
}

// The name comparison decides whether the description survives. Setting the same text again keeps
// the pointer, while a change of case alone counts as a different name and clears it.
TEST(AudioEventRTS, OnlyAChangedNameDropsTheAttachedDescription)
{
    Tests::FakeAudioEventServices audio;
    audio.addDescription("GUIClick");
    AudioEventRTS event(AsciiString("GUIClick"));
    audio.loadEventInfo(event);
    const AudioEventInfo* info = audio.descriptionOf("GUIClick");
    ASSERT_NE(info, nullptr);
    // Pins the starting state. Without it, the null result expected further down could come from a
    // description that was never attached.
    ASSERT_EQ(event.getEventInfo(), info);

    event.setEventName("GUIClick");
    EXPECT_EQ(event.getEventInfo(), info);
    event.setEventName("guiclick"); // names are case-sensitive
    EXPECT_EQ(event.getEventInfo(), nullptr);
    EXPECT_EQ(event.getEventName(), "guiclick");

    // A description renamed after it was attached no longer counts, and is dropped.
    AudioEventRTS other(AsciiString("GUIClick"));
    // The mismatch is noticed when getEventInfo() is called, not when the description is renamed.
    // That call also forgets the pointer, so giving the description its old name back does not
    // restore it: the second query still answers null.
    audio.loadEventInfo(other);
    audio.addDescription("GUIClick").m_audioName = "Renamed";
    EXPECT_EQ(other.getEventInfo(), nullptr);
    audio.addDescription("GUIClick").m_audioName = "GUIClick";
    EXPECT_EQ(other.getEventInfo(), nullptr);
}

TEST(AudioEventRTS, CopyKeepsNameDescriptionOwnerAndOverrides)
{
    Tests::FakeAudioEventServices audio;
    audio.addDescription("RadarEvent");
    AudioEventRTS original(AsciiString("RadarEvent"));
    audio.loadEventInfo(original);
    original.attachToObject(ObjectID(42));
    original.setPlayerIndex(3);
    original.setVolume(0.25f);
    original.setPlayingHandle(17);

    AudioEventRTS copy(original);
    AudioEventRTS assigned;
    assigned = original;
    // The copy constructor and the assignment operator go through the same checks. The playing
    // handle is carried over too, so a copy refers to the same playing sound, 17, as its original.
    for (const AudioEventRTS* event : {&copy, &assigned}) {
        EXPECT_EQ(event->getEventName(), "RadarEvent");
        EXPECT_EQ(event->getEventInfo(), audio.descriptionOf("RadarEvent"));
        EXPECT_EQ(event->getObjectId(), ObjectID(42));
        EXPECT_EQ(event->getPlayerIndex(), 3);
        EXPECT_EQ(event->getVolume(), 0.25f);
        EXPECT_EQ(event->getPlayingHandle(), 17u);
    }
}

// The first successful attachment fixes the kind. Later calls of the same kind replace the value,
// and calls of another kind change nothing: object 7 then object 9 ends at 9, but a position then
// object 7 stays a position with no object id.
TEST(AudioEventRTS, AnEventKeepsItsFirstKindOfOwner)
{
    const Coord3D here{1.0f, 2.0f, 3.0f};
    const Coord3D there{4.0f, 5.0f, 6.0f};
    using Step = std::function<void(AudioEventRTS&)>;
    const Step object7 = [](AudioEventRTS& e) { e.attachToObject(ObjectID(7)); };
    const Step object9 = [](AudioEventRTS& e) { e.attachToObject(ObjectID(9)); };
    const Step drawable5 = [](AudioEventRTS& e) { e.setDrawableId(DrawableID(5)); };
    const Step atHere = [&](AudioEventRTS& e) { e.setPosition(&here); };
    const Step atThere = [&](AudioEventRTS& e) { e.setPosition(&there); };
    // A null position does not claim the owner kind, so an object can still be attached
    // afterwards.
    const Step atNull = [](AudioEventRTS& e) { e.setPosition(nullptr); };

    // Each row lists the calls to make and the whole owner state expected after them. The id
    // getters answer the invalid id for a kind the event does not hold, and the stored position
    // stays at zero unless a position is the owner.
    const struct {
        const char* name;
        std::vector<Step> steps;
        AudioOwnerKind kind;
        ObjectID object;
        DrawableID drawable;
        Coord3D position;
    } cases[] = {
        {"object", {object7}, AUDIO_OWNER_OBJECT, ObjectID(7), INVALID_DRAWABLE_ID, {}},
        {"object again", {object7, object9}, AUDIO_OWNER_OBJECT, ObjectID(9), INVALID_DRAWABLE_ID, {}},
        {"position, then object", {atHere, object7}, AUDIO_OWNER_POSITION, INVALID_ID, INVALID_DRAWABLE_ID, here},
        {"drawable, then object", {drawable5, object7}, AUDIO_OWNER_DRAWABLE, INVALID_ID, DrawableID(5), {}},
        {"object, then position", {object7, atHere}, AUDIO_OWNER_OBJECT, ObjectID(7), INVALID_DRAWABLE_ID, {}},
        {"position moved", {atHere, atThere}, AUDIO_OWNER_POSITION, INVALID_ID, INVALID_DRAWABLE_ID, there},
        {"null position", {atNull}, AUDIO_OWNER_NONE, INVALID_ID, INVALID_DRAWABLE_ID, {}},
        {"null position, then object", {atNull, object7}, AUDIO_OWNER_OBJECT, ObjectID(7), INVALID_DRAWABLE_ID, {}},
    };
    for (const auto& c : cases) {
        // Every row needs a fresh event, because the owner kind chosen by an earlier row would
        // otherwise stick.
        AudioEventRTS event(AsciiString("Shot"));
        for (const Step& step : c.steps)
            step(event);
        EXPECT_EQ(event.getOwnerKind(), c.kind) << c.name;
        EXPECT_EQ(event.getObjectId(), c.object) << c.name;
        EXPECT_EQ(event.getDrawableId(), c.drawable) << c.name;
        EXPECT_EQ(event.getStoredPosition(), c.position) << c.name;
    }
}

TEST(AudioEventRTS, PlaysOnlyWhileTheAudioManagerReportsItsHandle)
{
    AudioEventRTS event(AsciiString("Engine"));
    event.setPlayingHandle(12);
    EXPECT_FALSE(event.isPlaying()); // no audio manager: nothing plays
    {
        // The inner scope sets the lifetime of the installed services. They answer for handle 12
        // only, so the same event stops playing once its handle becomes 13.
        Tests::FakeAudioEventServices audio;
        audio.playing.insert(12);
        EXPECT_TRUE(event.isPlaying());
        event.setPlayingHandle(13);
        EXPECT_FALSE(event.isPlaying());

        // Removing services that are not installed leaves the installed ones in place.
        Tests::FakeAudioEventServices* other = nullptr;
        removeAudioEventServices(other);
        EXPECT_EQ(audioEventServices(), &audio);
    }
    // Goes back to the handle that did play, so the false result comes from the missing manager
    // and not from handle 13.
    event.setPlayingHandle(12);
    EXPECT_EQ(audioEventServices(), nullptr);
    EXPECT_FALSE(event.isPlaying());
}

TEST(AudioEventServices, LoadingWithoutAnAudioManagerAttachesNothing)
{
    AudioEventRTS event(AsciiString("GUIClick"));
    // With no services installed the call returns quietly and leaves the event as it was, so the
    // same event can be loaded later once a manager exists.
    loadAudioEventInfo(event);
    EXPECT_EQ(event.getEventInfo(), nullptr);

    Tests::FakeAudioEventServices audio;
    audio.addDescription("GUIClick");
    loadAudioEventInfo(event);
    EXPECT_EQ(event.getEventInfo(), audio.descriptionOf("GUIClick"));
}

TEST(DynamicAudioEventRTS, HoldsItsEventInItsOwnPool)
{
    MemoryPool* pool = DynamicAudioEventRTS::getClassMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getPoolName(), "DynamicAudioEventRTS");
    // Counts are compared with this starting value rather than with zero, because the pool belongs
    // to the class and may already have blocks in use.
    const std::size_t usedBefore = pool->getUsedBlockCount();

    AudioEventRTS source(AsciiString("VoiceSelect"));
    source.setVolume(0.5f);
    auto* dynamic = new DynamicAudioEventRTS(source);
    EXPECT_EQ(pool->getUsedBlockCount(), usedBefore + 1);
    EXPECT_EQ(dynamic->m_event.getEventName(), "VoiceSelect");
    EXPECT_EQ(dynamic->m_event.getVolume(), 0.5f);
    // Deleting through the base pointer must still run the holder's destructor and give the block
    // back to this pool. The count returning to its starting value shows that it does.
    MemoryPoolObject* asBase = dynamic;
    delete asBase;
    EXPECT_EQ(pool->getUsedBlockCount(), usedBefore);

    // A default holder gets the default event even though its block comes zero-filled.
    auto* empty = new DynamicAudioEventRTS;
    EXPECT_EQ(empty->m_event.getVolume(), 0.5f);
    EXPECT_EQ(empty->m_event.getLoopCount(), 1);
    EXPECT_EQ(empty->m_event.getOwnerKind(), AUDIO_OWNER_NONE);
    delete empty;
}

} // namespace
