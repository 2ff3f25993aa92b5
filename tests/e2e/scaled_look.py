"""At one and a half times the size, with real input: the main window, placed by its
definition partly past a 1024 x 768 screen, opens wholly on it; the line under its banner
shows along its whole length; and the get-code button, disabled at the start, shows no tip
while the pointer rests on it, where the find-out button beside it shows one."""

from collections import namedtuple

from harness import Failure, hold, wait_for

# What the step needs of the scenario's layout, in client pixels at scale 1: the client size,
# the exit, find-out and get-code buttons, the line's row, and the columns the banner covers
# on that row.
Layout = namedtuple("Layout", "client exit find_out get_code line_row banner")

SCALE = 1.5
RESTING = 2.0  # longer than the balloon's initial delay and Qt's wait for a plain tip


def at(window, layout, point):
    """Screen position of a client point: the client area ends at the window's bottom."""
    return (window.x + round(point[0] * SCALE),
            window.y + window.height - round((layout.client[1] - point[1]) * SCALE))


def expect_line(scenario, window, layout):
    """Every device column of the line, left and right of the banner, has a dark pixel within
    a pixel of the line's row."""
    screen = scenario.shot("main-window-at-scale-1.5")
    bottom = window.y + window.height
    rows = range(bottom - round((layout.client[1] - layout.line_row) * SCALE) - 2,
                 bottom - round((layout.client[1] - layout.line_row - 1) * SCALE) + 2)
    left, right = layout.banner
    columns = [c for c in range(window.x + 2, window.x + window.width - 2)
               if not window.x + left * SCALE - 2 <= c <= window.x + right * SCALE + 2]
    missing = [c - window.x for c in columns if not any(max(screen.pixel(c, r)) < 60 for r in rows)]
    if missing:
        raise Failure(f"the line under the banner is missing at {len(missing)} of {len(columns)} device columns "
                      f"(the first at {missing[0]} of the window)")


def rest_on(scenario, point):
    """The pointer comes to `point`, moves a pixel and rests there."""
    scenario.x.move(point[0] - 1, point[1])
    scenario.x.move(*point)


def line_and_tips(scenario, layout):
    scenario.x.move(1, 1)
    scenario.program.start(6, {"QT_SCALE_FACTOR": str(SCALE)})
    width = round(layout.client[0] * SCALE)
    main = wait_for("the main window at scale 1.5",
                    lambda: next((w for w in scenario.windows() if w.width == width and w.type == "NORMAL"), None),
                    20)
    scenario.expect_on_screen(main, "main")
    scenario.x.focus(main)
    expect_line(scenario, main, layout)

    def no_tip():
        tip = scenario.tip_of(scenario.windows())
        if tip:
            scenario.shot("tip-over-disabled-button")
            raise Failure(f"a tip {tip.width}x{tip.height}+{tip.x}+{tip.y} shows over the disabled get-code button")

    rest_on(scenario, at(main, layout, layout.get_code))
    hold(RESTING, no_tip)
    rest_on(scenario, at(main, layout, layout.find_out))
    wait_for("a tip over the find-out button", lambda: scenario.tip_of(scenario.windows()), 5)
    scenario.shot("tip-at-scale-1.5")

    scenario.x.click(*at(main, layout, layout.exit))
    status = scenario.program.wait_exit(15)
    if status != 0:
        raise Failure(f"the run at scale 1.5 ended with status {status}")
