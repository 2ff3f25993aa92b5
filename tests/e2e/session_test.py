#!/usr/bin/python3
"""How a run of the real program ends when the desktop ends it: the signals a logout sends, a
second one on the heels of the first, a logout in the middle of a lookup whose services are at
their slowest, the X server going away, and starts where no display can be opened
(failed_starts.py). Each case has an X server and a settings folder of its own; what the user
typed must be in the settings file afterwards.

    session_test.py --program PROGRAM --artifacts DIR
"""

import argparse
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import fonts
from driver import (ENGINE_BOX, FIND_OUT, MAIN_CLIENT, PREFIX, SEARCH_BUTTON, SEARCH_CLIENT, SEARCH_WINDOW_TITLE,
                    SITE_BOX)
from failed_starts import cases as failed_starts, environment_without
from harness import Display, Failure, Program, client_point, log, wait_for
from slow_services import SlowService

STORED_SITE = "stored-before.example"
STORED_ENGINE = "Google"
TYPED_SITE = "typed-at-logout.example"
TYPED_ENGINE = "typed engine"

# A run that has been used before: no first-run notice, a stored site and engine.
SEEDED_SETTINGS = ("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Settings]\n"
                   f'"Entry"="Первый вход"\n"Site"="{STORED_SITE}"\n"Poisk"="{STORED_ENGINE}"\n')


def kill_display(display):
    display.process.kill()
    display.process.wait()


def signals(*numbers):
    return lambda program, display: [program.process.send_signal(number) for number in numbers]


# How the session ends (a name for its log, what happens), and the status the program must end
# with. Qt ends the program by itself when its X server goes; what was typed must be saved all
# the same.
ENDINGS = [
    ("sigterm", "SIGTERM", signals(signal.SIGTERM), 0),
    ("sighup", "SIGHUP", signals(signal.SIGHUP), 0),
    ("sigint", "SIGINT", signals(signal.SIGINT), 0),
    ("sigterm-sighup", "SIGTERM, then SIGHUP at once", signals(signal.SIGTERM, signal.SIGHUP), 0),
    ("x-server-gone", "the X server going away", lambda program, display: kill_display(display), 1),
]


def at(window, point, client_height):
    return client_point(window.x, window.y, window.height, point, client_height)


def seed(program):
    os.makedirs(os.path.dirname(program.registry), mode=0o700, exist_ok=True)
    with open(program.registry, "w", encoding="utf-8") as f:
        f.write(SEEDED_SETTINGS)


def typed_site(x, program):
    """The site typed into the main window, which it gives; not saved yet."""
    def main_window():
        program.alive()
        return next((w for w in x.windows() if w.width == MAIN_CLIENT[0] and w.name.startswith(PREFIX)), None)

    main = wait_for("the main window", main_window, 20)
    x.focus(main)
    x.click(*at(main, SITE_BOX, MAIN_CLIENT[1]))  # selects the whole address
    x.type(TYPED_SITE)
    wait_for("the typed site in the caption",
             lambda: program.alive() and x.name(main) == PREFIX + TYPED_SITE, 5)
    return main


def typed_into_both_windows(x, program):
    """The site typed into the main window, an engine into the search window; neither saved yet."""
    main = typed_site(x, program)
    x.click(*at(main, SEARCH_BUTTON, MAIN_CLIENT[1]))
    search = wait_for("the search window", lambda: program.alive() and next(
        (w for w in x.windows() if w.name == SEARCH_WINDOW_TITLE), None), 10)
    x.focus(search)
    x.click(*at(search, ENGINE_BOX, SEARCH_CLIENT[1]))
    x.key("ctrl+a")
    x.type(TYPED_ENGINE)
    time.sleep(0.3)  # the keys reach the box
    if program.settings().get("Site") != STORED_SITE:
        raise Failure("the site was saved before the end of the session")


def wait_end(program, timeout=15):
    try:
        return program.process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program was still running {timeout} s after the end of the session")


@contextlib.contextmanager
def seeded_run(work, artifacts, program_path, run, proxy=None, env=None):
    """The program started on an X server of its own with settings of a run used before, and
    `env` added to its environment; its sanitizer report must be empty once the case is done
    with it."""
    display = Display(work, artifacts)
    program = None
    try:
        display.start()
        program = Program(program_path, work, artifacts, display, proxy)
        seed(program)
        program.start(run, env)
        yield display, program
        report = program.sanitizer_report()
        if report:
            raise Failure(report)
    finally:
        if program:
            program.stop()
        display.stop()


def stored(program, expected_status, expected):
    """The program ended with `expected_status`, having stored `expected`."""
    status = wait_end(program)
    if status != expected_status:
        raise Failure(f"the program ended with status {status}, expected {expected_status}")
    settings = program.settings() or {}
    got = {k: settings.get(k) for k in expected}
    if got != expected:
        raise Failure(f"stored {got}: what was typed is lost")


def ended_by(work, artifacts, program_path, run, end, expected_status):
    with seeded_run(work, artifacts, program_path, run) as (display, program):
        typed_into_both_windows(display, program)
        end(program, display)
        stored(program, expected_status, {"Site": TYPED_SITE, "Poisk": TYPED_ENGINE})


# A lookup's downloads are given up at a logout: the program ends this soon after the signal.
LOOKUP_ENDS_WITHIN = 2  # seconds


def ended_during_lookup(work, artifacts, program_path, kind):
    """«Узнать» with a typed site while the services are at their slowest, SIGTERM a second later:
    the program ends at once, the site saved."""
    with SlowService(kind) as service, \
            seeded_run(work, artifacts, program_path, "lookup-" + kind.split()[0], service.url) as (display, program):
        main = typed_site(display, program)
        display.click(*at(main, FIND_OUT, MAIN_CLIENT[1]))
        time.sleep(1)
        program.alive()
        program.process.send_signal(signal.SIGTERM)
        signalled = time.monotonic()
        stored(program, 0, {"Site": TYPED_SITE})
        took = time.monotonic() - signalled
        if took > LOOKUP_ENDS_WITHIN:
            raise Failure(f"the program ended {took:.1f} s after the signal, not within {LOOKUP_ENDS_WITHIN} s")


def offscreen_still_runs(program_path, work, **env_changes):
    """The offscreen platform needs no display: the program starts, and a SIGTERM ends it. Returns
    what it said on stderr."""
    env = environment_without(("DISPLAY", "WAYLAND_DISPLAY"), work, QT_QPA_PLATFORM="offscreen", **env_changes)
    process = subprocess.Popen([program_path], env=env, cwd=work, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        time.sleep(2)
        if process.poll() is not None:
            raise Failure(f"ended at start with status {process.returncode}: "
                          f"{process.stderr.read().decode(errors='replace').strip()!r}")
        process.send_signal(signal.SIGTERM)
        try:
            said = process.communicate(timeout=15)[1].decode(errors="replace")
        except subprocess.TimeoutExpired:
            raise Failure("still running 15 s after SIGTERM")
        if process.returncode != 0:
            raise Failure(f"ended with status {process.returncode} after SIGTERM, expected 0")
        return said
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    missing = [tool for tool in ("Xvfb", "xauth", "xdotool", "xprop", "xwininfo") if not shutil.which(tool)]
    if missing:
        log(f"session: missing {' '.join(missing)}; scripts/setup.sh installs them")
        return 1
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    program_path = os.path.realpath(args.program)
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)
    started = time.monotonic()

    cases = [(f"ended by {title}", lambda work, run=run, end=end, status=status:
              ended_by(work, args.artifacts, program_path, run, end, status))
             for run, title, end, status in ENDINGS]
    cases += [(f"ended by SIGTERM during a lookup whose service {kind}", lambda work, kind=kind:
               ended_during_lookup(work, args.artifacts, program_path, kind))
              for kind in SlowService.KINDS]
    cases += failed_starts(program_path, args.artifacts)
    cases.append(("started with QT_QPA_PLATFORM=offscreen and no display", lambda work: offscreen_still_runs(
        program_path, work)))
    cases += fonts.cases(program_path, args.artifacts, seeded_run, offscreen_still_runs)
    failed = 0
    for title, case in cases:
        work = tempfile.mkdtemp(prefix="velmora-session.")
        t0 = time.monotonic()
        try:
            case(work)
            log(f"session: ok ({time.monotonic() - t0:.1f} s): {title}")
        except Failure as failure:
            failed += 1
            log(f"session: FAILED: {title}\nsession:   {failure}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    log(f"session: {len(cases) - failed} passed, {failed} failed, {time.monotonic() - started:.1f} s; "
        f"logs in {args.artifacts}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
