/*
 * Runs the movie player against real files in a temporary game folder and checks which copy of a
 * movie it opens, what it logs, and how its record and stream lists change. The fixture builds the
 * folder, points the global file systems at it and sends diagnostic lines to a file there; a test
 * then adds movie copies, remounts the mod if that folder changed, makes a player and opens movies
 * by internal name. Refused movies are checked through the engine's log lines, mod copies through
 * the diagnostic log. The last test needs no files and uses the base player alone.
 */
#include "GameEngine/Common/INI/DefinitionFileLoader.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/FolderSource.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeXAudio2.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/MediaFixtures.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The clips' container; the player's own default takes only the movie container.
constexpr const char* ClipDemuxers = "bink,avi";

// The settings callback captures nothing, so the path it hands out lives at namespace scope. The
// fixture sets it before installing the callback.
std::string g_diagnosticLog;

// A game folder with a language folder and one mod folder, each able to hold its own copy of a movie
// (told apart by picture size), the game file system over it with the mod mounted, the movie list
// files, and a diagnostic log to read the player's lines from.
class VideoPlayerTest : public ::testing::Test {
protected:
    static constexpr int ModWidth = 32, LanguageWidth = 48, GameWidth = 64;

    VideoPlayerTest() : m_local(folder.path("game"))
    {
        // These two lists reach a player only when a test calls init(); the other tests add their
        // records by hand.
        folder.writeFile("game/Data/INI/Default/Video.ini", "Video Clip\n  Filename = clip\n  Comment = first\nEnd\n"
                                                            "Video Sound\n  Filename = sound\nEnd\n");
        folder.writeFile("game/Data/INI/Video.ini", "Video Escape\n  Filename = ..\\..\\..\\outside\nEnd\n"
                                                    "Video Missing\n  Filename = nowhere\nEnd\n");
        for (const char* movies : {"mod/Data/Movies", "game/Data/Movies", "game/Data/english/Movies"})
            folder.makeFolder(movies);
        writeClip("game/Data/Movies/clip.bik", GameWidth);
        // From game/Data/Movies, three steps up lead to the temporary folder itself, so the Escape
        // movie names a file that does exist. Its refusal therefore comes from the name and not
        // from a missing file.
        writeClip("outside.bik", GameWidth);
        const Tests::MediaSound tone;
        Tests::writeMedia(folder.path("game/Data/Movies/sound.bik"), "avi", nullptr, &tone);

        TheLocalFileSystem = &m_local;
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_files;
        // The mod's movie folder is still empty at this point, so a test that puts a copy there
        // has to call remountMod() before opening it.
        m_archives.mountSource(Engine::Vfs::FolderSource::mount(folder.path("mod")), MountGroup::Mod, "TestMod");

        g_diagnosticLog = folder.path("diagnostic.log");
        setLogLineSettingsSource([](LogLineSettings& settings) {
            settings.diagnosticLogFile = g_diagnosticLog;
            return true;
        });
    }
    ~VideoPlayerTest() override
    {
        closeDiagnosticLogFile();
        setLogLineSettingsSource(nullptr);
        // The globals point at members of this fixture, which are destroyed once this body ends,
        // so they are cleared here first.
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }

    // Writes a three-frame silent clip whose width alone tells the copies apart. The container is
    // AVI even under a .bik name, which is why the default demuxer list of these tests has to
    // include avi.
    void writeClip(const std::string& relative, int width)
    {
        Tests::MediaVideo video;
        video.width = width;
        video.height = 32;
        video.frames = 3;
        Tests::writeMedia(folder.path(relative), "avi", &video, nullptr);
    }
    // The mod folder is listed when it is mounted: mount it again after changing it.
    void remountMod()
    {
        m_archives.unmountAll();
        m_archives.mountSource(Engine::Vfs::FolderSource::mount(folder.path("mod")), MountGroup::Mod, "TestMod");
    }
    // Returns the lines written since the last call: the file is closed so that it can be read,
    // then removed, so each check sees only its own step. If nothing was logged the file does not
    // exist and the result is empty.
    std::string diagnosticLog()
    {
        closeDiagnosticLogFile();
        const std::string text = std::filesystem::exists(g_diagnosticLog) ? Tests::readFileText(g_diagnosticLog) : "";
        std::filesystem::remove(g_diagnosticLog);
        return text;
    }
    // The returned player is constructed directly in the caller's variable, so its address is the
    // one TheVideoPlayer holds. The language pointer is captured as it is and read later, so the
    // text must outlive the player; string literals do.
    FFmpegVideoPlayer makePlayer(const char* language = "english", std::string demuxers = ClipDemuxers)
    {
        FFmpegVideoPlayerSetup setup;
        setup.definitions = &m_definitions;
        setup.languageName = [language] { return std::string(language); };
        setup.demuxers = std::move(demuxers);
        return FFmpegVideoPlayer(clock, std::move(setup));
    }

    // Declared ahead of the file systems because m_local is built from a path inside it, and
    // members are initialised in order of declaration.
    Tests::TempFolder folder;
    Tests::FakeClock clock;

private:
    LocalFileSystem m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_files;
    INIDefinitionLoader m_definitions;
};

TEST_F(VideoPlayerTest, OpensTheModCopyThenTheLanguageCopyThenTheGameCopy)
{
    FFmpegVideoPlayer player = makePlayer();
    // A record holds the file name, the internal name and the comment, in that order. Movies are
    // opened by internal name, here Clip, while clip becomes Data\Movies\clip.bik.
    player.addVideo({"clip", "Clip", ""});
    writeClip("mod/Data/Movies/clip.bik", ModWidth);
    writeClip("game/Data/english/Movies/clip.bik", LanguageWidth);
    remountMod();

    VideoStream* fromMod = player.open("Clip");
    ASSERT_NE(fromMod, nullptr);
    EXPECT_EQ(fromMod->width(), ModWidth);
    EXPECT_EQ(fromMod->frameIndex(), 0);
    EXPECT_EQ(diagnosticLog(), "MOD film Data\\Movies\\clip.bik geladen\n");

    // A damaged mod copy is reported and the language folder serves the movie.
    folder.writeFile("mod/Data/Movies/clip.bik", "BIKi");
    remountMod();
    VideoStream* fromLanguage = player.load("Clip");
    ASSERT_NE(fromLanguage, nullptr);
    EXPECT_EQ(fromLanguage->width(), LanguageWidth);
    EXPECT_EQ(diagnosticLog(), "MOD film Data\\Movies\\clip.bik nicht lesbar\n");

    // Without a mod copy nothing is logged; without the language's copy the game's own plays.
    std::filesystem::remove(folder.path("mod/Data/Movies/clip.bik"));
    std::filesystem::remove(folder.path("game/Data/english/Movies/clip.bik"));
    remountMod();
    VideoStream* fromGame = player.open("Clip");
    ASSERT_NE(fromGame, nullptr);
    EXPECT_EQ(fromGame->width(), GameWidth);
    EXPECT_EQ(diagnosticLog(), "");

    // The list holds every open stream, newest first; a closed one leaves it.
    EXPECT_EQ(player.firstStream(), fromGame);
    // This stream came from load() and not open(), yet it stands in the same list.
    EXPECT_EQ(fromGame->next(), fromLanguage);
    EXPECT_EQ(fromLanguage->next(), fromMod);
    EXPECT_EQ(fromMod->next(), nullptr);
    fromLanguage->close();
    // Closing the middle stream joins its neighbours, so the newest now leads straight to the
    // oldest.
    EXPECT_EQ(fromGame->next(), fromMod);
    player.reset();
    EXPECT_EQ(player.firstStream(), nullptr);
}

TEST_F(VideoPlayerTest, MoviesThatCannotPlayGiveNoStreamAndOneWarningNamingThem)
{
    FFmpegVideoPlayer player = makePlayer();
    player.init();
    const std::vector<uint8_t> clip = Tests::readMediaFile(folder.path("game/Data/Movies/clip.bik"));
    // The first 30 bytes of a good clip: the file is found but cannot be read as a container.
    folder.writeFile("game/Data/Movies/cut.bik", std::string(clip.begin(), clip.begin() + 30));
    player.addVideo({"cut", "Cut", ""});
    Tests::MediaVideo wide;
    // Four pixels beyond the limit of 4096, while the height stays small, so the width alone
    // causes the refusal.
    wide.width = 4100;
    wide.height = 16;
    wide.frames = 1;
    Tests::writeMedia(folder.path("game/Data/Movies/wide.bik"), "avi", &wide, nullptr);
    player.addVideo({"wide", "Wide", ""});
    // A warning gives the internal name, the path tried and the reason. Unknown has no record and
    // so no path, and a dash stands in its place.
    const struct {
        const char* name;
        const char* warning;
    } cases[] = {
        {"Unknown", "movie Unknown not played: -: no Video definition"},
        {"Missing", "movie Missing not played: Data\\Movies\\nowhere.bik: not found"},
        {"Sound", "movie Sound not played: Data\\Movies\\sound.bik: no video stream"},
        {"Escape",
         "movie Escape not played: Data\\Movies\\..\\..\\..\\outside.bik: the file name leaves the movie folders"},
        {"Cut", "movie Cut not played: Data\\Movies\\cut.bik: not a readable container"},
        {"Wide", "movie Wide not played: Data\\Movies\\wide.bik: picture 4100 x 16 beyond 4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines are counted before and after, so that earlier ones with the same text do not
        // matter.
        const std::size_t before = Log_Lines_Containing(c.warning);
        EXPECT_EQ(player.open(c.name), nullptr);
        EXPECT_EQ(Log_Lines_Containing(c.warning), before + 1);
        // Counts any refusal of this movie whatever its reason, so a second line with another
        // reason would fail here although the check above passed.
        EXPECT_EQ(Log_Lines_Containing(std::string("movie ") + c.name + " not played"), before + 1) << "one line";
    }
    EXPECT_EQ(player.firstStream(), nullptr);
    // Failures of the game's own copies go to the engine log only; the diagnostic log stays empty.
    EXPECT_EQ(diagnosticLog(), "");

    // The player's demuxer list decides which containers may be opened.
    FFmpegVideoPlayer movieContainerOnly = makePlayer("english", "bink");
    movieContainerOnly.addVideo({"clip", "Clip", ""});
    const char* const refused = "movie Clip not played: Data\\Movies\\clip.bik: container not allowed";
    const std::size_t before = Log_Lines_Containing(refused);
    EXPECT_EQ(movieContainerOnly.open("Clip"), nullptr);
    EXPECT_EQ(Log_Lines_Containing(refused), before + 1);
    // The first player, whose list includes avi, opens the same file, so the refusal above came
    // from the demuxer list and not from the clip.
    EXPECT_NE(player.open("Clip"), nullptr);
}

// The mod copy is a readable container holding only sound, so it fails later than a damaged file
// does, when the stream is made. The player must still report it and go on to the next copy; with
// no language copy present, that is the game's own, 64 wide.
TEST_F(VideoPlayerTest, AModCopyWithoutAPictureIsReportedOnceItsStreamIsRefused)
{
    FFmpegVideoPlayer player = makePlayer();
    player.addVideo({"clip", "Clip", ""});
    const Tests::MediaSound tone;
    Tests::writeMedia(folder.path("mod/Data/Movies/clip.bik"), "avi", nullptr, &tone);
    remountMod();

    VideoStream* stream = player.open("Clip");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->width(), GameWidth);
    EXPECT_EQ(diagnosticLog(), "MOD film Data\\Movies\\clip.bik nicht lesbar\n");
}

TEST_F(VideoPlayerTest, InitReadsTheDefaultThenTheNormalMovieList)
{
    {
        FFmpegVideoPlayer player = makePlayer();
        EXPECT_EQ(TheVideoPlayer, &player);
        player.init();
        ASSERT_EQ(player.videoCount(), 4);
        // Clip and Sound come from the default list, Escape and Missing from the normal one, so
        // the order shows which file was read first.
        const char* const order[] = {"Clip", "Sound", "Escape", "Missing"};
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(player.videoAt(i)->internalName.str(), order[i]);
        EXPECT_STREQ(player.findVideo("Clip")->comment.str(), "first");
        EXPECT_STREQ(player.findVideo("Escape")->fileName.str(), "..\\..\\..\\outside");
        EXPECT_EQ(player.videoFieldTable()[0].token, std::string("Filename"));

        // While the player exists it reads the Video blocks; each block reads a new record.
        ASSERT_EQ(Tests::loadDefinitions("Video Clip\n  Filename = clip_v2\nEnd\n"), "");
        // The second Clip block replaces the record at index 0 and leaves the count at 4. Its
        // comment is empty because nothing carries over from the earlier record, whose comment was
        // "first".
        EXPECT_STREQ(player.videoAt(0)->fileName.str(), "clip_v2");
        EXPECT_TRUE(player.videoAt(0)->comment.isEmpty());
        EXPECT_NE(Tests::loadDefinitions("Video\nEnd\n"), "") << "the internal name is required";
        EXPECT_EQ(player.videoCount(), 4);
        player.open("Clip"); // left open: the player's end closes it
    }
    EXPECT_EQ(TheVideoPlayer, nullptr);
    EXPECT_EQ(Tests::loadDefinitions("Video Intro\n  Filename = x\nEnd\n"), "") << "skipped without a player";
}

TEST_F(VideoPlayerTest, TheSoundTrackPlaysOnTheAudioManagersEngineAtTheSpeechVolume)
{
    // Hands out a fake XAudio2 engine as its device, so the test can inspect the voices the movie
    // creates. It is declared before the player and therefore outlives it.
    struct MovieAudio : Tests::RecordingAudioDevice {
        void* device() override { return &engine; }
        Tests::FakeXAudio2 engine;
    } audio;
    // Speech ends at 0.4 x 1.0 = 0.4, while music and sound get 0.9, so a voice using the wrong
    // category would show in its volume.
    audio.setVolume(0.4f, AUDIO_CATEGORY_SPEECH | AUDIO_VOLUME_USER);
    audio.setVolume(1.0f, AUDIO_CATEGORY_SPEECH);
    audio.setVolume(0.9f, AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_VOLUME_USER);
    Tests::MediaVideo video;
    const Tests::MediaSound tone;
    Tests::writeMedia(folder.path("game/Data/Movies/talk.bik"), "avi", &video, &tone);

    FFmpegVideoPlayer player = makePlayer();
    player.addVideo({"talk", "Talk", ""});
    VideoStream* stream = player.open("Talk");
    ASSERT_NE(stream, nullptr);
    // Advances to frame 10, or to the end if that comes first, so that sound has been submitted by
    // the time the voice is checked.
    while (stream->frameIndex() < 10 && stream->frameNext()) {
    }
    const std::vector<Tests::FakeVoiceState*> voices = audio.engine.liveSources();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(voices[0]->volume, 0.4f);
    EXPECT_FALSE(voices[0]->submissions.empty());
    stream->close();
    EXPECT_TRUE(audio.engine.liveSources().empty());
}

TEST(VideoPlayerRecords, AddReplacesInPlaceRemoveKeepsTheOrder)
{
    VideoPlayer player;
    player.addVideo({"intro_movie", "Intro", "first"});
    player.addVideo({"credits", "Credits", ""});
    player.addVideo({"outro", "Outro", ""});
    // The same internal name as the first record, so it takes over index 0 instead of being
    // appended: five calls leave four records.
    player.addVideo({"intro_movie_v2", "Intro", "second"});
    player.addVideo({"lower", "intro", ""}); // internal names are exact

    ASSERT_EQ(player.videoCount(), 4);
    EXPECT_STREQ(player.videoAt(0)->fileName.str(), "intro_movie_v2");
    EXPECT_STREQ(player.videoAt(0)->comment.str(), "second");
    // Valid indexes run from 0 to 3 here; one step outside at either end gives null.
    EXPECT_EQ(player.videoAt(-1), nullptr);
    EXPECT_EQ(player.videoAt(4), nullptr);
    // The same pointer, so the lookup returns the stored record itself and not a copy.
    EXPECT_EQ(player.findVideo("Credits"), player.videoAt(1));
    EXPECT_EQ(player.findVideo("INTRO"), nullptr);

    player.removeVideo("Credits");
    // Removing a name that has no record changes nothing. Only Credits goes, and Outro moves from
    // index 2 to 1.
    player.removeVideo("Unknown");
    ASSERT_EQ(player.videoCount(), 3);
    EXPECT_STREQ(player.videoAt(0)->internalName.str(), "Intro");
    EXPECT_STREQ(player.videoAt(1)->internalName.str(), "Outro");
    EXPECT_STREQ(player.videoAt(2)->internalName.str(), "intro");
    EXPECT_EQ(player.open("Intro"), nullptr) << "the base player opens nothing";
}

} // namespace
