#!/usr/bin/python3
"""How a run of the real program ends when the desktop ends it: the signals a logout sends, a
second one on the heels of the first, the X server going away, and a start with no display
at all. Each case has an X server and a settings folder of its own; what the user typed must
be in the settings file afterwards.

    session_test.py --program PROGRAM --artifacts DIR
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import fonts
from driver import ENGINE_BOX, MAIN_CLIENT, PREFIX, SEARCH_BUTTON, SEARCH_CLIENT, SEARCH_WINDOW_TITLE, SITE_BOX
from harness import Display, Failure, Program, client_point, log, wait_for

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


def typed_into_both_windows(x, program):
    """The site typed into the main window, an engine into the search window; neither saved yet."""
    def main_window():
        program.alive()
        return next((w for w in x.windows() if w.width == MAIN_CLIENT[0] and w.name.startswith(PREFIX)), None)

    main = wait_for("the main window", main_window, 20)
    x.focus(main)
    x.click(*at(main, SITE_BOX, MAIN_CLIENT[1]))  # selects the whole address
    x.type(TYPED_SITE)
    wait_for("the typed site in the caption",
             lambda: program.alive() and x.name(main) == PREFIX + TYPED_SITE, 5)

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


def ended_by(work, artifacts, program_path, run, end, expected_status):
    display = Display(work, artifacts)
    program = None
    try:
        display.start()
        program = Program(program_path, work, artifacts, display, None)
        seed(program)
        program.start(run)
        typed_into_both_windows(display, program)
        end(program, display)
        status = wait_end(program)
        if status != expected_status:
            raise Failure(f"the program ended with status {status}, expected {expected_status}")
        settings = program.settings() or {}
        got = {k: settings.get(k) for k in ("Site", "Poisk")}
        if got != {"Site": TYPED_SITE, "Poisk": TYPED_ENGINE}:
            raise Failure(f"stored {got}: what was typed is lost")
        report = program.sanitizer_report()
        if report:
            raise Failure(report)
    finally:
        if program:
            program.stop()
        display.stop()


def unused_display():
    for number in range(900, 1000):
        if not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return f":{number}"
    raise Failure("no free display number")


def environment_without(names, work, **changes):
    """This environment less `names`, with settings of the run's own, and `changes`."""
    env = {k: v for k, v in os.environ.items() if k not in names}
    env.update(XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, ASAN_OPTIONS="detect_leaks=0",
               **changes)
    return env


def without_display(program_path, work, artifacts, run, env_changes, expected_words):
    """A start where no display can be opened: a plain message naming it, status 1."""
    env = environment_without(("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"), work,
                              **env_changes)
    try:
        result = subprocess.run([program_path], env=env, cwd=work, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("the program kept running without a display")
    output = result.stderr.decode(errors="replace") + result.stdout.decode(errors="replace")
    with open(os.path.join(artifacts, f"velmora-run{run}.log"), "w") as f:
        f.write(output)
    if result.returncode != 1:
        raise Failure(f"ended with status {result.returncode}, expected 1; said {output.strip()!r}")
    missing = [w for w in ["no display could be opened"] + expected_words if w not in output]
    if missing or "Reinstalling" in output:
        raise Failure(f"said {output.strip()!r}, which does not plainly name the display")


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

    no_display = unused_display()
    cases = [(f"ended by {title}", lambda work, run=run, end=end, status=status:
              ended_by(work, args.artifacts, program_path, run, end, status))
             for run, title, end, status in ENDINGS]
    cases += [
        ("started with no DISPLAY and no WAYLAND_DISPLAY", lambda work: without_display(
            program_path, work, args.artifacts, "no-display", {}, ["DISPLAY"])),
        (f"started with DISPLAY={no_display}, where no X server listens", lambda work: without_display(
            program_path, work, args.artifacts, "unopened-display", {"DISPLAY": no_display}, [no_display])),
        ("started with QT_QPA_PLATFORM=offscreen and no display", lambda work: offscreen_still_runs(
            program_path, work)),
    ]
    cases += fonts.cases(program_path, args.artifacts, seed, offscreen_still_runs)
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
