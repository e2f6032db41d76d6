"""A private desktop session for end-to-end runs of Netlocus.

Session keeps a set of processes with their logs in one temporary directory and ends every one
of them by its PID (with whatever it started in turn) when it closes. Desktop, a Session, starts
what a real X session gives a program: an X server (Xvfb), a D-Bus session bus, the
accessibility bus and, if asked, a window manager (openbox) that turns close requests into
WM_DELETE_WINDOW. It also installs a recording "browser" as the default handler for http and
https, so that a request to open a web page goes through the real xdg-open and ends up as a line
in a file.

A WaylandDesktop is a Desktop on weston's headless compositor instead, with weston's Xwayland
beside it if asked, as a Wayland desktop of today is.

A Desktop belongs in the network namespace of the program under test: X clients reach the
server through its abstract socket first, and abstract sockets do not cross namespaces.
"""

import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The tests' shared kit, for this harness and every test built on it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import WAIT_CEILING, wait_until  # noqa: E402

ACCESSIBILITY_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

def _process_table():
    """Maps each live PID to (parent PID, start time) from /proc; zombies count as ended."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        # The command name may hold blanks and parentheses; the fields after it do not.
        fields = text[text.rindex(")") + 2:].split()
        if fields[0] not in ("Z", "X"):
            table[int(name)] = (int(fields[1]), int(fields[19]))
    return table


def _descendants(pid):
    """The processes below pid, each as (PID, start time), so a reused PID is never signalled."""
    table = _process_table()
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for child, (ppid, started) in table.items():
            if ppid == parent:
                found.append((child, started))
                frontier.append(child)
    return found


def _signal_if_running(pid, started, number):
    entry = _process_table().get(pid)
    if entry is not None and entry[1] == started:
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass


def end_process(process, grace=3.0):
    """Ends a started process and everything it started, by PID: SIGTERM to all of them at once,
    then SIGKILL to whatever is left after grace seconds. Returns the process's exit status."""
    below = _descendants(process.pid) if process.poll() is None else []
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    for pid, started in below:
        _signal_if_running(pid, started, signal.SIGTERM)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)

    def others_left():
        table = _process_table()
        return [(pid, started) for pid, started in below if table.get(pid, (0, None))[1] == started]

    try:
        wait_until(lambda: not others_left(), grace, f"the processes below {process.pid} to end")
    except AssertionError:
        for pid, started in others_left():
            _signal_if_running(pid, started, signal.SIGKILL)
    return process.returncode


class Session:
    """A set of processes that live in one temporary directory and end together; use it as a
    context manager. Each process's output goes to log files there (see output() and log())."""

    def __init__(self):
        self._processes = []
        self._names = set()
        self.directory = None
        self.environment = {}

    def __enter__(self):
        self.directory = tempfile.mkdtemp(prefix="netlocus-e2e-")
        for part in ("home", "logs"):
            os.makedirs(self._path(part))
        self.environment = {
            "PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin"),
            "HOME": self._path("home"),
            "LANG": "C.UTF-8",
        }
        for key, value in os.environ.items():
            # The harness's own facts and the sanitizers' settings reach every process.
            if key.startswith(("NETLOCUS_", "ASAN_", "UBSAN_", "LSAN_", "TSAN_")):
                self.environment[key] = value
        return self

    def __exit__(self, *exc):
        try:
            for process in reversed(self._processes):
                try:
                    end_process(process)
                except subprocess.TimeoutExpired:
                    pass  # SIGKILL did not end it in time; netns-run.sh's cleanup will
        finally:
            self._processes.clear()
            if self.directory:
                shutil.rmtree(self.directory, ignore_errors=True)
                self.directory = None
        return False

    def start(self, argv, environment=None, name=None, stdout=None, **popen):
        """Starts argv with the session's environment and the given additions. The session
        ends it at close if nobody did before."""
        env = dict(self.environment)
        env.update(environment or {})
        name = name or os.path.basename(argv[0])
        if name in self._names:
            name = f"{name}-{len(self._names)}"
        self._names.add(name)
        stderr = open(self._path("logs", f"{name}.err"), "ab")
        with stderr, open(self._path("logs", f"{name}.out"), "ab") as out:
            process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                       stdout=stdout or out, stderr=stderr,
                                       cwd=self._path("home"), **popen)
        process.log_name = name
        self._processes.append(process)
        return process

    def output(self, process):
        """What the process wrote to stdout so far."""
        return self._read_log(process, "out")

    def log(self, process):
        """The end of what the process wrote to stderr so far, for failure messages."""
        return self._read_log(process, "err")[-4000:]

    def _read_log(self, process, stream):
        try:
            with open(self._path("logs", f"{process.log_name}.{stream}"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def _path(self, *parts):
        return os.path.join(self.directory, *parts)


class Desktop(Session):
    """A Session with a private X session in it.

    While it is open, os.environ of the calling process points at its display and buses, so that
    the caller itself can read the accessibility tree and drive the X server."""

    def __init__(self, window_manager=True, screen="1024x768x24"):
        super().__init__()
        self._window_manager = window_manager
        self._screen = screen
        self._saved_environ = None
        self._display_lock = None
        self.display = None

    def __enter__(self):
        super().__enter__()
        try:
            self._make_home()
            self._start_display()
            self._start_session_bus()
            self._start_accessibility_bus()
            if self._window_manager:
                self._start_window_manager()
            self._adopt_environment()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self._saved_environ is not None:
            os.environ.clear()
            os.environ.update(self._saved_environ)
            self._saved_environ = None
        try:
            super().__exit__(*exc)
        finally:
            if self._display_lock:
                os.unlink(self._display_lock)
                self._display_lock = None
        return False

    # -- the recording browser ---------------------------------------------------------------

    def opened_urls(self):
        """Every address that the desktop's default browser was asked to open, in order."""
        try:
            with open(self._path("opened-urls")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    # -- pieces ------------------------------------------------------------------------------

    def _make_home(self):
        for part in ("config", "data/applications", "cache", "state", "run"):
            os.makedirs(self._path(part))
        os.chmod(self._path("run"), 0o700)
        # A bare X session: no desktop environment, so xdg-open takes its generic road and asks
        # xdg-mime for the x-scheme-handler/http default, which the files below name.
        self.environment.update({
            "XDG_RUNTIME_DIR": self._path("run"),
            "XDG_CONFIG_HOME": self._path("config"),
            "XDG_DATA_HOME": self._path("data"),
            "XDG_CACHE_HOME": self._path("cache"),
            "XDG_STATE_HOME": self._path("state"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        self._install_recording_browser()

    def _install_recording_browser(self):
        recorder = self._path("record-url")
        with open(recorder, "w") as f:
            f.write('#!/bin/sh\nprintf \'%s\\n\' "$@" >> "$(dirname "$0")/opened-urls"\n')
        os.chmod(recorder, 0o755)
        handler = "netlocus-test-browser.desktop"
        with open(self._path("data", "applications", handler), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recording browser\n"
                    f"Exec={recorder} %u\nNoDisplay=true\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(self._path("config", "mimeapps.list"), "w") as f:
            f.write(f"[Default Applications]\nx-scheme-handler/http={handler}\n"
                    f"x-scheme-handler/https={handler}\n")

    def _start_display(self):
        number = self._reserve_display()
        # -displayfd tells us the display once the server accepts clients.
        read_end, write_end = os.pipe()
        try:
            self.start(["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                        self._screen, "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                       pass_fds=(write_end,))
        finally:
            os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            self._read_line(pipe, "Xvfb to accept clients")
        self.display = f":{number}"
        self.environment["DISPLAY"] = self.display

    def _reserve_display(self):
        """A display number that no other X server on the machine uses, reserved by its lock
        file until the desktop closes.

        Every network namespace has abstract sockets of its own, so an X server that picks its
        number by trying to listen (as -displayfd alone does) takes :0 in a fresh namespace and
        replaces the socket file /tmp/.X11-unix/X0 of any other server, whose clients then reach
        the wrong one. Lock files are shared by all namespaces; servers started with a number,
        and xvfb-run, respect them. High numbers stay clear of the ones picked by trying."""
        for _ in range(100):
            number = random.randrange(100, 1000)
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            lock = f"/tmp/.X{number}-lock"
            try:
                descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                continue
            with os.fdopen(descriptor, "w") as f:
                f.write(f"{os.getpid():10d}\n")  # the format X servers read: a live owner
            self._display_lock = lock
            return number
        raise AssertionError("found no free X display number between 100 and 999")

    def _start_session_bus(self):
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                         f"--address=unix:dir={self._path('run')}"], stdout=subprocess.PIPE)
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(
            bus.stdout, "the session bus to report its address")
        bus.stdout.close()

    def _start_accessibility_bus(self):
        self.start([ACCESSIBILITY_BUS_LAUNCHER, "--launch-immediately"])
        wait_until(lambda: self._bus_name_has_owner("org.a11y.Bus"), WAIT_CEILING,
                   "the accessibility bus launcher to own org.a11y.Bus")

    def _start_window_manager(self):
        # Openbox keeps its title-bar buttons whatever a window's hints say; the window asks for
        # none, so the title bar here shows its caption alone, as a window manager that honours
        # the hints draws it. Everything else is Debian's default configuration (Alt+F4 closes).
        with open("/etc/xdg/openbox/rc.xml") as f:
            configuration = re.sub(r"<titleLayout>\w*</titleLayout>",
                                   "<titleLayout>L</titleLayout>", f.read())
        with open(self._path("openbox.xml"), "w") as f:
            f.write(configuration)
        self.start(["openbox", "--sm-disable", "--config-file", self._path("openbox.xml")])
        wait_until(self._window_manager_running, WAIT_CEILING, "openbox to manage the screen")

    def _adopt_environment(self):
        self._saved_environ = dict(os.environ)
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            if key in self.environment:
                os.environ[key] = self.environment[key]
            else:
                os.environ.pop(key, None)

    def _bus_name_has_owner(self, name):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self.environment, capture_output=True, text=True, timeout=WAIT_CEILING)
        return reply.returncode == 0 and "boolean true" in reply.stdout

    def _window_manager_running(self):
        # Not _NET_SUPPORTING_WM_CHECK: openbox sets that before it manages windows, and a
        # window mapped in between stays unmapped for good. The work area comes at the end.
        reply = subprocess.run(["xprop", "-root", "_NET_WORKAREA"],
                               env=self.environment, capture_output=True, text=True, timeout=WAIT_CEILING)
        return "=" in reply.stdout

    @staticmethod
    def _read_line(stream, what, timeout=WAIT_CEILING):
        """The first line written to stream, read without ever blocking past the timeout."""
        descriptor, data = stream.fileno(), b""
        deadline = time.monotonic() + timeout
        while b"\n" not in data:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([descriptor], [], [], left)[0]:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}")
            chunk = os.read(descriptor, 4096)
            if not chunk:
                raise AssertionError(f"no answer while waiting for {what}")
            data += chunk
        return data.split(b"\n", 1)[0].decode().strip()


class WaylandDesktop(Desktop):
    """A Desktop whose display is weston's headless compositor, which is also its window manager;
    with xwayland, weston's Xwayland serves X11 clients beside it, and DISPLAY names it.

    Weston logs every request of its clients (its "proto" scope): what a native Wayland window
    asked of the compositor, its title and sizes among them, is read from there (wayland_log).
    Weston's Xwayland picks its display number by the lock files in /tmp; give the desktop a
    /tmp of its own, or that number may be one that another network namespace uses."""

    SOCKET = "netlocus-test-wayland"

    def __init__(self, xwayland):
        super().__init__(window_manager=False)
        self._xwayland = xwayland

    def wayland_log(self):
        try:
            with open(self._path("weston.log"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def _start_display(self):
        command = ["weston", "--backend=headless-backend.so", "--no-config",
                   f"--socket={self.SOCKET}", f"--log={self._path('weston.log')}",
                   "--logger-scopes=log,proto"]
        if self._xwayland:
            command.append("--xwayland")
        self.start(command)
        socket = os.path.join(self.environment["XDG_RUNTIME_DIR"], self.SOCKET)
        wait_until(lambda: os.path.exists(socket), WAIT_CEILING, "weston to accept clients")
        self.environment["WAYLAND_DISPLAY"] = self.SOCKET
        if self._xwayland:
            # Weston listens for X clients itself and starts Xwayland for the first of them.
            listening = wait_until(
                lambda: re.search(r"xserver listening on display (:\d+)", self.wayland_log()),
                WAIT_CEILING, "weston to listen for X clients")
            self.environment["DISPLAY"] = listening.group(1)
