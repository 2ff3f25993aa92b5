// The tooltip calls and the TTM_ messages a tip window answers.
#include "platform/forms/tooltip.h"

#include "platform/forms/form_widget.h"
#include "platform/forms/tooltip_window.h"
#include "platform/forms/window_widgets.h"
#include "platform/gdi/colour.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace platform {

namespace {

using tooltip_detail::TipWindow;

// Who watches the messages: process-wide, like the window handles the messages go to.
MessageObserver& message_observer()
{
    // Built on first use and shared by every caller; it starts empty, so no observer is told until
    // set_message_observer gives one.
    static MessageObserver instance;
    return instance;
}

// Only a record sized as the first or second version passes; a null record or any other size makes
// answer return FALSE or 0 without reading it.
bool record_size_ok(const TOOLINFOA* record)
{
    return record && (record->cbSize == TTTOOLINFOA_V1_SIZE || record->cbSize == TTTOOLINFOA_V2_SIZE);
}

// Case-blind match, so "Tooltips_Class32" finds the class; a pointer that is not text, or a length
// that differs, fails before any character is compared.
bool same_class_name(const char* name, std::string_view wanted)
{
    if (!tooltip_detail::is_text_pointer(name) || std::strlen(name) != wanted.size())
        return false;
    return std::equal(wanted.begin(), wanted.end(), name, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Null for any handle whose widget is not a tip, such as a form's window, so the calls below leave
// those windows alone.
TipWindow* tip_of(HWND window)
{
    return dynamic_cast<TipWindow*>(forms::widget_of(window));
}

} // namespace

namespace tooltip_detail {

// Input passes through the tip to the control under it, and showing it takes no focus, so the tool
// keeps getting the mouse that hides the tip.
TipWindow::TipWindow(QWidget* owner, DWORD style, DWORD ex_style)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput),
      m_handle(create_window(this)), m_style(style), m_topmost((ex_style & WS_EX_TOPMOST) != 0),
      m_back(*system_colour(COLOR_INFOBK)), m_fore(*system_colour(COLOR_INFOTEXT))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Coarse timers may fire 5% early; a delay is a least time.
    for (QTimer* timer : {&m_wait, &m_visible}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // The initial delay leads to initial_delay_over, and the visible time ends in pop.
    connect(&m_wait, &QTimer::timeout, this, [this] { initial_delay_over(); });
    connect(&m_visible, &QTimer::timeout, this, [this] { pop(); });
    // Registering the handle is what lets widget_of and tip_of find this tip from the handle
    // CreateWindowExA returns.
    forms::register_window_widget(m_handle, this);
}

TipWindow::~TipWindow()
{
    destroy_window(m_handle);
}

LRESULT TipWindow::answer(UINT message, WPARAM wparam, LPARAM lparam)
{
    // Read as a tool record only for the tool messages, and only after record_size_ok.
    auto* record = reinterpret_cast<TOOLINFOA*>(lparam);
    switch (message) {
    case TTM_ADDTOOLA:
        return record_size_ok(record) ? add_tool(*record) : FALSE;
    case TTM_DELTOOLA:
        if (record_size_ok(record))
            delete_tool(*record);
        return 0;
    case TTM_ENUMTOOLSA:
        return record_size_ok(record) ? enum_tool(wparam, *record) : FALSE;
    case TTM_UPDATETIPTEXTA:
        if (record_size_ok(record))
            update_tip_text(*record);
        return 0;
    case TTM_GETTOOLCOUNT:
        return LRESULT(m_tools.size());
    case TTM_SETTITLEA:
        return set_title(wparam, reinterpret_cast<const char*>(lparam));
    // The previous width is returned; refresh lays the tip out again at once when it is showing.
    case TTM_SETMAXTIPWIDTH: {
        const int32_t previous = m_max_width;
        m_max_width = int32_t(lparam);
        refresh();
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return m_max_width;
    case TTM_SETTIPBKCOLOR:
        m_back = COLORREF(wparam);
        update();
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        m_fore = COLORREF(wparam);
        update();
        return 0;
    case TTM_GETTIPBKCOLOR:
        return LRESULT(m_back);
    case TTM_GETTIPTEXTCOLOR:
        return LRESULT(m_fore);
    case TTM_SETDELAYTIME:
        set_delay(wparam, lparam);
        return 0;
    case TTM_GETDELAYTIME:
        return delay(wparam);
    default:
        return 0;
    }
}

} // namespace tooltip_detail

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    // dwICC is not looked at: any class set is accepted when dwSize is right.
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* /*window_name*/, DWORD style, int /*x*/,
                     int /*y*/, int /*width*/, int /*height*/, HWND parent, HMENU /*menu*/, HINSTANCE /*instance*/,
                     void* /*param*/)
{
    // A tip places and sizes itself each time it shows.
    if (!same_class_name(class_name, TOOLTIPS_CLASSA))
        return 0;
    // A zero parent gives a tip with no owner; a nonzero one must name a live window.
    if (parent != 0 && !IsWindow(parent))
        return 0;
    // The owner's widget is the tip's Qt parent, so destroying the owner destroys the tip too.
    auto* tip = new TipWindow(forms::widget_of(parent), style, ex_style);
    return tip->handle();
}

BOOL DestroyWindow(HWND window)
{
    TipWindow* tip = tip_of(window);
    if (!tip)
        return FALSE;
    // The destructor releases the handle, so a later call with it finds no tip and answers FALSE.
    delete tip;
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int /*x*/, int /*y*/, int /*cx*/, int /*cy*/, UINT flags)
{
    TipWindow* tip = tip_of(window);
    if (!tip)
        return IsWindow(window);
    // Any other insert_after, or SWP_NOZORDER, leaves the stacking as it is; SWP_SHOWWINDOW is
    // ignored, as the tip shows itself.
    if (!(flags & SWP_NOZORDER) && (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST))
        tip->set_topmost(insert_after == HWND_TOPMOST);
    if (flags & SWP_HIDEWINDOW)
        tip->pop();
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!rect || !IsWindow(window))
        return FALSE;
    QWidget* widget = forms::widget_of(window);
    // A form answers with its client widget's size, not its whole frame's.
    if (auto* form = dynamic_cast<forms::FormWidget*>(widget))
        widget = form->client();
    *rect = widget ? RECT {0, 0, widget->width(), widget->height()} : RECT {};
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The observer is called through a copy, so one that calls set_message_observer while running
    // is not destroyed under itself.
    if (const MessageObserver observer = message_observer())
        observer(window, message, wparam, lparam);
    TipWindow* tip = tip_of(window);
    return tip ? tip->answer(message, wparam, lparam) : 0;
}

void set_message_observer(MessageObserver observer)
{
    message_observer() = std::move(observer);
}

std::optional<TipWindowState> tip_window_state(HWND window)
{
    const TipWindow* tip = tip_of(window);
    return tip ? std::optional(tip->state()) : std::nullopt;
}

} // namespace platform
