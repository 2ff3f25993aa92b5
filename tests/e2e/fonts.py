"""Starts of the real program with fonts-wine's MS Sans Serif unusable, in a copy of the fonts
folder that VELMORA_FONT_DIR names: cut to half, its texts must still show (in fontconfig's
match), typed ones included; a FIFO in its place must not hang the splash's first paint.
Either way one line of the program's output names the file."""

import os
import time

from driver import MAIN_CLIENT, PREFIX, SEARCH_BUTTON, SEARCH_CLIENT, SEARCH_WINDOW_TITLE, SITE_BOX
from harness import Failure, client_point, wait_for

FONTS_WINE = "/usr/share/wine/fonts"
FONT_FILE = "ms_sans_serif.ttf"
TYPED_SITE = "typed-with-a-damaged-font.example"

# Client rectangles (left, top, right, bottom) of texts in MS Sans Serif, and their colour:
# the main window's site box (Text1, blue on light yellow, from twips 795, 1440, 4215, 375,
# inside its two-pixel edge) and its address label (Label1, white over the background picture),
# and the search window's prompt (Form7's Label1, black over its picture).
SITE_TEXT = ((55, 98, 332, 119), (0, 0, 255))
ADDRESS_LABEL = ((8, 99, 49, 116), (255, 255, 255))
SEARCH_PROMPT = ((8, 37, 273, 54), (0, 0, 0))
# Pixels of the text's colour a drawn text leaves at the least; the pictures behind hold none.
MIN_INK = 25


def font_folder(work, make):
    """fonts-wine's folder with Tahoma's files linked to the real ones and MS Sans Serif made by `make`."""
    folder = os.path.join(work, "fonts")
    os.makedirs(folder)
    for name in ("tahoma.ttf", "tahomabd.ttf"):
        os.symlink(os.path.join(FONTS_WINE, name), os.path.join(folder, name))
    make(os.path.join(folder, FONT_FILE))
    return folder


def cut_to_half(path):
    with open(os.path.join(FONTS_WINE, FONT_FILE), "rb") as f:
        sound = f.read()
    with open(path, "wb") as f:
        f.write(sound[:len(sound) // 2])


def named_once(output, path):
    naming = [line for line in output.splitlines() if path in line]
    if len(naming) != 1:
        raise Failure(f"{len(naming)} lines of the output name {path}, not one: {naming}")


def ink(screen, window, client_height, area):
    """Pixels of the area's colour in its client rectangle of the window."""
    (left, top, right, bottom), colour = area
    count = 0
    for y in range(top, bottom):
        for x in range(left, right):
            if screen.pixel(*client_point(window.x, window.y, window.height, (x, y), client_height)) == colour:
                count += 1
    return count


def require_ink(screen, window, client_height, area, what):
    count = ink(screen, window, client_height, area)
    if count < MIN_INK:
        raise Failure(f"{what} shows {count} pixels of its text's colour: it is blank")


def texts_show_with_half_a_font(program_path, work, artifacts, seeded_run):
    """Under an X server: the address label, a typed site and the search prompt show."""
    folder = font_folder(work, cut_to_half)
    with seeded_run(work, artifacts, program_path, "fonts-half", env={"VELMORA_FONT_DIR": folder}) as (display, program):

        def main_window():
            program.alive()
            return next((w for w in display.windows() if w.width == MAIN_CLIENT[0] and w.name.startswith(PREFIX)),
                        None)

        main = wait_for("the main window", main_window, 20)
        display.focus(main)
        display.click(*client_point(main.x, main.y, main.height, SITE_BOX, MAIN_CLIENT[1]))  # selects it all
        display.type(TYPED_SITE)
        wait_for("the typed site in the caption", lambda: program.alive() and display.name(main) == PREFIX + TYPED_SITE, 5)
        time.sleep(0.3)  # the box repaints
        screen = display.screenshot("fonts-half-main")
        require_ink(screen, main, MAIN_CLIENT[1], SITE_TEXT, "the typed site")
        require_ink(screen, main, MAIN_CLIENT[1], ADDRESS_LABEL, 'the label "http://"')

        display.click(*client_point(main.x, main.y, main.height, SEARCH_BUTTON, MAIN_CLIENT[1]))
        search = wait_for("the search window", lambda: program.alive() and next(
            (w for w in display.windows() if w.name == SEARCH_WINDOW_TITLE), None), 10)
        time.sleep(0.3)
        screen = display.screenshot("fonts-half-search")
        require_ink(screen, search, SEARCH_CLIENT[1], SEARCH_PROMPT, "the search prompt")
    with open(program.log_path, encoding="utf-8", errors="replace") as f:
        named_once(f.read(), os.path.join(folder, FONT_FILE))


def fifo_does_not_hang(program_path, work, artifacts, offscreen_still_runs):
    """Offscreen, past the splash's first paint: the program runs, and SIGTERM ends it."""
    folder = font_folder(work, os.mkfifo)
    said = offscreen_still_runs(program_path, work, VELMORA_FONT_DIR=folder)
    with open(os.path.join(artifacts, "velmora-runfonts-fifo.log"), "w", encoding="utf-8") as f:
        f.write(said)
    named_once(said, os.path.join(folder, FONT_FILE))


def cases(program_path, artifacts, seeded_run, offscreen_still_runs):
    """(title, case taking a fresh work folder) for session_test.py, whose seeded run and offscreen
    start they use."""
    return [
        ("started with MS Sans Serif cut to half", lambda work: texts_show_with_half_a_font(
            program_path, work, artifacts, seeded_run)),
        ("started with a FIFO in MS Sans Serif's place", lambda work: fifo_does_not_hang(
            program_path, work, artifacts, offscreen_still_runs)),
    ]
