"""The X side of an end-to-end run: a program's top-level windows, real pointer and keyboard
input (through the XTEST extension, as xdotool sends it), close requests as a taskbar sends
them, the clipboard as another program pastes it, and screenshots. Use it inside an open Desktop, which points DISPLAY at its server."""

import select
import subprocess
import time

from Xlib import X, display, error, protocol

import desktop  # noqa: F401  puts the tests' kit on the path
from testkit import WAIT_CEILING


class Screen:
    def __init__(self):
        self._display = display.Display()
        self._root = self._display.screen().root
        self._atom = self._display.intern_atom

    def close(self):
        self._display.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def windows_of(self, pid):
        """The mapped top-level windows of the process with this PID, each as (window, title)."""
        found = []
        for window in self._program_windows():
            try:
                owner = window.get_full_property(self._atom("_NET_WM_PID"), X.AnyPropertyType)
                if not owner or owner.value[0] != pid:
                    continue
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                name = window.get_full_property(self._atom("_NET_WM_NAME"), X.AnyPropertyType)
                title = name.value.decode("utf-8", "replace") if name else ""
            except error.BadWindow:
                continue  # gone while we looked
            found.append((window, title))
        return found

    def request_close(self, window):
        """Asks the window manager to close the window, as a taskbar's close command does; the
        window manager passes it on to the program as WM_DELETE_WINDOW."""
        event = protocol.event.ClientMessage(
            window=window, client_type=self._atom("_NET_CLOSE_WINDOW"),
            data=(32, [X.CurrentTime, 2, 0, 0, 0]))  # 2: the request comes from a pager
        mask = X.SubstructureRedirectMask | X.SubstructureNotifyMask
        self._root.send_event(event, event_mask=mask)
        # A round trip, not just a flush: a request still in flight when the connection closes
        # right afterwards is sometimes dropped.
        self._display.sync()

    def clipboard_text(self, timeout=WAIT_CEILING):
        """What the clipboard's owner hands this X client as UTF-8 text, or None when nobody owns
        the clipboard. Asked for the way any pasting program asks: a ConvertSelection request
        for CLIPBOARD as UTF8_STRING, answered through a property of a window of our own."""
        clipboard, utf8 = self._atom("CLIPBOARD"), self._atom("UTF8_STRING")
        if self._display.get_selection_owner(clipboard) == X.NONE:
            return None
        target = self._atom("NETLOCUS_TEST_PASTE")
        window = self._root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        try:
            window.convert_selection(clipboard, utf8, target, X.CurrentTime)
            self._display.flush()
            event = self._next_event(X.SelectionNotify, timeout)
            if event.property == X.NONE:
                raise AssertionError("the clipboard's owner refused to hand over UTF-8 text")
            value = window.get_full_property(target, X.AnyPropertyType, sizehint=1 << 20)
            if value.property_type == self._atom("INCR"):
                raise AssertionError("the clipboard came in pieces (INCR), which this reader "
                                     "does not take")
            return bytes(value.value).decode("utf-8")
        finally:
            window.destroy()
            self._display.sync()

    def _next_event(self, kind, timeout):
        deadline = time.monotonic() + timeout
        while True:
            while self._display.pending_events():
                event = self._display.next_event()
                if event.type == kind:
                    return event
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no X event of type {kind} within {timeout} s")
            select.select([self._display.fileno()], [], [], left)

    def property(self, window, name):
        """The values of one property of the window, or None when it has none."""
        value = window.get_full_property(self._atom(name), X.AnyPropertyType)
        return value.value if value else None

    def _top_levels(self):
        # With a window manager, its client list names exactly the managed top-level windows;
        # without one, they are the children of the root window.
        clients = self._root.get_full_property(self._atom("_NET_CLIENT_LIST"), X.AnyPropertyType)
        if clients:
            return [self._display.create_resource_object("window", w) for w in clients.value]
        return self._root.query_tree().children

    def _program_windows(self):
        # The top-level windows, and those one level below them where no client list names
        # them: weston's window manager for Xwayland keeps none and puts each window that it
        # manages inside a frame window of its own.
        windows = self._top_levels()
        if self._root.get_full_property(self._atom("_NET_CLIENT_LIST"), X.AnyPropertyType):
            return windows
        framed = []
        for window in windows:
            try:
                framed.extend(window.query_tree().children)
            except error.BadWindow:
                continue  # gone while we looked
        return windows + framed


def click(x, y, button=1):
    """Moves the pointer to (x, y) on the screen and clicks there with real input events."""
    # No --sync: this xdotool waits for a motion that never comes when the pointer is already
    # there. The server handles the move before the click anyway, since both come in order.
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)],
                   check=True, timeout=WAIT_CEILING)


def key(combination):
    """Types a key combination such as "alt+F4" or "Return" into the focused window."""
    subprocess.run(["xdotool", "key", combination], check=True, timeout=WAIT_CEILING)


def screenshot(path, window=None):
    """Writes the screen, or one window of it with the window manager's frame, to a PNG file."""
    target = ["-frame", "-window", hex(window.id)] if window else ["-window", "root"]
    subprocess.run(["import", *target, path], check=True, timeout=WAIT_CEILING)
