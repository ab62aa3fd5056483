/*
 * Turns a text file of key points into a camera position for any logic frame. Parsing builds a key
 * list that strictly ascends by frame, which the binary search and the division in segmentAt rely
 * on. The two free functions share one process-wide path through switchPath, which loads the file
 * once and lets the load state decide whether there is anything to play. Applying a frame finds
 * the surrounding keys, resets the view to its defaults, and then blends angle, pitch and zoom
 * relative to those defaults.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/CameraPath.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr float PathDegreesToRadians = PI / 180.0f;

// Only the text is lowered, so the word must be given in lower case. The size test comes first
// because std::equal takes the length from the text alone.
bool pathWordEquals(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// A whole token as a finite real number.
bool parsePathReal(std::string_view token, float& value)
{
    if (token.empty())
        return false;
    const char* begin = token.data();
    const char* end = token.data() + token.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here; a lone "+" then
    // fails as an empty number.
    if (*begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Requiring the stop at the end refuses "1.5x", and isfinite refuses "inf" and "nan", which
    // from_chars itself would accept.
    return error == std::errc() && stop == end && std::isfinite(value);
}

// A whole token as a decimal frame number, 0 ... 2^32 - 1.
bool parsePathFrame(std::string_view token, uint32_t& frame)
{
    if (token.empty())
        return false;
    const char* end = token.data() + token.size();
    // For an unsigned target from_chars takes no sign, so "-1" fails, and 4294967296 fails as out
    // of range.
    const auto [stop, error] = std::from_chars(token.data(), end, frame, 10);
    return error == std::errc() && stop == end;
}

bool parsePathValue(std::string_view token, CameraPathValue& value)
{
    // The reset leaves standard set. A height token keeps it set and only adds the factor, so
    // angle and pitch treat such a token as their default, while zoom uses the factor.
    value = CameraPathValue();
    if (pathWordEquals(token, "standard"))
        return true;
    constexpr std::string_view HeightPrefix = "hoehe";
    if (token.size() >= HeightPrefix.size() && pathWordEquals(token.substr(0, HeightPrefix.size()), HeightPrefix)) {
        float factor = 0.0f;
        // The negated comparison refuses zero and negative factors: "hoehe1.5" gives 1.5, "hoehe0"
        // fails, and a bare "hoehe" fails on the empty number.
        if (!parsePathReal(token.substr(HeightPrefix.size()), factor) || !(factor > 0.0f))
            return false;
        value.heightFactor = factor;
        return true;
    }
    value.standard = false;
    return parsePathReal(token, value.value);
}

bool isPathBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Formatted and cut to CameraPath::MAX_MESSAGE characters.
template <typename... Args>
std::string formatPathMessage(const char* format, const Args&... args)
{
    char buffer[CameraPath::MAX_MESSAGE + 1];
    const std::size_t length = formatChecked(buffer, sizeof(buffer), format, args...);
    return std::string(buffer, length);
}

float pathLerp(float a, float b, float e)
{
    return a + (b - a) * e;
}

} // namespace

bool CameraPath::parse(std::string_view text, const std::string& path, std::string& message)
{
    // The old keys go first and the new ones grow in a local list, so a failure at any line leaves
    // the path empty rather than half filled.
    m_keys.clear();
    std::vector<CameraPathKey> keys;
    int32_t lineNumber = 0;
    // Captures by reference, so the message names the line being read at the moment of failure.
    const auto fail = [&]() {
        message = formatPathMessage("CAMERAPATH ERROR: %s line %d", path.c_str(), lineNumber);
        m_state = LoadState::Failed;
        return false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        // For a last line without a line end this moves past the text size, which ends the loop.
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Measured after the carriage return is dropped but before the comment is cut, so comment
        // text counts towards the limit.
        if (line.size() > MAX_LINE)
            return fail();
        line = line.substr(0, line.find('#'));

        // One slot more than a key needs: a seventh token is stored and fails the count test
        // below, while an eighth fails at once.
        std::string_view tokens[7];
        std::size_t count = 0;
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && isPathBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !isPathBlank(line[i]))
                ++i;
            if (i > start) {
                if (count == std::size(tokens))
                    return fail();
                tokens[count++] = line.substr(start, i - start);
            }
        }
        if (count == 0)
            continue;
        CameraPathKey key;
        // The order of the tests matters. The count comes first so that no missing token is
        // parsed, and the frame is parsed before it is compared with the previous key. Frames 0,
        // 30, 30 fail at the third key, since equal frames would leave a segment of zero length.
        if (count != 6 || keys.size() >= MAX_KEYS || !parsePathFrame(tokens[0], key.frame) ||
            (!keys.empty() && key.frame <= keys.back().frame) || !parsePathReal(tokens[1], key.x) ||
            !parsePathReal(tokens[2], key.y) || !parsePathValue(tokens[3], key.zoom) ||
            !parsePathValue(tokens[4], key.angle) || !parsePathValue(tokens[5], key.pitch))
            return fail();
        keys.push_back(key);
    }
    if (keys.empty()) {
        message = formatPathMessage("CAMERAPATH ERROR: %s contains no key point", path.c_str());
        m_state = LoadState::Failed;
        return false;
    }
    m_keys = std::move(keys);
    m_state = LoadState::Loaded;
    message = formatPathMessage("CAMERAPATH %s with %d key points", path.c_str(), static_cast<int>(m_keys.size()));
    return true;
}

bool CameraPath::load(const std::string& path)
{
    std::string message;
    bool loaded = false;
    // Opened as binary so that the bytes reach parse unchanged; parse handles the carriage returns
    // itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        m_keys.clear();
        m_state = LoadState::Failed;
        message = formatPathMessage("CAMERAPATH ERROR: %s not readable", path.c_str());
    } else {
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        loaded = parse(text, path, message);
    }
    logText(LogCategory::Client, loaded ? LogLevel::Info : LogLevel::Error, message);
    return loaded;
}

bool CameraPath::frameRange(uint32_t& first, uint32_t& last) const
{
    if (m_keys.empty())
        return false;
    first = m_keys.front().frame;
    last = m_keys.back().frame;
    return true;
}

// Finds the first key after the frame and pairs it with the one before. With keys at 0, 100 and
// 200, frame 150 gives keys 100 and 200 with fraction 0.5. Frame 250 gives the last key twice, and
// a frame before the first key gives the first key twice, both with fraction 0. The pointers lead
// into m_keys, so they hold only until the next parse or load.
CameraPath::Segment CameraPath::segmentAt(uint32_t frame) const
{
    Segment segment;
    if (m_keys.empty())
        return segment;
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), frame,
                                       [](uint32_t f, const CameraPathKey& key) { return f < key.frame; });
    const std::size_t i = static_cast<std::size_t>(next - m_keys.begin());
    segment.from = &m_keys[i > 0 ? i - 1 : 0];
    segment.to = &m_keys[std::min(i, m_keys.size() - 1)];
    // Both tests guard the unsigned arithmetic: the first rules out a division by zero when both
    // ends are the same key, the second a negative difference before the first key.
    if (segment.from->frame < segment.to->frame && segment.from->frame < frame)
        segment.fraction = static_cast<float>(frame - segment.from->frame) /
                           static_cast<float>(segment.to->frame - segment.from->frame);
    return segment;
}

void CameraPath::apply(View& view, uint32_t frame) const
{
    const Segment segment = segmentAt(frame);
    if (segment.from == nullptr || TheTerrainLogic == nullptr)
        return;
    Region3D extent;
    TheTerrainLogic->getExtent(extent);
    // Written as negated comparisons so that a NaN bound is refused as well.
    if (!(extent.hi.x > extent.lo.x) || !(extent.hi.y > extent.lo.y))
        return;
    const CameraPathKey& k1 = *segment.from;
    const CameraPathKey& k2 = *segment.to;
    const float e = segment.fraction;
    // Maps fractions to world units: on an extent from 0 to 2000, x = 0.25 lands at 500. Nothing
    // is clamped, so a fraction outside 0 to 1 looks beyond the extent.
    view.lookAt({extent.lo.x + pathLerp(k1.x, k2.x, e) * (extent.hi.x - extent.lo.x),
                 extent.lo.y + pathLerp(k1.y, k2.y, e) * (extent.hi.y - extent.lo.y), 0.0f});

    // The defaults are read back from the view, so each reset has to come before its getter;
    // otherwise the last frame's values would pile up.
    view.setAngleAndPitchToDefault();
    const float defaultAngle = view.getAngle();
    const float defaultPitch = view.getPitch();
    view.setZoomToDefault();
    const float defaultZoom = view.getZoom();

    const auto angleOffset = [](const CameraPathValue& v) { return v.standard ? 0.0f : v.value; };
    // An angle is an offset in degrees from the default, blended as a plain number: from 350 to 10
    // it passes through 180 rather than through 0.
    view.setAngle(defaultAngle + pathLerp(angleOffset(k1.angle), angleOffset(k2.angle), e) * PathDegreesToRadians);
    // Unlike the angle, a pitch number is absolute: 30 means 0.5236 radians whatever the default
    // is.
    const auto pitchOf = [&](const CameraPathValue& v) {
        return v.standard ? defaultPitch : v.value * PathDegreesToRadians;
    };
    view.setPitch(pathLerp(pitchOf(k1.pitch), pitchOf(k2.pitch), e));

    const auto zoomOf = [&](const CameraPathValue& v) { return v.standard ? defaultZoom : v.value; };
    if (k1.zoom.heightFactor <= 0.0f && k2.zoom.heightFactor <= 0.0f) {
        view.setZoom(pathLerp(zoomOf(k1.zoom), zoomOf(k2.zoom), e));
        return;
    }
    // One height factor is enough to blend the whole segment by height. The other key then counts
    // as factor 1, even if it holds a plain zoom number. From "standard" to "hoehe2" at fraction
    // 0.5 the factor is 1.5.
    const auto factorOf = [](const CameraPathValue& v) { return v.heightFactor > 0.0f ? v.heightFactor : 1.0f; };
    // Must be read while the zoom still stands at its default and before the height is changed
    // below.
    const float defaultHeight = view.getHeightAboveGround();
    view.setHeightAboveGround(pathLerp(factorOf(k1.zoom), factorOf(k2.zoom), e) * defaultHeight);
    const GlobalData* data = TheWritableGlobalData;
    // The fallback of 1 avoids a division by zero. With a scale of 300, a default height of 300
    // and a reported height of 450, the zoom rises by 0.5.
    const float scale = data != nullptr && data->cameraHeight > 0.0f ? data->cameraHeight : 1.0f;
    view.setZoom(defaultZoom + (view.getHeightAboveGround() - defaultHeight) / scale);
}

CameraPath& CameraPath::instance()
{
    static CameraPath path;
    return path;
}

namespace {

// The path of the switch, loaded once; null without a switch or after a failed load.
const CameraPath* switchPath()
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr || data->cameraPathFile.empty())
        return nullptr;
    CameraPath& path = CameraPath::instance();
    // Only an untried path is loaded, so a failed file is not opened again on later frames.
    if (path.state() == CameraPath::LoadState::NotTried)
        path.load(data->cameraPathFile);
    return path.state() == CameraPath::LoadState::Loaded ? &path : nullptr;
}

} // namespace

void playCameraPath()
{
    const GlobalData* data = TheWritableGlobalData;
    // All of this is tested before switchPath, so playing does not load the file until a game, a
    // view and a terrain exist.
    if (data == nullptr || data->cameraPathFile.empty() ||
        CameraPath::instance().state() == CameraPath::LoadState::Failed || TheGameLogic == nullptr ||
        TheGameLogic->getGameMode() == GAME_NONE || TheTacticalView == nullptr || TheTerrainLogic == nullptr)
        return;
    if (const CameraPath* path = switchPath())
        path->apply(*TheTacticalView, TheGameLogic->getFrame());
}

// Needs no running game, so it may be the call that loads the file. On false, first and last are
// left as they were.
bool cameraPathFrameRange(uint32_t& first, uint32_t& last)
{
    const CameraPath* path = switchPath();
    return path != nullptr && path->frameRange(first, last);
}
