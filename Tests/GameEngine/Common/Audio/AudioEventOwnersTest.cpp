// Audio events with their owners found through the owner lookups, their volumes and play state, and
// the per-object descriptions with their saved overrides.
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/AudioOwnerLookup.h"
#include "GameEngine/Common/Audio/LogicAudioRequests.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/FakeAudioEventServices.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Objects and drawables by id, installed as both owner lookups for its lifetime.
struct FakeOwners final : AudioObjectLookup, AudioDrawableLookup {
    // What the fake knows of an object; tests change or erase entries to move or destroy their
    // owners.
    struct ObjectEntry {
        Coord3D position;
        // -1 means that no player controls the object, the same answer as for an unknown id.
        int32_t playerIndex = -1;
    };
    struct DrawableEntry {
        Coord3D position;
        // INVALID_ID marks a drawable that belongs to no object.
        ObjectID object = INVALID_ID;
    };

    FakeOwners()
    {
        installAudioObjectLookup(this);
        installAudioDrawableLookup(this);
    }
    // The lookups are removed in the destructor body, before the maps are destroyed, so no event
    // can reach a dead map through them.
    ~FakeOwners() override
    {
        removeAudioObjectLookup(this);
        removeAudioDrawableLookup(this);
    }

    // For an unknown id it returns false and leaves the position as it was.
    bool objectPosition(ObjectID id, Coord3D& position) const override
    {
        const auto found = objects.find(id);
        if (found == objects.end())
            return false;
        position = found->second.position;
        return true;
    }
    int32_t controllingPlayerIndex(ObjectID id) const override
    {
        const auto found = objects.find(id);
        return found == objects.end() ? -1 : found->second.playerIndex;
    }
    bool drawablePosition(DrawableID id, Coord3D& position) const override
    {
        const auto found = drawables.find(id);
        if (found == drawables.end())
            return false;
        position = found->second.position;
        return true;
    }
    // Gives INVALID_ID both for an unknown drawable and for one without an object; the caller
    // cannot tell them apart.
    ObjectID drawableObjectId(DrawableID id) const override
    {
        const auto found = drawables.find(id);
        return found == drawables.end() ? INVALID_ID : found->second.object;
    }

    std::map<ObjectID, ObjectEntry> objects;
    std::map<DrawableID, DrawableEntry> drawables;
};

TEST(AudioEventRTS, ConstructorsSetTheOwnerTheyName)
{
    const Coord3D here{1.0f, 2.0f, 3.0f};
    const AudioEventRTS atPosition(AsciiString("Boom"), &here);
    EXPECT_EQ(atPosition.getOwnerKind(), AUDIO_OWNER_POSITION);
    EXPECT_EQ(atPosition.getStoredPosition(), here);
    const AudioEventRTS ofObject(AsciiString("Boom"), ObjectID(7));
    EXPECT_EQ(ofObject.getOwnerKind(), AUDIO_OWNER_OBJECT);
    EXPECT_EQ(ofObject.getObjectId(), ObjectID(7));
    // An invalid id is turned into no owner at construction, not into an object owner that cannot
    // be found.
    const AudioEventRTS ofNoObject(AsciiString("Boom"), INVALID_ID);
    EXPECT_EQ(ofNoObject.getOwnerKind(), AUDIO_OWNER_NONE);
    EXPECT_EQ(ofNoObject.getObjectId(), INVALID_ID);
}

TEST(AudioEventRTS, AssignmentCopiesOnlyTheOwnerDataOfItsKind)
{
    FakeOwners owners;
    owners.objects[ObjectID(5)] = {{9.0f, 9.0f, 9.0f}, 2};
    const Coord3D here{1.0f, 2.0f, 3.0f};
    AudioEventRTS gone(AsciiString("Gone"), ObjectID(5));
    // The lookup happens inside getPosition, and this call has a lasting effect: without it there
    // would be no last position to keep once the object is cleared.
    gone.getPosition(); // found: its position is stored
    owners.objects.clear();
    gone.getPosition(); // not found any more
    ASSERT_EQ(gone.getOwnerKind(), AUDIO_OWNER_GONE);

    AudioEventRTS drawable(AsciiString("Hum"));
    drawable.setDrawableId(DrawableID(8));
    const Coord3D zero{};
    // The expected values per kind: the field that belongs to the kind is filled, and the others
    // read as zero. The event whose owner is gone keeps a position but no id.
    const struct {
        const char* name;
        AudioEventRTS source;
        Coord3D position;
        uint32_t drawable;
        uint32_t object;
    } cases[] = {
        {"position", AudioEventRTS(AsciiString("A"), &here), here, 0, 0},
        {"drawable", drawable, zero, 8, 0},
        {"object", AudioEventRTS(AsciiString("B"), ObjectID(6)), zero, 0, 6},
        {"gone", gone, {9.0f, 9.0f, 9.0f}, 0, 0},
        {"none", AudioEventRTS(AsciiString("C")), zero, 0, 0},
    };
    // Assignment and copy construction are separate paths, so each source goes through both and
    // has to give the same result.
    for (const auto& c : cases) {
        AudioEventRTS assigned;
        assigned = c.source;
        const AudioEventRTS constructed(c.source);
        // The cast gives both list elements one type; otherwise the list's type could not be
        // deduced from a const and a non-const pointer.
        for (const AudioEventRTS* copy : {static_cast<const AudioEventRTS*>(&assigned), &constructed}) {
            EXPECT_EQ(copy->getOwnerKind(), c.source.getOwnerKind()) << c.name;
            EXPECT_EQ(copy->getStoredPosition(), c.position) << c.name;
            EXPECT_EQ(copy->getDrawableId(), DrawableID(c.drawable)) << c.name;
            EXPECT_EQ(copy->getObjectId(), ObjectID(c.object)) << c.name;
            EXPECT_EQ(copy->getEventName(), c.source.getEventName()) << c.name;
        }
    }
}

TEST(AudioEventRTS, AnOwnerThatIsGoneLeavesItsLastPosition)
{
    // Created before any lookup is installed: construction only stores the id, and the owner is
    // not looked up until getPosition.
    AudioEventRTS event(AsciiString("Engine"), ObjectID(3));
    // An event without an owner has no position at all, which is null and not the origin.
    EXPECT_EQ(AudioEventRTS().getPosition(), nullptr);
    {
        FakeOwners owners;
        owners.objects[ObjectID(3)] = {{10.0f, 20.0f, 0.0f}, 1};
        const Coord3D* position = event.getPosition();
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(*position, (Coord3D{10.0f, 20.0f, 0.0f}));
        EXPECT_EQ(event.getOwnerKind(), AUDIO_OWNER_OBJECT);
        // The position is asked for anew at each call, so the event follows a moving object.
        owners.objects[ObjectID(3)].position = {11.0f, 20.0f, 0.0f};
        EXPECT_EQ(*event.getPosition(), (Coord3D{11.0f, 20.0f, 0.0f}));
        owners.objects.erase(ObjectID(3)); // destroyed
        // The failed lookup returns the position of the last successful one, x = 11 and not the
        // first 10, and changes the owner kind for good while dropping the id.
        EXPECT_EQ(*event.getPosition(), (Coord3D{11.0f, 20.0f, 0.0f}));
        EXPECT_EQ(event.getOwnerKind(), AUDIO_OWNER_GONE);
        EXPECT_EQ(event.getObjectId(), INVALID_ID);

        // A drawable that is gone likewise; so is any owner while no lookup is installed.
        AudioEventRTS hum(AsciiString("Hum"));
        hum.setDrawableId(DrawableID(4));
        owners.drawables[DrawableID(4)] = {{5.0f, 5.0f, 5.0f}, INVALID_ID};
        EXPECT_EQ(*hum.getPosition(), (Coord3D{5.0f, 5.0f, 5.0f}));
        owners.drawables.clear();
        EXPECT_EQ(*hum.getPosition(), (Coord3D{5.0f, 5.0f, 5.0f}));
        EXPECT_EQ(hum.getOwnerKind(), AUDIO_OWNER_GONE);
    }
    // The fake owners have left their scope, so no lookup is installed. This event never had a
    // successful one either, so its last position is still the zero it started with.
    AudioEventRTS orphan(AsciiString("Orphan"), ObjectID(9));
    EXPECT_EQ(*orphan.getPosition(), Coord3D{});
    EXPECT_EQ(orphan.getOwnerKind(), AUDIO_OWNER_GONE);
}

// Asks for the controlling player through the object, or through the drawable and then its object.
// Drawable 10 leads to object 1 and so to player 3; wherever the chain breaks, the event's own
// index answers.
TEST(AudioEventRTS, PlayerIndexOfTheControllingPlayerElseItsOwn)
{
    FakeOwners owners;
    owners.objects[ObjectID(1)] = {{}, 3};  // controlled by player 3
    owners.objects[ObjectID(2)] = {{}, -1}; // no controlling player
    owners.drawables[DrawableID(10)] = {{}, ObjectID(1)};
    owners.drawables[DrawableID(11)] = {{}, INVALID_ID}; // a drawable without object

    const auto drawableEvent = [](uint32_t id) {
        AudioEventRTS event(AsciiString("Hum"));
        event.setDrawableId(DrawableID(id));
        return event;
    };
    const struct {
        const char* name;
        AudioEventRTS event;
        int32_t index;
    } cases[] = {
        {"object", AudioEventRTS(AsciiString("A"), ObjectID(1)), 3},
        {"object without player", AudioEventRTS(AsciiString("A"), ObjectID(2)), 6},
        {"missing object", AudioEventRTS(AsciiString("A"), ObjectID(99)), 6},
        {"drawable", drawableEvent(10), 3},
        {"drawable without object", drawableEvent(11), 6},
        {"drawable id 0", drawableEvent(0), 6},
        {"no owner", AudioEventRTS(AsciiString("A")), 6},
    };
    for (const auto& c : cases) {
        AudioEventRTS event = c.event;
        // 6 differs from each index stored in the lookups, so a 6 in the result can come only from
        // the event itself.
        event.setPlayerIndex(6);
        EXPECT_EQ(event.getPlayerIndex(), c.index) << c.name;
    }
}

TEST(AudioEventRTS, VolumeAndPlacementFollowTheDescription)
{
    Tests::FakeAudioEventServices audio;
    AudioEventInfo& world = audio.addDescription("World");
    world.m_volume = 0.7f;
    world.m_type = ST_WORLD | ST_EVERYONE;
    audio.addDescription("Interface").m_type = ST_UI;

    AudioEventRTS event(AsciiString("World"));
    // Attaches the description to the event; its volume applies as long as the event sets none.
    audio.loadEventInfo(event);
    EXPECT_FLOAT_EQ(event.getVolume(), 0.7f);
    event.setVolume(0.25f);
    EXPECT_EQ(event.getVolume(), 0.25f);
    // A negative volume withdraws the event's own one. With a name that has no description there
    // is nothing to take it from either, and the default of 0.5 remains.
    event.setVolume(-1.0f);
    event.setEventName("Unknown");
    EXPECT_EQ(event.getVolume(), 0.5f);

    const Coord3D here{1.0f, 1.0f, 0.0f};
    // Works on its own copy of the event and returns it with the description attached, so the
    // table below can be built in single expressions.
    const auto described = [&audio](AudioEventRTS event) {
        audio.loadEventInfo(event);
        return event;
    };
    // Being positional takes both an owner and a fitting description. World sounds without an
    // owner and interface sounds with a position both fail, whereas a missing description leaves
    // the decision to the owner.
    const struct {
        const char* name;
        AudioEventRTS event;
        bool positional;
    } cases[] = {
        {"no description, position", AudioEventRTS(AsciiString("Unknown"), &here), true},
        {"world, object", described(AudioEventRTS(AsciiString("World"), ObjectID(4))), true},
        {"world, no owner", described(AudioEventRTS(AsciiString("World"))), false},
        {"interface, position", described(AudioEventRTS(AsciiString("Interface"), &here)), false},
        {"no description, object id 0",
         [] {
             AudioEventRTS event(AsciiString("Unknown"));
             // The constructor would turn this id into no owner at once, so it is given through
             // attachToObject instead.
             event.attachToObject(INVALID_ID);
             return event;
         }(),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.event.isPositional(), c.positional) << c.name;
}

TEST(AudioEventRTS, LoopsAndPlayPortions)
{
    // 0 is not counted down and still reports more loops, so a count of 1 must skip it and go to
    // -1, or the last loop would become an endless one. -1 means finished and stays.
    const struct {
        int32_t before;
        int32_t after;
    } loops[] = {{1, -1}, {3, 2}, {0, 0}, {-1, -1}};
    for (const auto& c : loops) {
        AudioEventRTS event;
        event.setLoopCount(c.before);
        event.decreaseLoopCount();
        EXPECT_EQ(event.getLoopCount(), c.after) << c.before;
        EXPECT_EQ(event.hasMoreLoops(), c.after != -1) << c.before;
    }

    Tests::FakeAudioEventServices audio;
    // The two descriptions differ in their control bits, which decide whether a finished sound is
    // counted.
    audio.addDescription("Burst").m_control = AC_ALL | AC_LOOP;
    audio.addDescription("Single");
    for (const char* name : {"Burst", "Single"}) {
        AudioEventRTS event{AsciiString(name)};
        audio.loadEventInfo(event);
        event.advancePlayPortion();
        EXPECT_EQ(event.getPlayPortion(), PP_Sound);
        event.advancePlayPortion(); // no decay file: straight to done
        EXPECT_EQ(event.getPlayPortion(), PP_Done);
        // Done is the final portion, so a further advance must change neither it nor the count.
        event.advancePlayPortion();
        EXPECT_EQ(event.getPlayPortion(), PP_Done);
        // Three advances count one sound at most: only the step out of the sound portion can add
        // to it, and only with the control bits of the first description.
        EXPECT_EQ(event.getSoundsPlayed(), std::string(name) == "Burst" ? 1 : 0) << name;
    }
}

// --- Per-object descriptions ---

TEST(DynamicAudioEventInfoOverrides, VolumeAndPriorityWriteBits0x89AndRoundTrip)
{
    AudioEventInfo base;
    base.m_audioName = "Ambient";
    base.m_volume = 0.3f;
    // Two names in the list let the check below show that the whole base description is copied,
    // not just its plain numbers.
    base.m_sounds = {"wind1", "wind2"};
    auto* info = new DynamicAudioEventInfo(base);
    EXPECT_TRUE(info->isDynamic());
    EXPECT_EQ(info->asDynamic(), info);
    EXPECT_EQ(static_cast<const AudioEventInfo&>(base).asDynamic(), nullptr);
    EXPECT_EQ(info->m_sounds, base.m_sounds);
    EXPECT_EQ(info->baseEventName(), "Ambient");

    // The new name replaces the visible one, while the base name stays available for finding the
    // original description.
    info->overrideEventName(" CUSTOM 12 Ambient");
    info->overrideVolume(0.75f);
    info->overridePriority(AP_HIGH);
    EXPECT_EQ(info->m_audioName, " CUSTOM 12 Ambient");
    EXPECT_EQ(info->baseEventName(), "Ambient");

    Tests::RecordingXfer save;
    info->xferOverrides(save);
    // 0x89 is 0x80 + 0x08 + 0x01, one bit per override. Only the volume's 4 bytes and the
    // priority's single byte follow, so the custom name is not in the data and whoever loads this
    // must supply it.
    std::vector<uint8_t> expected = {1, 0x89};
    const float volume = 0.75f;
    const auto* volumeBytes = reinterpret_cast<const uint8_t*>(&volume);
    expected.insert(expected.end(), volumeBytes, volumeBytes + 4);
    expected.push_back(AP_HIGH);
    EXPECT_EQ(save.bytes(), expected);

    // Starts from the same base, as the saved data holds only the differences from it.
    DynamicAudioEventInfo loaded(base);
    Tests::ReplayXfer load(save.bytes());
    loaded.xferOverrides(load);
    EXPECT_EQ(loaded.overrideBits(), 0x89u);
    EXPECT_EQ(loaded.m_volume, 0.75f);
    EXPECT_EQ(loaded.m_priority, AP_HIGH);
    // Saving the loaded copy again must give identical bytes, which shows that the override bits
    // were restored along with the values.
    Tests::RecordingXfer again;
    loaded.xferOverrides(again);
    EXPECT_EQ(again.bytes(), save.bytes());
    delete info;
}

TEST(DynamicAudioEventInfoOverrides, EveryOverrideRoundTripsAndABadPriorityIsRefused)
{
    DynamicAudioEventInfo info;
    info.m_control = AC_RANDOM | AC_LOOP;
    // Turning the loop off clears just that bit in the control word; the random bit has to
    // survive.
    info.overrideLoopFlag(false);
    info.overrideLoopCount(4);
    info.overrideMinVolume(0.1f);
    info.overrideMinRange(50.0f);
    info.overrideMaxRange(400.0f);
    EXPECT_EQ(info.m_control, uint32_t(AC_RANDOM));
    Tests::RecordingXfer save;
    info.xferOverrides(save);
    // Two leading bytes, one for the loop flag, then four bytes each for the loop count, the
    // minimum volume and the two ranges: 19 in all.
    EXPECT_EQ(save.bytes().size(), 2u + 1u + 4u * 4u);

    DynamicAudioEventInfo loaded;
    // Deliberately other control bits than in the saved description, so that overwriting the whole
    // word would be noticed.
    loaded.m_control = AC_LOOP | AC_ALL;
    Tests::ReplayXfer load(save.bytes());
    loaded.xferOverrides(load);
    EXPECT_EQ(loaded.overrideBits(), info.overrideBits());
    EXPECT_EQ(loaded.m_control, uint32_t(AC_ALL)); // only the loop bit is taken from the save
    EXPECT_EQ(loaded.m_loopCount, 4);
    EXPECT_EQ(loaded.m_minVolume, 0.1f);
    EXPECT_EQ(loaded.m_minDistance, 50.0f);
    EXPECT_EQ(loaded.m_maxDistance, 400.0f);

    // A priority beyond the five names is corrupt data, not a priority.
    DynamicAudioEventInfo refused;
    try {
        // Sets only the priority bit, so the next byte is read as the priority. The five valid
        // ones are 0 to 4, which makes 5 the first bad value.
        Tests::ReplayXfer corrupt({1, 0x80, 5});
        refused.xferOverrides(corrupt);
        FAIL() << "priority 5 was accepted";
    } catch (SaveCode code) {
        EXPECT_EQ(code, SAVE_CODE_INVALID_DATA);
    }
    // The refused value must not have been stored before the exception was thrown.
    EXPECT_EQ(refused.m_priority, AP_LOWEST);
}

TEST(LogicAudioRequests, WithoutAnAudioManagerNoEventIsValidAndDescriptionsAreFreed)
{
    // The rest of the test depends on there being no queue, so it stops here if another test left
    // one installed.
    ASSERT_EQ(TheLogicAudioQueue, nullptr);
    EXPECT_FALSE(isValidLogicAudioEvent(AudioEventRTS(AsciiString("Anything"))));
    MemoryPool* pool = DynamicAudioEventInfo::getClassMemoryPool();
    // Compared as a difference, since other descriptions may be alive in the pool.
    const std::size_t usedBefore = pool->getUsedBlockCount();
    addLogicDynamicAudioEventInfo(new DynamicAudioEventInfo);
    // The call takes ownership of the description; with no queue to pass it to, it has to free the
    // block, and the count returns to where it was.
    EXPECT_EQ(pool->getUsedBlockCount(), usedBefore);
    // Null must be accepted without any effect.
    addLogicDynamicAudioEventInfo(nullptr);
}

} // namespace
