/*
 * Drives the real GTK setup window from within its own main loop, then checks what it shows, the
 * exit code it ends with and the files it leaves. A test hands runWindowMode a list of steps; a
 * timer runs them in order and repeats each until it returns true, while clicks and dialog answers
 * are queued separately through later. Helpers look widgets up by name among the visible windows
 * at the moment of use. The fixture points HOME and the Wine prefix into a temporary folder, and
 * main initialises GTK once for all tests.
 */
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/PrivateRuntimeFolder.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/Gtk/GtkSetupUi.h"
#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SetupWindow.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace setup_gtk_test {

namespace fs = std::filesystem;
using orvsetup::SetupControl;

// One step of a test's script: run from a timer of the window's loop until it returns true.
using Step = std::function<bool()>;

// The script and its progress, shared between runWindowMode and the timer callback. It lives on
// runWindowMode's stack, so the timer has to be removed before that function returns.
struct Driver {
    std::vector<Step> steps;
    // Index of the step being tried; it equals steps.size() once the script is through.
    std::size_t next = 0;
    // One limit for the whole script, not for a single step, on a clock that changes of the system
    // time do not move.
    std::chrono::steady_clock::time_point deadline;
};

// Timer callback; `data` is the Driver. Steps that succeed at once run within the same tick, and
// the first one that returns false ends the tick and is tried again on the next. GLib does not
// call a source again while its callback is still running, so a step must not open a modal box
// directly: the script would stand still behind it.
gboolean driveSteps(gpointer data)
{
    Driver& driver = *static_cast<Driver*>(data);
    // Checked before any step runs, so it catches both a step that keeps returning false and a
    // window still open after the last step.
    if (std::chrono::steady_clock::now() > driver.deadline) {
        ADD_FAILURE() << (driver.next < driver.steps.size() ? "a step never finished: " : "the window never ended: ")
                      << driver.next;
        std::_Exit(1); // a window or box that never ends cannot be closed from here
    }
    while (driver.next < driver.steps.size() && driver.steps[driver.next]())
        ++driver.next;
    // Stays until the window has ended, so that a window that never ends still fails.
    return G_SOURCE_CONTINUE;
}

// Runs `action` from the loop on its own, so that a box it opens runs while the steps go on.
void later(std::function<void()> action)
{
    // The function is moved to the heap because it runs after this call has returned. For the same
    // reason, whatever the action captures by reference must still exist when the loop gets to it.
    g_idle_add(
        [](gpointer data) {
            // Takes ownership back, so the function is deleted after its single run;
            // G_SOURCE_REMOVE keeps the loop from calling it with the freed pointer.
            const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
            (*run)();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(action)));
}

// Depth-first search that tests the widget itself before its children. Returns null when nothing
// below carries the name.
GtkWidget* findNamed(GtkWidget* widget, const char* name)
{
    if (std::string(gtk_widget_get_name(widget)) == name)
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = findNamed(GTK_WIDGET(child->data), name);
        // The list belongs to the caller but the widgets in it do not, so only the list is freed.
        g_list_free(children);
    }
    return found;
}

// The first visible toplevel that `accept` takes.
GtkWidget* findToplevel(const std::function<bool(GtkWidget*)>& accept)
{
    // The returned widgets are not referenced here. A caller may use the result only as long as
    // that window has not been destroyed.
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* window = toplevels; window && !found; window = window->next)
        if (gtk_widget_get_visible(GTK_WIDGET(window->data)) && accept(GTK_WIDGET(window->data)))
            found = GTK_WIDGET(window->data);
    g_list_free(toplevels);
    return found;
}

// Searches anew on each call, so no pointer goes stale between two windows. Yields null while no
// visible window holds the control; helpers that pass the result straight to GTK therefore belong
// after the windowLoaded step.
GtkWidget* control(SetupControl which)
{
    const char* name = orvsetup::setupControlName(which);
    GtkWidget* window = findToplevel([name](GtkWidget* window) { return findNamed(window, name) != nullptr; });
    return window ? findNamed(window, name) : nullptr;
}

// Recognised by its start button, so an open dialog is not mistaken for the setup window.
GtkWidget* mainWindow()
{
    GtkWidget* start = control(SetupControl::StartButton);
    return start ? gtk_widget_get_toplevel(start) : nullptr;
}

// True once the window is on the screen with its controls laid out.
bool windowLoaded()
{
    GtkWidget* start = control(SetupControl::StartButton);
    // Serves as the first step of the scripts: false simply means that the timer asks again.
    if (!start || !gtk_widget_get_mapped(start))
        return false;
    // Lays out what changed since the last frame, so that allocations and drawing are current.
    gtk_container_check_resize(GTK_CONTAINER(mainWindow()));
    // GTK 3 reports a width of 1 for a widget that has not been given its place yet, so a larger
    // one means the layout has happened.
    return gtk_widget_get_allocated_width(start) > 1;
}

// Reads labels and buttons. A control of another kind, or one that is not there, gives an empty
// text, since the type checks are false for null.
std::string text(SetupControl which)
{
    GtkWidget* widget = control(which);
    if (GTK_IS_LABEL(widget))
        return gtk_label_get_text(GTK_LABEL(widget));
    if (GTK_IS_BUTTON(widget))
        return gtk_button_get_label(GTK_BUTTON(widget));
    return {};
}

// Each entry of a list as it reads: its text, then its folder (the second column).
std::vector<std::string> entries(SetupControl list)
{
    std::vector<std::string> texts;
    // The model holds the entry's text in column 0 and its folder in column 1; both are read as
    // strings.
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(control(list)));
    GtkTreeIter row;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
        gchar* text = nullptr;
        gchar* folder = nullptr;
        // Strings come back as new copies that have to be freed, or as null for an unset column,
        // which is why null is mapped to an empty text below. The -1 ends the list of columns.
        gtk_tree_model_get(model, &row, 0, &text, 1, &folder, -1);
        texts.push_back(std::string(text ? text : "") + (folder ? folder : ""));
        g_free(text);
        g_free(folder);
    }
    return texts;
}

// How the list's two cells shorten their text: the entry's text not at all, its folder in the middle.
std::vector<PangoEllipsizeMode> cellEllipsizing(SetupControl list)
{
    // One mode per cell in packing order, so the first belongs to the text and the second to the
    // folder.
    std::vector<PangoEllipsizeMode> modes;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(control(list)));
    for (GList* cell = cells; cell; cell = cell->next) {
        PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
        g_object_get(cell->data, "ellipsize", &mode, nullptr);
        modes.push_back(mode);
    }
    g_list_free(cells);
    return modes;
}

std::string tooltip(SetupControl which)
{
    // GTK returns a copy to be freed, or null when there is no tooltip, which reads as an empty
    // text here.
    gchar* shown = gtk_widget_get_tooltip_text(control(which));
    std::string result = shown ? shown : "";
    g_free(shown);
    return result;
}

// The label of a box's button for `response`.
std::string buttonLabel(GtkWidget* box, GtkResponseType response)
{
    // A box without a button for this response, or a button without a text label, gives an empty
    // text, so the comparison fails instead of crashing.
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
    return button && GTK_IS_BUTTON(button) && gtk_button_get_label(GTK_BUTTON(button))
               ? gtk_button_get_label(GTK_BUTTON(button))
               : "";
}

// The first button below `widget` that reads `label`.
GtkWidget* findButton(GtkWidget* widget, const std::string& label)
{
    // The label is tested for null first, because a button may hold something other than text and
    // a std::string cannot be compared with a null pointer.
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
        label == gtk_button_get_label(GTK_BUTTON(widget)))
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = findButton(GTK_WIDGET(child->data), label);
        g_list_free(children);
    }
    return found;
}

// Finds a visible message box of the given type and ignores others. It returns null until the box
// is mapped, so a step can use the result as its waiting condition.
GtkWidget* openMessageBox(GtkMessageType type)
{
    GtkWidget* box = findToplevel([type](GtkWidget* window) {
        // The property is read only from message dialogs, because other windows do not have it and
        // GLib would warn.
        GtkMessageType shown = GTK_MESSAGE_OTHER;
        if (GTK_IS_MESSAGE_DIALOG(window))
            g_object_get(window, "message-type", &shown, nullptr);
        return GTK_IS_MESSAGE_DIALOG(window) && shown == type;
    });
    return box && gtk_widget_get_mapped(box) ? box : nullptr;
}

std::string logText()
{
    // The named control is the frame around the text view, so the view itself is its only child.
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(control(SetupControl::LogField)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // Returns an allocated copy of the whole log; FALSE leaves out text marked invisible.
    gchar* all = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = all;
    g_free(all);
    return result;
}

// Where a control sits in the window's client area.
orvsetup::SetupRect placeOf(SetupControl which)
{
    GtkWidget* widget = control(which);
    int x = 0, y = 0;
    // Coordinates are taken relative to the parent container, which makes them comparable with the
    // rectangles from setupControls.
    gtk_widget_translate_coordinates(widget, gtk_widget_get_parent(widget), 0, 0, &x, &y);
    return {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

// The window as GTK draws it, with `box` drawn centred over it when given, saved as `name` in the
// test's build folder. Drawn into an image rather than read back from the X server: the shared
// virtual screen may be smaller than the window.
void screenshot(const std::string& name, GtkWidget* box = nullptr)
{
    // Pending size changes are applied first; otherwise a text changed in the same step would be
    // drawn into its old allocation.
    GtkWidget* window = mainWindow();
    gtk_container_check_resize(GTK_CONTAINER(window));
    if (box)
        gtk_container_check_resize(GTK_CONTAINER(box));
    const int width = gtk_widget_get_allocated_width(window), height = gtk_widget_get_allocated_height(window);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    gtk_widget_draw(window, cr);
    if (box) {
        // Centres the box by shifting the origin: a box 200 wide over a window 600 wide starts at
        // 200. One larger than the window gets a negative offset and is cut at the image's edges.
        cairo_translate(cr, (width - gtk_widget_get_allocated_width(box)) / 2,
                        (height - gtk_widget_get_allocated_height(box)) / 2);
        gtk_widget_draw(box, cr);
    }
    // The drawing context goes first; the surface keeps its own reference and stays valid for the
    // file written next.
    cairo_destroy(cr);
    const fs::path file = fs::path(ORVANE_SETUP_SHOT_FOLDER) / name;
    // A picture that cannot be written fails the test, so the folder named by the build has to
    // exist and be writable.
    EXPECT_EQ(cairo_surface_write_to_png(image, file.c_str()), CAIRO_STATUS_SUCCESS) << file;
    cairo_surface_destroy(image);
    std::cout << "screenshot: " << file.string() << "\n";
}

void click(SetupControl button)
{
    // Queued instead of clicked directly, since the handler may open a dialog with a loop of its
    // own. The button is looked up when the action runs, and a step that calls this returns before
    // the click has happened.
    later([button] { gtk_button_clicked(GTK_BUTTON(control(button))); });
}

bool closeWindow()
{
    // Asks the window to close as its title bar button would, so the window's own closing logic
    // runs. Returning true lets the function stand in a script as a step.
    later([] { gtk_window_close(GTK_WINDOW(mainWindow())); });
    return true;
}

// The Escape key pressed on the window.
bool pressEscape()
{
    later([] {
        GtkWidget* window = mainWindow();
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        // The event owns a reference to its window and gdk_event_free releases it, so one has to
        // be added here. Without it the window would lose a reference it still needs.
        key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        key->key.keyval = GDK_KEY_Escape;
        key->key.time = GDK_CURRENT_TIME;
        // GTK expects a key event to name the keyboard it came from, and a hand-made event has
        // none until it is set.
        gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        // Delivered straight to the window, so the test does not depend on which window has the
        // keyboard focus on the shared display.
        gtk_widget_event(window, key);
        gdk_event_free(key);
    });
    return true;
}

// Gives each test its own home, Wine prefix and target folder. The variables are set for the whole
// process and not restored; SetUp sets them all again, so a language chosen by one test does not
// reach the next.
class SetupGtkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", m_home.path().c_str(), 1);
        setenv("WINEPREFIX", prefix().c_str(), 1);
        // Locale variables of the machine could otherwise pick the window's language, and the two
        // program folder variables could lead the detection outside the temporary home.
        for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(name);
        setenv("LANGUAGE", "en", 1);
        fs::create_directories(target());
    }

    std::string prefix() const { return m_home.path("pfx"); }
    fs::path target() const { return m_target; }
    fs::path expansionFolder() const
    {
        return m_home.path(".local/share/Steam/steamapps/common/Steelvane Valdors - Tidecrest");
    }

    // The base game in the prefix at C:\Games\<baseFolder>, named by the publisher's registry key,
    // and the expansion in the store's tree of the home folder.
    void writeInstallations(const std::string& baseFolder = "Valdors")
    {
        // Registry text escapes backslashes, so the value needs two for each one in the path; in a
        // C++ literal that makes four.
        std::string windowsFolder = "C:\\\\Games\\\\" + baseFolder;
        // Turns nested folders into the same escaped form: `v/Valdors` becomes `v\\Valdors`. The
        // inserted text has no slash, so searching on from `at` comes to an end.
        for (std::size_t at = 0; (at = windowsFolder.find('/', at)) != std::string::npos;)
            windowsFolder.replace(at, 1, "\\\\");
        Tests::writeWinePrefix(prefix(),
                               "[Software\\\\Wow6432Node\\\\NGX Games\\\\Valdors] 1\n\"Install Dir\"=\"" +
                                   windowsFolder + "\"\n",
                               "", m_home.path("z"));
        // The same folder as seen from Linux, with the slashes of `baseFolder` kept; it has to
        // agree with the registry value above for detection to find the game.
        m_baseFolder = prefix() + "/drive_c/Games/" + baseFolder;
        const std::string steam = m_home.path(".local/share/Steam");
        Tests::writeSteamTree(steam, std::vector<std::string>{steam}, "Steelvane Valdors - Tidecrest");
        // Fills both folders with the archives a copy reads, and keeps the releases that the tests
        // compare with the list entries.
        m_games = Tests::writeSetupCopyFixture(m_baseFolder, expansionFolder());
    }

    // Runs one window from opening to end and returns its exit code. The call blocks in the
    // window's loop, so all checks made while it is open have to be steps.
    int runWindowMode(std::vector<Step> steps)
    {
        Driver driver{std::move(steps), 0, std::chrono::steady_clock::now() + std::chrono::seconds(90)};
        // Has to be registered before the window runs, since control does not come back until it
        // has ended. Steps are tried every 20 milliseconds.
        const guint timer = g_timeout_add(20, driveSteps, &driver);
        const int exitCode = orvsetup::runWindowMode(target());
        // The timer still holds a pointer to the local driver and never removes itself, so it must
        // go before this function returns.
        g_source_remove(timer);
        // A window that closes early would otherwise skip the remaining checks without any
        // failure.
        EXPECT_EQ(driver.next, driver.steps.size()) << "the window ended before its script";
        return exitCode;
    }

    // Declared before m_target, whose initialiser calls it; members are built in the order of
    // declaration.
    Tests::TempFolder m_home;
    fs::path m_target = m_home.path("target");
    // Empty until writeInstallations has run, as are the details in m_games.
    std::string m_baseFolder;
    Tests::SetupCopyFixture m_games;
};

// The texts are addressed by position, so a reordering of the table changes the meaning of the
// indexes used below.
const orvsetup::SetupTexts& english = orvsetup::englishSetupTexts;

TEST_F(SetupGtkWindowTest, LoadedWindowShowsTheDetectedInstallations)
{
    writeInstallations();
    // Runs as a single step: its checks do not wait for anything and it returns true whether they
    // hold or not, so the window is still closed after a failure.
    const auto check = [this] {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(mainWindow())), std::string(english[0]).c_str());
        EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(mainWindow())));
        EXPECT_EQ(gtk_widget_get_allocated_width(mainWindow()), orvsetup::setupClientWidth);
        EXPECT_EQ(gtk_widget_get_allocated_height(mainWindow()), orvsetup::setupClientHeight);
        const std::pair<SetupControl, std::string> texts[] = {
            {SetupControl::Introduction, std::string(english[1])},
            {SetupControl::BaseLabel, "Valdors:"},
            {SetupControl::ExpansionLabel, "Tidecrest:"},
            {SetupControl::TargetLabel, std::string(english[3])},
            {SetupControl::TargetLine, target().string()},
            {SetupControl::BaseFolderButton, std::string(english[2])},
            {SetupControl::ExpansionFolderButton, std::string(english[2])},
            {SetupControl::StartButton, std::string(english[7])},
            {SetupControl::CloseButton, std::string(english[9])},
        };
        for (const auto& [which, shown] : texts)
            EXPECT_EQ(text(which), shown) << orvsetup::setupControlName(which);
        // The lists show resolved paths, so the expected ones are resolved in the same way.
        const std::string base = fs::weakly_canonical(m_baseFolder).string();
        const std::string expansion = fs::weakly_canonical(expansionFolder()).string();
        EXPECT_EQ(entries(SetupControl::BaseList),
                  std::vector<std::string>{"English  ·  " + m_games.base.release + "  ·  NGX app  ·  " + base});
        EXPECT_EQ(entries(SetupControl::ExpansionList),
                  std::vector<std::string>{"English  ·  " + m_games.expansion.release + "  ·  Steam  ·  " + expansion});
        // Only the folder is cut, and the whole folder is the list's tooltip.
        EXPECT_EQ(cellEllipsizing(SetupControl::BaseList),
                  (std::vector<PangoEllipsizeMode>{PANGO_ELLIPSIZE_NONE, PANGO_ELLIPSIZE_MIDDLE}));
        EXPECT_EQ(tooltip(SetupControl::BaseList), base);
        EXPECT_EQ(tooltip(SetupControl::ExpansionList), expansion);
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(control(SetupControl::BaseList))), 0);
        EXPECT_TRUE(gtk_widget_get_sensitive(control(SetupControl::StartButton)));
        // The start button is also the default widget, the one that Enter activates.
        EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(mainWindow())), control(SetupControl::StartButton));

        // At scale 1.0 the controls sit at their rectangles; a closed list is the folder button's height.
        const std::vector<orvsetup::SetupControlSpec> specs = orvsetup::setupControls(english, target(), 1.0);
        // Indexes the specifications by the control's enum value, which requires setupControls to
        // return them in the order of the enum.
        const auto rect = [&specs](SetupControl which) { return specs[static_cast<std::size_t>(which)].rect; };
        EXPECT_EQ(placeOf(SetupControl::Introduction), rect(SetupControl::Introduction));
        EXPECT_EQ(placeOf(SetupControl::StartButton), rect(SetupControl::StartButton));
        orvsetup::SetupRect closedList = rect(SetupControl::BaseList);
        closedList.height = rect(SetupControl::BaseFolderButton).height;
        EXPECT_EQ(placeOf(SetupControl::BaseList), closedList);

        // A drop-down list has no caption of its own, so assistive tools have to be given the text
        // of the label beside it.
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(control(SetupControl::BaseList))), "Valdors:");
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(control(SetupControl::ExpansionList))),
                     "Tidecrest:");
        screenshot("setup-window-en.png");
        return true;
    };
    // Closing the window without a copy ends with exit code 1.
    EXPECT_EQ(runWindowMode({windowLoaded, check, closeWindow}), 1);
}

TEST_F(SetupGtkWindowTest, LongFoldersGrowNoControlPastItsRectangle)
{
    // Two names of 130 characters instead of one of 260, because Linux file systems commonly limit
    // a single name to 255 bytes. The whole text has 130 + 1 + 130 + 8 = 269 characters.
    const std::string deep = std::string(130, 'v') + "/" + std::string(130, 'w') + "/Valdors";
    writeInstallations(deep);
    m_target = m_home.path(std::string(150, 't') + "/" + std::string(150, 'u'));
    fs::create_directories(m_target);
    // Guards the premise of the test: if the folders became shorter, the checks below would pass
    // without any text having to be cut.
    ASSERT_GE(m_baseFolder.size(), 300u);
    // Returns nothing because ASSERT macros need a void function. The step below wraps it and
    // returns true, so the window is closed even after a failed assertion.
    const auto check = [this] {
        ASSERT_EQ(entries(SetupControl::BaseList).size(), 1u);
        const std::vector<orvsetup::SetupControlSpec> specs = orvsetup::setupControls(english, target(), 1.0);
        for (const orvsetup::SetupControlSpec& spec : specs) {
            const orvsetup::SetupRect place = placeOf(spec.control);
            const char* name = orvsetup::setupControlName(spec.control);
            // The position has to match exactly, but a control may turn out smaller than its
            // rectangle; growing past it would cover a neighbour.
            EXPECT_EQ(place.x, spec.rect.x) << name;
            EXPECT_EQ(place.y, spec.rect.y) << name;
            EXPECT_LE(place.width, spec.rect.width) << name;
            EXPECT_LE(place.height, spec.rect.height) << name;
        }
        EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(control(SetupControl::TargetLine))), PANGO_ELLIPSIZE_MIDDLE);
    };
    EXPECT_EQ(runWindowMode({windowLoaded,
                             [&] {
                                 check();
                                 return true;
                             },
                             closeWindow}),
              1);
}

TEST_F(SetupGtkWindowTest, FolderPickerAddsTheChosenInstallation)
{
    writeInstallations();
    // Lies outside the places that detection looks at, so it can enter the list only through the
    // dialog.
    const fs::path third = m_home.path("More Games/Valdors Gold");
    orvsetup::writeSampleBaseInstallation(third, "german", false);
    // Found by one step and used by the next three. It dangles once the dialog is answered, so the
    // last check searches the windows again.
    GtkWidget* chooser = nullptr;
    const Step findChooser = [&chooser, this] {
        chooser = findToplevel([](GtkWidget* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window); });
        if (!chooser)
            return false;
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Choose the installation of Valdors");
        EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        EXPECT_TRUE(gtk_file_chooser_get_local_only(GTK_FILE_CHOOSER(chooser)));
        EXPECT_NE(findButton(chooser, "Choose folder"), nullptr) << "the accept button reads the window's own word";
        return true;
    };
    // It opens in the prefix's drive C (GTK fills in the folder a little after the dialog shows).
    int looks = 0;
    const Step opensInDriveC = [&chooser, &looks, this] {
        gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
        const fs::path shown = current ? current : "";
        g_free(current);
        // Gives GTK up to 99 further ticks, about two seconds at 20 milliseconds each. The 100th
        // empty look falls through and fails with a clear message, well before the 90 second
        // limit.
        if (shown.empty() && ++looks < 100)
            return false;
        std::error_code error;
        // Compares the folders themselves and not their spelling. With the error code an empty or
        // missing path counts as different and does not throw.
        EXPECT_TRUE(fs::equivalent(shown, fs::path(prefix()) / "drive_c", error)) << shown;
        return true;
    };
    const Step pickThird = [&chooser, &third] {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), third.c_str());
        return true;
    };
    // The chooser takes the folder a little later too: accepted only once it shows it.
    const Step acceptThird = [&chooser, &third] {
        gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
        const fs::path shown = current ? current : "";
        g_free(current);
        std::error_code error;
        // Answering too early would accept the previous folder. This wait has no counter of its
        // own and relies on the script's time limit.
        if (!fs::equivalent(shown, third, error))
            return false;
        // Copied into a local and captured by value, because the response is sent after this step
        // has returned.
        GtkWidget* box = chooser;
        later([box] { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT); });
        return true;
    };
    const Step listHoldsIt = [&third] {
        // Waits for the dialog to disappear, since the list is filled from its answer.
        if (findToplevel([](GtkWidget* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window); }))
            return false;
        const std::vector<std::string> base = entries(SetupControl::BaseList);
        EXPECT_EQ(base.size(), 2u);
        // The chosen folder is not just added but also selected, in place of the detected entry at
        // index 0.
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(control(SetupControl::BaseList))), 1);
        // The failed expectation above does not end the step, so the size is tested again before
        // base[1] is touched.
        if (base.size() == 2) {
            EXPECT_TRUE(base[1].starts_with("German  ·  ") && base[1].ends_with(third.string())) << base[1];
        }
        return true;
    };
    EXPECT_EQ(runWindowMode({windowLoaded,
                             [] {
                                 click(SetupControl::BaseFolderButton);
                                 return true;
                             },
                             findChooser, opensInDriveC, pickThird, acceptThird, listHoldsIt, closeWindow}),
              1);
}

TEST_F(SetupGtkWindowTest, CopyRunsToTheSuccessBox)
{
    writeInstallations();
    const Step start = [] {
        // The button can be insensitive for a while after the window appears, and clicking it then
        // would do nothing.
        if (!gtk_widget_get_sensitive(control(SetupControl::StartButton)))
            return false;
        click(SetupControl::StartButton);
        return true;
    };
    const Step successBox = [] {
        // Takes a message box of any type, so an error box fails at once on the type and text
        // below instead of running into the time limit.
        GtkWidget* box = findToplevel([](GtkWidget* window) { return GTK_IS_MESSAGE_DIALOG(window); });
        if (!box || !gtk_widget_get_mapped(box))
            return false;
        gchar* shown = nullptr;
        GtkMessageType type = GTK_MESSAGE_OTHER;
        g_object_get(box, "text", &shown, "message-type", &type, nullptr);
        EXPECT_EQ(std::string(shown ? shown : ""), english[10]);
        g_free(shown);
        EXPECT_EQ(type, GTK_MESSAGE_INFO);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), std::string(english[0]).c_str());
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), GTK_WINDOW(mainWindow()));
        EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(control(SetupControl::ProgressBar))), 1.0);
        screenshot("setup-done-en.png", box);
        // Queued, so that the step has finished before the box is destroyed; the picture above
        // needs it alive.
        later([box] { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK); });
        return true;
    };
    const Step logEnds = [] {
        if (findToplevel([](GtkWidget* window) { return GTK_IS_MESSAGE_DIALOG(window); }))
            return false;
        const std::string log = logText();
        std::vector<std::string> lines;
        // Splits at line breaks and keeps an empty last piece: "a\n" would give "a" and "". The
        // comparison with the last line below therefore also shows that the log does not end in a
        // line break.
        for (std::size_t from = 0, to; from <= log.size(); from = to + 1) {
            to = log.find('\n', from);
            if (to == std::string::npos)
                to = log.size();
            lines.push_back(log.substr(from, to - from));
        }
        EXPECT_GE(lines.size(), 3u) << log;
        if (lines.size() >= 3) {
            // Both are format texts with a %s. The start line is compared up to the placeholder
            // and the line after it from behind the placeholder, so the inserted values do not
            // matter.
            const std::string started(english[18]), copied(english[19]);
            EXPECT_TRUE(lines[lines.size() - 3].starts_with(started.substr(0, started.find("%s")))) << log;
            EXPECT_TRUE(lines[lines.size() - 2].ends_with(copied.substr(copied.find("%s") + 2))) << log;
            EXPECT_EQ(lines.back(), english[10]) << log;
        }
        // The button reads english[8] while a copy runs and must have returned to its closing text
        // by now.
        EXPECT_EQ(text(SetupControl::CloseButton), english[9]);
        return true;
    };
    // Exit code 0 stands for a finished copy, even though the window is closed in the same way as
    // in the other tests.
    EXPECT_EQ(runWindowMode({windowLoaded, start, successBox, logEnds, closeWindow}), 0);
    EXPECT_TRUE(fs::exists(target() / "Valdors" / orvsetup::dataManifestName));
    EXPECT_TRUE(fs::exists(target() / "Tidecrest" / orvsetup::dataManifestName));
}

TEST_F(SetupGtkWindowTest, GermanEnvironmentGivesGermanTexts)
{
    writeInstallations();
    // Replaces the "en" from SetUp and has to come before the window is created, as the texts
    // shown depend on it.
    setenv("LANGUAGE", "de", 1);
    const Step check = [] {
        EXPECT_EQ(text(SetupControl::StartButton), "Einrichten");
        EXPECT_EQ(text(SetupControl::CloseButton), "Schließen");
        EXPECT_NE(text(SetupControl::Introduction).find("unverändert"), std::string::npos);
        EXPECT_EQ(text(SetupControl::BaseFolderButton), "Ordner wählen…");
        screenshot("setup-window-de.png");
        return true;
    };
    // Escape in an idle window ends it as the close button does.
    EXPECT_EQ(runWindowMode({windowLoaded, check, pressEscape}), 1);
}

// The question box's buttons are the setup's own words in either language, whatever GTK's locale.
TEST_F(SetupGtkWindowTest, TheQuestionBoxAnswersInTheWindowsLanguage)
{
    writeInstallations();
    // An expansion of no known release.
    fs::remove_all(expansionFolder());
    // The names mark the folder as an expansion, while files of one byte fit no known release.
    // That is what makes the start button ask first.
    orvsetup::writeSizedFile(expansionFolder() / "INITQ.big", 1);
    orvsetup::writeSizedFile(expansionFolder() / "Y3DTQ.big", 1);
    const struct {
        const char* language;
        const char* yes;
        const char* no;
        const char* shot; // null: none
    } cases[] = {{"en", "Yes", "No", nullptr}, {"de", "Ja", "Nein", "setup-question-de.png"}};
    // Opens two windows one after the other in the same process, so the language must be
    // determined anew for each and not remembered from the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        setenv("LANGUAGE", c.language, 1);
        const Step start = [] {
            if (!gtk_widget_get_sensitive(control(SetupControl::StartButton)))
                return false;
            click(SetupControl::StartButton);
            return true;
        };
        // Capturing `c` by reference is fine here, because the window has ended before the loop
        // moves to the next case.
        const Step answer = [&c] {
            GtkWidget* box = openMessageBox(GTK_MESSAGE_QUESTION);
            if (!box)
                return false;
            EXPECT_EQ(buttonLabel(box, GTK_RESPONSE_YES), c.yes);
            EXPECT_EQ(buttonLabel(box, GTK_RESPONSE_NO), c.no);
            if (c.shot)
                screenshot(c.shot, box);
            // Answering No has to lead back to the idle window, which the next step verifies.
            later([box] { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_NO); });
            return true;
        };
        const Step unchanged = [] {
            if (openMessageBox(GTK_MESSAGE_QUESTION))
                return false;
            EXPECT_TRUE(gtk_widget_get_sensitive(control(SetupControl::StartButton))) << "no copy started";
            return true;
        };
        // A declined question counts as no copy, so the code is the same 1 as for a window closed
        // untouched.
        EXPECT_EQ(runWindowMode({windowLoaded, start, answer, unchanged, closeWindow}), 1);
    }
}

TEST_F(SetupGtkWindowTest, CancellingACopyShowsTheCancelledState)
{
    writeInstallations();
    // Both clicks sit in one queued action and not in two steps, so no timer interval passes
    // between them in which a small copy could finish.
    const Step startAndCancel = [] {
        if (!gtk_widget_get_sensitive(control(SetupControl::StartButton)))
            return false;
        // Cancel is pressed as soon as the copy runs, before its first file is through.
        later([] {
            gtk_button_clicked(GTK_BUTTON(control(SetupControl::StartButton)));
            // Seeing the cancel text shows that the copy is running, and so that the next click
            // cancels instead of closing the window.
            EXPECT_EQ(text(SetupControl::CloseButton), english[8]);
            gtk_button_clicked(GTK_BUTTON(control(SetupControl::CloseButton)));
        });
        return true;
    };
    const Step cancelled = [] {
        // Cancelling is not instant. The step waits until the cancellation text is the last thing
        // in the log before it looks at the buttons.
        if (!logText().ends_with(std::string(english[12])))
            return false;
        EXPECT_EQ(text(SetupControl::CloseButton), english[9]);
        EXPECT_TRUE(gtk_widget_get_sensitive(control(SetupControl::StartButton)));
        EXPECT_EQ(openMessageBox(GTK_MESSAGE_INFO), nullptr) << "no success box";
        screenshot("setup-cancelled-en.png");
        return true;
    };
    // A cancelled copy has its own exit code 2, apart from 0 for success and 1 for no copy at all,
    // and closing the window later does not change it.
    EXPECT_EQ(runWindowMode({windowLoaded, startAndCancel, cancelled, closeWindow}), 2);
    // The manifest must not appear for a game whose copy was cut short, since its presence is what
    // the success test checks.
    EXPECT_FALSE(fs::exists(target() / "Tidecrest" / orvsetup::dataManifestName));
}

TEST_F(SetupGtkWindowTest, WithoutADisplayTheProgramSaysSoAndEnds)
{
    // Runs the real program as a child, because GTK in this process is already connected to a
    // display.
    Tests::ChildRun child;
    child.program = ORVANE_SETUP_PROGRAM;
    // Both variables are covered, because GTK tries Wayland as well as X11 and could still find a
    // display through the one left over.
    child.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    child.outputFile = m_home.path("out.txt");
    child.errorFile = m_home.path("error.txt");
    const Tests::ChildResult result = Tests::runChild(child);
    EXPECT_EQ(result.exitCode, 1);
    // The whole error output is compared, so an additional warning from GTK would fail the test as
    // well.
    EXPECT_EQ(result.error, orvsetup::noDisplayLine);
    EXPECT_EQ(result.output, "");
}

} // namespace setup_gtk_test

// A main of its own is needed because GTK must be initialised before any test runs. The
// environment has to be complete before that call, as GTK and GLib read it while starting up.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GTK on the virtual display, with no accessibility bus, settings kept in memory and a runtime
    // folder of its own; a critical message of GTK ends the run. The no-display test runs its own process.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    GpuTest::Use_Private_Runtime_Folder();
    // This also covers mistakes in the helpers: a GTK function given a null widget logs a critical
    // message, which then ends the whole process and not just the current test.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    // The checking form reports a missing display by its result, whereas gtk_init would end the
    // program itself.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "no display for the GTK tests\n";
        // No display counts as a failed run, so the tests cannot be skipped unnoticed.
        return 1;
    }
    return RUN_ALL_TESTS();
}
