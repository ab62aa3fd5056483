#pragma once
// The list of known movies: one Video record per internal name, in the order the "Video" blocks
// were read. The video player opens a movie by its internal name through this list.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/System/AsciiString.h"

#include <vector>

struct Video {
    AsciiString fileName;     // file name without folder and extension
    AsciiString internalName; // the name code asks for the movie by
    AsciiString comment;
};

class VideoList {
public:
    // Appends the record; a record with the same internal name (case-sensitive) is overwritten in
    // place.
    void addVideo(const Video& video);

    int videoCount() const { return static_cast<int>(m_videos.size()); }
    // The record at index, null outside 0..count-1.
    const Video* videoAt(int index) const;
    // The record with that internal name (case-sensitive), or null.
    const Video* findVideo(const AsciiString& internalName) const;

private:
    std::vector<Video> m_videos;
};
