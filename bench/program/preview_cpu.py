#!/usr/bin/env python3
"""What an animated lighting preview costs the running program, run by hand
(not by CI).

For each device page and lighting mode, starts the real Tavrik (a
RelWithDebInfo build, e.g. build-rel) under an Xvfb of its own (1920x1080) with
a window manager (openbox, when installed) against tavrik-devsim serving that
one device, so that its page is the one shown, on a fresh home. The mode is
set before the program starts, on the device and in the program's profile of
it, as a user's choice on the page leaves them (the keyboard's page takes the
device's mode at its arrival, the others their profile's). The window is
activated, and the program's CPU time is sampled from /proc over a fixed time.
Printed next to the goals: at most 3 % of a core for the keyboard page in any
animated mode, at most 1.5 % for the mouse, mouse pad and headset pages.

usage: bench/program/preview_cpu.py [BUILD_DIR ...] [--seconds N] [--rounds R] [--scale S] [--no-wm]
                                   [--only DEVICE]
  BUILD_DIR: a release build (default build-rel), made e.g. with
    cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIK_TESTS=OFF
    cmake --build build-rel --target Tavrik tavrik-devsim
    Several builds (say one of main and one of a change) are measured side by
    side: each round samples every page and mode once per build, the builds
    taking turns, so that the machine's load weighs on them alike.
  --seconds: length of each sample (default 10)
  --rounds: samples per build, page and mode; their median is printed (default 1)
  --scale: the desktop's scale, given to the program as Xft.dpi (default 1.5)
  --no-wm: no window manager (the window is then active by the program's own focus)
  --only: keyboard, mouse, mousepad or headset
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrik_costs import (Emulator, arg_value, emulator_commands, fresh_home, measure, median,  # noqa: E402
                          print_run, private_desktop, release_builds, start_tavrik, stop_all, wait_for, wants_help,
                          x)

# Per device: the emulator's product, the trace name of its page, and the
# modes to sample as (label, emulator commands before the program starts). A
# (product, mode) pair puts the device in the mode its page lists so, on the
# device and in the program's profile of it (emulator_commands); "default
# profile" is what a fresh home shows: the program's default profile of the
# device (DefaultData).
CASES = [
    ("keyboard", "keyboard", [
        ("Breathing", [("keyboard", "Breathing")]),
        ("Spectrum cycle", [("keyboard", "Spectrum cycle")]),
        ("Wave", [("keyboard", "Wave")]),
        ("Static", [("keyboard", "Static")]),
    ]),
    ("mouse", "mouse", [
        ("Wave", [("mouse", "Wave")]),
        ("Spectrum", [("mouse", "Spectrum")]),
        ("Breathing", [("mouse", "Breathing")]),
    ]),
    ("mousepad", "MousePad", [
        ("default profile", []),
        ("Breathing", [("mousepad", "Breathing")]),
    ]),
    ("headset", "HD", [
        ("default profile", []),
        ("Breathing", [("headset", "Breathing")]),
    ]),
]
GOALS = {"keyboard": 3.0, "mouse": 1.5, "mousepad": 1.5, "headset": 1.5}


def reads(log_path, trace_name):
    """How often the page said it shows its device's data."""
    try:
        with open(log_path, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return 0
    return len(re.findall(r"device " + re.escape(trace_name) + r": read, page shows its data", text))


def run_mode(binary_dir, desktop, folder, product, trace_name, commands, seconds):
    """The program's CPU % with the page of `product` shown in the mode
    `commands` give it before the program starts (see emulator_commands);
    None when the page never said it shows the device's data."""
    env = desktop.env
    # A home of its own: the program keeps what it shows in its profiles there.
    home = fresh_home(folder)
    emulator = Emulator(binary_dir, env, folder, [product],
                        emulator_commands(binary_dir, home["XDG_DATA_HOME"], commands))
    log_path = os.path.join(folder, f"{product}.log")
    tavrik = None
    try:
        # The probe is left off: it lists the window after every paint, which
        # is work the program does not do for its users.
        tenv = dict(env, **home, TAVRIK_HID_BACKEND="sim", TAVRIK_DEVSIM_SOCKET=emulator.socket, TAVRIK_DEBUG="1",
                    TAVRIK_HEADSET_IDS="3151:7010")
        tavrik, window = start_tavrik(binary_dir, tenv, log_path)
        if not window or not wait_for(lambda: reads(log_path, trace_name) >= 1, 60):
            with open(log_path, errors="replace") as f:
                tail = f.read()[-1500:]
            print(f"preview_cpu: the {product} page did not show its device's data; its trace ends:\n{tail}",
                  file=sys.stderr)
            return None
        x(env, "xdotool", "windowactivate", "--sync", str(window))
        time.sleep(3)  # the preview settles into its pace
        cpu, _ = measure(tavrik.pid, seconds)
        return cpu
    finally:
        if tavrik:
            stop_all([tavrik])
        emulator.close()


def main():
    if wants_help(__doc__):
        return 0
    found = release_builds("preview_cpu", ("--seconds", "--scale", "--only", "--rounds"),
                           ("Xvfb", "xdotool", "xwininfo", "xrdb"))
    if found is None:
        return 2
    builds, binary_dirs = found
    seconds = float(arg_value("--seconds", 10))
    rounds = int(arg_value("--rounds", 1))
    scale = float(arg_value("--scale", 1.5))
    only = arg_value("--only", None)
    # (product, label) -> one list of samples per build; None for a page never shown.
    samples = {}
    with private_desktop("tavrik-preview-", scale, "--no-wm" not in sys.argv) as (folder, desktop):
        for _ in range(rounds):
            for product, trace_name, modes in CASES:
                if only and product != only:
                    continue
                for label, commands in modes:
                    row = samples.setdefault((product, label), [[] for _ in builds])
                    for index, binary_dir in enumerate(binary_dirs):
                        row[index].append(run_mode(binary_dir, desktop, folder, product, trace_name, commands,
                                                   seconds))
    wm = "openbox" if desktop.wm else "none"
    print_run(builds, f"scale {scale}; window manager: {wm}; {seconds:g} s samples, median of {rounds}, "
              "window shown and active")
    print(f"{'page':10} {'mode':16} " + " ".join(f"{'build ' + str(i + 1):>9}" for i in range(len(builds))) +
          "   goal")
    shown = True
    for (product, label), per_build in samples.items():
        figures = []
        for values in per_build:
            if any(v is None for v in values):
                shown = False
                figures.append(f"{'not shown':>9}")
            else:
                figures.append(f"{median(values):7.1f} %")
        print(f"{product:10} {label:16} " + " ".join(figures) + f"   <= {GOALS[product]:g} %")
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main())
