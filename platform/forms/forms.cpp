// Windows made from their definitions, their life cycle, and event delivery by name.

#include "platform/forms/forms.h"

#include "platform/errors.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/font_engine.h"
#include "platform/forms/conversions.h"
#include "platform/forms/download_wait.h"
#include "platform/forms/embedded_pictures.h"
#include "platform/forms/form_widget.h"
#include "platform/forms/menu_bar.h"
#include "platform/forms/open_menus.h"
#include "platform/forms/qt_translations.h"
#include "platform/forms/shared_palettes.h"
#include "platform/forms/window_widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <utility>

namespace platform::forms {

namespace {

// BorderStyle 0, or no control box together with an empty caption, gives a frameless splash
// window. Otherwise the window gets a title bar, and the system menu and close button come only
// with the control box. The minimise and maximise buttons default to on only for BorderStyle 2,
// which is also the default. For example, BorderStyle 1 with no MinButton key gets no minimise
// button, and with ControlBox false neither button appears, whatever the definition says.
Qt::WindowFlags flags_of(const WindowDefinition& d)
{
    const int64_t border = d.integer("BorderStyle", 2);
    const bool control_box = d.boolean("ControlBox", true);
    if (border == 0 || (!control_box && d.text("Caption").empty()))
        return Qt::SplashScreen | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (control_box)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (control_box && d.boolean("MinButton", border == 2))
        flags |= Qt::WindowMinimizeButtonHint;
    if (control_box && d.boolean("MaxButton", border == 2))
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Counts a handler as under way until it returns, however it returns.
class HandlerRun {
public:
    // The reference is bound to the counter just after it is raised, so the destructor lowers that
    // same int whether the handler returns or throws. Copying is deleted so that one run cannot
    // lower the count twice.
    explicit HandlerRun(int& running) : m_running(++running) {}
    ~HandlerRun() { --m_running; }
    HandlerRun(const HandlerRun&) = delete;
    HandlerRun& operator=(const HandlerRun&) = delete;

private:
    int& m_running;
};

} // namespace

// The native window is made first and registered against the widget. Client size and place pass
// through pixels() from the definition's integers, with 4800 by 3600 as the size when none is
// given.
Form::Form(Forms& forms, const WindowDefinition& definition)
    : m_forms(forms), m_name(definition.name), m_window(create_window()), m_widget(std::make_unique<FormWidget>())
{
    register_window_widget(m_window, m_widget.get());
    m_widget->setWindowFlags(flags_of(definition));
    m_widget->setWindowTitle(q(definition.text("Caption")));
    m_widget->set_client_size(pixels(double(definition.integer("ClientWidth", 4800))),
                              pixels(double(definition.integer("ClientHeight", 3600))));
    m_widget->move(pixels(double(definition.integer("ClientLeft"))), pixels(double(definition.integer("ClientTop"))));
    // Only a definition with a BackColor replaces the classic palette's Window colour. The OLE
    // colour is resolved to a COLORREF, and its red, green and blue fill that role.
    if (definition.find("BackColor")) {
        QPalette palette = m_widget->client()->palette();
        const COLORREF c = resolve_colour(OLE_COLOR(definition.integer("BackColor")));
        palette.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        m_widget->client()->setPalette(palette);
    }
    // The background, the largest picture, is decoded while the controls are made.
    std::future<Picture> background = embedded_picture_later(definition.picture("Picture"));
    // The icon comes through the Forms cache by window name, so reloading the window reuses one
    // QIcon. A null icon leaves the window's default.
    if (const QIcon icon = forms.window_icon(m_name, definition.picture("Icon")); !icon.isNull())
        m_widget->setWindowIcon(icon);
    // The close box runs Unload, and its false answer (a handler set Cancel) keeps the window
    // open.
    m_widget->set_close_handler([this] { return Unload(); });
    m_widget->set_shown_in_taskbar(definition.boolean("ShowInTaskbar", true));
    // A throwing build leaves this Form unconstructed and its destructor never runs. The controls
    // made so far are cleared and the native window destroyed here before the error goes on.
    try {
        build(definition);
        order_tabs();
        m_widget->layout_client();
    } catch (...) {
        m_controls.clear();
        destroy_window(m_window);
        throw;
    }
    // get() waits for the decoding, or runs it now where it was deferred; with no picture there is
    // no background.
    if (Picture picture = background.get())
        m_widget->set_background(picture->image());
}

// The order matters: code objects go before the controls they may use, controls before their
// widgets, and the widget before the window it is registered with.
Form::~Form()
{
    // Custom controls end before their widgets and the window go.
    m_code.reset();
    m_controls.clear();
    m_widget.reset();
    destroy_window(m_window);
}

void Form::build(const WindowDefinition& definition)
{
    // The client's font is set once, at the first text box, and only when the window has one.
    bool control_font = false;
    for (const auto& d : definition.children) {
        if (d.kind == "textbox") {
            // A text box lays its text out as it is made, in the font it inherits, before its
            // own applies: with the controls' font there instead of the desktop's, the main
            // window idles in about 0.9 MB less than without it.
            if (!std::exchange(control_font, true))
                m_widget->client()->setFont(qt_font_for(StdFont {}));
            m_controls.push_back(std::make_unique<TextBox>(*this, d));
        }
        else if (d.kind == "label")
            m_controls.push_back(std::make_unique<Label>(*this, d));
        else if (d.kind == "image")
            m_controls.push_back(std::make_unique<ImageArea>(*this, d));
        else if (d.kind == "option")
            m_controls.push_back(std::make_unique<OptionButton>(*this, d));
        else if (d.kind == "combo")
            m_controls.push_back(std::make_unique<ComboBox>(*this, d));
        else if (d.kind == "line")
            m_controls.push_back(std::make_unique<Line>(*this, d));
        else if (d.kind == "timer")
            m_controls.push_back(std::make_unique<Timer>(*this, d));
        else if (d.kind == "menu")
            build_menu(d);
        else if (const UserControlFactory* factory = m_forms.control_kind(d.kind)) {
            // The factory reports the UserControl through `host`; a missing control or a missing
            // host makes the definition fail.
            UserControl* host = nullptr;
            auto control = (*factory)(*this, d, host);
            if (!control || !host)
                throw DefinitionError("window " + m_name + ": control " + d.name + " could not be made");
            m_controls.push_back(std::make_unique<UserControlHost>(*this, d, std::move(control), *host));
        } else {
            throw DefinitionError("window " + m_name + ": unknown control kind '" + d.kind + "'");
        }
    }
}

void Form::order_tabs()
{
    // Only controls with TabIndex 0 or more and a widget take part. For example, indices 2, 0, 2
    // give the order: second, first, third.
    std::vector<const Control*> placed;
    for (const auto& control : m_controls)
        if (control->TabIndex() >= 0 && control->widget())
            placed.push_back(control.get());
    // Equal places keep the definition's order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    std::vector<QPointer<QWidget>> order;
    for (const Control* control : placed)
        order.emplace_back(control->widget());
    m_widget->set_tab_order(std::move(order));
}

// The first menu makes the menu bar through menu_bar(), which also lays the client area out under
// it.
void Form::build_menu(const ControlDefinition& d)
{
    QMenuBar& bar = *m_widget->menu_bar();
    QMenu* menu = bar.addMenu(q(d.text("Caption")));
    use_menu_font(*menu, bar);
    for (const auto& child : d.children)
        build_menu_item(child, *menu);
    add_menu_control(d, menu->menuAction());
}

// A caption of "-" is a separator and any item with children a submenu. Separators and leaf items
// pass their action as the MenuItem's item as well, while a submenu passes only its menu action.
void Form::build_menu_item(const ControlDefinition& d, QMenu& parent)
{
    const QString caption = q(d.text("Caption"));
    if (caption == QLatin1String("-")) {
        QAction* separator = parent.addSeparator();
        add_menu_control(d, separator, separator);
    } else if (!d.children.empty()) {
        QMenu* sub = parent.addMenu(caption);
        use_menu_font(*sub, *m_widget->menu_bar());
        for (const auto& child : d.children)
            build_menu_item(child, *sub);
        add_menu_control(d, sub->menuAction());
    } else {
        QAction* action = parent.addAction(caption);
        add_menu_control(d, action, action);
    }
}

// Visible and Enabled default to true and act on the action, so a hidden top-level menu leaves the
// bar.
void Form::add_menu_control(const ControlDefinition& d, QAction* action, QAction* item)
{
    action->setVisible(d.boolean("Visible", true));
    action->setEnabled(d.boolean("Enabled", true));
    m_controls.push_back(std::make_unique<MenuItem>(*this, d, item));
}

std::string Form::Caption() const
{
    return m_widget->windowTitle().toStdString();
}

void Form::set_Caption(const std::string& caption)
{
    m_widget->setWindowTitle(q(caption));
}

// An unloaded window reads as invisible even while its widget is still shown.
bool Form::Visible() const
{
    return !m_unloaded && m_widget->isVisible();
}

// A Show during Form_Load only sets a flag. operator[] shows the window once the load returns,
// unless the load unloaded it.
void Form::Show()
{
    if (m_unloaded)
        return;
    // A window becomes visible only once its Form_Load has returned.
    if (m_loading) {
        m_show_after_load = true;
        return;
    }
    m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
}

void Form::Hide()
{
    m_widget->hide();
}

// m_unloading makes a nested query, from inside the unload handler, answer false at once. Any
// nonzero Cancel keeps the window, and the handler counts as a running handler while it runs.
bool Form::query_unload()
{
    if (m_unloading)
        return false;
    m_unloading = true;
    int16_t cancel = 0;
    if (m_unload_handler) {
        const HandlerRun run(m_forms.m_running_handlers);
        m_unload_handler(cancel);
    }
    m_unloading = false;
    return cancel == 0;
}

// A second Unload returns true at once. Once the query passes, controls hear of it and the widget
// closes without asking again, so closeEvent does not query twice. Forms then takes the Form into
// its graveyard.
bool Form::Unload()
{
    if (m_unloaded)
        return true;
    if (!query_unload())
        return false;
    m_unloaded = true;
    for (auto& control : m_controls)
        control->unloading();
    m_widget->close_without_asking();
    m_forms.unloaded(*this);
    return true;
}

// The first control with that name and that type wins, and a same-named control of another type is
// passed by. Otherwise error 340.
template <typename T>
T& Form::find(std::string_view name)
{
    for (auto& control : m_controls)
        if (control->Name() == name)
            if (auto* typed = dynamic_cast<T*>(control.get()))
                return *typed;
    throw RuntimeError(340, "Control '" + std::string(name) + "' not found on " + m_name);
}

TextBox& Form::text(std::string_view name) { return find<TextBox>(name); }
Label& Form::label(std::string_view name) { return find<Label>(name); }
ImageArea& Form::image(std::string_view name) { return find<ImageArea>(name); }
OptionButton& Form::option(std::string_view name) { return find<OptionButton>(name); }
ComboBox& Form::combo(std::string_view name) { return find<ComboBox>(name); }
Timer& Form::timer(std::string_view name) { return find<Timer>(name); }
MenuItem& Form::menu(std::string_view name) { return find<MenuItem>(name); }
UserControlHost& Form::user_control(std::string_view name) { return find<UserControlHost>(name); }

void Form::on(std::string name, std::function<void()> handler)
{
    m_handlers[std::move(name)] = std::move(handler);
}

void Form::on_unload(std::function<void(int16_t& Cancel)> handler)
{
    m_unload_handler = std::move(handler);
}

// While a download waits, the event is queued with its own copy of the name and raised again
// afterwards, checking everything anew. A name with no handler, or an empty one, does nothing.
void Form::raise(std::string_view handler_name)
{
    if (m_unloaded)
        return;
    // Whatever comes up while a handler's download waits runs after that handler.
    if (downloading()) {
        after_handler(m_widget.get(), [this, name = std::string(handler_name)] { raise(name); });
        return;
    }
    auto it = m_handlers.find(handler_name);
    if (it != m_handlers.end() && it->second) {
        const HandlerRun run(m_forms.m_running_handlers);
        it->second();
    }
}

Forms::Forms() : m_context(std::make_unique<QObject>())
{
    use_russian_texts();
    keep_windows_alive_in_downloads();
    close_menus_by_keys();
    use_shared_palettes();
}

// Loaded windows are destroyed first, while the entries and the rest of Forms still exist, since
// each Form holds a reference to this Forms.
Forms::~Forms()
{
    for (auto& [name, entry] : m_entries)
        entry.loaded.reset();
    m_graveyard.clear();
}

// Each call of the source returns a copy of the stored definition, so every load starts from the
// same one.
void Forms::add(std::string name, WindowDefinition definition, CodeFactory code)
{
    add(std::move(name), DefinitionSource([d = std::move(definition)] { return d; }), std::move(code));
}

void Forms::add(std::string name, DefinitionSource definition, CodeFactory code)
{
    // Adding a name again replaces its entry, including any loaded window and cached icon.
    m_entries[std::move(name)] = Entry {std::move(definition), std::move(code), nullptr, QIcon()};
}

void Forms::add_control_kind(std::string kind, UserControlFactory factory)
{
    m_control_kinds[std::move(kind)] = std::move(factory);
}

const UserControlFactory* Forms::control_kind(std::string_view kind) const
{
    auto it = m_control_kinds.find(kind);
    return it == m_control_kinds.end() ? nullptr : &it->second;
}

// A Form that has set its unloaded mark but is still in the entry counts as not loaded.
bool Forms::is_loaded(std::string_view name) const
{
    auto it = m_entries.find(name);
    return it != m_entries.end() && it->second.loaded && !it->second.loaded->unloaded();
}

// Qt keeps the pictures it makes of a window icon by the icon's identity: a new icon at every
// load would leave one more set of them behind each time the window is opened.
QIcon Forms::window_icon(std::string_view window, const std::string& picture)
{
    auto it = m_entries.find(window);
    if (it != m_entries.end() && !it->second.icon.isNull())
        return it->second.icon;
    QIcon icon;
    if (Picture decoded = embedded_picture(picture))
        icon = QIcon(QPixmap::fromImage(decoded->image()));
    if (it != m_entries.end())
        it->second.icon = icon;
    return icon;
}

// The window is loaded on first use: the Form is made, then its code, then Form_Load is raised
// with m_loading set. After the end it is made and unloaded at once, and the returned reference
// stays valid only until the graveyard is collected.
Form& Forms::operator[](std::string_view name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        throw RuntimeError(424, "No window named '" + std::string(name) + "'");
    Entry& entry = it->second;
    if (!entry.loaded) {
        entry.loaded = std::make_unique<Form>(*this, entry.definition());
        Form& form = *entry.loaded;
        if (m_ended) {
            // Nothing brings a window back once the main window has gone.
            form.Unload();
            return form;
        }
        if (entry.code)
            form.m_code = entry.code(form);
        form.m_loading = true;
        form.raise("Form_Load");
        form.m_loading = false;
        if (form.m_show_after_load && !form.unloaded())
            form.Show();
    }
    return *entry.loaded;
}

// Only the entry's current Form is taken. It goes to the graveyard instead of being destroyed,
// because this call comes from within its own Unload, and collect runs after the handler. The main
// window's unload ends the program.
void Forms::unloaded(Form& form)
{
    auto it = m_entries.find(form.Name());
    if (it == m_entries.end() || it->second.loaded.get() != &form)
        return;
    m_graveyard.push_back(std::move(it->second.loaded));
    after_handler(m_context.get(), [this] { collect(); });
    if (form.Name() == m_main)
        end();
}

void Forms::end_session()
{
    // The main window first, as when the user leaves by it: it takes the others along. Before it
    // is loaded (the splash's time) they go all the same.
    if (auto it = m_entries.find(m_main); it != m_entries.end() && it->second.loaded)
        it->second.loaded->Unload();
    end();
}

// The program ends: the windows still loaded go, and nothing brings one back.
void Forms::end()
{
    // exchange lets end run only once, even when reached again through the main window's Unload.
    // Each Unload empties its entry's loaded pointer through unloaded(), but it never erases map
    // entries, so the loop goes on safely. A window that cancels stays loaded.
    if (std::exchange(m_ended, true))
        return;
    for (auto& [name, entry] : m_entries)
        if (entry.loaded)
            entry.loaded->Unload();
    if (m_on_main_unloaded)
        m_on_main_unloaded();
}

// Handlers only hear the query and their Cancel is ignored. No widget is closed, and m_ended stops
// any further load.
void Forms::unload_without_display()
{
    if (std::exchange(m_display_gone, true))
        return;
    m_ended = true;
    for (auto& [name, entry] : m_entries)
        if (entry.loaded && !entry.loaded->unloaded())
            entry.loaded->query_unload();
}

// An empty graveyard returns before the trim, so a repeated collect costs nothing.
void Forms::collect()
{
    if (m_graveyard.empty())
        return;
    m_graveyard.clear();
#ifdef __GLIBC__
    // A window's pictures and controls leave free pages among those still in use (the splash's,
    // about 200 KB): give them back to the system rather than keep them for a window that may
    // never come.
    malloc_trim(0);
#endif
}

// An empty title takes the program's title. Without a display, 1 is returned unshown, and a set
// hook replaces the dialog entirely.
int Forms::MsgBox(const std::string& prompt, int flags, const std::string& title)
{
    const std::string caption = title.empty() ? app.Title : title;
    if (m_display_gone)
        return 1; // nowhere to show it: the handler goes on as if it were answered
    if (m_message_box_hook)
        return m_message_box_hook(prompt, flags, caption);
    return show_message_box(prompt, flags, caption);
}

} // namespace platform::forms
