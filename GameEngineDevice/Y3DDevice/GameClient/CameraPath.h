#pragma once
// The camera path file: a recorded course of key points that a benchmark or capture run (switch
// -cameraPath) plays against the logic frame number. A text file, one key point a line:
//
//   <logic frame> <x> <y> <zoom> <angle> <pitch>     # comment
//
// The frame is a decimal integer, at least 0 and above the previous key's; x and y are fractions of
// the map extent (0 ... 1 spans it); zoom, angle and pitch are each "standard" (the default), a real
// number, or, for any of them, "hoehe<factor>" (a factor above 0 of the default height above the
// ground). Letter case does not matter; '#' ends a line's content; empty lines are skipped. At most
// 256 key points and 511 characters a line. Any error discards every key point.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class View;

struct CameraPathValue {
    bool standard = true;
    float value = 0.0f;
    float heightFactor = 0.0f; // 0: none
};

struct CameraPathKey {
    uint32_t frame = 0;
    float x = 0.0f;
    float y = 0.0f;
    CameraPathValue zoom;
    CameraPathValue angle;
    CameraPathValue pitch;
};

class CameraPath {
public:
    static constexpr std::size_t MAX_KEYS = 256;
    static constexpr std::size_t MAX_LINE = 511;
    // Log messages are cut to this many characters.
    static constexpr std::size_t MAX_MESSAGE = 355;
    enum class LoadState { NotTried, Loaded, Failed };

    // Reads `text` as the contents of the file `path`; on failure no key points are kept. The
    // message is the log line of the outcome (cut to MAX_MESSAGE characters).
    bool parse(std::string_view text, const std::string& path, std::string& message);
    // Reads the file and logs the outcome (tag CAMERAPATH).
    bool load(const std::string& path);

    const std::vector<CameraPathKey>& keys() const { return m_keys; }
    LoadState state() const { return m_state; }
    // The first and last key frame; false without key points.
    bool frameRange(uint32_t& first, uint32_t& last) const;

    // The two keys around `frame` and the fraction between them.
    struct Segment {
        const CameraPathKey* from = nullptr;
        const CameraPathKey* to = nullptr;
        float fraction = 0.0f;
    };
    Segment segmentAt(uint32_t frame) const;

    // Places the view on the path at `frame`: position from the map extent (nothing for an empty
    // extent), then angle, pitch and zoom.
    void apply(View& view, uint32_t frame) const;

    // The path of the process (switch -cameraPath).
    static CameraPath& instance();

private:
    std::vector<CameraPathKey> m_keys;
    LoadState m_state = LoadState::NotTried;
};

// One step of the camera path of the -cameraPath switch, called by the game client's update: loads
// the file on the first call (a failure is never retried) and places the tactical view.
void playCameraPath();
// Loads the file of the -cameraPath switch (once) and reads its first and last key frame.
bool cameraPathFrameRange(uint32_t& first, uint32_t& last);
