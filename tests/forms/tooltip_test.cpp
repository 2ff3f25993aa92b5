// The tooltip window: its messages and tools, the delays of showing and putting away, its paint and its shape.
#include "platform/forms/tooltip.h"
#include "tests/support/eventually.h"

#include "platform/forms/form_widget.h"
#include "platform/forms/forms.h"
#include "platform/forms/user_control_widget.h"
#include "platform/forms/window_widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;
using platform::forms::register_window_widget;
using platform::forms::widget_of;

// Spins the Qt event loop for the full ms milliseconds, handling events in slices of at most 5 ms,
// so the tip's timers can fire while the test waits. Unlike eventually, it never returns early, so
// the tests use it to show that something did not happen within a span.
void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

using test_support::eventually;

// The tool messages take their record by address, and SendMessageA carries that address as an
// LPARAM.
LPARAM ptr(const void* p)
{
    return reinterpret_cast<LPARAM>(p);
}

// WS_POPUP is always added to the given style. The defaults give a topmost balloon that shows
// whether or not its owner is active. A refused creation returns 0, which the callers check or
// pass on.
HWND new_tip(HWND owner, DWORD style = TTS_ALWAYSTIP | TTS_BALLOON, DWORD ex_style = WS_EX_TOPMOST)
{
    return CreateWindowExA(ex_style, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, 0, 0x00400000, nullptr);
}

// The record is sized as the second version, so lParam belongs to it. With TTF_IDISHWND the tool's
// identity is the control handle itself, so hwnd and uId are both set to it. Only the text pointer
// is stored, so the string must outlive every message that reads this record.
TOOLINFOA tool_record(HWND control, const char* text, UINT flags = TTF_IDISHWND | TTF_SUBCLASS)
{
    TOOLINFOA record;
    record.cbSize = TTTOOLINFOA_V2_SIZE;
    record.uFlags = flags;
    record.hwnd = control;
    record.uId = control;
    record.hinst = 0x00400000;
    record.lpszText = const_cast<char*>(text);
    return record;
}

// Adding counts as done only when TTM_ADDTOOLA answers nonzero; the refused record sizes below
// answer FALSE.
bool add_tool(HWND tip, HWND control, const char* text, UINT flags = TTF_IDISHWND | TTF_SUBCLASS)
{
    TOOLINFOA record = tool_record(control, text, flags);
    return SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&record)) != 0;
}

LRESULT tool_count(HWND tip)
{
    return SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0);
}

// Answers false both when there is no state at all (a destroyed handle or a window that is not a
// tip) and when the tip exists but is hidden.
bool visible(HWND tip)
{
    auto state = tip_window_state(tip);
    return state && state->visible;
}

// A shown window with two controls, each with its own handle, and an owner handle for the tip.
class TipTest : public ::testing::Test {
protected:
    // Each handle is registered to its widget so that the tool and owner handles name real
    // widgets. The test then waits up to 500 ms for the window to become active; the one test that
    // depends on activation checks it again and skips.
    TipTest()
    {
        window.resize(300, 200);
        first.setGeometry(10, 10, 100, 30);
        second.setGeometry(10, 60, 100, 30);
        register_window_widget(owner, &window);
        register_window_widget(first_handle, &first);
        register_window_widget(second_handle, &second);
        window.show();
        window.activateWindow();
        eventually([&] { return window.isActiveWindow(); }, 500);
    }
    // DestroyWindow on a handle of 0 answers FALSE, so tests that never made a tip tear down
    // without harm. The tip goes before the owner handle it names.
    ~TipTest() override
    {
        DestroyWindow(tip);
        destroy_window(first_handle);
        destroy_window(second_handle);
        destroy_window(owner);
    }

    // The 20 ms initial delay keeps the waits short, and the 5000 ms visible time keeps the tip up
    // through each test's checks. An ASSERT_NE failure returns only from this helper, not from the
    // test.
    void make_tip(DWORD style = TTS_ALWAYSTIP | TTS_BALLOON, int initial = 20, int autopop = 5000)
    {
        tip = new_tip(owner, style);
        ASSERT_NE(tip, 0u);
        SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, initial);
        SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, autopop);
    }

    // Sent synchronously, so the widget handles the enter before the call returns. The local point
    // doubles as the window-relative position.
    static void enter(QWidget& widget, QPoint local)
    {
        const QPoint global = widget.mapToGlobal(local);
        QEnterEvent event(local, local, global);
        QApplication::sendEvent(&widget, &event);
    }
    // A move with no button held, the same as a pointer resting or sliding over the control.
    static void move(QWidget& widget, QPoint local)
    {
        QMouseEvent event(QEvent::MouseMove, local, widget.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    // A left-button press, which the tip treats as a click on its tool.
    static void press(QWidget& widget, QPoint local)
    {
        QMouseEvent event(QEvent::MouseButtonPress, local, widget.mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    // A bare leave event with no position, enough for the tip to see the pointer go from the tool.
    static void leave(QWidget& widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }

    QWidget window;
    // The two controls are children of window, so their geometry is relative to it and they show
    // with it.
    QWidget first {&window};
    QWidget second {&window};
    // These handles are created during member initialisation, before the constructor body
    // registers them to the widgets.
    HWND owner = create_window();
    HWND first_handle = create_window();
    HWND second_handle = create_window();
    HWND tip = 0;
};

// Only a record size of 8 is accepted, whatever the class bits. Sizes 0 and 12 are refused even
// with every bit set, and a null record is refused.
TEST(TipWindow, InitCommonControlsExChecksItsRecordSize)
{
    struct Case {
        DWORD size;
        DWORD classes;
        BOOL expected;
    };
    for (const Case& c : {Case {8, ICC_WIN95_CLASSES, TRUE}, Case {8, ICC_BAR_CLASSES, TRUE}, Case {0, 0xFF, FALSE},
                          Case {12, 0xFF, FALSE}}) {
        const INITCOMMONCONTROLSEX init {c.size, c.classes};
        EXPECT_EQ(InitCommonControlsEx(&init), c.expected) << c.size;
    }
    EXPECT_EQ(InitCommonControlsEx(nullptr), FALSE);
}

TEST(TipWindow, CreateWindowExAMakesTooltipWindowsOnlyForALiveOwner)
{
    const HWND owner = create_window();
    const HWND gone = create_window();
    destroy_window(gone);
    struct Case {
        const char* class_name;
        HWND parent;
        bool created;
    };
    // Class names match without regard to case, while a prefix of the name does not match. A null
    // owner is allowed, but an owner handle that was already destroyed makes creation fail.
    for (const Case& c : {Case {"tooltips_class32", owner, true}, Case {"TOOLTIPS_Class32", owner, true},
                          Case {"tooltips_class32", 0, true}, Case {"tooltips_class32", gone, false},
                          Case {"Button", owner, false}, Case {"tooltips_class3", owner, false},
                          Case {nullptr, owner, false}}) {
        const HWND tip = CreateWindowExA(0, c.class_name, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, c.parent, 0, 0, nullptr);
        // IsWindow(0) answers FALSE, so the failed cases are checked by the same line, and
        // DestroyWindow on 0 is harmless.
        EXPECT_EQ(tip != 0, c.created) << (c.class_name ? c.class_name : "null") << " " << c.parent;
        EXPECT_EQ(IsWindow(tip), c.created ? TRUE : FALSE);
        DestroyWindow(tip);
    }
    destroy_window(owner);
}

// The balloon flag comes from TTS_BALLOON and the topmost flag from WS_EX_TOPMOST. SetWindowPos
// can change topmost afterwards, but it cannot change balloon.
TEST(TipWindow, StylesGiveBalloonAndTopmost)
{
    const HWND balloon = new_tip(0, TTS_BALLOON, WS_EX_TOPMOST);
    const HWND plain = new_tip(0, 0, 0);
    EXPECT_TRUE(tip_window_state(balloon)->balloon);
    EXPECT_TRUE(tip_window_state(balloon)->topmost);
    EXPECT_FALSE(tip_window_state(plain)->balloon);
    EXPECT_FALSE(tip_window_state(plain)->topmost);

    EXPECT_EQ(SetWindowPos(plain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE), TRUE);
    EXPECT_TRUE(tip_window_state(plain)->topmost);
    SetWindowPos(plain, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(tip_window_state(plain)->topmost); // no z-order change asked for
    // Without SWP_NOZORDER, HWND_NOTOPMOST does clear the flag.
    SetWindowPos(plain, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(tip_window_state(plain)->topmost);

    // On a live handle that is not a tip, SetWindowPos answers TRUE; once the handle is destroyed
    // it answers FALSE.
    const HWND other = create_window();
    EXPECT_EQ(SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, 0x13), TRUE);
    destroy_window(other);
    EXPECT_EQ(SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, 0x13), FALSE);
    DestroyWindow(balloon);
    DestroyWindow(plain);
}

TEST(TipWindow, ANewTipHasTheClassicDefaults)
{
    // A maximum width of -1 is the default, and the one-line case further down also uses it to lay
    // out without wrapping.
    const HWND tip = new_tip(0);
    EXPECT_EQ(tool_count(tip), 0);
    EXPECT_EQ(SendMessageA(tip, TTM_GETTIPBKCOLOR, 0, 0), LRESULT(RGB(255, 255, 225)));
    EXPECT_EQ(SendMessageA(tip, TTM_GETTIPTEXTCOLOR, 0, 0), 0);
    EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), -1);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 100);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOMATIC, 0), 0);
    EXPECT_EQ(SendMessageA(tip, 0x4FF, 1, 2), 0); // a message it does not know
    DestroyWindow(tip);
}

TEST(TipWindow, SetMessagesReadBackThroughTheirGetMessages)
{
    struct Case {
        const char* what;
        UINT set;
        WPARAM set_wparam;
        LPARAM set_lparam;
        UINT get;
        WPARAM get_wparam;
        LRESULT expected;
    };
    // Each case sets a value, then reads it back through the matching get message. For the
    // low-word case, 0x10064 keeps only 0x0064, which is 100. For 40000, the low word read as a
    // signed 16-bit number is 40000 - 65536 = -25536; being negative, it acts like -1 and gives
    // back the 500 ms default.
    const Case cases[] = {
        {"back colour", TTM_SETTIPBKCOLOR, 0x123456, 0, TTM_GETTIPBKCOLOR, 0, 0x123456},
        {"system colour kept as it is", TTM_SETTIPBKCOLOR, 0x80000018, 0, TTM_GETTIPBKCOLOR, 0, 0x80000018},
        {"text colour", TTM_SETTIPTEXTCOLOR, 0xFF, 0, TTM_GETTIPTEXTCOLOR, 0, 0xFF},
        {"max width", TTM_SETMAXTIPWIDTH, 0, 100, TTM_GETMAXTIPWIDTH, 0, 100},
        {"max width 0", TTM_SETMAXTIPWIDTH, 0, 0, TTM_GETMAXTIPWIDTH, 0, 0},
        {"max width wider than 16 bits", TTM_SETMAXTIPWIDTH, 0, 0x18000, TTM_GETMAXTIPWIDTH, 0, 0x18000},
        {"initial delay", TTM_SETDELAYTIME, TTDT_INITIAL, 20, TTM_GETDELAYTIME, TTDT_INITIAL, 20},
        {"visible time", TTM_SETDELAYTIME, TTDT_AUTOPOP, 10000, TTM_GETDELAYTIME, TTDT_AUTOPOP, 10000},
        {"reshow delay", TTM_SETDELAYTIME, TTDT_RESHOW, 7, TTM_GETDELAYTIME, TTDT_RESHOW, 7},
        {"a delay of 0", TTM_SETDELAYTIME, TTDT_INITIAL, 0, TTM_GETDELAYTIME, TTDT_INITIAL, 0},
        {"-1 restores the default", TTM_SETDELAYTIME, TTDT_AUTOPOP, -1, TTM_GETDELAYTIME, TTDT_AUTOPOP, 5000},
        {"only the low word counts", TTM_SETDELAYTIME, TTDT_INITIAL, 0x10064, TTM_GETDELAYTIME, TTDT_INITIAL, 100},
        {"a low word past 32767 is negative", TTM_SETDELAYTIME, TTDT_INITIAL, 40000, TTM_GETDELAYTIME, TTDT_INITIAL,
         500},
    };
    // A fresh tip for each case keeps the earlier sets from leaking into the later reads.
    for (const Case& c : cases) {
        const HWND tip = new_tip(0);
        if (c.set == TTM_SETDELAYTIME) // away from the default first, so a restore shows
            SendMessageA(tip, TTM_SETDELAYTIME, c.set_wparam, 1234);
        SendMessageA(tip, c.set, c.set_wparam, c.set_lparam);
        EXPECT_EQ(SendMessageA(tip, c.get, c.get_wparam, 0), c.expected) << c.what;
        DestroyWindow(tip);
    }
}

TEST(TipWindow, SetMaxTipWidthAnswersThePreviousWidth)
{
    const HWND tip = new_tip(0);
    // The set answers the width it replaces: first the default -1, then the 100 just set.
    EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 100), -1);
    EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, -1), 100);
    EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), -1);
    DestroyWindow(tip);
}

// An automatic delay of N sets initial to N, visible time to 10N and reshow to N/5, so 300 gives
// 300, 3000 and 60. A value of -1 gives the defaults 500, 5000 and 100, which keep the same
// ratios.
TEST(TipWindow, AutomaticDelaySetsAllThreeInProportion)
{
    const HWND tip = new_tip(0);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 300);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 300);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 3000);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 60);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, -1);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 100);
    DestroyWindow(tip);
}

TEST(TipWindow, SetTitleNeedsAText)
{
    const HWND tip = new_tip(0);
    // A null title is refused and leaves the icon at 0; with a text, TTI_INFO is stored as icon 1.
    EXPECT_EQ(SendMessageA(tip, TTM_SETTITLEA, TTI_INFO, 0), FALSE);
    EXPECT_EQ(tip_window_state(tip)->icon, 0);
    EXPECT_EQ(SendMessageA(tip, TTM_SETTITLEA, TTI_INFO, ptr("Velmora")), TRUE);
    EXPECT_EQ(tip_window_state(tip)->title, "Velmora");
    EXPECT_EQ(tip_window_state(tip)->icon, 1);
    DestroyWindow(tip);
}

// Tools are kept in the order they were added, and TTM_ENUMTOOLSA reads them back by that index.
TEST(TipWindow, ToolsAreAddedEnumeratedUpdatedAndDeleted)
{
    const HWND tip = new_tip(0);
    const HWND a = create_window();
    const HWND b = create_window();
    TOOLINFOA added = tool_record(a, "first", TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP);
    added.rect = {1, 2, 3, 4};
    added.lParam = 77;
    EXPECT_EQ(SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&added)), TRUE);
    EXPECT_TRUE(add_tool(tip, b, "second"));
    EXPECT_TRUE(add_tool(tip, b, "second again")); // nobody checks for a tool already there
    EXPECT_EQ(tool_count(tip), 3);

    // Enumeration copies the tool's text into the caller's buffer, which the tests size as
    // TOOLTIP_TEXT_BUFFER bytes.
    std::array<char, TOOLTIP_TEXT_BUFFER> buffer {};
    TOOLINFOA record;
    record.cbSize = TTTOOLINFOA_V2_SIZE;
    record.lpszText = buffer.data();
    ASSERT_EQ(SendMessageA(tip, TTM_ENUMTOOLSA, 0, ptr(&record)), TRUE);
    EXPECT_EQ(record.uFlags, TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP);
    EXPECT_EQ(record.hwnd, a);
    EXPECT_EQ(record.uId, a);
    EXPECT_EQ(record.rect, (RECT {1, 2, 3, 4}));
    EXPECT_EQ(record.hinst, 0x00400000u);
    EXPECT_EQ(record.lParam, 77);
    EXPECT_STREQ(buffer.data(), "first");

    // With three tools, index 3 is past the end: the answer is FALSE and the record is left byte
    // for byte as it was.
    TOOLINFOA untouched = record;
    EXPECT_EQ(SendMessageA(tip, TTM_ENUMTOOLSA, 3, ptr(&record)), FALSE);
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);

    // Tools are found by both hwnd and uId. Two tools share b's identity; index 1 gets the new
    // text and index 2 keeps its own.
    TOOLINFOA update = tool_record(b, "changed");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, ptr(&update));
    SendMessageA(tip, TTM_ENUMTOOLSA, 1, ptr(&record));
    EXPECT_STREQ(buffer.data(), "changed");
    SendMessageA(tip, TTM_ENUMTOOLSA, 2, ptr(&record));
    EXPECT_STREQ(buffer.data(), "second again"); // the first tool of that identity only

    // Deletion also matches hwnd and uId together. Deleting a twice removes only one tool, and a
    // record with hwnd b but uId a matches no tool at all, so two tools remain.
    TOOLINFOA remove = tool_record(a, nullptr);
    SendMessageA(tip, TTM_DELTOOLA, 0, ptr(&remove));
    EXPECT_EQ(tool_count(tip), 2);
    SendMessageA(tip, TTM_ENUMTOOLSA, 0, ptr(&record));
    EXPECT_EQ(record.uId, b);
    SendMessageA(tip, TTM_DELTOOLA, 0, ptr(&remove)); // gone already
    TOOLINFOA other_id = tool_record(b, nullptr);
    other_id.uId = a; // same window, another tool identity
    SendMessageA(tip, TTM_DELTOOLA, 0, ptr(&other_id));
    EXPECT_EQ(tool_count(tip), 2);

    DestroyWindow(tip);
    destroy_window(a);
    destroy_window(b);
}

TEST(TipWindow, EnumToolsCutsALongTextAtACharacterBoundary)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // 60 two-byte letters make 120 bytes. The 79-byte limit would end in the middle of the 40th
    // letter, so the copy stops after 78 bytes, which is 39 whole letters.
    std::string cyrillic;
    for (int i = 0; i < 60; ++i)
        cyrillic += "Ж"; // two bytes each: 79 bytes would split the 40th
    // The copy keeps at most TOOLTIP_TEXT_BUFFER - 1 bytes and then a terminator: 100 'a' become
    // TOOLTIP_TEXT_BUFFER - 1 of them, and 79 'b' fit whole.
    const Case cases[] = {
        {std::string(100, 'a'), std::string(TOOLTIP_TEXT_BUFFER - 1, 'a')},
        {std::string(79, 'b'), std::string(79, 'b')},
        {cyrillic, cyrillic.substr(0, 78)},
        {"", ""},
    };
    for (const Case& c : cases) {
        const HWND tip = new_tip(0);
        const HWND control = create_window();
        add_tool(tip, control, c.text.c_str());
        // The buffer is larger than TOOLTIP_TEXT_BUFFER and filled with 'x', so any write past the
        // limit would show in the byte just after it.
        std::array<char, 100> buffer;
        buffer.fill('x');
        TOOLINFOA record;
        record.cbSize = TTTOOLINFOA_V2_SIZE;
        record.lpszText = buffer.data();
        SendMessageA(tip, TTM_ENUMTOOLSA, 0, ptr(&record));
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        EXPECT_EQ(buffer[TOOLTIP_TEXT_BUFFER], 'x') << "wrote past the buffer";
        DestroyWindow(tip);
        destroy_window(control);
    }
}

TEST(TipWindow, RecordsOfAnotherSizeAreRefused)
{
    // Windows reads a record by its cbSize; a size we do not know would read past ours.
    const HWND tip = new_tip(0);
    const HWND control = create_window();
    ASSERT_TRUE(add_tool(tip, control, "kept"));
    // Only the first-version and second-version sizes are accepted. For any other size, adding
    // answers FALSE, update and delete change nothing, and enumeration answers FALSE without
    // touching the text. The original tool stays the only one.
    for (UINT size : {0u, TTTOOLINFOA_V1_SIZE - 4, TTTOOLINFOA_V2_SIZE + 4, TTTOOLINFOA_V2_SIZE + 8, 0xFFFFFFFFu}) {
        TOOLINFOA record = tool_record(control, "new");
        record.cbSize = size;
        EXPECT_EQ(SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&record)), FALSE) << size;
        SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, ptr(&record));
        SendMessageA(tip, TTM_DELTOOLA, 0, ptr(&record));
        EXPECT_EQ(tool_count(tip), 1) << size;
        std::array<char, TOOLTIP_TEXT_BUFFER> buffer {};
        record.lpszText = buffer.data();
        EXPECT_EQ(SendMessageA(tip, TTM_ENUMTOOLSA, 0, ptr(&record)), FALSE) << size;
        EXPECT_STREQ(buffer.data(), "") << size;
    }
    // A null record makes each of the four record messages answer FALSE.
    for (UINT message : {TTM_ADDTOOLA, TTM_ENUMTOOLSA, TTM_DELTOOLA, TTM_UPDATETIPTEXTA})
        EXPECT_EQ(SendMessageA(tip, message, 0, 0), FALSE);

    // The first version has no lParam: it is neither read nor written.
    TOOLINFOA first = tool_record(control, "v1");
    // The lParam of 55 is not stored from a first-version record, so reading the tool back with a
    // second-version record gives 0. Index 1 is used because "kept" sits at index 0.
    first.cbSize = TTTOOLINFOA_V1_SIZE;
    first.lParam = 55;
    EXPECT_EQ(SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&first)), TRUE);
    std::array<char, TOOLTIP_TEXT_BUFFER> buffer {};
    TOOLINFOA record;
    record.cbSize = TTTOOLINFOA_V2_SIZE;
    record.lpszText = buffer.data();
    SendMessageA(tip, TTM_ENUMTOOLSA, 1, ptr(&record));
    EXPECT_EQ(record.lParam, 0);
    EXPECT_STREQ(buffer.data(), "v1");
    // Enumerating with a first-version size leaves the caller's lParam of 99 as it was.
    record.cbSize = TTTOOLINFOA_V1_SIZE;
    record.lParam = 99;
    SendMessageA(tip, TTM_ENUMTOOLSA, 1, ptr(&record));
    EXPECT_EQ(record.lParam, 99);
    DestroyWindow(tip);
    destroy_window(control);
}

TEST(TipWindow, TextsThatAreNoPointersAreNeverRead)
{
    const HWND tip = new_tip(0);
    const HWND control = create_window();
    // LPSTR_TEXTCALLBACKA and small integer values are kept as the pointer value itself and never
    // read as strings, so adding still succeeds.
    TOOLINFOA callback = tool_record(control, nullptr);
    callback.lpszText = LPSTR_TEXTCALLBACKA;
    EXPECT_EQ(SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&callback)), TRUE);
    TOOLINFOA resource = tool_record(control, nullptr);
    resource.lpszText = reinterpret_cast<char*>(intptr_t(101)); // a string resource number
    EXPECT_EQ(SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&resource)), TRUE);

    std::array<char, TOOLTIP_TEXT_BUFFER> buffer {};
    TOOLINFOA record;
    record.cbSize = TTTOOLINFOA_V2_SIZE;
    record.lpszText = buffer.data();
    SendMessageA(tip, TTM_ENUMTOOLSA, 0, ptr(&record));
    // For the callback tool, enumeration writes the marker into lpszText in place of the buffer
    // pointer, rather than copying any text.
    EXPECT_EQ(record.lpszText, LPSTR_TEXTCALLBACKA);
    record.lpszText = nullptr; // nowhere to copy to
    // With a null text pointer there is nowhere to copy, but the call still succeeds.
    EXPECT_EQ(SendMessageA(tip, TTM_ENUMTOOLSA, 1, ptr(&record)), TRUE);
    DestroyWindow(tip);
    destroy_window(control);
}

// Tip messages sent to a window that is not a tip, or to handle 0, answer 0. The observer records
// each message sent while it is installed; clearing it with an empty function stops the recording,
// so the third message is not seen.
TEST(TipWindow, MessagesToOtherWindowsAnswerZeroAndAreObserved)
{
    std::vector<UINT> seen;
    set_message_observer([&](HWND, UINT message, WPARAM, LPARAM) { seen.push_back(message); });
    const HWND plain = create_window();
    EXPECT_EQ(SendMessageA(plain, TTM_GETMAXTIPWIDTH, 0, 0), 0);
    EXPECT_EQ(SendMessageA(0, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 0);
    set_message_observer({});
    SendMessageA(0, TTM_GETTOOLCOUNT, 0, 0);
    EXPECT_EQ(seen, (std::vector<UINT> {TTM_GETMAXTIPWIDTH, TTM_GETDELAYTIME}));
    destroy_window(plain);
}

TEST(TipWindow, DestroyWindowTakesOnlyTipWindows)
{
    const HWND control = create_window();
    const HWND tip = new_tip(0);
    // Neither 0 nor a live window that is not a tip is destroyed; the control is still a window
    // afterwards.
    EXPECT_EQ(DestroyWindow(0), FALSE);
    EXPECT_EQ(DestroyWindow(control), FALSE);
    EXPECT_EQ(IsWindow(control), TRUE);
    EXPECT_EQ(DestroyWindow(tip), TRUE);
    EXPECT_EQ(IsWindow(tip), FALSE);
    // A second DestroyWindow answers FALSE, and the tip's state is gone with it.
    EXPECT_EQ(DestroyWindow(tip), FALSE);
    EXPECT_FALSE(tip_window_state(tip));
    destroy_window(control);
}

TEST(TipWindow, ATipGoesWithItsOwnerAndItsStaleHandleNamesNothing)
{
    auto owner_widget = std::make_unique<QWidget>();
    const HWND owner = create_window();
    register_window_widget(owner, owner_widget.get());
    const HWND tip = new_tip(owner);
    const HWND bystander = new_tip(0);
    ASSERT_EQ(IsWindow(tip), TRUE);

    // Destroying the widget registered to the owner handle takes the tip with it, while the owner
    // handle itself still stands.
    owner_widget.reset();
    EXPECT_EQ(IsWindow(tip), FALSE);
    // The stale handle answers 0 to tip messages and FALSE to DestroyWindow, even after a new tip
    // has been made.
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 0);
    EXPECT_EQ(DestroyWindow(tip), FALSE);
    const HWND later = new_tip(0);
    EXPECT_NE(later, tip); // never handed out again
    EXPECT_EQ(DestroyWindow(tip), FALSE);
    // Tips that do not share that owner are left alive.
    EXPECT_EQ(IsWindow(bystander), TRUE);
    EXPECT_EQ(IsWindow(later), TRUE);
    DestroyWindow(bystander);
    DestroyWindow(later);
    destroy_window(owner);
}

TEST(TipWindow, GetClientRectAnswersTheWidgetsSize)
{
    QWidget widget;
    widget.resize(100, 30);
    const HWND shown = create_window();
    const HWND bare = create_window();
    const HWND gone = create_window();
    destroy_window(gone);
    register_window_widget(shown, &widget);

    // The rect is preset to nonzero values so that each case shows whether it was written. A
    // registered widget gives {0, 0, width, height}. A live handle without a widget gives an empty
    // rect and TRUE. A destroyed handle gives FALSE and leaves the rect as it was, and a null rect
    // gives FALSE.
    RECT rect {9, 9, 9, 9};
    EXPECT_EQ(GetClientRect(shown, &rect), TRUE);
    EXPECT_EQ(rect, (RECT {0, 0, 100, 30}));
    EXPECT_EQ(GetClientRect(bare, &rect), TRUE);
    EXPECT_EQ(rect, RECT {});
    rect = {9, 9, 9, 9};
    EXPECT_EQ(GetClientRect(gone, &rect), FALSE);
    EXPECT_EQ(rect, (RECT {9, 9, 9, 9}));
    EXPECT_EQ(GetClientRect(shown, nullptr), FALSE);
    destroy_window(shown);
    destroy_window(bare);
}

TEST(TipWindow, TheFormsRunTimeRegistersItsWidgets)
{
    // The form's sizes are in units of 15 per pixel, as the expected numbers show: 3000/15 = 200
    // and 1500/15 = 100 for the form, and 1500/15 = 100 and 300/15 = 20 for the text box. The rect
    // covers the client area only.
    platform::forms::Forms forms;
    forms.add("Main", parse_window_definition(R"(
form Main
    ClientWidth = 3000
    ClientHeight = 1500
    textbox Text1
        Width = 1500
        Height = 300
    end
    menu file
        Caption = "File"
    end
end
)"),
              nullptr);
    auto& form = forms["Main"];
    auto& box = form.text("Text1");
    EXPECT_EQ(widget_of(box.hWnd()), box.widget());
    EXPECT_EQ(widget_of(form.hWnd()), static_cast<QWidget*>(form.widget()));
    RECT rect;
    GetClientRect(form.hWnd(), &rect);
    EXPECT_EQ(rect, (RECT {0, 0, 200, 100})); // the client area, below the menu bar
    GetClientRect(box.hWnd(), &rect);
    EXPECT_EQ(rect, (RECT {0, 0, 100, 20}));

    UserControl host;
    // A UserControlWidget registers its host's handle for as long as it lives; once it is
    // destroyed, widget_of answers null.
    auto hosted = std::make_unique<platform::forms::UserControlWidget>(host, nullptr);
    EXPECT_EQ(widget_of(host.hWnd()), hosted.get());
    hosted.reset();
    EXPECT_EQ(widget_of(host.hWnd()), nullptr);

    // A tip owned by the window goes when the window does.
    const HWND tip = new_tip(form.hWnd());
    const HWND window = form.hWnd();
    const HWND box_window = box.hWnd();
    // Unload followed by collect removes the form. Once both are done, the form window and its tip
    // are gone and the text box handle names no widget.
    form.Unload();
    forms.collect();
    EXPECT_EQ(IsWindow(window), FALSE);
    EXPECT_EQ(IsWindow(tip), FALSE);
    EXPECT_EQ(widget_of(box_window), nullptr);
}

TEST_F(TipTest, ABalloonShowsAfterTheInitialDelayAndHidesAfterTheVisibleTime)
{
    // The initial delay is 150 ms and the visible time 300 ms. At 60 ms the tip must still be
    // hidden, and it must show no earlier than 150 ms after the enter.
    make_tip(TTS_ALWAYSTIP | TTS_BALLOON, 150, 300);
    SendMessageA(tip, TTM_SETTITLEA, TTI_INFO, ptr("Velmora"));
    ASSERT_TRUE(add_tool(tip, first_handle, "Выход из программы"));

    QElapsedTimer clock;
    clock.start();
    enter(first, {20, 15});
    pump(60);
    EXPECT_FALSE(visible(tip));
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    EXPECT_GE(clock.elapsed(), 150);
    // A copy, so that later changes to the tip cannot alter the checks made on this snapshot.
    const auto state = *tip_window_state(tip);
    EXPECT_TRUE(state.balloon);
    EXPECT_EQ(state.title, "Velmora");
    EXPECT_EQ(state.icon, 1);
    EXPECT_EQ(state.text, "Выход из программы");
    // The stem's tip is on the pointer.
    const QPoint pointer = first.mapToGlobal(QPoint(20, 15));
    // The top edge is at the pointer's height and the left and right edges straddle it, so the
    // balloon hangs below the pointer with its stem reaching up to it.
    EXPECT_EQ(state.geometry.top(), pointer.y());
    EXPECT_LT(state.geometry.left(), pointer.x());
    EXPECT_GT(state.geometry.right(), pointer.x());

    clock.restart();
    ASSERT_TRUE(eventually([&] { return !visible(tip); }));
    // 250 rather than 300 allows for timer slack while still proving the tip stayed up for about
    // its visible time.
    EXPECT_GE(clock.elapsed(), 250);
    // Resting or moving over the same tool does not bring it back.
    move(first, {30, 15});
    pump(250);
    EXPECT_FALSE(visible(tip));
    // Coming back does.
    leave(first);
    enter(first, {20, 15});
    EXPECT_TRUE(eventually([&] { return visible(tip); }));
}

TEST_F(TipTest, LeavingOrClickingPutsTheTipAway)
{
    // Both leave and press are followed by a check with no pumping in between, so each hides the
    // tip synchronously.
    make_tip();
    ASSERT_TRUE(add_tool(tip, first_handle, "tip"));
    enter(first, {5, 5});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    leave(first);
    EXPECT_FALSE(visible(tip));

    enter(first, {5, 5});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    press(first, {5, 5});
    EXPECT_FALSE(visible(tip));
    pump(80);
    EXPECT_FALSE(visible(tip));

    // A click during the delay stops it as well.
    leave(first);
    // With the 20 ms initial delay, a press straight after the enter cancels the pending show; 80
    // ms later the tip is still hidden.
    enter(first, {5, 5});
    press(first, {5, 5});
    pump(80);
    EXPECT_FALSE(visible(tip));
}

TEST_F(TipTest, ThePointerHasToRestForTheWholeDelay)
{
    // A move at about 120 ms into the 200 ms delay starts the wait again, so the tip shows at
    // least 190 ms after the move (10 ms of slack) rather than 80 ms after it.
    make_tip(TTS_ALWAYSTIP | TTS_BALLOON, 200);
    ASSERT_TRUE(add_tool(tip, first_handle, "tip"));
    QElapsedTimer clock;
    clock.start();
    enter(first, {5, 5});
    pump(120);
    move(first, {6, 5});
    const qint64 moved = clock.elapsed();
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    EXPECT_GE(clock.elapsed() - moved, 190);
}

TEST_F(TipTest, ARectangleToolCoversOnlyItsRectangle)
{
    make_tip();
    // Without TTF_IDISHWND the tool is an area given by rect in the control's coordinates, with
    // its own identity 7.
    TOOLINFOA record = tool_record(first_handle, "corner", TTF_SUBCLASS);
    record.uId = 7;
    record.rect = {0, 0, 20, 20};
    ASSERT_EQ(SendMessageA(tip, TTM_ADDTOOLA, 0, ptr(&record)), TRUE);
    // The point (30, 5) is outside the 20 by 20 rect, (19, 19) is its last pixel inside, and (20,
    // 5) is outside again. Leaving the rect hides the tip at once.
    enter(first, {30, 5});
    pump(80);
    EXPECT_FALSE(visible(tip));
    move(first, {19, 19});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    move(first, {20, 5}); // right is exclusive
    EXPECT_FALSE(visible(tip));
}

TEST_F(TipTest, NothingShowsForToolsThatCannot)
{
    // Without TTF_SUBCLASS nobody relays the mouse; an empty text or a hidden control shows nothing.
    make_tip();
    // Both controls are entered, yet neither tool shows. Making the second tool's text nonempty
    // does not help either, because its control is hidden.
    ASSERT_TRUE(add_tool(tip, first_handle, "relayed", TTF_IDISHWND));
    ASSERT_TRUE(add_tool(tip, second_handle, ""));
    enter(first, {5, 5});
    enter(second, {5, 5});
    pump(80);
    EXPECT_FALSE(visible(tip));

    TOOLINFOA update = tool_record(second_handle, "now");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, ptr(&update));
    second.hide();
    move(second, {6, 5});
    pump(80);
    EXPECT_FALSE(visible(tip));
}

TEST_F(TipTest, WithoutAlwaysTipOnlyTheActiveWindowShowsTips)
{
    if (!window.isActiveWindow())
        GTEST_SKIP() << "this platform does not activate windows";
    // Without TTS_ALWAYSTIP, the tip shows while the window is active. Once another top-level
    // widget takes activation, entering the same tool shows nothing.
    make_tip(TTS_BALLOON);
    ASSERT_TRUE(add_tool(tip, first_handle, "tip"));
    enter(first, {5, 5});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    leave(first);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(eventually([&] { return other.isActiveWindow(); }));
    enter(first, {5, 5});
    pump(80);
    EXPECT_FALSE(visible(tip));
}

TEST_F(TipTest, MovingOnFromAShownTipUsesTheReshowDelay)
{
    // With an initial delay of 400 ms and a reshow delay of 10 ms, passing from a tip that was
    // just shown to a second tool shows the second tip within 300 ms, so the shorter delay must
    // have been used.
    make_tip(TTS_ALWAYSTIP | TTS_BALLOON, 400);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 10);
    ASSERT_TRUE(add_tool(tip, first_handle, "one"));
    ASSERT_TRUE(add_tool(tip, second_handle, "two"));
    enter(first, {5, 5});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    leave(first);
    QElapsedTimer clock;
    clock.start();
    enter(second, {5, 5});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_EQ(tip_window_state(tip)->text, "two");
}

TEST_F(TipTest, AShownTipFollowsItsToolsChanges)
{
    // Updating the shown tool's text changes the shown text at once, and deleting that tool hides
    // the tip.
    make_tip();
    ASSERT_TRUE(add_tool(tip, first_handle, "before"));
    enter(first, {5, 5});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    TOOLINFOA update = tool_record(first_handle, "after");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, ptr(&update));
    EXPECT_EQ(tip_window_state(tip)->text, "after");
    SendMessageA(tip, TTM_DELTOOLA, 0, ptr(&update));
    EXPECT_FALSE(visible(tip));
}

TEST_F(TipTest, PrefixesAreDrawnUnlessTheStyleKeepsThem)
{
    // Without TTS_NOPREFIX, each single '&' is dropped and '&&' becomes '&', so "&Save && go&"
    // shows as "Save & go". With the style, the text is shown as it was given.
    for (DWORD style : {DWORD(TTS_ALWAYSTIP), DWORD(TTS_ALWAYSTIP | TTS_NOPREFIX)}) {
        // On the first pass tip is still 0, so this DestroyWindow just answers FALSE.
        DestroyWindow(tip);
        make_tip(style);
        ASSERT_TRUE(add_tool(tip, first_handle, "&Save && go&"));
        // Leaving before entering makes each new tip see a fresh enter on its tool.
        leave(first);
        enter(first, {5, 5});
        ASSERT_TRUE(eventually([&] { return visible(tip); }));
        EXPECT_EQ(tip_window_state(tip)->text, style & TTS_NOPREFIX ? "&Save && go&" : "Save & go");
    }
}

TEST_F(TipTest, TheTipDrawsItsColoursAndWrapsWithinTheMaximumWidth)
{
    const char* text = "Узнать индекс цитирования Яндекса и PageRank";
    // Each call replaces the tip with a new one, adds the tool with the given maximum width and
    // returns where the tip was shown.
    auto shown_geometry = [&](int32_t max_width) {
        DestroyWindow(tip);
        make_tip(TTS_ALWAYSTIP); // a plain rectangle: every pixel of the grab is the tip's
        SendMessageA(tip, TTM_SETTIPBKCOLOR, RGB(10, 200, 30), 0);
        SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, max_width);
        add_tool(tip, first_handle, text);
        leave(first);
        enter(first, {5, 5});
        EXPECT_TRUE(eventually([&] { return visible(tip); }));
        return tip_window_state(tip)->geometry;
    };
    const QRect one_line = shown_geometry(-1);
    const QRect wrapped = shown_geometry(100);
    // The wrapped tip may be at most 8 pixels wider than the limit of 100. Being more than twice
    // as tall as the unwrapped one, it has at least three lines.
    EXPECT_LE(wrapped.width(), 100 + 8);
    EXPECT_LT(wrapped.width(), one_line.width());
    EXPECT_GT(wrapped.height(), 2 * one_line.height());

    // The grab is of the last tip made, the one with a maximum width of 100. Its outermost pixel
    // is the black frame, and the pixels just inside it at both top corners are the back colour.
    const QImage image = widget_of(tip)->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));               // the frame
    EXPECT_EQ(image.pixelColor(1, 1), QColor(10, 200, 30));           // the back colour
    EXPECT_EQ(image.pixelColor(image.width() - 2, 1), QColor(10, 200, 30));
}

TEST_F(TipTest, ABalloonIsShapedAndItsStemMeetsThePointer)
{
    make_tip(TTS_ALWAYSTIP | TTS_BALLOON);
    SendMessageA(tip, TTM_SETTITLEA, TTI_INFO, ptr("Velmora"));
    // A maximum width of 100 makes a body several lines tall, so its corners and centre sit
    // clearly apart.
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 100);
    add_tool(tip, first_handle, "Смотреть скриншот сайта");
    enter(first, {40, 15});
    ASSERT_TRUE(eventually([&] { return visible(tip); }));
    QWidget* balloon = widget_of(tip);
    const QRegion mask = balloon->mask();
    // The pointer's spot on the control is mapped into the balloon's own coordinates so that it
    // can be tested against the mask.
    const QPoint pointer = balloon->mapFromGlobal(first.mapToGlobal(QPoint(40, 15)));
    EXPECT_TRUE(mask.contains(pointer));                   // the stem's tip
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));              // above the body, beside the stem
    EXPECT_FALSE(mask.contains(QPoint(0, balloon->height() - 1))); // a rounded corner
    // The centre of the balloon lies inside its body, so the mask must contain it.
    EXPECT_TRUE(mask.contains(QPoint(balloon->width() / 2, balloon->height() / 2)));
}

} // namespace
