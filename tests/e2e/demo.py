#!/usr/bin/python3
"""The inside of scripts/demo.sh: simulated devices of both kinds and the real program, on the
private network that tests/netns/netns-run.sh makes.

  demo.py --screenshot PATH   runs on a private X server, writes a picture of the window once
                              every device is listed, and ends
  demo.py --display DISPLAY   shows the window on that display (the path form of its socket,
                              /tmp/.X11-unix/XN) until Exit is pressed

NETLOCUS_E2E_PROGRAM and NETLOCUS_E2E_DEVSIM name the two programs.
"""

import argparse
import os
import sys

import support
from desktop import Desktop, Session
from devices import Devices
from program import Netlocus
from testkit import refuse_outside_test_network

# (kind, detail, address, reply delay in ms): they answer one after another within a second.
DEVICES = [
    ("knx", "Ground floor", "192.0.2.3", 80),
    ("voice", "Kitchen 1.4", "192.0.2.4", 200),
    ("knx", "Garage", "192.0.2.5", 350),
    ("voice", "Living room 2.0", "192.0.2.6", 500),
    ("knx", "", "192.0.2.7", 650),
]
KIND_TEXT = {"knx": "KNX Hubline Server", "voice": "Orvel-Speakline"}


def label(kind, detail, address):
    return f"{address} [{KIND_TEXT[kind]}{' ' + detail if detail else ''}]"


def start_devices(session):
    for kind, detail, address, delay in DEVICES:
        Devices(session, f"device-{address}", "--kind", kind, "--detail", detail,
                "--bind", address, "--delay", str(delay))


def screenshot(path):
    import screen  # needs the private display, which Desktop sets up

    with Desktop() as desktop:
        start_devices(desktop)
        program = Netlocus(desktop)
        program.window()
        labels = program.wait_for_labels([label(k, d, a) for k, d, a, _ in DEVICES])
        with screen.Screen() as display:
            window = display.windows_of(program.pid)[0][0]
            # The entries' text fades in over a fifth of a second; let it settle.
            support.assert_stays(lambda: program.labels() == labels, 0.5, "the list")
            screen.screenshot(path, window)
        program.end()
    print("Netlocus found:\n  " + "\n  ".join(labels))
    print(f"screenshot: {path}")


def on_display(display):
    with Session() as session:
        session.environment["DISPLAY"] = display
        if "XAUTHORITY" in os.environ:
            session.environment["XAUTHORITY"] = os.environ["XAUTHORITY"]
        start_devices(session)
        program = Netlocus(session)
        print("Netlocus runs on your display, on a private network with "
              f"{len(DEVICES)} simulated devices. Press Search to find them again, Exit to end.")
        status = program.process.wait()
        if status != 0:
            print(program.log(), file=sys.stderr)
        return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--screenshot", metavar="PATH")
    mode.add_argument("--display", metavar="DISPLAY")
    arguments = parser.parse_args()
    refuse_outside_test_network()
    if arguments.screenshot:
        screenshot(os.path.abspath(arguments.screenshot))
        return 0
    return on_display(arguments.display)


if __name__ == "__main__":
    sys.exit(main())
