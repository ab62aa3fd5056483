/*
 * Builds the setup window's GTK 3 widgets from a list of control specifications and turns GTK
 * signals into calls on one SetupUiHandler. createWindow makes the widgets once and files them by
 * control; the setters look them up there and do nothing when a widget is absent, so they stay
 * harmless after the window is gone. runLoop blocks until the window is destroyed, and
 * windowDestroyed is where that news arrives, however the destruction began. Events passed to post
 * travel through GLib's idle queue and reach the handler from the main loop, through a shared
 * target whose handler is cleared once the window has ended.
 */
#include "Tools/Setup/Gtk/GtkSetupUi.h"

#include "Platform/Os/WineRegistry.h"
#include "Tools/Setup/SetupWindow.h"
#include "Tools/Setup/SetupWindowText.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <utility>

namespace orvsetup {

namespace {

// Indexed by the enumerator's value in setupControlName, so an entry's place is what ties it to a
// control. A new control needs its name at the same place: a missing entry would compile and leave
// a null pointer at the end.
constexpr const char* setupControlNames[setupControlCount] = {
    "Introduction",          "BaseLabel",   "BaseList",   "BaseFolderButton", "ExpansionLabel", "ExpansionList",
    "ExpansionFolderButton", "TargetLabel", "TargetLine", "SizeLine",         "ProgressBar",    "LogField",
    "StartButton",           "CloseButton",
};

// The columns of a drop-down list's entries.
enum : int { listTextColumn, listFolderColumn, listColumnCount };

// The list's tooltip: the whole folder of its selected entry.
void showSelectedFolder(GtkWidget* list)
{
    // Stays unset when no entry is active; it is read only after gtk_combo_box_get_active_iter has
    // filled it.
    GtkTreeIter row;
    gchar* folder = nullptr;
    if (gtk_combo_box_get_active_iter(GTK_COMBO_BOX(list), &row))
        gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(list)), &row, listFolderColumn, &folder, -1);
    // A null text removes the tooltip, so a list without a selection, or an entry with an empty
    // folder, shows none.
    gtk_widget_set_tooltip_text(list, folder != nullptr && *folder != '\0' ? folder : nullptr);
    // gtk_tree_model_get hands out a copy of a string column, which the caller frees; g_free
    // accepts the null of an empty selection.
    g_free(folder);
}

// A dialog button for each (label, response) pair, in order.
void addDialogButtons(GtkWidget* dialog, std::initializer_list<std::pair<const std::string*, GtkResponseType>> buttons)
{
    // The pairs hold pointers to spare copying the labels, so the strings must live until the call
    // returns.
    for (const auto& [label, response] : buttons)
        gtk_dialog_add_button(GTK_DIALOG(dialog), label->c_str(), response);
}

// The height of a closed drop-down list in 96-dpi units: a list's rectangle is as tall as its open
// list, the closed box as tall as the folder button beside it.
constexpr int closedListUnits = 26;

// Buttons and lists as tall as their rectangles: the theme's minimum heights and paddings are made
// for roomier layouts than the window's fixed one.
constexpr const char* setupGtkCss = "button { min-height: 0; padding: 2px 4px; }\n"
                                    "combobox button { padding-top: 1px; padding-bottom: 1px; }";

// The client area: a GtkFixed exactly as large as the window's client size. A plain GtkFixed asks for
// the room its children ask for on their own, and a wrapping label alone asks for the height of its
// narrowest layout; the controls' rectangles already say where everything goes.
struct SetupClientArea {
    // Must stay the first member: GObject treats a pointer to this structure as a pointer to its
    // parent.
    GtkFixed parent;
};
struct SetupClientAreaClass {
    // First for the same reason as in the instance structure; the class initialiser casts to
    // GtkWidgetClass through it.
    GtkFixedClass parentClass;
};
// Generates setup_client_area_get_type and expects functions named setup_client_area_init and
// setup_client_area_class_init, which is why these keep GLib's spelling.
G_DEFINE_TYPE(SetupClientArea, setup_client_area, GTK_TYPE_FIXED)

void setupClientAreaWidth(GtkWidget* widget, gint* minimum, gint* natural)
{
    gint width = 0;
    // GTK reports -1 for a size that was never requested; the maximum below turns that into 0,
    // since a preferred size may not be negative.
    gtk_widget_get_size_request(widget, &width, nullptr);
    *minimum = *natural = std::max(width, 0);
}

void setupClientAreaHeight(GtkWidget* widget, gint* minimum, gint* natural)
{
    gint height = 0;
    gtk_widget_get_size_request(widget, nullptr, &height);
    *minimum = *natural = std::max(height, 0);
}

// Replaces GtkFixed's own measuring, so the children's wishes no longer influence the size.
// Placing the children remains GtkFixed's work.
void setup_client_area_class_init(SetupClientAreaClass* area)
{
    GTK_WIDGET_CLASS(area)->get_preferred_width = setupClientAreaWidth;
    GTK_WIDGET_CLASS(area)->get_preferred_height = setupClientAreaHeight;
}

void setup_client_area_init(SetupClientArea*) {}

// One posted event on its way through the idle queue. Sharing the target keeps it alive after the
// GtkSetupUi is gone, so a late delivery can still look whether there is a handler.
struct QueuedSetupEvent {
    std::shared_ptr<GtkSetupUi::PostTarget> target;
    SetupEvent event;
};

// Runs once per event in the main loop and takes ownership of the queued data.
gboolean deliverSetupEvent(gpointer data)
{
    const std::unique_ptr<QueuedSetupEvent> queued(static_cast<QueuedSetupEvent*>(data));
    // A null handler means that the window has ended; the event is then dropped.
    if (queued->target->handler)
        queued->target->handler->event(queued->event);
    // Must not ask to be called again: the data is freed on leaving this function.
    return G_SOURCE_REMOVE;
}

// The data of one signal connection, owned by that connection. The handler is merely pointed to
// and must outlive the widget.
struct CommandBinding {
    SetupUiHandler* handler;
    int id;
};

// Serves both "changed" and "clicked", since both signals pass just the widget and the user data.
void onSetupCommand(GtkWidget*, gpointer data)
{
    const CommandBinding* binding = static_cast<const CommandBinding*>(data);
    binding->handler->command(binding->id);
}

// GLib calls this when the connection's closure ends, on disconnecting or with the widget, so
// nobody else may delete the binding.
void freeCommandBinding(gpointer data, GClosure*)
{
    delete static_cast<CommandBinding*>(data);
}

// Sends the signal to the handler as command `id`. `handlerId` may be null; when given, it
// receives the connection's number, with which the signal can be blocked later.
void connectCommand(GtkWidget* widget, const char* signal, SetupUiHandler& handler, int id, gulong* handlerId)
{
    const gulong connected =
        g_signal_connect_data(widget, signal, G_CALLBACK(onSetupCommand), new CommandBinding{&handler, id},
                              freeCommandBinding, GConnectFlags{});
    if (handlerId)
        *handlerId = connected;
}

// Connected to the window itself, so it sees a key before the window passes it to the focused
// widget. FALSE lets other keys go on to their usual use, such as Tab and Enter.
gboolean onSetupKey(GtkWidget*, GdkEventKey* key, gpointer data)
{
    if (key->keyval != GDK_KEY_Escape)
        return FALSE;
    static_cast<SetupUiHandler*>(data)->command(setupEscapeCommand);
    return TRUE;
}

gboolean onSetupCloseBox(GtkWidget*, GdkEvent*, gpointer data)
{
    // The window stays; the logic ends it when it may.
    static_cast<SetupUiHandler*>(data)->closeBox();
    // TRUE stops GTK's default answer to the close box, which would destroy the window.
    return TRUE;
}

// A provider added to a widget's style context styles that widget alone, not its children, hence
// the descent. gtk_container_forall also visits internal children, such as the button inside a
// drop-down list, which gtk_container_foreach would pass over.
void applySetupCss(GtkWidget* widget, GtkCssProvider* css)
{
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer provider) { applySetupCss(child, static_cast<GtkCssProvider*>(provider)); },
            css);
}

// Makes the bare widget for one specification; name, size, signals and place follow in
// createWindow. `logView` is written for the log field alone, where the returned widget is the
// scroller and the text view sits inside it.
GtkWidget* makeSetupWidget(const SetupControlSpec& spec, GtkWidget** logView)
{
    switch (spec.kind) {
    case SetupControlKind::Label:
    case SetupControlKind::PathLabel: {
        GtkWidget* label = gtk_label_new(spec.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        // The introduction wraps over several lines; the other labels keep to one line and are
        // shortened with an ellipsis.
        if (spec.control == SetupControl::Introduction) {
            gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
            // Wrapping asks for no width of its own: the rectangle gives it.
            gtk_label_set_width_chars(GTK_LABEL(label), 1);
            gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
        } else {
            // Cutting a path in its middle keeps both its beginning and its last folder readable.
            gtk_label_set_ellipsize(GTK_LABEL(label), spec.kind == SetupControlKind::PathLabel ? PANGO_ELLIPSIZE_MIDDLE
                                                                                               : PANGO_ELLIPSIZE_END);
        }
        return label;
    }
    case SetupControlKind::DropDownList: {
        // Two columns: the entry's text, shown whole, and its folder, which alone is cut in its middle.
        GtkListStore* store = gtk_list_store_new(listColumnCount, G_TYPE_STRING, G_TYPE_STRING);
        GtkWidget* list = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
        // The list holds its own reference to the store, so the one from creation is given up; the
        // store then lives as long as the list uses it.
        g_object_unref(store);
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        // Packed without expanding, while the folder's cell expands: the text takes the width it
        // needs and the folder gets the rest.
        gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(list), text, FALSE);
        gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(list), text, "text", listTextColumn);
        GtkCellRenderer* folder = gtk_cell_renderer_text_new();
        g_object_set(folder, "ellipsize", PANGO_ELLIPSIZE_MIDDLE, nullptr);
        gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(list), folder, TRUE);
        gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(list), folder, "text", listFolderColumn);
        return list;
    }
    case SetupControlKind::Button: {
        GtkWidget* button = gtk_button_new_with_label(spec.text.c_str());
        if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button)); label && GTK_IS_LABEL(label))
            gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        return button;
    }
    case SetupControlKind::ProgressBar: return gtk_progress_bar_new();
    case SetupControlKind::LogField: {
        GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
        // No horizontal scrolling, as the view wraps its lines; the vertical bar appears when the
        // text outgrows the field.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        GtkWidget* view = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
        // Set on the view here because createWindow applies a control's tab stop to the outer
        // scroller, not to its child.
        gtk_widget_set_can_focus(view, FALSE);
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 3);
        gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 3);
        gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 2);
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        // FALSE gives the mark right gravity: text inserted at its place goes before it, so it
        // stays at the end. With "a" in the log it stands at offset 1, and after "\nb" is appended
        // at 3. appendLogLine finds it by this name.
        gtk_text_buffer_create_mark(buffer, "log-end", &end, FALSE);
        gtk_container_add(GTK_CONTAINER(scrolled), view);
        *logView = view;
        return scrolled;
    }
    }
    return nullptr;
}

// The label names the control for assistive technology.
void labelSetupControl(GtkWidget* label, GtkWidget* control)
{
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), control);
    atk_object_set_name(gtk_widget_get_accessible(control), gtk_label_get_text(GTK_LABEL(label)));
}

} // namespace

// Also the GTK name of the widget made for the control. The value is not range-checked.
const char* setupControlName(SetupControl control)
{
    return setupControlNames[static_cast<std::size_t>(control)];
}

GtkSetupUi::GtkSetupUi() = default;

GtkSetupUi::~GtkSetupUi()
{
    // Cleared before anything else, since queued events share the target and may be delivered
    // after this object is gone.
    m_postTarget->handler = nullptr;
    if (m_window && !m_destroyed)
        gtk_widget_destroy(m_window);
}

// Screen resolution relative to 96 dpi: 120 dpi gives 1.25. GDK answers -1 when no resolution is
// set, which counts as 1.0.
double GtkSetupUi::scale() const
{
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    return resolution > 0 ? resolution / 96.0 : 1.0;
}

// Works once per object: m_window keeps its value after destruction, so a second call returns
// false even then. `handler` is kept by pointer in the signal connections and must outlive the
// window. The window itself stays hidden until showWindow.
bool GtkSetupUi::createWindow(const std::string& title, int clientWidth, int clientHeight,
                              const std::vector<SetupControlSpec>& controls, SetupUiHandler& handler)
{
    if (m_window)
        return false;
    m_handler = &handler;
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
    // A window that cannot be resized takes the size its content asks for, here exactly the client
    // area's requested size.
    gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
    GtkWidget* fixed = GTK_WIDGET(g_object_new(setup_client_area_get_type(), nullptr));
    gtk_widget_set_size_request(fixed, clientWidth, clientHeight);
    gtk_container_add(GTK_CONTAINER(m_window), fixed);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, setupGtkCss, -1, nullptr);
    const int closedListHeight = scaledSetupPixels(closedListUnits, scale());
    for (const SetupControlSpec& spec : controls) {
        GtkWidget* made = makeSetupWidget(spec, &m_logView);
        gtk_widget_set_name(made, setupControlName(spec.control));
        int height = spec.rect.height;
        if (spec.kind == SetupControlKind::DropDownList) {
            // The smaller of the two heights: with a closed height of 26, a rectangle of 200
            // becomes 26 and one of 20 stays 20.
            height = std::min(height, closedListHeight);
            // Slot 0 belongs to the base list and slot 1 to the other; setListEntries must choose
            // by the same rule.
            const std::size_t list = spec.control == SetupControl::BaseList ? 0 : 1;
            // Just this connection is remembered for blocking. The tooltip's connection below
            // stays active when the program changes the selection.
            connectCommand(made, "changed", handler, spec.id, &m_listChanged[list]);
            g_signal_connect(made, "changed",
                             G_CALLBACK(+[](GtkWidget* changed, gpointer) { showSelectedFolder(changed); }), nullptr);
        } else if (spec.kind == SetupControlKind::Button) {
            connectCommand(made, "clicked", handler, spec.id, nullptr);
        }
        if (!spec.tabStop)
            gtk_widget_set_can_focus(made, FALSE);
        if (spec.defaultButton) {
            // GTK accepts a widget as the window's default only when it can be one, so this comes
            // first.
            gtk_widget_set_can_default(made, TRUE);
            gtk_window_set_default(GTK_WINDOW(m_window), made);
        }
        gtk_widget_set_size_request(made, spec.rect.width, height);
        // Comes after the widget is complete, as it reaches only the children that exist by now.
        applySetupCss(made, css);
        gtk_fixed_put(GTK_FIXED(fixed), made, spec.rect.x, spec.rect.y);
        m_widgets[static_cast<std::size_t>(spec.control)] = made;
    }
    // The style contexts hold their own references to the provider.
    g_object_unref(css);
    // A separate pass after the loop, because a label may be listed before or after its control,
    // and either may be absent.
    for (const auto& [label, control] : {std::pair{SetupControl::BaseLabel, SetupControl::BaseList},
                                         std::pair{SetupControl::ExpansionLabel, SetupControl::ExpansionList},
                                         std::pair{SetupControl::TargetLabel, SetupControl::TargetLine}})
        if (widget(label) && widget(control))
            labelSetupControl(widget(label), widget(control));

    g_signal_connect(m_window, "key-press-event", G_CALLBACK(onSetupKey), &handler);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(onSetupCloseBox), &handler);
    // Swapped, so that the callback receives this object as its first argument. It fires whether
    // the window ends through destroyWindow, the destructor or GTK itself.
    g_signal_connect_swapped(m_window, "destroy", G_CALLBACK(+[](GtkSetupUi* ui) { ui->windowDestroyed(); }), this);
    // Shows the client area and its children, but not the window around them.
    gtk_widget_show_all(fixed);
    // From here on delivered events reach the handler.
    m_postTarget->handler = &handler;
    return true;
}

void GtkSetupUi::showWindow()
{
    if (m_window && !m_destroyed)
        gtk_widget_show(m_window);
}

// Ends runLoop as well, through the "destroy" signal and windowDestroyed. Calling it again does
// nothing.
void GtkSetupUi::destroyWindow()
{
    if (m_window && !m_destroyed)
        gtk_widget_destroy(m_window);
}

// GTK is about to free the widgets, so the pointers to them are dropped; later setters then find
// nothing to change. m_window is kept, and m_destroyed tells that it may no longer be used.
void GtkSetupUi::windowDestroyed()
{
    m_destroyed = true;
    m_postTarget->handler = nullptr;
    m_widgets = {};
    m_logView = nullptr;
    if (m_loop)
        g_main_loop_quit(m_loop);
}

// Returns at once when there is no window, since nothing would be left to end the loop.
void GtkSetupUi::runLoop()
{
    if (!m_window || m_destroyed)
        return;
    m_loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_loop);
    g_main_loop_unref(m_loop);
    // Tells windowDestroyed that no loop is running; it would otherwise quit one that was already
    // released.
    m_loop = nullptr;
}

// Affects labels and buttons; for a control of another kind the text is ignored.
void GtkSetupUi::setText(SetupControl control, const std::string& text)
{
    GtkWidget* target = widget(control);
    if (!target)
        return;
    if (GTK_IS_LABEL(target))
        gtk_label_set_text(GTK_LABEL(target), text.c_str());
    else if (GTK_IS_BUTTON(target))
        gtk_button_set_label(GTK_BUTTON(target), text.c_str());
}

void GtkSetupUi::setEnabled(SetupControl control, bool enabled)
{
    if (GtkWidget* target = widget(control))
        gtk_widget_set_sensitive(target, enabled);
}

// Replaces the whole list. `selected` counts from 0, and a value outside the entries selects
// nothing: with three entries, 2 picks the last, while 3 and -1 both leave the list without a
// selection.
void GtkSetupUi::setListEntries(SetupControl control, const std::vector<SetupListEntry>& entries, int selected)
{
    GtkWidget* list = widget(control);
    if (!list || !GTK_IS_COMBO_BOX(list))
        return;
    // A selection the program makes is no change of the user's: the handler waits meanwhile.
    const gulong changed = m_listChanged[control == SetupControl::BaseList ? 0 : 1];
    g_signal_handler_block(list, changed);
    GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(list)));
    gtk_list_store_clear(store);
    // Position -1 appends, so rows keep the order of `entries` and a row number is an index into
    // it. The store copies the strings.
    for (const SetupListEntry& entry : entries)
        gtk_list_store_insert_with_values(store, nullptr, -1, listTextColumn, entry.text.c_str(), listFolderColumn,
                                          entry.folder.c_str(), -1);
    gtk_combo_box_set_active(GTK_COMBO_BOX(list),
                             selected >= 0 && static_cast<std::size_t>(selected) < entries.size() ? selected : -1);
    g_signal_handler_unblock(list, changed);
    // Called directly because "changed" need not fire, for instance when an empty list stays
    // without a selection.
    showSelectedFolder(list);
}

// The entry's index, or -1 both for no selection and for a control that is not a list.
int GtkSetupUi::selectedEntry(SetupControl control) const
{
    GtkWidget* list = widget(control);
    return list && GTK_IS_COMBO_BOX(list) ? gtk_combo_box_get_active(GTK_COMBO_BOX(list)) : -1;
}

// `position` runs from 0 to 1000: 250 fills a quarter, and values outside the range are held at
// its ends.
void GtkSetupUi::setProgress(int position)
{
    if (GtkWidget* bar = widget(SetupControl::ProgressBar))
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), std::clamp(position, 0, 1000) / 1000.0);
}

void GtkSetupUi::appendLogLine(const std::string& line)
{
    if (!m_logView)
        return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_logView));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // The line break goes before each later line instead of after each line, so the log does not
    // end in an empty row: "a" and then "b" give "a\nb".
    if (gtk_text_buffer_get_char_count(buffer) > 0)
        gtk_text_buffer_insert(buffer, &end, "\n", 1);
    // The insertion above moved `end` behind the break, so it is still valid here. The length is
    // given in bytes, and GTK expects UTF-8.
    gtk_text_buffer_insert(buffer, &end, line.data(), static_cast<gint>(line.size()));
    // Scrolling to a mark also works while the new line's height is not yet computed, as GTK then
    // finishes the scroll later; with an iterator it could stop short.
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(m_logView), gtk_text_buffer_get_mark(buffer, "log-end"), 0.0, FALSE, 0.0,
                                 1.0);
}

// Blocks in a nested main loop, so posted events still reach the handler while the dialog is open.
// Takes over the dialog and destroys it.
int GtkSetupUi::runDialog(GtkWidget* dialog)
{
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

void GtkSetupUi::showMessage(SetupMessageKind kind, const std::string& caption, const std::string& text,
                             const std::string& okLabel)
{
    // After destruction m_window points to a dead widget, so the dialog then gets no parent. The
    // text goes through "%s" so that a percent sign in it is shown as it is.
    GtkWidget* dialog = gtk_message_dialog_new(
        m_destroyed ? nullptr : GTK_WINDOW(m_window), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        kind == SetupMessageKind::Warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
        text.c_str());
    addDialogButtons(dialog, {{&okLabel, GTK_RESPONSE_OK}});
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    runDialog(dialog);
}

bool GtkSetupUi::askYesNo(const std::string& caption, const std::string& text, const std::string& yesLabel,
                          const std::string& noLabel)
{
    GtkWidget* dialog = gtk_message_dialog_new(m_destroyed ? nullptr : GTK_WINDOW(m_window),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
    // The order GTK gives its own yes/no buttons: no, then yes.
    addDialogButtons(dialog, {{&noLabel, GTK_RESPONSE_NO}, {&yesLabel, GTK_RESPONSE_YES}});
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    // Closing the dialog without pressing a button yields another response and so counts as no.
    return runDialog(dialog) == GTK_RESPONSE_YES;
}

// Gives the chosen folder, or no value when the user cancels or GTK has no local file name for the
// choice. The null label leaves the cancel button to GTK.
std::optional<std::filesystem::path> GtkSetupUi::chooseFolder(const std::string& title, const std::string& acceptLabel,
                                                              const std::filesystem::path& startFolder)
{
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title.c_str(), m_destroyed ? nullptr : GTK_WINDOW(m_window),
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, acceptLabel.c_str(), nullptr);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    // Without a start folder GTK opens on its list of recent files, empty for a folder picker.
    if (!startFolder.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), startFolder.c_str());
    std::optional<std::filesystem::path> folder;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // The file name as the system's bytes, unconverted.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            folder = std::filesystem::path(std::string(name));
            g_free(name);
        }
    }
    // A native chooser is a plain object and not a widget, so it is released by its reference
    // instead of through runDialog.
    g_object_unref(chooser);
    return folder;
}

// May be called from another thread, as g_idle_add is thread-safe; the handler is called later, in
// the thread that runs the main loop. Ownership of the queued event passes to deliverSetupEvent.
void GtkSetupUi::post(SetupEvent event)
{
    // GLib's idle queue keeps every callback until it has run, so no event is lost.
    g_idle_add(deliverSetupEvent, new QueuedSetupEvent{m_postTarget, std::move(event)});
}

int runWindowMode(const std::filesystem::path& target)
{
    // Unlike gtk_init, this returns when no display can be opened, so the program can print its
    // own line and answer 1.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << noDisplayLine;
        return 1;
    }
    // Declared before the window logic that refers to it, so it is destroyed after it.
    GtkSetupUi ui;
    SetupWindow window(ui, target, chooseSetupTexts(Os::processEnvironment()), processSetupWindowEnvironment());
    return window.run();
}

} // namespace orvsetup
