#!/usr/bin/env python3
"""What the running program costs, run by hand (not by CI).

Starts the real Tavrik (a RelWithDebInfo build, e.g. build-rel) under its own
Xvfb against tavrik-devsim serving a keyboard, a mouse and a headset, and
prints next to the goals:
  - CPU time and wall time until the main window is first shown painted;
  - CPU % of one core and wake-ups/s (voluntary context switches of all
    threads: a thread that gives up the core to wait; the switches forced by
    other work on the machine are left out) over a fixed time with the window
    shown, then hidden to the tray (close button);
  - the headset's LED reports/s while shown and hidden (its frame timer
    allows 50 frames of 12 reports a second), from the emulator's record;
  - the keyboard's live colour stream in mode 21 (music mode): frames/s and
    the gap between frame starts (p50, p99), from the emulator's record, and
    the program's CPU % meanwhile, with a private sound server (pulseaudio
    with a null sink, when installed) playing a chopped tone;
  - resident memory while idle;
  - RunFFT against FFTW's real transform (keyboard_audio_bench), as a ratio.

usage: bench/program/tavrik_costs.py [BUILD_DIR] [--seconds N] [--devices keyboard,mouse,headset]
  BUILD_DIR: a release build (default build-rel), made e.g. with
    cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIK_TESTS=OFF
    cmake --build build-rel --target Tavrik tavrik-devsim
  --devices: the emulated devices (the keyboard is needed for the stream
  figures, the headset for its report figures); without the headset the
  idle figures show what the program costs without a PC-run effect.
"""

import contextlib
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

SECONDS = 10
TITLE = "Halvord  Q580-RGB-PRO"


# Each emulated product's row in the lists of DefaultData/default_light.json
# (the lightNameIndex of its row in link/device_tables.cpp) and its folder
# among the program's user data (the row's kindName).
LIGHT_LIST_ROWS = {"keyboard": 0, "mouse": 1, "mousepad": 2, "headset": 3}
PROFILE_FOLDERS = {"keyboard": "keyboard", "mouse": "mouse", "mousepad": "MousePad", "headset": "HD"}
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def program_file(binary_dir, relative):
    """A data file as the program of `binary_dir` reads it (the copy beside
    it), else the source tree's."""
    beside = os.path.join(binary_dir, relative)
    return beside if os.path.exists(beside) else os.path.join(SOURCE_ROOT, relative)


def light_mode(binary_dir, product, mode):
    """(index, code) of the lighting mode a device's page lists as `mode` (the
    English text): the page shows its row of "DefaultLightName" in
    DefaultData/default_light.json, each entry a text id of skin/lan_en.xml and
    the code the device keeps; the page's profile keeps the index. Codes and
    indexes differ from device to device, so a benchmark names the mode and
    takes both from here."""
    with open(program_file(binary_dir, os.path.join("skin", "lan_en.xml")), encoding="utf-8") as f:
        texts = dict(re.findall(r'<Text\s+id="([^"]+)"\s+value="([^"]*)"', f.read()))
    with open(program_file(binary_dir, os.path.join("DefaultData", "default_light.json")), encoding="utf-8") as f:
        row = json.load(f)["DefaultLightName"][LIGHT_LIST_ROWS[product]]
    # The page takes the first entry of a code, and so the first of a text.
    for index, entry in enumerate(row):
        if texts.get(entry["LightName"]) == mode:
            return index, int(entry["value"])
    raise RuntimeError(f"the {product}'s list of lighting modes has no {mode!r}")


def seed_light_profile(binary_dir, data_home, product, index):
    """Gives a program that starts on the data folder `data_home`
    (XDG_DATA_HOME) one profile of `product`: its default profile with the
    lighting mode of page index `index`, as a choice on the page leaves it."""
    folder = os.path.join(data_home, TITLE, PROFILE_FOLDERS[product])
    os.makedirs(folder, exist_ok=True)
    with open(program_file(binary_dir, os.path.join("DefaultData", PROFILE_FOLDERS[product] + ".Json")),
              encoding="utf-8") as f:
        document = json.load(f)
    document["Device"][0]["LightInfo"]["SelectItem"] = index
    profile = time.strftime("%Y_%m_%d_%H_%M_%S_000")
    document.update(profileUUID=profile, profilename="profile1")
    with open(os.path.join(folder, profile + ".Json"), "w", encoding="utf-8") as f:
        json.dump(document, f, indent=3)
    with open(os.path.join(folder, "ProfileList.ini"), "w", encoding="utf-8") as f:
        json.dump({"profilelist": [{"profileUUID": profile, "profileislink": 0, "profilelinkmame": "",
                                    "profilename": "profile1"}], "profileselect": 0}, f, indent=3)


def fresh_home(folder):
    """The environment variables of a new, empty home in `folder` for one
    start of the program; its XDG_DATA_HOME is where the program keeps its
    profiles."""
    home = tempfile.mkdtemp(prefix="home-", dir=folder)
    return dict(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))


def emulator_commands(binary_dir, data_home, commands):
    """The emulator's command lines for `commands`, to run before the program
    starts on the fresh data folder `data_home`: a line as it is, or a
    (product, mode) pair that puts the product in the lighting mode its page
    lists so. Such a pair sets the mode on the device (the light command at
    brightness 4 and speed code 2; the mouse: its active profile's mode byte)
    and in the program's profile of the device: at its arrival the keyboard's
    page takes the device's mode, the other pages take their profile's (the
    headset's page never reads the device's)."""
    lines = []
    for command in commands:
        if isinstance(command, str):
            lines.append(command)
            continue
        product, mode = command
        index, code = light_mode(binary_dir, product, mode)
        if product != "keyboard":
            seed_light_profile(binary_dir, data_home, product, index)
        # The mouse's block of profile p is at p x 128 of its parameters, the
        # mode byte its second (profile 0 is the active one).
        lines.append(f"poke mouse params 1 {code:02x}" if product == "mouse" else f"light {product} {code} 4 2")
    return lines


def wants_help(doc):
    """Whether --help was asked for; prints the script's `doc` then."""
    if any(a in ("-h", "--help") for a in sys.argv[1:]):
        print(doc.strip())
        return True
    return False


def arg_value(name, default):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


def release_builds(script, valued, tools):
    """The builds named on the command line (default build-rel) and their bin
    folders, as ([build], [bin folder]); None after saying on standard error
    what is missing (a program of a build, or a tool). `valued`: the options
    that take a value."""
    builds = [a for i, a in enumerate(sys.argv[1:], 1)
              if not a.startswith("--") and sys.argv[i - 1] not in valued] or ["build-rel"]
    binary_dirs = [os.path.abspath(os.path.join(build, "bin")) for build in builds]
    for binary_dir in binary_dirs:
        missing = [n for n in ("Tavrik", "tavrik-devsim") if not os.access(os.path.join(binary_dir, n), os.X_OK)]
        if missing:
            print(f"{script}: no {' or '.join(missing)} in {binary_dir}: build a release first (see --help)",
                  file=sys.stderr)
            return None
    for tool in tools:
        if not shutil.which(tool):
            print(f"{script}: {tool} is not installed (tools/setup installs it)", file=sys.stderr)
            return None
    return builds, binary_dirs


def proc_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def proc_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    # Only the thread's own waits: involuntary switches grow
                    # with the machine's load, not with what the program does.
                    if line.startswith("voluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def thread_samples(pid):
    """{tid: (name, CPU seconds, voluntary switches)} of the process's threads
    as they are now; a thread that ended meanwhile is left out. The CPU time
    is the scheduler's own count in nanoseconds (schedstat) where the kernel
    keeps it, else utime + stime: those count whole clock ticks, and a thread
    that wakes a few times a second for a moment is charged a tick at many of
    its wakes."""
    ticks = os.sysconf("SC_CLK_TCK")
    out = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{task}"
        try:
            with open(f"{base}/comm") as f:
                name = f.read().strip()
            with open(f"{base}/status") as f:
                switches = next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
            try:
                with open(f"{base}/schedstat") as f:
                    cpu = int(f.read().split()[0]) / 1e9
            except (FileNotFoundError, IndexError, ValueError):
                with open(f"{base}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                cpu = (int(fields[11]) + int(fields[12])) / ticks
        except (FileNotFoundError, ProcessLookupError, StopIteration):
            continue
        out[int(task)] = (name, cpu, switches)
    return out


def proc_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024
    return 0


def measure(pid, seconds, spans=None):
    cpu0, sw0, t0 = proc_cpu_seconds(pid), proc_switches(pid), time.monotonic()
    time.sleep(seconds)
    cpu1, sw1, t1 = proc_cpu_seconds(pid), proc_switches(pid), time.monotonic()
    if spans is not None:
        spans.append((t0, t1))
    wall = t1 - t0
    return 100 * (cpu1 - cpu0) / wall, (sw1 - sw0) / wall


def headset_led_rate(record_lines, span, origin):
    """LED reports/s the headset took within `span` (monotonic seconds), and
    the gaps between the starts of its frames (report 0x22 0xAA) in ms."""
    begin, end = (1000 * (t - origin) for t in span)
    reports, starts = 0, []
    for parts in record_lines:
        if parts[1] != "headset" or not begin <= parts[0] < end:
            continue
        data = bytes.fromhex("".join(parts[2:]))
        if len(data) < 3 or data[0] != 0xFF:
            continue
        reports += 1
        if data[1] == 0x22 and data[2] == 0xAA:
            starts.append(parts[0])
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    return reports / ((end - begin) / 1000), gaps


def stop_all(procs):
    """Ends the processes, the last started first."""
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()


def x(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True).stdout


def find_window(env, title):
    # The main window's title exactly: other windows of the program (the tray
    # icon's, the floating ones) may carry the product name inside theirs.
    out = x(env, "xdotool", "search", "--name", "^" + title + "$")
    ids = [int(w) for w in out.split()]
    # The tray icon's window carries the same title; the main window is the
    # program's first window, so it has the lowest id.
    return min(ids) if ids else 0


def viewable(env, window):
    return "IsViewable" in x(env, "xwininfo", "-id", str(window))


def painted(env, window):
    # The probe lists the window's controls once it has laid them out and
    # painted; a mapped window without them was mapped blank.
    return "_TAVRIK_UI_PROBE" in x(env, "xprop", "-id", str(window), "_TAVRIK_UI_PROBE") and \
        "not found" not in x(env, "xprop", "-id", str(window), "_TAVRIK_UI_PROBE")


def probe_control(env, window, name):
    text = x(env, "xprop", "-id", str(window), "_TAVRIK_UI_PROBE")
    text = text.split("=", 1)[-1].encode().decode("unicode_escape") if "=" in text else ""
    for line in text.replace('"', "").split("\n"):
        fields = line.strip().split("\t")
        if len(fields) >= 5 and fields[0] == name:
            left, top, right, bottom = map(int, fields[1:5])
            return (left + right) // 2, (top + bottom) // 2
    return None


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] if values else float("nan")


def start_sound_server(folder):
    """A private pulseaudio with one null sink; (process, address) or (None, None)."""
    if not (shutil.which("pulseaudio") and shutil.which("paplay") and shutil.which("pactl")):
        return None, None
    base = os.path.join(folder, "pulse")
    senv = dict(os.environ)
    for name, sub in (("HOME", "home"), ("PULSE_RUNTIME_PATH", "run"), ("PULSE_STATE_PATH", "state"),
                      ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "run")):
        os.makedirs(os.path.join(base, sub), mode=0o700, exist_ok=True)
        senv[name] = os.path.join(base, sub)
    socket = os.path.join(base, "native")
    server = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                               "--log-target=stderr", "--log-level=error", "--disable-shm=yes",
                               "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
                               "-L", "module-null-sink sink_name=tavrik_costs rate=48000 channels=2 format=s16le"],
                              env=senv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ready_by = time.monotonic() + 20
    while not os.path.exists(socket) and server.poll() is None and time.monotonic() < ready_by:
        time.sleep(0.05)
    if not os.path.exists(socket):
        server.terminate()
        server.wait()
        return None, None
    return server, "unix:" + socket


def recording(address):
    out = subprocess.run(["pactl", "list", "short", "source-outputs"], env=dict(os.environ, PULSE_SERVER=address),
                         capture_output=True, text=True).stdout
    return bool(out.strip())


def write_chopped_tone(path, seconds):
    """A 440 Hz tone switched on and off every 60 ms: its spectrum keeps changing."""
    rate = 48000
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            on = (i // (rate * 60 // 1000)) % 2 == 0
            v = int(12000 * math.sin(2 * math.pi * 440 * i / rate)) if on else 0
            frames += struct.pack("<hh", v, v)
        w.writeframes(bytes(frames))


def display_in_use(number):
    """Whether an X server holds the display: its socket or its lock file."""
    return os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock")


def free_display():
    """A display number no X server holds; None when all are taken."""
    start = 200 + os.getpid() % 500
    for offset in range(500):
        number = 200 + (start - 200 + offset) % 500
        if not display_in_use(number):
            return number
    return None


def wait_for(done, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if done():
            return True
        time.sleep(0.05)
    return done()


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


class Desktop:
    """Xvfb (1920x1080) with its own home folders in `folder`, the scale as
    Xft.dpi unless it is None, and openbox when `wm` asks and it is installed."""

    def __init__(self, folder, scale, wm):
        self.procs = []
        self.wm = None
        number = free_display()
        if number is None:
            raise RuntimeError("no free X display number in :200-:699")
        self.env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")):
            os.makedirs(os.path.join(folder, sub), mode=0o700, exist_ok=True)
            self.env[name] = os.path.join(folder, sub)
        self.env["DISPLAY"] = f":{number}"
        xvfb = subprocess.Popen(["Xvfb", self.env["DISPLAY"], "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        # Ours once its socket is there and it still runs (another server that
        # took the number meanwhile makes ours end at once).
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") or xvfb.poll() is not None, 10) \
                or xvfb.poll() is not None:
            self.close()
            raise RuntimeError(f"Xvfb could not take display :{number}")
        time.sleep(0.2)
        if scale is not None:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {round(96 * scale)}\n", text=True, env=self.env,
                           check=False)
        if wm and shutil.which("openbox"):
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self.procs.append(self.wm)
            time.sleep(1)

    def close(self):
        stop_all(self.procs)


@contextlib.contextmanager
def private_desktop(prefix, scale, wm):
    """A private folder (mode 0700) with a Desktop in it, as (folder,
    desktop); both are gone afterwards (the desktop object stays to tell
    whether it had a window manager)."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.chmod(folder, 0o700)
    desktop = None
    try:
        desktop = Desktop(folder, scale, wm)
        yield folder, desktop
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(folder, ignore_errors=True)


class Emulator:
    """tavrik-devsim serving `products` on a socket of its own in `folder`,
    after running `commands`; its output is read and kept."""

    def __init__(self, binary_dir, env, folder, products, commands=()):
        self.socket = os.path.join(folder, "devsim.sock")
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        self.proc = subprocess.Popen([os.path.join(binary_dir, "tavrik-devsim"), "--socket", self.socket] + products,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, env=env)
        self.lines = []
        self.answered = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        if not wait_for(lambda: os.path.exists(self.socket), 20):
            self.close()
            raise RuntimeError("the emulator did not start")
        for command in commands:
            self.run(command)

    def _read(self):
        for line in self.proc.stdout:
            with self.answered:
                self.lines.append(line.strip())
                self.answered.notify_all()

    def run(self, command):
        """Runs an emulator command and waits for its "ok"."""
        with self.answered:
            seen = len(self.lines)
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        with self.answered:
            if not self.answered.wait_for(lambda: any(a == "ok" or a.startswith("error")
                                                      for a in self.lines[seen:]), 20):
                raise RuntimeError(f"the emulator did not answer {command!r}")
            answers = [a for a in self.lines[seen:] if a == "ok" or a.startswith("error")]
        if answers[0] != "ok":
            raise RuntimeError(f"the emulator answered {answers[0]!r} to {command!r}")

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(timeout=20)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()


def start_tavrik(binary_dir, env, log_path, shown_within=60, wrapper=()):
    """Tavrik from `binary_dir` with `env`, its output to `log_path`, once its
    main window is shown: (process, window); window 0 when it was not shown
    within `shown_within` seconds (the process still runs). `wrapper`: a
    command that runs the program's path (its last argument) in its place."""
    with open(log_path, "w") as log:
        proc = subprocess.Popen(list(wrapper) + [os.path.join(binary_dir, "Tavrik")], cwd=binary_dir, env=env,
                                stdout=log, stderr=log)
    window = 0

    def shown():
        nonlocal window
        window = window or find_window(env, TITLE)
        return bool(window) and viewable(env, window)

    return proc, (window if wait_for(shown, shown_within) else 0)


def print_run(builds, details):
    """The heading of a run: the machine's load, `details`, the builds."""
    print(f"load: {open('/proc/loadavg').read().strip()}; {details}")
    for index, build in enumerate(builds):
        print(f"build {index + 1}: {os.path.abspath(build)}")


def main():
    if wants_help(__doc__):
        return 0
    found = release_builds("tavrik_costs", ("--seconds", "--devices"), ("Xvfb", "xdotool", "xwininfo", "xprop"))
    if found is None:
        return 2
    build, binary_dir = found[0][0], found[1][0]
    seconds = float(arg_value("--seconds", SECONDS))
    devices = arg_value("--devices", "keyboard,mouse,headset").split(",")
    folder = tempfile.mkdtemp(prefix="tavrik-costs-")
    os.chmod(folder, 0o700)
    procs = []
    try:
        try:
            desktop = Desktop(folder, None, False)
        except RuntimeError as e:
            print(f"tavrik_costs: {e}", file=sys.stderr)
            return 2
        procs.extend(desktop.procs)
        env = desktop.env
        socket = os.path.join(folder, "devsim.sock")
        record = os.path.join(folder, "record.txt")
        devsim = subprocess.Popen([os.path.join(binary_dir, "tavrik-devsim"), "--socket", socket, "--record", record]
                                  + devices, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, text=True, env=env)
        procs.append(devsim)
        devsim_started = time.monotonic()  # the record's times count from about here
        spans = []
        while not os.path.exists(socket):
            time.sleep(0.05)
        sound_server, sound_address = start_sound_server(folder)
        if sound_server:
            procs.append(sound_server)
        # The headset answers on the emulator's ids, which the program's own table leaves open.
        tenv = dict(env, TAVRIK_HID_BACKEND="sim", TAVRIK_DEVSIM_SOCKET=socket, TAVRIK_UI_PROBE="1",
                    TAVRIK_HEADSET_IDS="3151:7010")
        if sound_address:
            tenv["PULSE_SERVER"] = sound_address
        log = open(os.path.join(folder, "tavrik.log"), "w")
        start = time.monotonic()
        tavrik = subprocess.Popen([os.path.join(binary_dir, "Tavrik")], cwd=binary_dir, env=tenv, stdout=log,
                                  stderr=log)
        procs.append(tavrik)
        window, mapped_at, mapped_blank = 0, None, False
        while time.monotonic() - start < 60:
            window = window or find_window(env, TITLE)
            if window and viewable(env, window):
                mapped_at = mapped_at or time.monotonic()
                if painted(env, window):
                    break
                mapped_blank = True
            time.sleep(0.01)
        first_wall = time.monotonic() - start
        first_cpu = proc_cpu_seconds(tavrik.pid)
        blank = (time.monotonic() - mapped_at) if mapped_at else float("nan")

        time.sleep(8)  # the devices bind and settle
        shown_cpu, shown_wakes = measure(tavrik.pid, seconds, spans)
        rss = proc_rss_mb(tavrik.pid)

        close = probe_control(env, window, "closebtn")
        hidden_cpu = hidden_wakes = float("nan")
        if close:
            x(env, "xdotool", "mousemove", str(close[0]), str(close[1]), "click", "1")
            time.sleep(2)
            if not viewable(env, window):
                hidden_cpu, hidden_wakes = measure(tavrik.pid, seconds, spans)

        # Mode 21 on the keyboard: music mode, the live colour stream, with
        # the sound server (when there is one) playing a chopped tone.
        devsim.stdin.write("clear keyboard\nlight keyboard 21 4 2\n")
        devsim.stdin.flush()
        music_cpu = music_wakes = float("nan")
        heard = False
        if sound_address:
            listen_by = time.monotonic() + 20
            while not recording(sound_address) and time.monotonic() < listen_by:
                time.sleep(0.1)
            heard = recording(sound_address)
            tone = os.path.join(folder, "tone.wav")
            write_chopped_tone(tone, seconds + 8)
            procs.append(subprocess.Popen(["paplay", tone], env=dict(os.environ, PULSE_SERVER=sound_address),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(3)
        devsim.stdin.write("clear keyboard\n")
        devsim.stdin.flush()
        music_cpu, music_wakes = measure(tavrik.pid, seconds)
        tavrik.terminate()
        tavrik.wait(timeout=20)
        devsim.stdin.write("quit\n")
        devsim.stdin.flush()
        devsim.wait(timeout=20)
        starts = []
        lines = []
        with open(record) as f:
            for line in f:
                parts = line.split()
                if len(parts) < 3:
                    continue
                lines.append([int(float(parts[0]))] + parts[1:])
                if parts[1] != "keyboard":
                    continue
                data = bytes.fromhex("".join(parts[2:]))
                # A live frame's first packet: command 0x12 at offset 0.
                if len(data) > 6 and data[3] == 0x12 and data[5] == 0 and data[6] == 0:
                    starts.append(int(float(parts[0])))
        gaps = [b - a for a, b in zip(starts, starts[1:])]
        span = (starts[-1] - starts[0]) / 1000 if len(starts) > 1 else 0
        fps = (len(starts) - 1) / span if span else 0

        bench = os.path.join(build, "bench", "keyboard_audio_bench")
        ratio = "n/a"
        if os.path.exists(bench):
            out = x(env, bench, "--benchmark_filter=RunFFTOverFftw", "--benchmark_min_time=1")
            ratio = " ".join(line for line in out.splitlines() if "BM_RunFFT" in line).strip() or out[-300:]

        print(f"load: {open('/proc/loadavg').read().strip()}; devices: {' '.join(devices)}")
        print(f"{'figure':44} {'measured':>22}   goal")
        print(f"{'CPU until the first painted window':44} {first_cpu:>20.2f} s   <= 0.4 s")
        print(f"{'wall time until then':44} {first_wall:>20.2f} s")
        print(f"{'mapped before painted (blank)':44} {('%.2f s' % blank) if mapped_blank else 'never':>22}   never")
        print(f"{'idle shown: CPU':44} {shown_cpu:>20.1f} %   <= 2 %")
        print(f"{'idle shown: wake-ups':44} {shown_wakes:>18.0f} /s")
        print(f"{'idle hidden: CPU':44} {hidden_cpu:>20.1f} %   <= {1 if 'headset' in devices else 0.5} %")
        # The floor: the device scan's pass every 40 ms, and with the headset
        # its LED frame every 20 ms; each is a wake-up the program must take.
        floor = 25 + (50 if "headset" in devices else 0)
        print(f"{'idle hidden: wake-ups':44} {hidden_wakes:>18.0f} /s   <= {floor} /s")
        for name, span in zip(("shown", "hidden"), spans if "headset" in devices else []):
            rate, led_gaps = headset_led_rate(lines, span, devsim_started)
            print(f"{'headset LED reports, ' + name:44} {rate:>18.0f} /s   <= 600 /s")
            # Times are the emulator's, when it read the reports: a frame read
            # late behind a busy socket shortens the gap after it.
            if led_gaps:
                print(f"{'headset frame gap p5 / p50 (as read), ' + name:44} {percentile(led_gaps, 5):>8} / "
                      f"{percentile(led_gaps, 50):>6} ms   20 ms")
        music = "music mode (sound server" + (", recording): CPU" if heard else ": none or not recording): CPU")
        print(f"{music:44} {music_cpu:>20.1f} %   <= 5 %")
        print(f"{'music mode: wake-ups':44} {music_wakes:>18.0f} /s")
        print(f"{'stream mode 21: frames':44} {fps:>18.1f} /s   50 /s")
        print(f"{'stream gap p50 / p99':44} {percentile(gaps, 50):>8} / {percentile(gaps, 99):>6} ms   p99 <= 25 ms")
        print(f"{'resident memory idle':44} {rss:>19.1f} MB   <= 60 MB")
        print(f"RunFFT vs FFTW real (goal ratio <= 2): {ratio}")
    finally:
        stop_all(procs)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
