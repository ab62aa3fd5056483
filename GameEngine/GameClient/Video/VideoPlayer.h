#pragma once
// VideoPlayer (TheVideoPlayer): the list of known movies from the "Video" definition blocks and the
// list of open streams. The base player opens nothing; FFmpegVideoPlayer opens movie files.
//
// The movie list holds at most one Video record per internal name (compared exactly), in the order
// the names were first added; a later block of a known name replaces that record in its place. While
// a player exists it is the reader of the "Video" blocks: "Video <internal name>" with the fields
// Filename and Comment, read into a new record that goes to addVideo after "End".
//
// Open streams form a list, newest first. A stream leaves it when it is closed; reset and the
// player's destruction close every stream left.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <memory>
#include <vector>

class INI;
class VideoStream;

struct Video {
    AsciiString fileName;     // file name without folder and extension
    AsciiString internalName; // the name code asks for the movie by
    AsciiString comment;
};

class VideoPlayerInterface : public SubsystemInterface {
public:
    // The stream of the movie with that internal name, or null; the player keeps it in its list
    // until the caller closes it.
    virtual VideoStream* open(const AsciiString& internalName) = 0;
    virtual VideoStream* load(const AsciiString& internalName) = 0;
    // The newest open stream (follow VideoStream::next for the older ones), or null.
    virtual VideoStream* firstStream() const = 0;
    virtual void closeAllStreams() = 0;

    // Appends the record; a record with the same internal name is overwritten in place.
    virtual void addVideo(const Video& video) = 0;
    // Removes the record of that internal name; the rest keep their order.
    virtual void removeVideo(const AsciiString& internalName) = 0;
    virtual int videoCount() const = 0;
    // The record at index, null outside 0..count-1.
    virtual const Video* videoAt(int index) const = 0;
    // The record with that internal name (exact), or null.
    virtual const Video* findVideo(const AsciiString& internalName) const = 0;
    // Filename and Comment of a Video block.
    virtual const FieldParse* videoFieldTable() const = 0;
};

class VideoPlayer : public VideoPlayerInterface {
public:
    static constexpr const char* DefaultVideoFile = "Data\\INI\\Default\\Video.ini";
    static constexpr const char* VideoFile = "Data\\INI\\Video.ini";

    // Becomes TheVideoPlayer and the reader of "Video" blocks. `definitions` reads the movie files
    // in init (null: init reads nothing).
    explicit VideoPlayer(DefinitionLoader* definitions = nullptr);
    // Closes the streams left, stops reading "Video" blocks and clears TheVideoPlayer when it points
    // here.
    ~VideoPlayer() override;

    // Reads DefaultVideoFile, then VideoFile (both required, outside the game data checksum).
    void init() override;
    // Closes every stream.
    void reset() override;
    // Updates every open stream.
    void update() override;

    VideoStream* open(const AsciiString& internalName) override;
    VideoStream* load(const AsciiString& internalName) override;
    VideoStream* firstStream() const override { return m_firstStream; }
    void closeAllStreams() override;

    void addVideo(const Video& video) override;
    void removeVideo(const AsciiString& internalName) override;
    int videoCount() const override { return static_cast<int>(m_videos.size()); }
    const Video* videoAt(int index) const override;
    const Video* findVideo(const AsciiString& internalName) const override;
    const FieldParse* videoFieldTable() const override;

    // Reads one "Video" block (the tokenizer stands after the keyword).
    void readVideo(INI& ini);

protected:
    // Puts the stream at the head of the list; the list owns it until it is closed.
    VideoStream* attachStream(std::unique_ptr<VideoStream> stream);

private:
    friend class VideoStream;
    void unlinkStream(VideoStream* stream);

    DefinitionLoader* m_definitions;
    std::vector<Video> m_videos;
    VideoStream* m_firstStream = nullptr;
};
