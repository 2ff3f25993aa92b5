"""Starts where no window can be shown: each must end within 15 s with status 1 and one line that
names the display problem, never a wait, an abort or a core. And a start on an X server that
exits when its last client leaves, which the program's own check must not empty."""

import contextlib
import os
import signal
import socket
import subprocess
import time

from harness import Display, Failure, die_with_driver, stop_process

STARTS_WITHIN = 15  # seconds
BARE = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XAUTHORITY")


def port_free(port):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def unused_display_number():
    for number in range(900, 1000):
        taken = os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}")
        if not taken and port_free(6000 + number):
            return number
    raise Failure("no free display number")


def environment_without(names, work, **changes):
    """This environment less `names`, with settings of the run's own, and `changes`."""
    env = {k: v for k, v in os.environ.items() if k not in names}
    env.update(XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, ASAN_OPTIONS="detect_leaks=0",
               **changes)
    return env


def refused(program_path, work, artifacts, run, env_changes, expected_words):
    """A start where no display can be opened: one plain line naming it, status 1, in time."""
    env = environment_without(BARE, work, **env_changes)
    try:
        result = subprocess.run([program_path], env=env, cwd=work, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=STARTS_WITHIN)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program was still starting after {STARTS_WITHIN} s")
    output = result.stderr.decode(errors="replace") + result.stdout.decode(errors="replace")
    with open(os.path.join(artifacts, f"velmora-run{run}.log"), "w") as f:
        f.write(output)
    if result.returncode != 1:
        raise Failure(f"ended with status {result.returncode}, expected 1; said {output.strip()!r}")
    lines = [line for line in output.splitlines() if line.strip()]
    missing = [w for w in ["no display could be opened"] + expected_words if w not in output]
    if missing or len(lines) != 1:
        raise Failure(f"said {output.strip()!r}, which is not one line plainly naming the display")


def listening(stack, family, address):
    """A socket that takes connections and never answers: the kernel makes them, nobody speaks."""
    s = stack.enter_context(socket.socket(family, socket.SOCK_STREAM))
    s.bind(address)
    s.listen(8)


def on_terminating_server(program_path, work, artifacts):
    """Xvfb with -terminate exits when its last client leaves: the program must still come up on it
    and end on SIGTERM with status 0."""
    ready_read, ready_write = os.pipe()
    with contextlib.ExitStack() as stack:
        log = stack.enter_context(open(os.path.join(artifacts, "xvfb-terminate.log"), "ab"))
        # Without a number the server takes the first free one itself, which no run beside this
        # one can take meanwhile.
        server = subprocess.Popen(["Xvfb", "-terminate", "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                                   "-displayfd", str(ready_write)], pass_fds=(ready_write,),
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=die_with_driver)
        stack.callback(stop_process, server)
        os.close(ready_write)
        with os.fdopen(ready_read) as ready:  # the server writes its number once it listens
            number = ready.readline().strip()
            if not number:
                raise Failure("Xvfb -terminate did not start")
        env = environment_without(BARE, work, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb", HOME=work, TMPDIR=work)
        output = stack.enter_context(open(os.path.join(artifacts, "velmora-run-terminate.log"), "wb"))
        program = subprocess.Popen([program_path], env=env, cwd=work, stdin=subprocess.DEVNULL, stdout=output,
                                   stderr=subprocess.STDOUT, preexec_fn=die_with_driver)
        stack.callback(stop_process, program)
        time.sleep(4)
        if program.poll() is not None:
            raise Failure(f"the program ended at start with status {program.returncode}")
        if server.poll() is not None:
            raise Failure("the X server went while the program started")
        program.send_signal(signal.SIGTERM)
        status = program.wait(STARTS_WITHIN)
        if status != 0:
            raise Failure(f"ended with status {status} after SIGTERM, expected 0")


def cases(program_path, artifacts):
    """(title, run(work)) for each start."""
    number = unused_display_number()

    def nothing(work, stack):
        return {}

    def xvfb(screen="", **changes):
        def setup(work, stack):
            display = Display(work, artifacts)
            stack.callback(display.stop)
            display.start()
            env = {"DISPLAY": display.env["DISPLAY"] + screen, "XAUTHORITY": display.env["XAUTHORITY"]}
            env.update({k: v(work) for k, v in changes.items()})
            return env
        return setup

    def fifo(work):
        path = os.path.join(work, "xauthority-fifo")
        os.mkfifo(path)
        return path

    def silent_x(family, address, name):
        def setup(work, stack):
            listening(stack, family, address)
            return {"DISPLAY": name, "QT_QPA_PLATFORM": "xcb"}
        return setup

    def silent_wayland(**changes):
        def setup(work, stack):
            listening(stack, socket.AF_UNIX, os.path.join(work, "wayland-silent"))
            return dict(changes, WAYLAND_DISPLAY="wayland-silent")
        return setup

    def refuse(run, setup, words):
        def run_case(work):
            with contextlib.ExitStack() as stack:
                env = setup(work, stack)
                refused(program_path, work, artifacts, run, env, words(env))
        return run_case

    display = lambda env: [env["DISPLAY"]]
    return [
        ("started with no DISPLAY and no WAYLAND_DISPLAY", refuse("no-display", nothing, lambda env: ["DISPLAY"])),
        (f"started with DISPLAY=:{number}, where no X server listens",
         refuse("unopened-display", lambda work, stack: {"DISPLAY": f":{number}"}, display)),
        ("started with DISPLAY naming screen 5 of a server with one",
         refuse("screen-5", xvfb(".5"), lambda env: ["screen 5"] + display(env))),
        ("started on an X server's socket that never answers",
         refuse("silent-x", silent_x(socket.AF_UNIX, f"\0/tmp/.X11-unix/X{number}", f":{number}"),
                lambda env: [f'"{env["DISPLAY"]}" named by DISPLAY does not answer'])),
        ("started on an X server over TCP that never answers",
         refuse("silent-x-tcp", silent_x(socket.AF_INET, ("127.0.0.1", 6000 + number), f"127.0.0.1:{number}"),
                lambda env: [f'"{env["DISPLAY"]}" named by DISPLAY does not answer'])),
        ("started with XAUTHORITY naming /dev/zero",
         refuse("xauthority-device", xvfb(XAUTHORITY=lambda work: "/dev/zero"), lambda env: ['"/dev/zero"'])),
        ("started with XAUTHORITY naming a FIFO",
         refuse("xauthority-fifo", xvfb(XAUTHORITY=fifo), lambda env: [env["XAUTHORITY"]])),
        # Qt may have no Wayland plugin here at all: the line then says so.
        ("started with QT_QPA_PLATFORM=wayland and a Wayland socket that answers nothing",
         refuse("wayland-asked", silent_wayland(QT_QPA_PLATFORM="wayland"), lambda env: ["wayland"])),
        ("started with no DISPLAY and a WAYLAND_DISPLAY that answers nothing",
         refuse("wayland-session", silent_wayland(), lambda env: ["wayland"])),
        ("started with QT_QPA_PLATFORM naming a platform that is not installed",
         refuse("no-plugin", lambda work, stack: {"QT_QPA_PLATFORM": "velmora-none"}, lambda env: ['"velmora-none"'])),
        ("started on an X server that exits when its last client leaves",
         lambda work: on_terminating_server(program_path, work, artifacts)),
    ]
