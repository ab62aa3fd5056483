#pragma once
// Command bar schemes: one look of the command bar for one side at one reference resolution, read
// from the "ControlBarScheme" blocks of "Data\INI\Default\ControlBarScheme.ini" and
// "Data\INI\ControlBarScheme.ini". ControlBarSchemeManager keeps the schemes in file order and,
// while it exists, reads the blocks (installBlockReader). Images are mapped images (null when
// absent); positions are pixels of the scheme's reference resolution.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <memory>
#include <vector>

class INI;
class Image;
class Player;
class PlayerTemplate;

constexpr int MAX_CONTROL_BAR_SCHEME_IMAGE_LAYERS = 6;

// One image drawn behind (layers 3..5) or in front of (0..2) the command bar's windows.
struct ControlBarSchemeImage {
    ICoord2D position{0, 0};
    ICoord2D size{0, 0};
    const Image* image = nullptr;
    int32_t layer = 0; // 0..5; a value outside is stored as 0
};

// A sliding image part. Its part is owned by the layer list it is in.
struct ControlBarSchemeAnimation {
    enum Kind : int32_t { SLIDE_RIGHT = 0 };
    AsciiString name;
    int32_t animationKind = SLIDE_RIGHT;
    ControlBarSchemeImage* imagePart = nullptr;
    uint32_t duration = 0; // logic frames
    ICoord2D finalPos{0, 0};
    ICoord2D startPos{0, 0};
    int32_t currentFrame = 0;
};

struct ControlBarScheme {
    AsciiString name;
    ICoord2D screenCreationRes{0, 0};
    AsciiString side;
    const Image* queueButtonImage = nullptr;
    const Image* rightHUDImage = nullptr;
    Color buildUpClockColor = 0x64000000u;
    Color borderBuildColor = 0xFFFFFFu;
    Color borderActionColor = 0xFFFFFFu;
    Color borderUpgradeColor = 0xFFFFFFu;
    Color borderSystemColor = 0xFFFFFFu;
    Color commandBarBorderColor = 0;
    // Button images: enabled, highlighted, pushed, disabled.
    const Image* optionsButton[4] = {};
    const Image* idleWorkerButton[4] = {};
    const Image* buddyButton[4] = {};
    const Image* beaconButton[4] = {};
    const Image* genBarButtonIn = nullptr;
    const Image* genBarButtonOn = nullptr;
    // Toggle images: in, on, pushed.
    const Image* toggleButtonUp[3] = {};
    const Image* toggleButtonDown[3] = {};
    const Image* generalButton[4] = {};
    const Image* uAttackButton[3] = {}; // enabled, highlighted, pushed
    const Image* minMaxButton[3] = {};  // enabled, highlighted, pushed
    const Image* genArrow = nullptr;
    // Rectangles: upper left, lower right.
    ICoord2D moneyUL, moneyLR, minMaxUL, minMaxLR, generalUL, generalLR, uAttackUL, uAttackLR, optionsUL, optionsLR;
    ICoord2D workerUL, workerLR, chatUL, chatLR, beaconUL, beaconLR, powerBarUL, powerBarLR;
    const Image* expBarForegroundImage = nullptr;
    const Image* commandMarkerImage = nullptr;
    const Image* powerPurchaseImage = nullptr;
    std::vector<std::unique_ptr<ControlBarSchemeImage>> layers[MAX_CONTROL_BAR_SCHEME_IMAGE_LAYERS];
    std::vector<std::unique_ptr<ControlBarSchemeAnimation>> animations;

    // Clears what a second block of the same name does not keep: the layers and animations, the
    // resolution, the side, and every image except the general button, attack warning, toggle
    // button and arrow images. Colours and rectangles stay.
    void clearForRedefinition();

    // The 68 rows of a "ControlBarScheme" block over a ControlBarScheme.
    static const FieldParse* getFieldParse();

    // Gives the command bar (TheControlBar) and the windows of "ControlBar.wnd" this scheme's look:
    // the bar's images and colours, the fixed buttons' images and rectangles, the money, power and
    // toggle windows, the attack warning and the promotion window's background. Windows the layout
    // lacks are skipped. (ControlBarSchemes.cpp, client library.)
    void apply() const;
};

// The screen scale and left offset of a layout made for `reference` on the display (1 and 0 when
// either size is not positive or without a display).
struct ControlBarSchemeFit {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    static ControlBarSchemeFit forReference(const ICoord2D& reference);
};

class ControlBarSchemeManager {
public:
    // Installs itself as the reader of "ControlBarScheme" blocks.
    ControlBarSchemeManager();
    ~ControlBarSchemeManager();
    ControlBarSchemeManager(const ControlBarSchemeManager&) = delete;
    ControlBarSchemeManager& operator=(const ControlBarSchemeManager&) = delete;

    // The first scheme whose name equals `name` ignoring case; null when none.
    ControlBarScheme* findScheme(const AsciiString& name) const;
    const std::vector<std::unique_ptr<ControlBarScheme>>& getSchemes() const { return m_schemes; }

    // "ControlBarScheme <name>": a name read before reuses that scheme (cleared for redefinition);
    // a new name appends a scheme with the defaults; the block is read into it.
    void readControlBarSchemeBlock(INI& ini);

    // ---- The scheme in use (ControlBarSchemes.cpp, client library).
    // Binds the communicator popup, then chooses and applies the scheme of the player's side (an
    // empty side is "Observer"): the widest reference resolution of that side (the first on equal
    // widths), else "Default" (the scale and offset then stay). The scheme in use of exactly that
    // side is applied again.
    void chooseForPlayer(const Player* player);
    void chooseForTemplate(const PlayerTemplate* playerTemplate);
    // The choice for a side name (what both of the above run after their own steps).
    void chooseForSide(const AsciiString& side);
    // Once per client frame: the scheme's sliding parts move (each loops back to its start).
    void update();
    // The layers 5, 4, 3 (background) or 2, 1, 0 (foreground) of the scheme in use, each part from
    // position x scale + offset to (position + size) x scale + offset, offset = the manager's plus
    // `screenOffset`.
    void drawBackground(const ICoord2D& screenOffset) const;
    void drawForeground(const ICoord2D& screenOffset) const;
    // Asks the display to preload every scheme's queue button and right HUD textures.
    void preloadTextures() const;

    const ControlBarScheme* currentScheme() const { return m_current; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    ICoord2D offset() const { return m_offset; }

private:
    void drawLayers(int32_t first, int32_t last, const ICoord2D& screenOffset) const;

    std::vector<std::unique_ptr<ControlBarScheme>> m_schemes; // file order
    ControlBarScheme* m_current = nullptr;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    ICoord2D m_offset{0, 0};
};

// What the scheme in use gives the command bar (ControlBar.cpp reads it): its images and colours,
// where "ControlBar.wnd:BackgroundMarker" stood at the bar's init (the layers move with it), and
// whether a scheme was chosen since the bar's last reset.
struct ControlBarSchemeLooks {
    const Image* queueButtonImage = nullptr;
    const Image* rightHUDImage = nullptr;
    Color buildUpClockColor = 0x64000000u;
    Color borderBuildColor = 0xFFFFFFu;
    Color borderActionColor = 0xFFFFFFu;
    Color borderUpgradeColor = 0xFFFFFFu;
    Color borderSystemColor = 0xFFFFFFu;
    Color commandBarBorderColor = 0;
    const Image* toggleButtonUp[3] = {}; // in, on, pushed
    const Image* toggleButtonDown[3] = {};
    const Image* generalButtonEnable = nullptr;
    const Image* generalButtonHighlight = nullptr;
    ICoord2D backgroundMarkerPosition{0, 0};
    ICoord2D foregroundMarkerPosition{0, 0};
    bool chosen = false;
};
extern ControlBarSchemeLooks TheControlBarSchemeLooks;

// The scheme of the player's side through TheControlBarSchemeManager (nothing without one).
void applyControlBarSchemeForPlayer(const Player* player);

// The manager that reads the schemes (the client's definition stores hold it); the command bar
// draws and animates through it. Null while none exists.
extern ControlBarSchemeManager* TheControlBarSchemeManager;
