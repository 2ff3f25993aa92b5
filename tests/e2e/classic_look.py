"""The standard controls on screen wear the platform's classic shapes, as the oracle drew them
(tests/forms/fixtures): the site box's sunken client edge, the engine box's raised drop button,
pushed only while the mouse holds it, and a code box's scroll bar with its arrow buttons and a
raised thumb shorter than its track. The oracle's colours are its own: each pixel is read back
to the system colour it was painted with and that is looked up in the classic table."""

import os
from collections import namedtuple

from harness import Failure, client_point, wait_for

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "forms", "fixtures")

# The classic table's colours of the system colours that control parts are painted with:
# 3D face, 3D shadow, button text, 3D highlight, 3D dark shadow, 3D light.
CLASSIC = {15: (212, 208, 200), 16: (128, 128, 128), 18: (0, 0, 0), 20: (255, 255, 255), 21: (64, 64, 64),
           22: (212, 208, 200)}
OWN = None  # where the picture shows the control's own colour, which is not compared

# What the step needs of the scenario's layout: the main window's client height and its site
# box's rectangle; the code window's title, client height and upper box's rectangle; the search
# window's title, client height and engine box's rectangle; rectangles in twips, as the window
# definitions give them.
Layout = namedtuple("Layout",
                    "main_client site_box code_title code_client code_box search_title search_client engine_box")

EDGE = 2
BAR = 16       # a classic scroll bar's width, and the drop button's


def picture(name):
    """The fixture's dump in classic colours, rows of (r, g, b) or OWN."""
    roles, rows = {}, []
    with open(os.path.join(FIXTURES, name + ".out")) as f:
        lines = f.read().split("\n")
    for line in lines:
        fields = line.split()
        if fields[:1] == ["syscolor"] and int(fields[1]) in CLASSIC:
            roles[fields[2][2:]] = CLASSIC[int(fields[1])]
    start = next(i for i, line in enumerate(lines) if line.startswith("dump "))
    width, height = map(int, lines[start].split()[1:])
    for line in lines[start + 1:start + 1 + height]:
        rows.append([OWN if value == "123456" else roles[value] for value in line.split()])
    return rows


def pixels(twips):
    """A rectangle in twips, in client pixels."""
    return tuple(round(v / 15) for v in twips)


def part(rows, left, top, width, height):
    return [row[left:left + width] for row in rows[top:top + height]]


def compare(pixel, expected, what):
    """Every pixel of `expected` but the control's own colour, against `pixel(x, y)`."""
    wrong = [f"({x},{y}) {pixel(x, y)} for {colour}" for y, row in enumerate(expected)
             for x, colour in enumerate(row) if colour is not OWN and pixel(x, y) != colour]
    if wrong:
        raise Failure(f"{what} is not the classic shape: " + "; ".join(wrong[:6]) +
                      (f" and {len(wrong) - 6} more" if len(wrong) > 6 else ""))


def at(screen, origin):
    """The screen's pixels from `origin`."""
    return lambda x, y: screen.pixel(origin[0] + x, origin[1] + y)


def by_sides(screen, left, top, width, height, expected):
    """The control's pixels as far from its nearest sides as those of `expected` are from its own."""
    h, w = len(expected), len(expected[0])
    near = lambda i, small, large: i if i < small // 2 else large - small + i
    return lambda x, y: screen.pixel(left + near(x, w, width), top + near(y, h, height))


def screen_of(scenario, window):
    scenario.x.focus(window)
    return scenario.x.capture()


def site_box_edge(scenario, layout):
    main = scenario.main
    left, top, width, height = pixels(layout.site_box)
    origin = client_point(main.x, main.y, main.height, (left, top), layout.main_client)
    edge = picture("client-edge")
    compare(by_sides(screen_of(scenario, main), *origin, width, height, edge), edge, "the site box's edge")


def engine_button(scenario, layout):
    """Raised; pushed while the mouse holds it, which opens the list; raised again once it lets
    go, the list still open."""
    search = scenario.window_named(layout.search_title)
    left, top, width, height = pixels(layout.engine_box)
    button = (left + width - EDGE - BAR, top + EDGE)
    origin = client_point(search.x, search.y, search.height, button, layout.search_client)
    combo = picture("combo-box")  # 30 x 21: the button at 12, 2; pushed in the copy at 31
    raised, pushed = part(combo, 12, 2, BAR, height - 2 * EDGE), part(combo, 43, 2, BAR, height - 2 * EDGE)
    compare(at(screen_of(scenario, search), origin), raised, "the engine box's drop button")
    before = {w.id for w in scenario.windows()}
    scenario.x.move(origin[0] + BAR // 2, origin[1] + height // 2 - EDGE)
    scenario.x.run("xdotool", "mousedown", "1")
    try:
        wait_for("the engine list", lambda: next((w for w in scenario.windows() if w.id not in before), None), 5)
        compare(at(scenario.shot("engine-button-held"), origin), pushed, "the drop button held down")
    finally:
        scenario.x.run("xdotool", "mouseup", "1")

    def let_go():
        try:
            compare(at(scenario.x.capture(), origin), raised, "the drop button let go")
            return True
        except Failure:
            return False

    wait_for("the drop button to come up with the list open", let_go, 3, interval=0.1)
    if not any(w.id not in before for w in scenario.windows()):
        raise Failure("the engine list closed when the mouse let go of its button")
    scenario.x.key("Escape")
    wait_for("the engine list to close", lambda: all(w.id in before for w in scenario.windows()), 5)


def code_scroll_bar(scenario, layout):
    """The upper code box holds more lines than it shows: arrow buttons at both ends, and a
    raised thumb between them, shorter than the track."""
    code = scenario.window_named(layout.code_title)
    left, top, width, height = pixels(layout.code_box)
    bar_left, bar_top, bar_height = left + width - EDGE - BAR, top + EDGE, height - 2 * EDGE
    origin = client_point(code.x, code.y, code.height, (bar_left, bar_top), layout.code_client)
    screen = screen_of(scenario, code)
    parts = picture("scroll-bar-parts")  # up, down at rows 0 and 16; a thumb 12 long at 96
    compare(at(screen, origin), part(parts, 0, 0, BAR, BAR), "the scroll bar's up button")
    compare(at(screen, (origin[0], origin[1] + bar_height - BAR)), part(parts, 0, 16, BAR, BAR),
            "the scroll bar's down button")
    dark = CLASSIC[21]
    thumb = [y for y in range(BAR, bar_height - BAR) if screen.pixel(origin[0] + BAR - 1, origin[1] + y) == dark]
    if not thumb:
        raise Failure("the code box's scroll bar shows no thumb, though the box scrolls")
    track = bar_height - 2 * BAR
    if len(thumb) >= track:
        raise Failure(f"the thumb fills the whole track of {track} pixels, though the box shows only part of its text")
    raised = part(parts, 0, 96, BAR, 12)
    compare(by_sides(screen, origin[0], origin[1] + thumb[0], BAR, len(thumb), raised), raised, "the thumb")


def classic_controls(scenario, layout):
    site_box_edge(scenario, layout)
    code_scroll_bar(scenario, layout)
    engine_button(scenario, layout)
