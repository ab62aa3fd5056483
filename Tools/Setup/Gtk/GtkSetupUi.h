#pragma once
// The setup window on screen with GTK 3: a window of fixed size whose controls sit at the pixel
// rectangles SetupWindow computes, GTK's dialogs for the boxes and the folder picker, and the copy
// thread's events delivered through GLib's idle queue. GTK is used on the main thread only.

#include "Tools/Setup/SetupUi.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GMainLoop GMainLoop;

namespace orvsetup {

// The name each control's widget carries, so that it can be found by name.
const char* setupControlName(SetupControl control);

class GtkSetupUi final : public SetupUi {
public:
    // GTK must have been set up (gtk_init_check) on this thread.
    GtkSetupUi();
    ~GtkSetupUi() override;
    GtkSetupUi(const GtkSetupUi&) = delete;
    GtkSetupUi& operator=(const GtkSetupUi&) = delete;

    double scale() const override;
    bool createWindow(const std::string& title, int clientWidth, int clientHeight,
                      const std::vector<SetupControlSpec>& controls, SetupUiHandler& handler) override;
    void showWindow() override;
    void destroyWindow() override;
    void runLoop() override;

    void setText(SetupControl control, const std::string& text) override;
    void setEnabled(SetupControl control, bool enabled) override;
    void setListEntries(SetupControl control, const std::vector<SetupListEntry>& entries, int selected) override;
    int selectedEntry(SetupControl control) const override;
    void setProgress(int position) override;
    void appendLogLine(const std::string& line) override;

    void showMessage(SetupMessageKind kind, const std::string& caption, const std::string& text,
                     const std::string& okLabel) override;
    bool askYesNo(const std::string& caption, const std::string& text, const std::string& yesLabel,
                  const std::string& noLabel) override;
    std::optional<std::filesystem::path> chooseFolder(const std::string& title, const std::string& acceptLabel,
                                                      const std::filesystem::path& startFolder) override;

    void post(SetupEvent event) override;

    // Where posted events go; shared with the events still queued, and emptied when the window ends.
    struct PostTarget {
        SetupUiHandler* handler = nullptr;
    };

private:
    GtkWidget* widget(SetupControl control) const { return m_widgets[static_cast<std::size_t>(control)]; }
    int runDialog(GtkWidget* dialog);
    void windowDestroyed();

    GtkWidget* m_window = nullptr;
    std::array<GtkWidget*, setupControlCount> m_widgets{};
    GtkWidget* m_logView = nullptr;
    std::array<unsigned long, 2> m_listChanged{}; // the "changed" handlers of the two lists
    SetupUiHandler* m_handler = nullptr;
    std::shared_ptr<PostTarget> m_postTarget = std::make_shared<PostTarget>();
    GMainLoop* m_loop = nullptr;
    bool m_destroyed = false;
};

// Window mode: sets up GTK on the process's display, then shows the setup window for `target` in the
// language of the process's environment and returns its exit code. Without a display it writes one
// line to standard error and returns 1.
int runWindowMode(const std::filesystem::path& target);

inline constexpr const char* noDisplayLine =
    "OrvaneEinrichtung: no display for the setup window; use --kopieren --ziel <folder> in a console\n";

} // namespace orvsetup
