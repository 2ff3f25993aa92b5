"""Under a window manager, with real keys given quickly one after another: F10 in a dropped menu,
or in the site box's menu, closes it and the next keys type into the site box; the menu bar's keyboard mode ends when
another program's window is active for a moment only; Alt with a letter types nothing; Shift+F10
and the Menu key open the site box's menu at its caret; and a window of the program closed
after another program's window was active leaves the activation to the window manager."""

from harness import Failure, hold, wait_for

# The site box's place in the main window's client area, in pixels: left, top, width, height.
SITE_BOX_AREA = (53, 96, 281, 25)


def check(session, other_program, to_info):
    """`to_info`: the menu bar's keys to the information window."""
    menus_close(session, ["F10", "Down"], "the bar's first menu", "hi")
    alt_letters_type_nothing(session)
    context_menus_at_the_caret(session)
    menus_close(session, ["shift+F10"], "the site box's menu", "pq")
    quick_switches_end_the_keyboard_mode(session, other_program)
    closing_after_another_program(session, other_program, to_info)


def new_windows(session, before):
    return [w for w in session.scenario.windows() if w.id not in before]


def window_ids(session):
    return {w.id for w in session.scenario.windows()}


def expect_no_menu(session, before, after):
    """No window besides those of `before` stays open (a menu would), and the bar shows no highlight."""
    try:
        wait_for("every menu to close", lambda: not new_windows(session, before), 3, interval=0.1)
    except Failure:
        raise Failure(f"after {after} a menu is still open")
    if session.bar_highlighted():
        raise Failure(f"after {after} the menu bar is still in its keyboard mode")


def menus_close(session, opening, menu, letters):
    """The keys `opening` open `menu`; F10 (or Alt) there closes it, ends the menu mode, and the
    next letter types into the site box, all given in one go."""
    for letter, closing in zip(letters, ["F10", "alt"]):
        before = window_ids(session)
        session.x.key(*opening)
        wait_for(f"{menu} to open", lambda: new_windows(session, before), 5, interval=0.1)
        session.x.key(closing)
        session.x.type(letter)
        session.typed += letter
        expect_no_menu(session, before, f"{closing} in {menu}")
        session.expect_site(f"the typed {letter!r}", f"{closing} in {menu}")


def alt_letters_type_nothing(session):
    """Alt with a letter, a digit or a full stop is the menu bar's: only the plain letter after
    them reaches the site box."""
    before = window_ids(session)
    session.x.key("alt+f", "alt+5", "alt+period", "j")
    session.typed += "j"
    session.expect_site("only the plain 'j'", "Alt+F, Alt+5 and Alt+. typed into it")
    if new_windows(session, before):
        raise Failure("Alt with a letter opened a window; no menu has that letter for a mnemonic")


def context_menus_at_the_caret(session):
    """Shift+F10 and the Menu key open the site box's menu at the caret, with the pointer far
    away; Escape closes it and the box takes the keys again."""
    x = session.x
    left, top, width, height = SITE_BOX_AREA
    box = session.at((left, top)) + (width, height)
    x.move(1, 1)
    for letter, key in zip("kl", ["shift+F10", "Menu"]):
        before = window_ids(session)
        x.key(key)
        menu = wait_for(f"the site box's menu by {key}", lambda: new_windows(session, before), 5, interval=0.1)[0]
        session.scenario.shot("site-box-menu-by-" + key.lower().replace("+", "-"))
        if not (box[0] <= menu.x < box[0] + box[2] and box[1] <= menu.y < box[1] + box[3]):
            raise Failure(f"{key} opened the menu at {menu.x},{menu.y}, outside the site box at {box}")
        x.key("Escape")
        session.type_into_site(letter, f"{key} and Escape")


def quick_switches_end_the_keyboard_mode(session, other_program):
    """F10 (and a dropped menu), then another program's window active and the main window
    again at once: the mode has ended, and the next letter types into the site box."""
    x = session.x
    for letter, keys in zip("mn", [["F10"], ["F10", "Down"]]):
        before = window_ids(session)
        x.key(*keys)
        wait_for("the bar's first item highlighted", session.bar_highlighted, 5, interval=0.1)
        x.run("xdotool", "windowactivate", str(other_program), "windowactivate", str(session.main))
        session.expect_main_active("another program's window and the main window activated at once")
        x.type(letter)
        session.typed += letter
        expect_no_menu(session, before, f"{' and '.join(keys)} and a quick switch away and back")
        session.expect_site(f"the typed {letter!r}", f"{' and '.join(keys)} and a quick switch away and back")


def closing_after_another_program(session, other_program, to_info):
    """The information window over the main window, another program's window over both, then
    the information window on top again: closed, it leaves the activation to the window
    manager, and the main window stays under the other program's."""
    x = session.x
    title = session.layout.info_title
    x.key(*to_info)
    info = wait_for(f"the window {title!r}", lambda: session.named(title), 10)[0]
    wait_for(f"the window {title!r} active", lambda: session.active() == info, 3)
    x.run("xdotool", "windowactivate", "--sync", str(other_program))
    hold(0.3, session.program.alive)  # long enough for the program to see it
    session.click_title_bar(info)
    wait_for(f"the window {title!r} active again", lambda: session.active() == info, 3)
    x.key("alt+F4")
    wait_for(f"the window {title!r} to close", lambda: not session.named(title), 5)
    hold(0.5, session.program.alive)  # time for a wrong activation to show
    session.scenario.shot("closed-after-another-program")
    if session.active() != other_program:
        raise Failure(f"after the information window closed the active window is {session.active():#x}, not the "
                      f"other program's {other_program:#x}, which was active after the main window")
    stacking = session.stacking()
    if stacking.index(session.main) > stacking.index(other_program):
        raise Failure("the main window was raised over the other program's window")
    session.click_title_bar(session.main)
    session.expect_main_active("a click on its title bar")
