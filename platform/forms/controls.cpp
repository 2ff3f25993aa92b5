// The standard controls of a window, each a thin face over its Qt widget.

#include "platform/forms/classic_palette.h"
#include "platform/forms/click_tracker.h"
#include "platform/forms/conversions.h"
#include "platform/forms/embedded_pictures.h"
#include "platform/forms/form_widget.h"
#include "platform/forms/forms.h"
#include "platform/forms/label_widget.h"
#include "platform/forms/one_line_edit.h"
#include "platform/forms/option_widget.h"
#include "platform/forms/text_editors.h"
#include "platform/forms/user_control_widget.h"
#include "platform/forms/window_widgets.h"

#include "platform/gdi/font_engine.h"
#include "platform/gdi/raster.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::forms {

namespace {

// A definition's colour value comes as a 64-bit integer and is cut to OLE_COLOR, so a system
// colour resolves through the classic table rather than the desktop theme.
QColor colour_of(int64_t ole)
{
    return classic_colour(OLE_COLOR(ole));
}

// Any font property missing from the definition falls back to the default shown beside it, so a
// control with no font properties gets the same font as every other such control.
StdFont font_of(const ControlDefinition& d)
{
    StdFont font;
    font.name = d.text("FontName", "MS Sans Serif");
    font.size = d.number("FontSize", 8.25);
    font.set_bold(d.boolean("FontBold"));
    font.italic = d.boolean("FontItalic");
    font.underline = d.boolean("FontUnderline");
    font.charset = int16_t(d.integer("FontCharset", 0));
    return font;
}

// Raises a label's or an image area's Click; a double-click is one click.
class ClickWatcher final : public QObject {
public:
    ClickWatcher(QObject* parent, std::function<void()> click) : QObject(parent), m_click(std::move(click)) {}

protected:
    // The event is always passed on, so the widget still sees every press and release. Because the
    // tracker is built with false, a double-click's second press does not arm it: a double-click
    // raises Click once, from its first press and release.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_clicks.pressed(*static_cast<QMouseEvent*>(event), event->type() == QEvent::MouseButtonDblClick);
            break;
        case QEvent::MouseButtonRelease:
            // The release counts only over the widget's own rectangle, in its own coordinates, so
            // a press dragged off the widget raises nothing.
            if (m_clicks.released(*static_cast<QMouseEvent*>(event), widget->rect()))
                m_click();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_click;
    ClickTracker m_clicks {false};
};

void watch_clicks(QWidget* widget, std::function<void()> click)
{
    // The watcher is parented to the widget, so it is deleted along with it.
    widget->installEventFilter(new ClickWatcher(widget, std::move(click)));
}

// Qt shows a disabled widget's tooltip; the platform's disabled window gets no mouse, so it
// shows none until it is enabled.
class TipGate final : public QObject {
public:
    explicit TipGate(QWidget* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows only tooltip events, and only while the platform window is
        // disabled; every other event goes through.
        return event->type() == QEvent::ToolTip && !window_enabled(*static_cast<QWidget*>(watched));
    }
};

void show_tip_when_enabled(QWidget* widget)
{
    widget->installEventFilter(new TipGate(widget));
}

// The device pixels of a rectangle of window pixels, as the scale rounds its edges; never
// less than one pixel either way.
QRect device_pixels(const QTransform& device, const QRect& logical)
{
    // Example at a scale of 0.5: the window pixel (1,1,1,1) maps to 0.5..1.0, so left rounds to 1
    // and right to 1. The width of 0 is then raised to 1, so the pixel still shows.
    const QRectF mapped = device.mapRect(QRectF(logical));
    const int left = qRound(mapped.left()), top = qRound(mapped.top());
    return QRect(left, top, std::max(1, qRound(mapped.right()) - left), std::max(1, qRound(mapped.bottom()) - top));
}

// The pixels LineTo puts down from `a` up to `b` inside `area`, joined into runs along a row
// or a column.
std::vector<QRect> line_runs(QPoint a, QPoint b, const QRect& area)
{
    std::vector<QRect> runs;
    // A pixel joins the last run only when that run is a single row on the pixel's row, or a
    // single column on its column, and the pixel touches it. A lone pixel is both, so the next
    // pixel can extend it either way; a diagonal step starts a new run.
    const auto add = [&runs](const QRect& pixel) {
        if (!runs.empty()) {
            QRect& run = runs.back();
            const bool in_line = (run.height() == 1 && run.top() == pixel.top()) ||
                                 (run.width() == 1 && run.left() == pixel.left());
            if (in_line && run.adjusted(-1, -1, 1, 1).intersects(pixel)) {
                run |= pixel;
                return;
            }
        }
        runs.push_back(pixel);
    };
    const QPoint at = area.topLeft();
    // The endpoints are made relative to the area, because the rasteriser takes only its width and
    // height. Each pixel is moved back to window coordinates before it is added.
    raster::for_each_line_pixel({a.x() - at.x(), a.y() - at.y()}, {b.x() - at.x(), b.y() - at.y()}, area.width(),
                                area.height(), [&](int x, int y) { add(QRect(at + QPoint(x, y), QSize(1, 1))); });
    return runs;
}

// A line control: the pixels LineTo puts down, each drawn in the device pixels it scales to,
// so that no fractional scale rounds a one-pixel row away.
class LineWidget final : public QWidget {
public:
    LineWidget(QWidget* parent, std::vector<QRect> runs, QColor colour) : QWidget(parent), m_colour(colour)
    {
        // The line takes no mouse input, so clicks reach the controls under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A pixel of room all round: the rounded device rows may lie just past the line's
        // own box, where the widget's clip would cut them.
        QRect box;
        for (const QRect& run : runs)
            box |= run;
        // A line with no pixels inside the client area gets an empty geometry.
        setGeometry(box.isEmpty() ? QRect() : box.adjusted(-1, -1, 1, 1));
        // This must follow setGeometry, because it uses the new pos() to make each run relative to
        // the widget.
        for (QRect& run : runs)
            run.translate(-pos());
        m_runs = std::move(runs);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QTransform device = painter.deviceTransform();
        // This undoes the device transform, so the rectangles from device_pixels are filled in
        // device pixels exactly as rounded, not scaled again.
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        for (const QRect& run : m_runs)
            painter.fillRect(device_pixels(device, run), m_colour);
    }

private:
    std::vector<QRect> m_runs; // in the widget's pixels
    QColor m_colour;
};

} // namespace

// The control uses the window it is given or creates its own, and records which, so that the
// destructor destroys only a window it created. A missing TabIndex becomes -1.
Control::Control(Form& form, const ControlDefinition& definition, HWND window)
    : m_form(form), m_name(definition.name), m_window(window ? window : create_window()), m_owns_window(!window),
      m_tooltip(definition.text("ToolTipText")), m_tab_index(int32_t(definition.integer("TabIndex", -1)))
{
}

Control::~Control()
{
    if (m_owns_window)
        destroy_window(m_window);
    // The widget is deleted here, so it goes with the control even though the client area is its
    // parent.
    delete m_widget.data();
}

void Control::attach(QWidget* widget, const ControlDefinition& d, bool qt_font)
{
    m_widget = widget;
    register_window_widget(m_window, widget);
    // Position and size come from the definition's units through pixels(); any missing value reads
    // as 0.
    widget->setGeometry(pixels(double(d.integer("Left"))), pixels(double(d.integer("Top"))),
                        pixels(double(d.integer("Width"))), pixels(double(d.integer("Height"))));
    // Widgets that draw their own text pass false and keep Qt's font untouched.
    if (qt_font)
        widget->setFont(qt_font_for(font_of(d)));
    if (!m_tooltip.empty())
        widget->setToolTip(q(m_tooltip));
    show_tip_when_enabled(widget);
    widget->setEnabled(d.boolean("Enabled", true));
    QPalette palette = widget->palette();
    // BackColor sets both Base and Window, and ForeColor both Text and WindowText, so editing
    // widgets and plain widgets alike show the definition's colours.
    if (d.find("BackColor")) {
        palette.setColor(QPalette::Base, colour_of(d.integer("BackColor")));
        palette.setColor(QPalette::Window, colour_of(d.integer("BackColor")));
    }
    if (d.find("ForeColor")) {
        palette.setColor(QPalette::Text, colour_of(d.integer("ForeColor")));
        palette.setColor(QPalette::WindowText, colour_of(d.integer("ForeColor")));
    }
    widget->setPalette(palette);
    // A custom pointer: the cursor of the mouse icon, with the icon's own hot spot.
    if (d.integer("MousePointer") == 99) {
        // When the icon cannot be loaded, the cursor stays as it is.
        if (Picture icon = embedded_picture(d.picture("MouseIcon"))) {
            const POINT hot = icon->hot_spot();
            widget->setCursor(QCursor(QPixmap::fromImage(icon->image()), int(hot.x), int(hot.y)));
        }
    }
    // Visibility is set last, after the geometry, font, palette and cursor are in place.
    widget->setVisible(d.boolean("Visible", true));
}

void Control::raise(std::string_view event)
{
    // The handler's name is the control's name, an underscore and the event: a control named Text1
    // raising Click calls the form with Text1_Click.
    m_form.raise(m_name + "_" + std::string(event));
}

bool Control::Visible() const
{
    // This reports the control's own hidden flag, not whether its parents show, and false when it
    // has no widget.
    return m_widget && !m_widget->isHidden();
}

void Control::set_Visible(bool visible)
{
    if (m_widget)
        m_widget->setVisible(visible);
}

void Control::set_ToolTipText(std::string text)
{
    m_tooltip = std::move(text);
    if (m_widget)
        m_widget->setToolTip(q(m_tooltip));
}

TextBox::TextBox(Form& form, const ControlDefinition& d)
    : Control(form, d),
      m_editor(make_text_editor(form.widget()->client(), d, [this] { raise("Click"); }, [this] { raise("Change"); }))
{
    // The editor exists before attach runs, because it is built in the initialiser list, and its
    // Click and Change callbacks raise the control's events.
    attach(m_editor->widget(), d);
}

TextBox::~TextBox() = default;

std::string TextBox::Text() const
{
    return m_editor->text();
}

void TextBox::set_Text(const std::string& text)
{
    m_editor->set_text(text);
}

int32_t TextBox::SelStart() const
{
    return m_editor->selection_start();
}

int32_t TextBox::SelLength() const
{
    return m_editor->selection_length();
}

std::string TextBox::SelText() const
{
    return m_editor->selected_text();
}

void TextBox::set_SelStart(int32_t start)
{
    m_editor->set_selection_start(start);
}

void TextBox::set_SelLength(int32_t length)
{
    m_editor->set_selection_length(length);
}

void TextBox::set_SelText(const std::string& text)
{
    m_editor->replace_selection(text);
}

// Drawn with the text calls, as the platform draws a label, so it needs no Qt font.
Label::Label(Form& form, const ControlDefinition& d) : Control(form, d)
{
    const int64_t alignment = d.integer("Alignment");
    // An Alignment of 1 is right and 2 is centre; any other value is left. Word wrap is also on
    // when the definition's Height is more than twice 255.
    auto* label = new LabelWidget(form.widget()->client(), font_of(d),
                                  alignment == 1   ? LabelAlignment::right
                                  : alignment == 2 ? LabelAlignment::centre
                                                   : LabelAlignment::left,
                                  d.boolean("WordWrap") || d.integer("Height") > 2 * 255);
    label->set_caption(d.text("Caption"));
    // A BackStyle of 1, the default, fills the background; any other value leaves it see-through.
    label->setAutoFillBackground(d.integer("BackStyle", 1) == 1);
    attach(label, d, false);
    watch_clicks(label, [this] { raise("Click"); });
}

std::string Label::Caption() const
{
    // The cast holds because the constructor attached a LabelWidget.
    return static_cast<LabelWidget*>(m_widget.data())->caption();
}

void Label::set_Caption(const std::string& caption)
{
    static_cast<LabelWidget*>(m_widget.data())->set_caption(caption);
}

ImageArea::ImageArea(Form& form, const ControlDefinition& d) : Control(form, d), m_stretch(d.boolean("Stretch"))
{
    auto* label = new QLabel(form.widget()->client());
    label->setScaledContents(m_stretch);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    attach(label, d);
    watch_clicks(label, [this] { raise("Click"); });
    // The picture is set after attach, so a stretched area chooses its image by the size the
    // definition gave it.
    set_Picture(embedded_picture(d.picture("Picture")));
}

void ImageArea::set_Picture(Picture picture)
{
    m_picture = std::move(picture);
    auto* label = static_cast<QLabel*>(m_widget.data());
    if (!m_picture) {
        label->clear();
        return;
    }
    // A stretched area shows the icon image nearest its own size.
    const QImage& image = m_stretch ? m_picture->image_for(label->width(), label->height()) : m_picture->image();
    label->setPixmap(QPixmap::fromImage(image));
    if (!m_stretch)
        label->resize(image.size());
}

OptionButton::OptionButton(Form& form, const ControlDefinition& d) : Control(form, d)
{
    auto* button = new OptionWidget(q(d.text("Caption")), form.widget()->client());
    attach(button, d);
    // One group per window: the run time's group is the client area's.
    auto* group = form.widget()->client()->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    if (!group)
        group = new QButtonGroup(form.widget()->client());
    group->addButton(button);
    // The value is set before any signal is connected, so a definition's chosen option raises no
    // Click at load.
    button->setChecked(d.boolean("Value"));
    // Click: when the code turns it on, and on every click of the user, also on an option
    // already chosen (a user's click turns it on first, which must not count twice).
    auto clicking = std::make_shared<bool>(false);
    QObject::connect(button, &QRadioButton::pressed, button, [clicking] { *clicking = true; });
    QObject::connect(button, &QRadioButton::toggled, button, [this, clicking](bool on) {
        if (on && !*clicking)
            raise("Click");
    });
    QObject::connect(button, &QRadioButton::clicked, button, [this, clicking] {
        *clicking = false;
        raise("Click");
    });
    QObject::connect(button, &QRadioButton::released, button, [clicking] { *clicking = false; });
}

bool OptionButton::Value() const
{
    return static_cast<QRadioButton*>(m_widget.data())->isChecked();
}

void OptionButton::set_Value(bool value)
{
    static_cast<QRadioButton*>(m_widget.data())->setChecked(value);
}

std::string OptionButton::Caption() const
{
    return utf8(static_cast<QRadioButton*>(m_widget.data())->text());
}

ComboBox::ComboBox(Form& form, const ControlDefinition& d) : Control(form, d)
{
    auto* combo = new QComboBox(form.widget()->client());
    // The combo box takes ownership of the line edit.
    combo->setLineEdit(new OneLineEdit);
    // The edit field keeps what is typed, letter case and all, and the list stays the
    // definition's: no completion, and Enter adds nothing.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Items come only from the definition's Item properties holding text, in their order; Item
    // values of other kinds are skipped.
    for (const auto& [key, value] : d.properties)
        if (key == "Item" && value.kind == DefinitionValue::Kind::Text)
            combo->addItem(q(value.text));
    // Setting the edit text after the items keeps the definition's Text rather than the first
    // item's.
    combo->setEditText(q(d.text("Text")));
    attach(combo, d);
}

std::string ComboBox::Text() const
{
    return utf8(static_cast<QComboBox*>(m_widget.data())->currentText());
}

void ComboBox::set_Text(const std::string& text)
{
    static_cast<QComboBox*>(m_widget.data())->setEditText(q(text));
}

Line::Line(Form& form, const ControlDefinition& d) : Control(form, d)
{
    const QPoint a(pixels(double(d.integer("X1"))), pixels(double(d.integer("Y1"))));
    const QPoint b(pixels(double(d.integer("X2"))), pixels(double(d.integer("Y2"))));
    QWidget* client = form.widget()->client();
    // What lies outside the client area never shows.
    m_widget = new LineWidget(client, line_runs(a, b, client->rect()), colour_of(d.integer("BorderColor", 0x80000008)));
    m_widget->setVisible(d.boolean("Visible", true));
}

// The timer has no parent; the destructor deletes it.
Timer::Timer(Form& form, const ControlDefinition& d) : Control(form, d), m_timer(new QTimer)
{
    // Precise: a coarse timer may fire up to 5% early or late.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(int(d.integer("Interval")));
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { tick(); });
    // A timer whose interval is 0 or less does not start, even when enabled.
    if (d.boolean("Enabled", true) && m_timer->interval() > 0)
        m_timer->start();
}

Timer::~Timer()
{
    delete m_timer;
}

int32_t Timer::Interval() const
{
    return m_timer->interval();
}

void Timer::set_Interval(int32_t ms)
{
    // A negative interval is stored as 0, and any interval of 0 or less stops the timer.
    m_timer->setInterval(std::max(ms, 0));
    if (ms <= 0)
        m_timer->stop();
}

bool Timer::Enabled() const
{
    // This reports whether the timer runs, so a timer with a zero interval reads as disabled even
    // after set_Enabled(true).
    return m_timer->isActive();
}

void Timer::set_Enabled(bool enabled)
{
    if (enabled && m_timer->interval() > 0)
        m_timer->start();
    else
        m_timer->stop();
}

void Timer::tick()
{
    raise("Timer");
}

MenuItem::MenuItem(Form& form, const ControlDefinition& d, QAction* action) : Control(form, d), m_action(action)
{
    // Without an action, Click comes only from click().
    if (action)
        QObject::connect(action, &QAction::triggered, action, [this] { raise("Click"); });
}

std::string MenuItem::Caption() const
{
    return m_action ? utf8(m_action->text()) : std::string();
}

bool MenuItem::is_separator() const
{
    return m_action && m_action->isSeparator();
}

void MenuItem::click()
{
    raise("Click");
}

UserControlHost::UserControlHost(Form& form, const ControlDefinition& d, std::unique_ptr<UserControlHandlers> control,
                                 UserControl& host)
    : Control(form, d, host.hWnd()), m_control(std::move(control)), m_host(host)
{
    auto* widget = new UserControlWidget(host, form.widget()->client());
    m_widget = widget;
    // Only the position comes from the definition; the user control's widget keeps its own size,
    // font and colours.
    widget->move(pixels(double(d.integer("Left"))), pixels(double(d.integer("Top"))));
    if (!m_tooltip.empty())
        widget->setToolTip(q(m_tooltip));
    show_tip_when_enabled(widget);
    widget->setVisible(d.boolean("Visible", true));
}

UserControlHost::~UserControlHost()
{
    delete m_widget.data();
}

void UserControlHost::unloading()
{
    // The hosted control's Terminate is raised when its form unloads.
    m_host.raise_Terminate();
}

} // namespace platform::forms
