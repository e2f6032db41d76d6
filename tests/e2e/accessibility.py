"""Reads a running program's windows over AT-SPI, the way a screen reader sees them.

snapshot() reads the whole tree of one application in one pass and returns plain values, so a
test can look at it at leisure without going back to the bus. Import this only inside an open
Desktop: the AT-SPI library finds the accessibility bus from the environment at first use.
"""

import warnings
from dataclasses import dataclass

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A program that has just gone away must not stall a test for D-Bus's default 25 s.
Atspi.set_timeout(3000, 15000)


@dataclass(frozen=True)
class Node:
    role: str  # AT-SPI's role name: "frame", "push button", "list", "list item", ...
    name: str
    box: tuple  # (x, y, width, height) on the screen
    children: tuple

    def find(self, role):
        """Every node of the given role at or below this one, in reading order."""
        found = [self] if self.role == role else []
        for child in self.children:
            found.extend(child.find(role))
        return found


def _read(accessible, depth=0):
    if depth > 32:
        raise AssertionError("accessibility tree deeper than 32 levels: a cycle?")
    extents = accessible.get_extents(Atspi.CoordType.SCREEN)
    children = []
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            children.append(_read(child, depth + 1))
    return Node(accessible.get_role_name(), accessible.get_name() or "",
                (extents.x, extents.y, extents.width, extents.height), tuple(children))


def _application(pid):
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except GLib.Error:
            continue  # an application that has just left the bus
    return None


def snapshot(pid):
    """The accessible tree of the program with this PID (its windows as children), or None
    while it is not on the accessibility bus."""
    application = _application(pid)
    if application is None:
        return None
    application.clear_cache()
    try:
        return _read(application)
    except GLib.Error:
        return None


def _find(accessible, role, name=None, depth=0):
    if accessible.get_role_name() == role and name in (None, accessible.get_name()):
        return accessible
    if accessible.get_role_name() == "list" and role != "list item":
        return None  # a flooded list has many entries, and none of them holds a control
    if depth < 32:
        for index in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(index)
            found = child is not None and _find(child, role, name, depth + 1)
            if found:
                return found
    return None


def _first(pid, role, name=None):
    application = _application(pid)
    if application is None:
        return None
    application.clear_cache()
    try:
        return _find(application, role, name)
    except GLib.Error:
        return None


def box(pid, role, name):
    """The screen area (x, y, width, height) of the first node with this role and name, found
    without reading the list's entries unless an entry is asked for; None if there is none."""
    node = _first(pid, role, name)
    if node is None:
        return None
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    return (extents.x, extents.y, extents.width, extents.height)


def child_count(pid, role):
    """How many children the first node of this role has, read without visiting them, or None
    when there is no such node."""
    node = _first(pid, role)
    return None if node is None else node.get_child_count()


def description(pid, role):
    """The accessible description of the first node of this role, or None when there is none."""
    node = _first(pid, role)
    if node is None:
        return None
    try:
        return node.get_description() or ""
    except GLib.Error:
        return None


def states(pid, role, name):
    """The AT-SPI state names ("selected", "focused", ...) of the first node with this role and
    name, or None when there is none."""
    node = _first(pid, role, name)
    if node is None:
        return None
    state_set = node.get_state_set()
    return {Atspi.StateType(state).value_nick for state in state_set.get_states()}


def _action_names(node):
    # This AT-SPI library offers no other call for an action's name than one it calls
    # deprecated.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return [node.get_action_name(index) for index in range(node.get_n_actions())]


def actions(pid, role, name):
    """The action names the first node with this role and name offers, or None."""
    node = _first(pid, role, name)
    if node is None:
        return None
    return _action_names(node)


def do_action(pid, role, name, action):
    """Performs the named action of the first node with this role and name, as a screen reader
    does when its user activates the node."""
    node = _first(pid, role, name)
    if node is None:
        raise AssertionError(f"no {role} named {name!r}")
    names = _action_names(node)
    if action not in names:
        raise AssertionError(f"the {role} {name!r} offers {names}, not {action!r}")
    if not node.do_action(names.index(action)):
        raise AssertionError(f"the {role} {name!r} did not perform {action!r}")


class FocusEvents:
    """Records which accessible objects gain the focus, as a screen reader hears it: the
    object:state-changed:focused events that turn the state on. Use it as a context manager;
    the program only sends the events while someone listens for them."""

    EVENT = "object:state-changed:focused"

    def __init__(self):
        self._events = []
        self._listener = Atspi.EventListener.new(self._heard)

    def __enter__(self):
        self._listener.register(self.EVENT)
        return self

    def __exit__(self, *exc):
        self._listener.deregister(self.EVENT)
        return False

    def _heard(self, event):
        if event.detail1:
            try:
                self._events.append((event.source.get_role_name(), event.source.get_name()))
            except GLib.Error:
                pass  # the object went away before we looked

    def gained(self):
        """Every (role, name) that gained the focus so far, in order; reading it lets the
        events that have arrived in."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return list(self._events)
