#!/usr/bin/env python3
"""What the running program costs while nothing changes, by thread, run by
hand (not by CI).

Starts the real Tavrik (a RelWithDebInfo build, e.g. build-rel) under an Xvfb
of its own (1920x1080, openbox when installed), on a fresh home, the UI probe
off, against tavrik-devsim, and samples each thread's CPU time (the
scheduler's count in /proc/<pid>/task/<tid>/schedstat, else utime + stime of
its stat) and its wake-ups (voluntary context switches: the times it gave up
the core to wait) over a fixed time, with the window
shown and then hidden to the tray (its close button), for each set of
devices:
  - none (the emulator runs and serves nothing);
  - keyboard, mouse and mouse pad, each in Static lighting (set before the
    program starts, on the device and in the program's profile of it: the
    keyboard's page takes the device's mode at its arrival, the others their
    profile's);
  - the four devices, the headset in the program's default profile (its
    light frames every 20 ms are its own);
and, unless --no-hidraw, the real hidraw backend (TAVRIK_HID_BACKEND unset)
with whatever /dev holds and, when run as root (in a mount namespace of the
program's own, whose /sys/class/hidraw entries are fakes and their /dev files
sockets), with a keyboard node that can never be opened, and with five nodes
of other makers' devices such as a laptop has (touchpad, webcam, another
maker's receiver, hotkeys) and no supported device. Then the time a replug
takes: from the emulator's "unplug mouse" to the scan's "slot 4 lost", and
from its "plug mouse" to the scan's "slot 4 bound" in the program's trace,
--replugs times, each on a program started for it and hidden
(with TAVRIK_DEBUG=1 for the trace), the builds taking turns replug by replug.

Threads are shown by name: "UI" is the main thread, "device scan" the scan,
"device queue" a device page's worker (its own work and the user's commands),
"devsim link" the emulator socket's reader; the program's threads without a
name of their own are summed as "other".

Goals: hidden with no device (or foreign nodes alone) at most 0.1 % of a
core and 1 wake-up/s; hidden with keyboard, mouse and pad in Static at most
0.2 % and 2 wake-ups/s; shown with no animation and no headset at most 0.5 %;
a replug no slower than the build it is compared with.

usage: bench/program/scan_costs.py [BUILD_DIR ...] [--seconds N] [--rounds R] [--replugs N] [--no-hidraw]
                                  [--no-wm] [--only none|static|four|hidraw|shut|foreign]
  BUILD_DIR: release builds (default build-rel), taking turns state by state
    so that the machine's load weighs on them alike, e.g. one of main and one
    of a change: bench/program/scan_costs.py ../main/build-rel build-rel
  --seconds: length of each sample (default 20)
  --rounds: samples per build and state; their median is printed (default 1)
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrik_costs import (TITLE, Emulator, arg_value, emulator_commands, find_window, fresh_home,  # noqa: E402
                          median, print_run, private_desktop, probe_control, release_builds, start_tavrik, stop_all,
                          thread_samples, viewable, wait_for, wants_help, x)

# (label, emulator products, commands before the program starts, with the
# headset's ids). A (product, mode) command puts the product's lighting in the
# mode its page lists so, on the device and in the program's profile of it
# (emulator_commands); the headset keeps the program's default profile.
STATIC = [("keyboard", "Static"), ("mouse", "Static"), ("mousepad", "Static")]
DEVICE_SETS = {
    "none": ("no device", ["mouse"], ["unplug mouse"], False),
    "static": ("keyboard, mouse, pad in Static", ["keyboard", "mouse", "mousepad"], STATIC, False),
    "four": ("the four devices", ["keyboard", "mouse", "mousepad", "headset"], STATIC, True),
}
GOALS = {("none", "hidden"): (0.1, 1), ("static", "hidden"): (0.2, 2), ("none", "shown"): (0.5, None),
         ("static", "shown"): (0.5, None), ("hidraw", "hidden"): (0.1, 1), ("hidraw", "shown"): (0.5, None),
         ("shut", "hidden"): (0.1, 1), ("shut", "shown"): (0.5, None), ("foreign", "hidden"): (0.1, 1),
         ("foreign", "shown"): (0.5, None)}

# The keyboard's command interface (1 of 2) as a hidraw node: its four
# top-level collections, the command collection last.
SHUT_NODE_DESCRIPTOR = bytes.fromhex(
    "05010906a101850105071900297715002501750195788102c00501"
    "0980a1018502198129831500250175019503810295058101c0050c"
    "0901a1018503150127ffff000019012affff751095018100c0061c"
    "ff0992a1018504150026ff007508953f0901810209029102c0")

# A hidraw node as the namespace shows it: (bus, vendor id, product id, the
# USB device's interface count and the node's interface number or None off
# USB, report descriptor).
USB, I2C = 0x03, 0x18
SHUT_NODES = [(USB, 0x3151, 0x4010, (2, 1), SHUT_NODE_DESCRIPTOR)]

# The HID nodes a laptop has of its own, none of them a device the program
# supports (the ids are made up; none is of the supported vendor): the
# touchpad on I2C (a mouse and a touch pad collection), the webcam's button
# interface, another maker's wireless receiver (a keyboard and a mouse
# interface) and the hotkeys on I2C (a vendor collection). Without the
# hot-plug watch the scan listed and looked at them 25 times a second.
FOREIGN_NODES = [
    (I2C, 0x1E3D, 0x2B41, None, bytes.fromhex(
        # A mouse: two buttons, X and Y relative (report 1).
        "05 01 09 02 a1 01 85 01 09 01 a1 00 05 09 19 01 29 02 15 00 25 01 95 02 75 01 81 02 95 01 75 06 81 03"
        " 05 01 09 30 09 31 15 81 25 7f 75 08 95 02 81 06 c0 c0"
        # A touch pad: one finger's tip switch, X and Y absolute (report 3).
        " 05 0d 09 05 a1 01 85 03 09 22 a1 02 09 42 15 00 25 01 75 01 95 01 81 02 95 07 81 03"
        " 05 01 09 30 09 31 15 00 26 ff 0f 75 10 95 02 81 02 c0 c0")),
    (USB, 0x0C6A, 0x1B07, (4, 3), bytes.fromhex(
        # Consumer control: two buttons (report 1).
        "05 0c 09 01 a1 01 85 01 15 00 25 01 09 e9 09 ea 75 01 95 02 81 02 95 06 81 03 c0")),
    (USB, 0x24B9, 0x3A02, (2, 0), bytes.fromhex(
        # The boot keyboard.
        "05 01 09 06 a1 01 05 07 19 e0 29 e7 15 00 25 01 75 01 95 08 81 02 95 01 75 08 81 01"
        " 95 05 75 01 05 08 19 01 29 05 91 02 95 01 75 03 91 01"
        " 95 06 75 08 15 00 25 65 05 07 19 00 29 65 81 00 c0")),
    (USB, 0x24B9, 0x3A02, (2, 1), bytes.fromhex(
        # A mouse: three buttons, X, Y and the wheel.
        "05 01 09 02 a1 01 09 01 a1 00 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02 95 01 75 05 81 03"
        " 05 01 09 30 09 31 09 38 15 81 25 7f 75 08 95 03 81 06 c0 c0")),
    (I2C, 0x1F0B, 0x0C11, None, bytes.fromhex(
        # A vendor collection: seven bytes in (report 5).
        "06 00 ff 09 01 a1 01 85 05 15 00 26 ff 00 75 08 95 07 09 01 81 02 c0")),
]


def hidraw_wrapper(folder, nodes):
    """A command that runs the program (its last argument) in a mount
    namespace of its own whose /sys/class holds only `nodes` (see SHUT_NODES),
    as hidraw0, hidraw1, ..., and whose /dev (the real one's entries bound
    back) holds their files as sockets, which no open() takes: a user's
    program cannot open another maker's node either (root's alone). None
    unless run as root with unshare."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return None
    base = tempfile.mkdtemp(prefix="hidraw-", dir=folder)
    dev = os.path.join(base, "dev")
    os.makedirs(dev)
    for index, (bus, vendor, product, interface, descriptor) in enumerate(nodes):
        name = f"hidraw{index}"
        hid_name = f"{bus:04X}:{vendor:04X}:{product:04X}.{index + 1:04X}"
        files = []
        if interface:
            # The HID device in its USB interface's folder, that in its USB
            # device's, as the backend reads them; the interfaces of one
            # device share its folder.
            count, number = interface
            port = 1 + [n[1:3] for n in nodes].index((vendor, product))
            usb = os.path.join(base, "sys", f"usb-{vendor:04x}-{product:04x}")
            itf = os.path.join(usb, f"1-{port}:1.{number}")
            hid = os.path.join(itf, hid_name)
            files += [(os.path.join(usb, "bNumInterfaces"), f" {count}\n"),
                      (os.path.join(usb, "bcdDevice"), "0104\n"),
                      (os.path.join(itf, "bInterfaceNumber"), f"{number:02x}\n")]
        else:
            hid = os.path.join(base, "sys", f"i2c-{vendor:04X}{product:04X}:00", hid_name)
        os.makedirs(hid)
        files.append((os.path.join(hid, "uevent"),
                      f"DRIVER=hid-generic\nHID_ID={bus:04X}:{vendor:08X}:{product:08X}\n"))
        for path, text in files:
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(hid, "report_descriptor"), "wb") as f:
            f.write(descriptor)
        os.makedirs(os.path.join(base, "class", "hidraw", name))
        os.symlink(hid, os.path.join(base, "class", "hidraw", name, "device"))
        node = socket.socket(socket.AF_UNIX)
        node.bind(os.path.join(dev, name))
        node.close()
    script = "set -e\n"
    for name in sorted(os.listdir("/dev")):
        if name.startswith("hidraw") or os.path.islink(os.path.join("/dev", name)):
            continue
        if os.path.isdir(os.path.join("/dev", name)):
            script += f"mkdir -p {dev}/{name}\n"
        else:
            script += f": > {dev}/{name}\n"
        script += f"mount --rbind /dev/{name} {dev}/{name}\n"
    script += f"mount --rbind {dev} /dev\nmount --bind {base}/class /sys/class\nexec \"$0\"\n"
    return ["unshare", "-m", "--propagation", "private", "sh", "-c", script]


def sample_threads(pid, seconds):
    """{thread group: (CPU %, wake-ups/s)} over `seconds`, with "all"."""
    before, t0 = thread_samples(pid), time.monotonic()
    time.sleep(seconds)
    after, t1 = thread_samples(pid), time.monotonic()
    wall = t1 - t0
    groups = {}
    for tid, (name, cpu, switches) in after.items():
        _, cpu0, switches0 = before.get(tid, (name, 0.0, 0))
        group = "UI" if tid == pid else ("other" if name == "Tavrik" else name)
        c, w = groups.get(group, (0.0, 0.0))
        groups[group] = (c + 100 * (cpu - cpu0) / wall, w + (switches - switches0) / wall)
    groups["all"] = (sum(c for c, _ in groups.values()), sum(w for _, w in groups.values()))
    return groups


def start_program(binary_dir, desktop, home, devsim_socket, debug=False, wrapper=()):
    """Tavrik on `home` (fresh_home's variables); (process, window, log path)."""
    env = dict(desktop.env, **home)
    for name in ("TAVRIK_HID_BACKEND", "TAVRIK_DEVSIM_SOCKET", "TAVRIK_UI_PROBE", "TAVRIK_DEBUG"):
        env.pop(name, None)
    if devsim_socket:
        env.update(TAVRIK_HID_BACKEND="sim", TAVRIK_DEVSIM_SOCKET=devsim_socket, TAVRIK_HEADSET_IDS="3151:7010")
    if debug:
        env["TAVRIK_DEBUG"] = "1"
    log_path = os.path.join(home["HOME"], "tavrik.log")
    proc, window = start_tavrik(binary_dir, env, log_path, wrapper=wrapper)
    if not window:
        stop_all([proc])
        raise RuntimeError(f"{binary_dir}: the window was not shown")
    return proc, window, log_path


def close_spot(binary_dir, desktop, folder):
    """Where the close button is, from the window's corner: read once from
    the UI probe of a program started for it (the measured runs go without)."""
    env = dict(desktop.env, TAVRIK_UI_PROBE="1")
    proc = subprocess.Popen([os.path.join(binary_dir, "Tavrik")], cwd=binary_dir,
                            env=dict(env, HOME=tempfile.mkdtemp(prefix="probe-", dir=folder)),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        spot = None

        def found():
            nonlocal spot
            window = find_window(desktop.env, TITLE)
            spot = probe_control(desktop.env, window, "closebtn") if window else None
            return spot is not None

        if not wait_for(found, 60):
            raise RuntimeError("the close button was not found through the UI probe")
        # The probe tells screen places: from the window's corner, it holds
        # wherever the window manager puts the window of a measured run.
        left, top = window_corner(desktop, find_window(desktop.env, TITLE))
        return spot[0] - left, spot[1] - top
    finally:
        stop_all([proc])


def window_corner(desktop, window):
    geometry = x(desktop.env, "xdotool", "getwindowgeometry", str(window))
    at = re.search(r"Position: (-?\d+),(-?\d+)", geometry)
    return (int(at.group(1)), int(at.group(2))) if at else (0, 0)


def hide(desktop, window, spot):
    left, top = window_corner(desktop, window)
    x(desktop.env, "xdotool", "mousemove", str(left + spot[0]), str(top + spot[1]), "click", "1")
    x(desktop.env, "xdotool", "mousemove", "0", "0")
    return wait_for(lambda: not viewable(desktop.env, window), 10)


def measure_set(binary_dir, desktop, folder, key, seconds, spot):
    """{"shown": groups, "hidden": groups} for one device set ("hidraw": the
    real backend, "shut": it with a node that never opens, "foreign": it with
    a laptop's nodes of other makers' devices alone); {} when the set cannot
    be made here."""
    emulator = None
    wrapper = ()
    home = fresh_home(folder)
    if key in ("shut", "foreign"):
        wrapper = hidraw_wrapper(folder, SHUT_NODES if key == "shut" else FOREIGN_NODES)
        if wrapper is None:
            return {}
    elif key != "hidraw":
        _, products, commands, _ = DEVICE_SETS[key]
        emulator = Emulator(binary_dir, desktop.env, folder, products,
                            emulator_commands(binary_dir, home["XDG_DATA_HOME"], commands))
    try:
        proc, window, _ = start_program(binary_dir, desktop, home, emulator.socket if emulator else None,
                                        wrapper=wrapper)
        try:
            x(desktop.env, "xdotool", "windowactivate", "--sync", str(window))
            time.sleep(5)  # the devices bind, the pages read them and settle
            out = {"shown": sample_threads(proc.pid, seconds)}
            if hide(desktop, window, spot):
                time.sleep(2)
                out["hidden"] = sample_threads(proc.pid, seconds)
            return out
        finally:
            stop_all([proc])
    finally:
        if emulator:
            emulator.close()


def measure_replug(binary_dir, desktop, folder, spot):
    """Milliseconds from the emulator's unplug to the scan's loss of the
    mouse's slot, and from its plug to the slot's binding, one replug of a
    program started for it and hidden; each None when it did not come within
    10 s."""
    emulator = Emulator(binary_dir, desktop.env, folder, ["keyboard", "mouse", "mousepad"], [])
    lost_after = bound_after = None
    try:
        proc, window, log_path = start_program(binary_dir, desktop, fresh_home(folder), emulator.socket, debug=True)
        try:
            def counter(pattern):
                found = re.compile(pattern)

                def count():
                    with open(log_path, errors="replace") as f:
                        return len(found.findall(f.read()))
                return count

            bindings = counter(r"scan: slot 4 bound to")
            losses = counter(r"scan: slot 4 lost")

            def timed(command, count):
                before = count()
                start = time.monotonic()
                emulator.run(command)
                end = time.monotonic() + 10
                while count() == before and time.monotonic() < end:
                    time.sleep(0.001)
                return 1000 * (time.monotonic() - start) if count() > before else None

            if not wait_for(lambda: bindings() >= 1, 30):
                raise RuntimeError("the mouse was never bound")
            hide(desktop, window, spot)
            time.sleep(2)
            lost_after = timed("unplug mouse", losses)
            time.sleep(1)
            bound_after = timed("plug mouse", bindings)
        finally:
            stop_all([proc])
    finally:
        emulator.close()
    return lost_after, bound_after


def main():
    if wants_help(__doc__):
        return 0
    found = release_builds("scan_costs", ("--seconds", "--rounds", "--replugs", "--only"),
                           ("Xvfb", "xdotool", "xwininfo", "xrdb", "xprop"))
    if found is None:
        return 2
    builds, binary_dirs = found
    seconds = float(arg_value("--seconds", 20))
    rounds = int(arg_value("--rounds", 1))
    replugs = int(arg_value("--replugs", 10))
    only = arg_value("--only", None)
    keys = [k for k in list(DEVICE_SETS) + ([] if "--no-hidraw" in sys.argv else ["hidraw", "shut", "foreign"])
            if not only or k == only]
    samples = {}  # (key, state) -> per build: list of groups
    replug_times = [[] for _ in builds]  # per build: (unplug, plug) ms, each None when never seen
    with private_desktop("tavrik-scan-", 1.0, "--no-wm" not in sys.argv) as (folder, desktop):
        spot = close_spot(binary_dirs[0], desktop, folder)
        for _ in range(rounds):
            for key in keys:
                for index, binary_dir in enumerate(binary_dirs):
                    for state, groups in measure_set(binary_dir, desktop, folder, key, seconds, spot).items():
                        samples.setdefault((key, state), [[] for _ in builds])[index].append(groups)
        if replugs > 0 and not only:
            # The builds take turns replug by replug (A, B, A, B, ...), each
            # replug on a program started for it: the machine's drift over
            # the run falls on every build alike.
            for _ in range(replugs):
                for index, binary_dir in enumerate(binary_dirs):
                    replug_times[index].append(measure_replug(binary_dir, desktop, folder, spot))

    wm = "openbox" if desktop.wm else "none"
    print_run(builds, f"window manager: {wm}; {seconds:g} s samples, median of {rounds}; CPU in % of one core, "
              "wake-ups per second")
    labels = {k: v[0] for k, v in DEVICE_SETS.items()}
    labels["hidraw"] = "hidraw backend, /dev as it is"
    labels["shut"] = "hidraw, a node that never opens"
    labels["foreign"] = "hidraw, five foreign nodes"
    header = " ".join(f"{'build ' + str(i + 1) + ' CPU':>13} {'wakes':>7}" for i in range(len(builds)))
    print(f"{'devices':32} {'state':7} {'thread':12} {header}   goal")
    for (key, state), per_build in samples.items():
        groups = sorted({g for runs in per_build for run in runs for g in run}, key=lambda g: (g != "all", g))
        for group in groups:
            figures = []
            for runs in per_build:
                cpu = median([run.get(group, (0.0, 0.0))[0] for run in runs]) if runs else float("nan")
                wakes = median([run.get(group, (0.0, 0.0))[1] for run in runs]) if runs else float("nan")
                figures.append(f"{cpu:11.2f} % {wakes:7.1f}")
            goal = ""
            if group == "all" and (key, state) in GOALS:
                cpu_goal, wake_goal = GOALS[(key, state)]
                goal = f"<= {cpu_goal:g} %" + (f", <= {wake_goal:g} /s" if wake_goal else "")
            print(f"{labels[key] if group == 'all' else '':32} {state if group == 'all' else '':7} {group:12} "
                  + " ".join(figures) + f"   {goal}")
    if any(replug_times):
        print("replug of the mouse (hidden; the builds in turns, a program started for each):")
        for step, name, seen in ((0, "unplug to slot lost", "lost"), (1, "plug to slot bound", "bound")):
            print(f" {name}:")
            for index, tries in enumerate(replug_times):
                times = [t[step] for t in tries if t[step] is not None]
                missed = f", {len(tries) - len(times)} not {seen} within 10 s" if len(times) < len(tries) else ""
                if times:
                    print(f"  build {index + 1}: median {median(times):.1f} ms, min {min(times):.1f}, "
                          f"max {max(times):.1f} ({len(times)} replugs{missed})")
                else:
                    print(f"  build {index + 1}: never {seen}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
