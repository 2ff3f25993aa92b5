"""Under a window manager, with real input: a secondary window closed by Alt+F4 or by its close
button hands the activation back to the main window, whose site box takes the keys again; two
pasted lines leave one in the site box; and after F10 or a lone Alt, every way out of the menu
bar's keyboard mode (Escape, a click beside the controls, another program's window active and
back) leaves the keys with the site box."""

import re
import subprocess
from collections import namedtuple

import menu_keys
from alive import WindowManager
from harness import Failure, client_point, close, die_with_driver, stop_process, wait_for
from xprobe import Probe

# What the step needs of the scenario's layout: the caption's prefix, the client points of the
# site box, of a spot of bare background and of the exit button, the client size, and the
# titles of the information and userbar windows.
Layout = namedtuple("Layout", "prefix site_box background exit client info_title userbar_title")

# The menu bar's keys to the information window ("Помощь", last on the bar, its last item)
# and to the userbar window ("Инструменты", before it, its first item).
TO_INFO = ["F10", "Left", "Down", "Up", "Return"]
TO_USERBARS = ["F10", "Left", "Left", "Down", "Return"]


class Session:
    def __init__(self, scenario, probe, layout):
        self.scenario = scenario
        self.x = scenario.x
        self.program = scenario.program
        self.probe = probe
        self.layout = layout
        self.main = None
        self.frame = None
        self.typed = ""
        self.bar_colour = None  # a spot beside the bar's first item, not highlighted

    def find_main(self):
        """The main window's own X window (the window manager frames it) and its place."""
        def find():
            self.program.alive()
            found = self.x.run("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(self.layout.prefix),
                               check=False)
            for wid in (int(w) for w in found.split()):
                frame = self.probe.frame(wid)
                if frame[2] == self.layout.client[0]:
                    return wid, frame
            return None

        self.main, self.frame = wait_for("the main window under openbox", find, 20)

    def at(self, point):
        return client_point(self.frame[0], self.frame[1], self.frame[3], point, self.layout.client[1])

    def active(self):
        return int(self.x.run("xdotool", "getactivewindow", check=False).strip() or 0)

    def managed(self):
        """The windows the window manager manages, as decimal ids."""
        listed = self.x.run("xprop", "-root", "_NET_CLIENT_LIST", check=False)
        return {str(int(w, 16)) for w in re.findall(r"0x[0-9a-f]+", listed)}

    def stacking(self):
        """The managed windows from the bottom up."""
        listed = self.x.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", listed)]

    def click_title_bar(self, window):
        """Where a hand activates a window: the middle of its title bar."""
        top = frame_extents(self.x, window)[2]
        x, y, width, _ = self.probe.frame(window)
        self.x.click(x + width // 2, y - top // 2)

    def named(self, title):
        found = self.x.run("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$", check=False)
        return [int(w) for w in found.split()]

    def type_into_site(self, letter, after):
        """Types a letter where the keys go and expects it in the site box (the caption shows it)."""
        self.x.type(letter)
        self.typed += letter
        self.expect_site(f"the typed {letter!r}", after)

    def paste_into_site(self):
        """A line copied from a terminal, its newline and a second line with it, pasted over the
        site box's whole text: the box keeps the first line."""
        self.x.click(*self.at(self.layout.site_box))  # selects the whole address
        self.x.set_clipboard("pasted.example\nsecond.example\n")
        self.x.key("ctrl+v")
        self.typed = "pasted.example"
        self.expect_site("the pasted line", "Ctrl+V of two lines")

    def expect_site(self, what, after):
        """The site box holds what was typed so far (the caption shows it)."""
        expected = self.layout.prefix + self.typed
        caption = [None]

        def shown():
            self.program.alive()
            caption[0] = self.x.run("xdotool", "getwindowname", str(self.main), check=False).rstrip("\n")
            return caption[0] == expected

        try:
            wait_for(f"{what} in the site box", shown, 3)
        except Failure:
            raise Failure(f"after {after} {what} did not reach the site box as expected: the caption is "
                          f"{caption[0]!r}, expected {expected!r}")

    def expect_main_active(self, after):
        try:
            wait_for("the main window active", lambda: self.program.alive() and self.active() == self.main, 3)
        except Failure:
            raise Failure(f"after {after} the active window is {self.active():#x}, not the main window")

    def bar_highlighted(self):
        """Whether the bar's first item shows the highlight: a spot beside its letters changes."""
        spot = (self.frame[0] + 3, self.frame[1] + 3)
        return not close(self.x.capture().pixel(*spot), self.bar_colour, 8)


def keyboard_mode_ways(session, other_program):
    """Each way out of the keyboard mode: the site box has the keys again."""
    x = session.x
    ways = [
        ("F10", "Escape", lambda: x.key("Escape")),
        ("F10", "a click beside the controls", lambda: x.click(*session.at(session.layout.background))),
        ("F10", "another program's window active and back", lambda: away_and_back(session, other_program)),
        ("alt", "another program's window active and back", lambda: away_and_back(session, other_program)),
    ]
    for letter, (start, name, leave) in zip("bcde", ways):
        x.key(start)
        wait_for(f"{start} to highlight the bar's first item", session.bar_highlighted, 5, interval=0.1)
        leave()
        wait_for(f"the bar's keyboard mode to end by {name}", lambda: not session.bar_highlighted(), 5, interval=0.1)
        session.type_into_site(letter, f"{start} and {name}")


def away_and_back(session, other_program):
    x = session.x
    x.run("xdotool", "windowactivate", "--sync", str(other_program))
    wait_for("the other program's window active", lambda: session.active() == other_program, 3)
    # The program learns of it a moment later (a focus that comes straight back is no change).
    wait_for("the bar's keyboard mode to end with the activation", lambda: not session.bar_highlighted(), 5,
             interval=0.1)
    session.scenario.shot("another-program-active")
    # Back as a hand comes back: a click on the main window's title bar.
    session.click_title_bar(session.main)
    session.expect_main_active("a click on its title bar")


def closed_windows(session):
    """A window opened from the menu by keys and closed by Alt+F4, another by its close button."""
    x = session.x
    layout = session.layout
    closings = [
        (TO_INFO, layout.info_title, "Alt+F4", lambda window: x.key("alt+F4")),
        (TO_USERBARS, layout.userbar_title, "its close button", lambda window: click_close_button(session, window)),
    ]
    for letter, (keys, title, how, close_it) in zip("fg", closings):
        x.key(*keys)
        window = wait_for(f"the window {title!r}", lambda: session.named(title), 10)[0]
        wait_for(f"the window {title!r} active", lambda: session.active() == window, 3)
        close_it(window)
        wait_for(f"the window {title!r} to close", lambda: not session.named(title), 5)
        after = f"the window {title!r} was closed by {how}"
        session.expect_main_active(after)
        session.scenario.shot("main-after-closing-" + ("info" if title == layout.info_title else "userbars"))
        session.type_into_site(letter, after)


def click_close_button(session, window):
    """The close button sits at the right end of the title bar the window manager frames the window with."""
    _, right, top, _ = frame_extents(session.x, window)
    x, y, width, _ = session.probe.frame(window)
    session.x.click(x + width + right - 10, y - top // 2)


def frame_extents(x, window):
    out = x.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    if not match:
        raise Failure(f"the window manager gave the window no frame extents: {out.strip()}")
    return tuple(int(v) for v in match.groups())


def focus_after_closing_and_menu_bar(scenario, layout):
    x, program = scenario.x, scenario.program
    manager = WindowManager(x, program.cwd, x.artifacts, "openbox-activation.log")
    probe = Probe(x.env)
    other = None
    try:
        session = Session(scenario, probe, layout)
        # Another program's window first, which the window manager takes over as it starts (a
        # window that maps while it starts may go unmanaged); the program's come up over it.
        other = subprocess.Popen(["xmessage", "-name", "another-program", "another program"], env=x.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 preexec_fn=die_with_driver)
        other_window = wait_for("another program's window", lambda: session.named("another-program"), 10)[0]
        manager.start()
        wait_for("the window manager to take the other program's window over",
                 lambda: str(other_window) in session.managed(), 10)
        x.move(1, 1)
        program.start(5)
        session.find_main()
        session.expect_main_active("the start")
        session.bar_colour = x.capture().pixel(session.frame[0] + 3, session.frame[1] + 3)
        x.click(*session.at(layout.site_box))  # selects the whole address, which the letters replace
        session.type_into_site("a", "a click into the site box")
        session.paste_into_site()
        keyboard_mode_ways(session, other_window)
        menu_keys.check(session, other_window, TO_INFO)
        closed_windows(session)

        x.click(*session.at(layout.exit))
        status = program.wait_exit(15)
        if status != 0:
            raise Failure(f"the run under openbox ended with status {status}")
    finally:
        stop_process(other)
        probe.close()
        manager.stop()
