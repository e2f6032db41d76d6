"""One run of netlocus.exe under Wine on the test's desktop, seen and driven from outside through X
alone: AT-SPI does not reach a Wine program. Its windows are the window manager's clients with
their titles and states; the list is read back through the keyboard and the copy keys (Wine hands
the Windows clipboard to the X CLIPBOARD selection); the controls are clicked where the window's
fixed layout puts them; its end is the exit status that wine-run.sh passes on.

The program runs as "$NETLOCUS_WINE_RUN netlocus.exe" (tests/wine/wine-run.sh: a prefix and a Wine
server of its own inside this test network), shown on the desktop's X server, or through the
tests' show launcher, which hands it a start-up show command as a shortcut does.

It builds on the Linux end-to-end tests' modules: tests/e2e must be on the import path."""

import os
import subprocess

import screen
from desktop import end_process
from testkit import WAIT_CEILING, wait_until
from Xlib import X, error

WINE_RUN = os.environ.get("NETLOCUS_WINE_RUN", "")
PROGRAM = os.environ.get("NETLOCUS_E2E_PROGRAM", "")
SHOW_LAUNCHER = os.environ.get("NETLOCUS_E2E_SHOW_LAUNCHER", "")

TITLE = "Netlocus"
ERROR_TITLE = "Application Error"

# The window's fixed layout in pixels (logical ones, at the desktop's 96 dpi): a 250 x 289 client
# area, Search and Exit 33 high across its top and bottom, and the list between them, whose rows
# of 19 start 1 px inside its frame.
CLIENT_WIDTH, CLIENT_HEIGHT = 250, 289
BUTTON_HEIGHT = 33
ROW_HEIGHT = 19
LIST_FRAME = 1

# X's WM_STATE values (ICCCM 4.1.3.1).
WM_STATES = {0: "Withdrawn", 1: "Normal", 3: "Iconic"}


def windows_path(path):
    """A Unix path as Wine's drive Z: (the root directory) names it."""
    return "Z:" + path.replace("/", "\\")


def readable(label):
    """What the copy keys put on the clipboard for a label: it without control characters."""
    return "".join(c for c in label if ord(c) >= 0x20 and c != "\x7f")


def web_address(label):
    """The web address of an entry, as Shift+Ctrl+C copies it: "http://", the address, "/"."""
    address = label.split(" [", 1)[0]
    return f"http://[{address}]/" if ":" in address else f"http://{address}/"


class WineScreen(screen.Screen):
    """The X side as a Wine program shows on it: Wine names no process in _NET_WM_PID that the
    test started, so its windows are found by title among the window manager's clients."""

    def titled(self, title):
        """The managed top-level windows with this title, mapped or iconic."""
        return [window for window, name in self._named() if name == title]

    def titles(self):
        """The titles of every managed top-level window."""
        return [name for _, name in self._named()]

    def _named(self):
        found = []
        for window in self._top_levels():
            try:
                name = window.get_full_property(self._atom("_NET_WM_NAME"), X.AnyPropertyType)
            except error.BadWindow:
                continue  # gone while we looked
            found.append((window, name.value.decode("utf-8", "replace") if name else ""))
        return found

    def wm_state(self, window):
        """"Normal", "Iconic" or "Withdrawn", as the window manager set WM_STATE."""
        state = window.get_full_property(self._atom("WM_STATE"), self._atom("WM_STATE"))
        return WM_STATES.get(state.value[0]) if state else "Withdrawn"

    def net_states(self, window):
        """The names of the window's _NET_WM_STATE atoms (_NET_WM_STATE_MAXIMIZED_VERT...)."""
        states = window.get_full_property(self._atom("_NET_WM_STATE"), X.AnyPropertyType)
        return {self._display.get_atom_name(atom) for atom in states.value} if states else set()

    def is_active(self, window):
        """Whether the window has X's input focus, itself or in a window inside it. Not
        _NET_ACTIVE_WINDOW: openbox leaves that naming a window that has gone while no other
        takes the focus, and the X server hands the same id to a later client's window."""
        focus = self._display.get_input_focus().focus
        while isinstance(focus, type(window)) and focus.id != self._root.id:
            if focus.id == window.id:
                return True
            focus = focus.query_tree().parent
        return False

    def area(self, window):
        """(x, y, width, height) of the window on the screen, without the window manager's frame:
        Wine's X window is the Windows window's client area."""
        geometry = window.get_geometry()
        origin = self._root.translate_coords(window, 0, 0)
        return origin.x, origin.y, geometry.width, geometry.height

    def screen_size(self):
        geometry = self._root.get_geometry()
        return geometry.width, geometry.height

    def resource(self, window_id):
        """The window of this id, on this connection."""
        return self._display.create_resource_object("window", window_id)


class WineNetlocus:
    """netlocus.exe under Wine on the desktop's display; with `show`, started through the show
    launcher with that start-up show command; with `argv`, started so instead (Wine's start)."""

    def __init__(self, desktop, show=None, argv=None):
        self.desktop = desktop
        if argv is None:
            argv = [PROGRAM] if show is None else [SHOW_LAUNCHER, str(show), windows_path(PROGRAM)]
        self.process = desktop.start([WINE_RUN, *argv], {"NETLOCUS_WINE_DISPLAY": desktop.display},
                                     name="netlocus")

    # -- its windows ---------------------------------------------------------------------------

    def window(self, title=TITLE, state="Normal", timeout=WAIT_CEILING):
        """The program's one window with this title, once the window manager has it in `state`."""
        def shown():
            self._fail_if_ended(f"a window titled {title!r}")
            with WineScreen() as display:
                windows = display.titled(title)
                return (len(windows) == 1 and display.wm_state(windows[0]) == state and
                        windows[0].id)
        return wait_until(shown, timeout, f"the {title!r} window ({state})\n{self.log()}")

    def titles(self):
        """The titles of the windows on the screen: the program's, as the desktop has no other."""
        with WineScreen() as display:
            return display.titles()

    def wait_active(self, window_id, timeout=WAIT_CEILING):
        """Waits until the window has the input focus, where the keys of screen.key() go."""
        def active():
            with WineScreen() as display:
                return display.is_active(display.resource(window_id))
        wait_until(active, timeout, "the window to be active")

    def describe(self, window_id):
        """What the window manager says of the window: its WM_STATE, its _NET_WM_STATE names,
        whether it is active, and its client area on the screen."""
        with WineScreen() as display:
            window = display.resource(window_id)
            return {"state": display.wm_state(window), "net": display.net_states(window),
                    "active": display.is_active(window), "area": display.area(window),
                    "screen": display.screen_size()}

    # -- real input ----------------------------------------------------------------------------

    def click_at(self, window_id, x, y):
        """Clicks at (x, y) of the window's client area with the pointer."""
        with WineScreen() as display:
            left, top, _, _ = display.area(display.resource(window_id))
        screen.click(left + x, top + y)

    def click_exit(self, window_id):
        self.click_at(window_id, CLIENT_WIDTH // 2, CLIENT_HEIGHT - BUTTON_HEIGHT // 2)

    def click_entry(self, window_id, row):
        self.click_at(window_id, CLIENT_WIDTH // 2,
                      BUTTON_HEIGHT + LIST_FRAME + row * ROW_HEIGHT + ROW_HEIGHT // 2)

    def selected(self, timeout=WAIT_CEILING):
        """The selected entry's (label, web address), as the copy keys put them on the
        clipboard: Shift+Ctrl+C first, whose address no label is, so that the label's Ctrl+C
        shows as a change even where two entries in a row have the same label. Fails when nothing
        is selected (the copy keys then leave the clipboard alone)."""
        with WineScreen() as display:
            def text(condition):
                try:
                    value = display.clipboard_text()
                except AssertionError:
                    # Wine refuses a paste that comes while the clipboard changes hands, or
                    # while the program is slow to render what it copied: ask again.
                    return None
                return value if value is not None and condition(value) else None
            screen.key("ctrl+shift+c")
            url = wait_until(lambda: text(lambda t: t.startswith("http://")), timeout,
                             "the web address on the clipboard")
            screen.key("ctrl+c")
            label = wait_until(lambda: text(lambda t: not t.startswith("http://")), timeout,
                               "the label on the clipboard")
            return label, url

    def wait_for_last(self, label, timeout=WAIT_CEILING):
        """With the list focused: presses End until the last entry is `label`. While the list is
        empty the copy keys change nothing, so each try waits twice as long as the one before
        for the clipboard, and a slow machine still gets there within the ceiling."""
        seen, attempt = ["nothing"], [0.5]

        def last():
            screen.key("End")
            try:
                seen[0] = repr(self.selected(attempt[0])[0])
            except AssertionError as error:
                seen[0] = str(error)  # nothing listed yet, or slower than this try waited
                attempt[0] *= 2
            return seen[0] == repr(label)
        try:
            wait_until(last, timeout, f"{label!r} at the end of the list")
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen: {seen[0]}\n{self.log()}") from None

    def read_list(self, count):
        """With the list focused: (label, web address) of its first `count` entries, with Home and
        Down, and once more after one more Down, which stays on the last entry."""
        screen.key("Home")
        entries = [self.selected()]
        for _ in range(count):
            screen.key("Down")
            entries.append(self.selected())
        return entries

    # -- its end -------------------------------------------------------------------------------

    def wait_exit(self, timeout=WAIT_CEILING):
        """The exit status once Wine has ended; fails, and ends it, if it runs on past timeout."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            end_process(self.process)
            raise AssertionError(f"still running {timeout:g} s later\n{self.log()}") from None

    def end(self):
        """Ends the program, however it is doing, when a test is finished with it: wine-run.sh
        ends Wine and its server on SIGTERM."""
        if self.process.poll() is None:
            end_process(self.process, grace=15)

    def log(self):
        text = self.desktop.log(self.process)
        return f"Wine's stderr:\n{text}" if text else "(nothing on Wine's stderr)"

    def _fail_if_ended(self, what):
        if self.process.poll() is not None:
            raise AssertionError(f"Wine ended with status {self.process.returncode} before "
                                 f"showing {what}\n{self.log()}")
