#!/usr/bin/python3
"""Runs the built program on an X display (xvfb-run gives it) against the preloaded simulated
device, once per device profile, one run after another. Each run takes screenshots with
ImageMagick's import, closes the program as a window manager would (one WM_DELETE_WINDOW) and
checks the device's frame transcript, the stored settings and the log file the program leaves
behind. Some runs use the program with the mouse (XTEST) and read its notices off the screenshots
with tesseract. Everything a run produced stays in the output folder, named after the run."""

import argparse
import configparser
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest

WINDOW_TITLE = "ORVI Quil 2.11"
START_TIMEOUT_S = 60
XSERVER_START_TIMEOUT_S = 30
# One close request ends the program: a release build within 5 s, the sanitized one that the
# test runs within this (it may be slow on a loaded machine), never after a second request.
CLOSE_TIMEOUT_S = 120
# A frame the program sends once started or after a click: the sanitized program on a loaded
# machine may take a minute to come so far; only a hang takes this long.
FRAME_TIMEOUT_S = 180

# Frames as (command type, operation code, selector).
READ = 0x00
NAME = (READ, 0x01, 0x01)
TYPE = (READ, 0x01, 0x00)
STATUS = (READ, 0x01, 0x04)
SECURITY = (READ, 0x01, 0x05)
SPEAKER_PRESET = (READ, 0x08, 0x00)
SPEAKER_MODE = (READ, 0x08, 0x01)
MAIN_FW = (READ, 0x01, 0x03)
DSP_FW = (READ, 0x01, 0x0A)
PRESET_FW = (READ, 0x01, 0x0B)
OUTPUT_METERS = (READ, 0x01, 0x81)

CONNECTION = [NAME, TYPE, STATUS, SECURITY, SPEAKER_PRESET, MAIN_FW, DSP_FW, PRESET_FW]
MAIN_POLL_SET = {OUTPUT_METERS, SPEAKER_PRESET, SPEAKER_MODE, SECURITY}
POLL_INTERVAL_MS = 250

# The firmware exchanges: block writes of the main and DSP targets, and status writes of the DSP
# target (the status byte follows the selector).
WRITE = 0x01
MAIN_BLOCK = (WRITE, 0x02, 0x01)
DSP_BLOCK = (WRITE, 0x02, 0x03)
DSP_STATUS_WRITE = (WRITE, 0x02, 0x02)
SUB_PRESET_START = 0x03
SUB_PRESET_END = 0x83
SPEAKER_MODE_WRITE = (WRITE, 0x08, 0x01)
# The compressor settings of an output: selector 0x40 + the output's index.
COMPRESSOR = 0x07
MAIN_L_COMPRESSOR_READ = (READ, COMPRESSOR, 0x40)
MAIN_R_COMPRESSOR_WRITE = (WRITE, COMPRESSOR, 0x42)

# Points of the 640 x 480 window the runs click, in window coordinates. The main screen's
# toolbar keeps the lock button's place, hidden or not.
OUTPUTS_BUTTON = (483, 80)
PATCH_BUTTON = (420, 80)
BACK_BUTTON = (40, 67)
OUTPUT_LIST = (300, 320)
MAIN_L_COMPRESSOR = (100, 210)
MAIN_R_COMPRESSOR = (490, 160)
# The link buttons under Main L and Main R.
MAIN_L_LINK = (107, 428)
MAIN_R_LINK = (511, 428)
# In the compressor editor: the threshold field, the graph's threshold handle at -60 dB, and the
# title.
THRESHOLD_FIELD = (205, 140)
LOWEST_THRESHOLD_HANDLE = (383, 368)
EDITOR_TITLE_AREA = (80, 45, 380, 50)
LEFT_EQ = (176, 355)
UPDATE_BUTTON = (320, 305)
# The main screen's sub output; on its speaker page the "Change" button; in the speaker choice
# the speaker to the right of the one in the middle, "Ok", and the second of the two modes the
# chosen speaker offers.
SUB_OUTPUT = (313, 258)
CHANGE_SPEAKER = (447, 171)
NEXT_SPEAKER = (526, 270)
SPEAKER_OK = (389, 424)
SECOND_MODE = (399, 239)
# The speaker and mode the speaker page shows; the name of the speaker in the middle of the
# speaker choice, and the modes it offers once "Ok" is clicked.
SPEAKER_AREA = (210, 140, 180, 70)
CHOSEN_SPEAKER_AREA = (200, 360, 240, 32)
MODE_CHOICE_AREA = (160, 220, 320, 40)
# The main screen's title and settings button; on the settings page its first row, the lock row;
# on the PIN page its keys 1 to 4 and the check key, and its title.
MAIN_TITLE_AREA = (110, 40, 320, 70)
SETTINGS_BUTTON = (545, 80)
SECURITY_ROW = (110, 122)
PIN_KEYS = {"1": (213, 190), "2": (319, 190), "3": (426, 190), "4": (213, 237)}
PIN_CHECK_KEY = (426, 330)
PIN_TITLE_AREA = (100, 30, 440, 100)
SECURITY_WRITE = (WRITE, 0x09)
# Where the notices show: the bottom of the window.
NOTICE_AREA = (0, 390, 640, 90)
# The upload failure notice grows upwards with its text from the same place; a click on it
# dismisses it.
FAILURE_NOTICE_AREA = (0, 250, 640, 230)
FAILURE_NOTICE = (320, 425)
# What the failure notice of a cable pulled during the main firmware upload says: what failed
# and why, that the device may wait in its boot loader, and what to do next.
UPLOAD_FAILURE_PHRASES = ("firmware update failed", "communication error", "boot loader",
                          "reconnect it", "offers the update again", "recovery mode")
# The same of an update cut once the device runs its new main firmware, in a section whose
# download the device may hold.
HELD_UPDATE_FAILURE_PHRASES = ("firmware update failed", "communication error",
                               "may still hold the unfinished upload", "switch it off and on",
                               "offers the update again")
# The same of a speaker choice whose upload was cut.
HELD_PRESET_FAILURE_PHRASES = ("speaker preset upload failed", "communication error",
                               "may still hold the unfinished upload", "switch it off and on",
                               "choose the speaker again")


class RunFailure(Exception):
    pass


def read_frames(path):
    """The frames the device got, as bytes, in order."""
    frames = []
    if not os.path.exists(path):
        return frames
    with open(path) as transcript:
        for line in transcript:
            parts = line.split()
            if len(parts) == 2:
                frames.append(bytes.fromhex(parts[1]))
    return frames


def read_transcript(path):
    """The frames the device got: (elapsed ms, (command, operation, selector))."""
    frames = []
    if not os.path.exists(path):
        return frames
    with open(path) as transcript:
        for line in transcript:
            parts = line.split()
            if len(parts) != 2:
                continue
            data = bytes.fromhex(parts[1])
            if len(data) < 5:
                continue
            selector = data[5] if len(data) > 6 else -1
            frames.append((int(parts[0]) / 1000.0, (data[3], data[4], selector)))
    return frames


class Run:
    def __init__(self, name, args, environment):
        self.name = name
        self.args = args
        self.out = args.out
        self.home = tempfile.mkdtemp(prefix="orvi-e2e-" + name + "-")
        self.transcript = os.path.join(self.out, name + "-transcript.txt")
        self.output = os.path.join(self.out, name + "-output.txt")
        self.process = None
        self.window = None
        self.started = 0.0
        # Run in the program's process before it starts (resource limits), when set.
        self.limits = None
        # The program's output through a pipe, copied into the output file by this process:
        # what a file size limit on the program cannot cut.
        self.piped = False
        self.copier = None
        self.environment = self.make_environment(environment)
        self.write_settings()

    def make_environment(self, extra):
        env = dict(os.environ)
        folders = {
            "HOME": "home",
            "XDG_CONFIG_HOME": "config",
            "XDG_DATA_HOME": "data",
            "XDG_CACHE_HOME": "cache",
            "XDG_RUNTIME_DIR": "runtime",
        }
        for variable, folder in folders.items():
            path = os.path.join(self.home, folder)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[variable] = path
        preload = [self.args.asan_runtime] if self.args.asan_runtime else []
        preload.append(self.args.simulator)
        env["LD_PRELOAD"] = ":".join(preload)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_QUICK_BACKEND"] = "software"
        env["LSAN_OPTIONS"] = ("suppressions=%s:print_suppressions=0:fast_unwind_on_malloc=0"
                               % self.args.lsan_suppressions)
        # Leak stacks deep enough for the suppressions, no deeper: every allocation takes the
        # slow unwinder through Qt, which has no frame pointers.
        env["ASAN_OPTIONS"] = "detect_leaks=1:malloc_context_size=10"
        env["ZRQ_SIM_TRANSCRIPT"] = self.transcript
        for variable in ("ZRQ_SIM_PLUG_MS", "ZRQ_SIM_UNPLUG_MS", "ZRQ_SIM_REPLUG_MS",
                         "ZRQ_SIM_UNPLUG_AT_BLOCK", "ZRQ_SIM_UNPLUG_AT_END",
                         "ZRQ_SIM_UNPLUG_AFTER_END", "ZRQ_SIM_UNPLUG_AT_STATUS_READ",
                         "ZRQ_SIM_UNPLUG_AT_FRAME", "ZRQ_SIM_POWER_OFF_AT_PULL",
                         "ZRQ_SIM_READ_AFTER_RETURN", "ZRQ_SIM_NAME"):
            env.pop(variable, None)
        env.update(extra)
        return env

    def settings_path(self):
        return os.path.join(self.environment["XDG_CONFIG_HOME"], "ORVI", "ORVI Quil.conf")

    def write_settings(self):
        path = self.settings_path()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as settings:
            settings.write("[FirstUse]\nIsFirstUse=false\n\n"
                           "[OnlineAppVersion]\nVersionCheckEnabled=false\n")

    def elapsed(self):
        return time.monotonic() - self.started

    def start(self):
        for stale in glob.glob(os.path.join(self.out, self.name + "-*")):
            os.remove(stale)
        self.started = time.monotonic()
        if self.piped:
            self.process = subprocess.Popen([self.args.program], env=self.environment,
                                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                            preexec_fn=self.limits)
            self.copier = threading.Thread(target=copy_output,
                                           args=(self.process.stdout, self.output), daemon=True)
            self.copier.start()
        else:
            with open(self.output, "w") as output:
                self.process = subprocess.Popen([self.args.program], env=self.environment,
                                                stdout=output, stderr=subprocess.STDOUT,
                                                preexec_fn=self.limits)
        self.window = self.wait_for_window()
        self.note("window shown")

    def note(self, what):
        print("  %s: %s at %.1f s" % (self.name, what, self.elapsed()), flush=True)

    def wait_for_window(self):
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RunFailure("the program ended at start (exit %d)" % self.process.returncode)
            window = find_window(self.args.display, WINDOW_TITLE)
            if window is not None:
                return window
            time.sleep(0.2)
        raise RunFailure("no window titled \"%s\" within %d s" % (WINDOW_TITLE, START_TIMEOUT_S))

    def frames(self):
        return read_transcript(self.transcript)

    def wait_until(self, what, condition, timeout_s):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RunFailure("the program ended while waiting for " + what)
            if condition():
                return
            time.sleep(0.1)
        raise RunFailure("%s: not within %d s" % (what, timeout_s))

    def wait_for_frame(self, frame, timeout_s, count=1):
        self.wait_until("frame %02x/%02x/%02x" % frame,
                        lambda: sum(1 for _, f in self.frames() if f == frame) >= count,
                        timeout_s)

    def is_quiet(self, seconds):
        """True when no frame reaches the device for that long."""
        count = len(self.frames())
        time.sleep(seconds)
        return len(self.frames()) == count

    def screenshot(self, step):
        path = os.path.join(self.out, "%s-%s.png" % (self.name, step))
        subprocess.run(["import", "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def send_close(self):
        """One WM_DELETE_WINDOW, as a window manager sends it."""
        # Found again: Qt may have replaced the native window since the start.
        window = find_window(self.args.display, WINDOW_TITLE)
        if window is None:
            raise RunFailure("no window titled \"%s\" to close" % WINDOW_TITLE)
        send_delete_window(self.args.display, window)

    def wait_for_end(self, timeout_s, what):
        try:
            code = self.process.wait(timeout_s)
        except subprocess.TimeoutExpired:
            self.screenshot("not-closed")
            self.dump_threads()
            self.kill()
            raise RunFailure("the program did not end within %d s of %s" % (timeout_s, what))
        self.output_copied()
        self.note("ended")
        if code != 0:
            raise RunFailure("the program ended with exit code %d" % code)

    def close(self):
        """One close request, then the program's end; never a second request."""
        self.note("closing")
        self.send_close()
        self.wait_for_end(CLOSE_TIMEOUT_S, "one WM_DELETE_WINDOW")

    def click(self, point, settle_s=1.5):
        """A left click at a point of the window, then time for the page to settle."""
        click_window(self.args.display, point)
        time.sleep(settle_s)

    def scroll_down(self, point, steps):
        self.scroll(point, steps, 5)

    def scroll_up(self, point, steps):
        self.scroll(point, steps, 4)

    def scroll(self, point, steps, button):
        for _ in range(steps):
            click_window(self.args.display, point, button=button)
        time.sleep(1)

    def notice_text(self, path, area=NOTICE_AREA):
        """The text in the notice area of a screenshot, as tesseract reads it."""
        return read_text(path, area)

    def dump_threads(self):
        """Every thread's stack, when gdb is there, for a program that does not end."""
        gdb = shutil.which("gdb")
        if not gdb:
            return
        with open(os.path.join(self.out, self.name + "-threads.txt"), "w") as threads:
            subprocess.run([gdb, "-p", str(self.process.pid), "-batch",
                            "-ex", "thread apply all bt"],
                           stdout=threads, stderr=subprocess.STDOUT, timeout=120)

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output_copied()

    def output_copied(self):
        """Waits until a piped output is all in the output file (the program's children may keep
        the pipe open a little longer)."""
        if self.copier is not None:
            self.copier.join(CLOSE_TIMEOUT_S)
            self.copier = None

    def check_settings(self):
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        parser.read(self.settings_path())

        def value(group, key):
            if not parser.has_option(group, key):
                raise RunFailure("settings: %s/%s missing" % (group, key))
            return parser.get(group, key)

        expected = {
            ("FirstUse", "IsFirstUse"): "false",
            ("LogSettings", "LogLevel"): "3",
            ("LogSettings", "LogMode"): "2",
            ("DeveloperMode", "DeveloperModeEnabled"): "false",
            ("OnlineAppVersion", "VersionCheckEnabled"): "false",
        }
        for (group, key), wanted in expected.items():
            found = value(group, key)
            if found != wanted:
                raise RunFailure("settings: %s/%s is %s, not %s" % (group, key, found, wanted))
        for group in parser.sections():
            if parser.has_option(group, "LastVersionToDiscard"):
                raise RunFailure("settings: LastVersionToDiscard stored")
        shutil.copy(self.settings_path(), os.path.join(self.out, self.name + "-settings.conf"))

    def check_log(self):
        logs = glob.glob(os.path.join(self.environment["XDG_DATA_HOME"], "**", "*.log"),
                         recursive=True)
        if len(logs) != 1:
            raise RunFailure("log: %d log files, not 1: %s" % (len(logs), logs))
        log = logs[0]
        shutil.copy(log, os.path.join(self.out, self.name + "-program.log"))
        if not re.fullmatch(r"orvi-quil_2-11_\d{4}-\d{2}-\d{2}\.log", os.path.basename(log)):
            raise RunFailure("log: unexpected file name " + os.path.basename(log))
        with open(log, encoding="utf-8", errors="replace") as text:
            lines = [line.rstrip("\n") for line in text]
        content = "\n".join(lines)
        for banner in ("-------- ORVI Quil Openned --------", "ORVI Quil 2.11"):
            if banner not in content:
                raise RunFailure("log: banner line \"%s\" missing" % banner)
        last = [line for line in lines if line.strip()][-1]
        if "---- Close Logger ----" not in last:
            raise RunFailure("log: the last line is not the close line: " + last)

    def check_output(self):
        with open(self.output, errors="replace") as output:
            text = output.read()
        for report in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
            if report in text:
                raise RunFailure("sanitizer report in the program's output")

    def keep_logs(self):
        """The program's log files, beside the run's other artefacts."""
        logs = glob.glob(os.path.join(self.environment["XDG_DATA_HOME"], "**", "*.log"),
                         recursive=True)
        for index, log in enumerate(sorted(logs)):
            suffix = "" if index == 0 else "-%d" % index
            shutil.copy(log, os.path.join(self.out, "%s-program%s.log" % (self.name, suffix)))

    def artefacts(self):
        return sorted(glob.glob(os.path.join(self.out, self.name + "-*")))


def copy_output(pipe, path):
    """Copies what comes through the pipe into the file at path until its end."""
    with pipe, open(path, "wb") as output:
        for chunk in iter(lambda: pipe.read1(65536), b""):
            output.write(chunk)
            output.flush()


def find_window(display_name, title):
    connection = display.Display(display_name)
    try:
        pending = [connection.screen().root]
        while pending:
            window = pending.pop()
            try:
                if window.get_wm_name() == title:
                    return window.id
                pending.extend(window.query_tree().children)
            except Exception:  # a window that went away meanwhile
                continue
        return None
    finally:
        connection.close()


def send_delete_window(display_name, window_id):
    connection = display.Display(display_name)
    try:
        window = connection.create_resource_object("window", window_id)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # A round trip, so that the server has taken the request: a connection closed right
        # after a flush may lose it, and the program never hears of the close.
        connection.sync()
    finally:
        connection.close()


def click_window(display_name, point, button=1):
    """A click of the pointer at a point of the program's window (XTEST)."""
    connection = display.Display(display_name)
    try:
        window_id = find_window(display_name, WINDOW_TITLE)
        if window_id is None:
            raise RunFailure("no window titled \"%s\" to click" % WINDOW_TITLE)
        window = connection.create_resource_object("window", window_id)
        origin = window.translate_coords(connection.screen().root, 0, 0)
        x, y = point[0] - origin.x, point[1] - origin.y
        xtest.fake_input(connection, X.MotionNotify, x=x, y=y)
        connection.sync()
        time.sleep(0.1)
        xtest.fake_input(connection, X.ButtonPress, button)
        xtest.fake_input(connection, X.ButtonRelease, button)
        connection.sync()
    finally:
        connection.close()


def read_text(path, area):
    """Text in an area (x, y, width, height) of the program's window in a screenshot."""
    window = find_window(os.environ.get("DISPLAY"), WINDOW_TITLE)
    left, top = 0, 0
    if window is not None:
        connection = display.Display()
        try:
            origin = connection.create_resource_object("window", window).translate_coords(
                connection.screen().root, 0, 0)
            left, top = -origin.x, -origin.y
        finally:
            connection.close()
    prepared = path[:-4] + "-text.png"
    x, y, width, height = area
    subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, left + x, top + y),
                    "+repage", "-resize", "300%", "-colorspace", "Gray", "-negate", prepared],
                   check=True)
    # One thread: on a loaded machine tesseract's idle OpenMP threads spin and take minutes.
    result = subprocess.run(["tesseract", prepared, "-"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, check=True,
                            env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(result.stdout.decode(errors="replace").split())


def index_after(frames, frame, start):
    for i in range(start, len(frames)):
        if frames[i][1] == frame:
            return i
    return -1


def check_connection_and_polling(frames):
    """The connection frames in order, then the main screen's poll set every 250 ms."""
    position = 0
    for frame in CONNECTION:
        found = index_after(frames, frame, position)
        if found < 0:
            raise RunFailure("transcript: connection frame %02x/%02x/%02x missing or out of "
                             "order" % frame)
        position = found + 1
    polls = frames[position:]
    kinds = {frame for _, frame in polls}
    if not MAIN_POLL_SET <= kinds:
        raise RunFailure("transcript: the main screen's poll set is incomplete: %s"
                         % sorted(MAIN_POLL_SET - kinds))
    meter_times = [when for when, frame in polls if frame == OUTPUT_METERS]
    if len(meter_times) < 8:
        raise RunFailure("transcript: only %d meter polls" % len(meter_times))
    interval = statistics.median(b - a for a, b in zip(meter_times, meter_times[1:]))
    if not 0.8 * POLL_INTERVAL_MS <= interval <= 1.2 * POLL_INTERVAL_MS:
        raise RunFailure("transcript: polls every %.0f ms, not every %d ms"
                         % (interval, POLL_INTERVAL_MS))


# The runs: the device profile and its steps.

def run_absent(run):
    run.start()
    # Past the splash screen, before the device comes.
    time.sleep(5)
    if run.frames():
        raise RunFailure("transcript: frames before the device was plugged in")
    run.screenshot("1-offline")
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=4)
    run.screenshot("2-online")


def run_unlocked(run):
    run.start()
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=12)
    run.screenshot("1-online")
    check_connection_and_polling(run.frames())
    # The cable goes as the device takes its frame of that number, which is lost with it: wait
    # until the frames before it are there and no more come.
    last_frame = int(run.environment["ZRQ_SIM_UNPLUG_AT_FRAME"]) - 1
    run.wait_until("the unplug", lambda: len(run.frames()) >= last_frame and run.is_quiet(1.5),
                   FRAME_TIMEOUT_S)
    if len(run.frames()) != last_frame:
        raise RunFailure("transcript: %d frames, the device unplugged at frame %d"
                         % (len(run.frames()), last_frame + 1))
    run.screenshot("2-unplugged")


def run_locked(run):
    run.start()
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=4)
    run.screenshot("1-locked")


def run_lock_asked_before_the_device(run):
    """A locked device plugged in late (ZRQ_SIM_PLUG_MS): the settings page's lock row, which
    reads "Lock device" before the device is read, clicked before the device comes; the device's
    PIN entered once it came and its lock state was read. The page says the device is already
    locked and sends nothing: a lock asked is never an unlock sent."""
    run.start()
    whole = (0, 0, 640, 480)
    wait_for_words(run, "1-offline", MAIN_TITLE_AREA, ("offline",), "offline main screen")
    run.click(SETTINGS_BUTTON, settle_s=0)
    # The lock row, faded, is not read off the screen: the page's other rows are.
    wait_for_words(run, "2-settings", whole, ("settings offline", "tutorial"), "settings page")
    run.click(SECURITY_ROW, settle_s=0)
    wait_for_words(run, "3-pin-page", PIN_TITLE_AREA, ("no device connected",), "PIN page")
    if run.frames():
        raise RunFailure("the device came before the lock row was clicked: ZRQ_SIM_PLUG_MS is "
                         "too short for this machine")
    # The second read of the lock state is the first poll, once the first one's answer is in.
    run.wait_for_frame(SECURITY, FRAME_TIMEOUT_S, count=2)
    wait_for_words(run, "4-prompt", PIN_TITLE_AREA, ("enter pin to lock",), "prompt to lock")
    # The simulated device's PIN.
    for digit in "1234":
        run.click(PIN_KEYS[digit], settle_s=0.3)
    run.click(PIN_CHECK_KEY, settle_s=0)
    wait_for_words(run, "5-answer", PIN_TITLE_AREA, ("the zrq is already locked",),
                   "answer to the lock")
    sent = [data.hex() for data in read_frames(run.transcript)
            if len(data) > 5 and (data[3], data[4]) == SECURITY_WRITE]
    if sent:
        raise RunFailure("transcript: security frames sent to a locked device asked to lock "
                         "(selector 00 unlocks): %s" % ", ".join(sent))


def run_mismatch(run):
    run.start()
    run.wait_for_frame(MAIN_FW, FRAME_TIMEOUT_S)
    time.sleep(1.5)
    run.screenshot("1-firmware-request")


def run_boot(run):
    run.start()
    run.wait_for_frame(STATUS, FRAME_TIMEOUT_S)
    # The device stays in boot mode: the program gives up 30 s after its first status read.
    boot_wait_ends = time.monotonic() + 30
    run.wait_for_frame(STATUS, FRAME_TIMEOUT_S, count=2)
    run.screenshot("1-loading")
    time.sleep(max(0.0, boot_wait_ends - time.monotonic()) + 2)
    if run.process.poll() is not None:
        raise RunFailure("the program ended during the boot wait")
    run.screenshot("2-fatal")


def write_settings_text(run, text):
    """Replaces the settings the run starts with."""
    with open(run.settings_path(), "wb") as settings:
        settings.write(text)


def stored_window(run):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(run.settings_path())
    size = parser.get("WindowSettings", "WindowSize", fallback="")
    position = parser.get("WindowSettings", "WindowPosition", fallback="")
    return size, position


def window_geometry(display_name, window_id):
    """The window's client area on the root window: x, y, width, height."""
    connection = display.Display(display_name)
    try:
        window = connection.create_resource_object("window", window_id)
        geometry = window.get_geometry()
        origin = window.translate_coords(connection.screen().root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height
    finally:
        connection.close()


def check_window_usable(run):
    x, y, width, height = window_geometry(run.args.display, run.window)
    root = display.Display(run.args.display)
    try:
        screen = root.screen()
        screen_width, screen_height = screen.width_in_pixels, screen.height_in_pixels
    finally:
        root.close()
    run.note("window %dx%d at (%d, %d)" % (width, height, x, y))
    if width < 100 or height < 100:
        raise RunFailure("window: %dx%d is no usable size" % (width, height))
    if x + width <= 0 or x >= screen_width or y < 0 or y >= screen_height:
        raise RunFailure("window: its top at (%d, %d) is off the screen" % (x, y))


def run_damaged_settings(run):
    # A list that claims 2^31 - 1 items under the window size: refused before Qt decodes it.
    write_settings_text(run, b"[WindowSettings]\nWindowSize=@Variant(\\0\\0\\0\\t\\x7f\\xff"
                             b"\\xff\\xff)\n\n[FirstUse]\nIsFirstUse=false\n\n"
                             b"[OnlineAppVersion]\nVersionCheckEnabled=false\n")
    run.start()
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=4)
    check_window_usable(run)
    run.screenshot("1-started")


def run_bad_geometry(run):
    write_settings_text(run, b"[WindowSettings]\nWindowSize=@Size(-300 -200)\n"
                             b"WindowPosition=@Point(-5000 -5000)\n\n[FirstUse]\nIsFirstUse=false\n\n"
                             b"[OnlineAppVersion]\nVersionCheckEnabled=false\n")
    run.start()
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=4)
    check_window_usable(run)
    run.screenshot("1-started")


def check_window_stored(run):
    """After a run that started from damaged settings: a usable geometry is stored."""
    size, position = stored_window(run)
    found = re.fullmatch(r"@Size\((\d+) (\d+)\)", size)
    if not found or int(found.group(1)) < 100 or int(found.group(2)) < 100:
        raise RunFailure("settings: window size stored as %r" % size)
    if not re.fullmatch(r"@Point\((\d+) (\d+)\)", position):
        raise RunFailure("settings: window position stored as %r" % position)


def check_log_warns(run, text):
    logs = glob.glob(os.path.join(run.environment["XDG_DATA_HOME"], "**", "*.log"), recursive=True)
    for log in logs:
        with open(log, encoding="utf-8", errors="replace") as lines:
            if any("[Warning]" in line and text in line for line in lines):
                return
    raise RunFailure("log: no warning \"%s\"" % text)


# Runs whose settings file the program must repair, with what they check after the close.
AFTER_CLOSE = {
    "damagedsettings": lambda run: (check_window_stored(run),
                                    check_log_warns(run, "WindowSettings/WindowSize refused")),
    "badgeometry": lambda run: (check_window_stored(run),
                                check_log_warns(run, "Stored window geometry")),
}

def run_subscreens(run):
    """The outputs screen, an output's compressor panel and the EQ editor, back to the screen
    below each time; then one close request ends the program (run.close). Main R's threshold is
    raised from -60 dB with the wheel, Main L and Main R are linked, and a still click on Main
    L's threshold handle writes neither."""
    run.start()
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=8)
    run.click(OUTPUTS_BUTTON)
    run.scroll_down(OUTPUT_LIST, 10)
    run.click(MAIN_R_COMPRESSOR)

    # A notch at a time until the editor, which takes the wheel once its value lists are loaded,
    # writes one.
    def threshold_raised():
        if any(frame == MAIN_R_COMPRESSOR_WRITE for _, frame in run.frames()):
            return True
        run.scroll_up(THRESHOLD_FIELD, 1)
        return False
    run.wait_until("a threshold written by the wheel", threshold_raised, FRAME_TIMEOUT_S)
    run.click(BACK_BUTTON)
    run.click(MAIN_L_LINK)
    run.click(MAIN_R_LINK)
    run.click(MAIN_L_COMPRESSOR)
    title = run.notice_text(run.screenshot("1-compressor"), EDITOR_TITLE_AREA)
    if "main l main r" not in words_of(title):
        raise RunFailure("Main L's compressor editor is not the linked pair's, read: \"%s\""
                         % title)
    clicked = len(run.frames())
    reads = sum(1 for _, frame in run.frames() if frame == MAIN_L_COMPRESSOR_READ)
    run.click(LOWEST_THRESHOLD_HANDLE, settle_s=0)
    run.wait_for_frame(MAIN_L_COMPRESSOR_READ, FRAME_TIMEOUT_S, count=reads + 4)
    written = [frame for _, frame in run.frames()[clicked:] if frame[:2] == (WRITE, COMPRESSOR)]
    if written:
        raise RunFailure("a still click on a graph handle wrote %d compressor frames"
                         % len(written))
    run.click(BACK_BUTTON)
    run.click(BACK_BUTTON)
    run.click(PATCH_BUTTON)
    run.click(LEFT_EQ, settle_s=2)
    run.screenshot("2-eq-editor")
    # Closed right after the last page transition has begun.
    run.click(BACK_BUTTON, settle_s=0.05)


def firmware_blocks(run):
    return sum(1 for _, frame in run.frames() if frame == MAIN_BLOCK)


def sub_preset_ends(run):
    """How many times the sub preset's end status, the last write of a whole update, was sent."""
    return sum(1 for data in read_frames(run.transcript)
               if len(data) > 6 and (data[3], data[4], data[5]) == DSP_STATUS_WRITE
               and data[6] == SUB_PRESET_END)


def upload_completed(run):
    """The sub preset's end status, the last write of a whole update, reached the device."""
    return sub_preset_ends(run) > 0


def start_update(run):
    run.start()
    run.wait_for_frame(MAIN_FW, FRAME_TIMEOUT_S)
    time.sleep(1.5)
    run.click(UPDATE_BUTTON, settle_s=0)
    run.wait_until("the upload's first blocks", lambda: firmware_blocks(run) >= 5,
                   FRAME_TIMEOUT_S)
    run.note("uploading")


def run_unplug_during_upload(run):
    """The cable goes during the firmware upload: the failure is said on screen and stays."""
    start_update(run)
    run.wait_until("the unplug", lambda: run.is_quiet(1.5), FRAME_TIMEOUT_S)
    if upload_completed(run) or firmware_blocks(run) != 41:
        raise RunFailure("the cable was not pulled at the main firmware's block 40")
    text = ""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        text = run.notice_text(run.screenshot("1-unplugged"), FAILURE_NOTICE_AREA)
        if says_upload_failure(text):
            break
        time.sleep(1)
    else:
        raise RunFailure("no failure message on screen after the unplug, read: \"%s\"" % text)
    # Still there a while later: it stays until dismissed or the device is back.
    time.sleep(6)
    text = run.notice_text(run.screenshot("2-still-said"), FAILURE_NOTICE_AREA)
    if not says_upload_failure(text):
        raise RunFailure("the failure message went by itself, read: \"%s\"" % text)


def dismiss_failure_said_after_return(run, step, phrases):
    """The failure whose step is to switch the device off and on still said once that was done
    (the device's return is not that step), then dismissed with a click, as the user does."""
    text = run.notice_text(run.screenshot(step), FAILURE_NOTICE_AREA)
    if not says_upload_failure(text, phrases):
        raise RunFailure("the failure went with the device's return, read: \"%s\"" % text)
    run.click(FAILURE_NOTICE)
    text = run.notice_text(run.screenshot(step + "-dismissed"), FAILURE_NOTICE_AREA)
    if says_upload_failure(text, phrases):
        raise RunFailure("the failure stayed after a click on it, read: \"%s\"" % text)


def words_of(text):
    """Text read off the screen in lower case, with single blanks between its words."""
    return " ".join(re.sub(r"[^a-z0-9 ]", " ", text.lower()).split())


def says_upload_failure(text, phrases=UPLOAD_FAILURE_PHRASES):
    """Whether text read off the screen holds every phrase of an upload failure message."""
    words = words_of(text)
    return all(phrase in words for phrase in phrases)


def wait_for_words(run, step, area, phrases, what, timeout_s=30):
    """Every phrase read in an area of the window within the time; the last screenshot is the
    step's."""
    text = ""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        text = run.notice_text(run.screenshot(step), area)
        if all(phrase in words_of(text) for phrase in phrases):
            return
        time.sleep(0.5)
    raise RunFailure("no %s on screen, read: \"%s\"" % (what, text))


def wait_for_failure_said(run, step, phrases=UPLOAD_FAILURE_PHRASES):
    """The upload failure message on screen within 30 s; its screenshot is the step's."""
    wait_for_words(run, step, FAILURE_NOTICE_AREA, phrases, "failure message")


def frame_times(run, frame):
    return [when for when, found in run.frames() if found == frame]


def wait_for_main_screen(run, after_s, step):
    """The main screen, polled at least four times after after_s (ms of the transcript), and no
    "Update ZRQ" offered: the firmware request screen polls nothing."""
    run.wait_until("the main screen's polls",
                   lambda: sum(1 for when in frame_times(run, OUTPUT_METERS) if when > after_s)
                   >= 4, FRAME_TIMEOUT_S)
    text = run.notice_text(run.screenshot(step), (0, 0, 640, 480))
    if "update zrq" in words_of(text):
        raise RunFailure("\"Update ZRQ\" offered, read: \"%s\"" % text)


def run_update_cut_then_again(run, reads):
    """The cable goes during the update and comes back (ZRQ_SIM_UNPLUG_AT_END or _AT_BLOCK, then
    ZRQ_SIM_REPLUG_MS): the update is said failed. Pulled and put back once more (ZRQ_SIM_UNPLUG_MS
    after its return), the device is read anew, and "Update ZRQ" then takes it through the whole
    update to the main screen. reads: the main firmware version reads, the start's included, once
    the device is back the second time."""
    start_update(run)
    wait_for_failure_said(run, "1-failed")
    run.note("failure said")
    run.wait_for_frame(MAIN_FW, FRAME_TIMEOUT_S, count=reads)
    run.note("device read anew")
    time.sleep(1.5)
    run.screenshot("2-back")
    ends = sub_preset_ends(run)
    run.click(UPDATE_BUTTON, settle_s=0)
    run.wait_until("the second update's end", lambda: sub_preset_ends(run) > ends, 300)
    run.note("updated")
    meters = sum(1 for _, frame in run.frames() if frame == OUTPUT_METERS)
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=meters + 4)
    run.screenshot("3-updated")


def run_update_cut_switched_off_and_on(run):
    """The cable goes during the update's DSP firmware, once the device runs the new main
    firmware, and comes back (ZRQ_SIM_REPLUG_MS): the update is said failed, with a step that
    switches the device off and on. Pulled once more after its return as a power cut
    (ZRQ_SIM_UNPLUG_MS, ZRQ_SIM_POWER_OFF_AT_PULL=2), the device is read anew each time and
    shows no "Update ZRQ": it reports the main firmware it took, and the rest it had. The failure
    stays said until it is clicked away."""
    start_update(run)
    wait_for_failure_said(run, "1-failed", HELD_UPDATE_FAILURE_PHRASES)
    run.note("failure said")
    run.wait_for_frame(MAIN_FW, FRAME_TIMEOUT_S, count=3)
    run.note("switched off and on")
    wait_for_main_screen(run, frame_times(run, MAIN_FW)[-1], "2-back")
    dismiss_failure_said_after_return(run, "3-still-said", HELD_UPDATE_FAILURE_PHRASES)


def speaker_page_text(run, step):
    return words_of(run.notice_text(run.screenshot(step), SPEAKER_AREA))


def choose_sub_speaker(run, from_main_screen):
    """Sub, "Change", the next speaker, "Ok", its second mode: Avelo S12 in Cardioid, whose sub
    preset has seven blocks. Each click waits for the page the one before leads to: a page still
    on its way on a busy machine would miss it."""
    whole = (0, 0, 640, 480)
    if from_main_screen:
        run.click(SUB_OUTPUT, settle_s=0)
    wait_for_words(run, "choice-page", whole, ("speaker and mode", "change"), "speaker page")
    run.click(CHANGE_SPEAKER, settle_s=0)
    wait_for_words(run, "choice-list", whole, ("select a speaker", "ok"), "speaker list")
    run.click(NEXT_SPEAKER, settle_s=0)
    wait_for_words(run, "choice-next", CHOSEN_SPEAKER_AREA, ("avelo",), "next speaker")
    run.click(SPEAKER_OK, settle_s=0)
    wait_for_words(run, "choice-modes", MODE_CHOICE_AREA, ("cardioid",), "speaker's modes")
    run.click(SECOND_MODE, settle_s=0)


def sub_preset_blocks(run):
    """The sub preset's block writes since its last start status."""
    frames = read_frames(run.transcript)
    count = 0
    for data in frames:
        if len(data) > 6 and (data[3], data[4], data[5]) == DSP_STATUS_WRITE \
                and data[6] == SUB_PRESET_START:
            count = 0
        elif len(data) > 5 and (data[3], data[4], data[5]) == DSP_BLOCK:
            count += 1
    return count


def frame_kind(data):
    """A frame's (command type, operation code, selector); None for a frame too short to say."""
    return (data[3], data[4], data[5]) if len(data) > 5 else None


def sub_preset_upload_end(frames, start):
    """The index of the last frame of the first sub preset upload whose end status comes at or
    after index start: the device status read that follows its end status; None before then."""
    ends = [index for index in range(start, len(frames))
            if frame_kind(frames[index]) == DSP_STATUS_WRITE and len(frames[index]) > 6
            and frames[index][6] == SUB_PRESET_END]
    if not ends:
        return None
    return next((index for index in range(ends[0] + 1, len(frames))
                 if frame_kind(frames[index]) == STATUS), None)


def mode_writes(frames, start):
    """The indexes and frames of the speaker mode writes at or after index start."""
    return [(index, frames[index]) for index in range(start, len(frames))
            if frame_kind(frames[index]) == SPEAKER_MODE_WRITE]


def run_speaker_cut_then_chosen_again(run):
    """A sub speaker chosen, its preset upload cut as the device takes its third block
    (ZRQ_SIM_UNPLUG_AT_BLOCK), the device back 8 s later (ZRQ_SIM_REPLUG_MS): the failure is said
    with its step, to switch the device off and on, which a reconnection is not. Done as it says
    (the second pull a power cut: ZRQ_SIM_UNPLUG_MS, ZRQ_SIM_POWER_OFF_AT_PULL=2), the failure
    still said is clicked away and the speaker chosen again goes through and is shown. No mode is
    written from the first choice until the second choice's upload has ended; then the sub's
    first variant is."""
    run.start()
    run.wait_for_frame(OUTPUT_METERS, FRAME_TIMEOUT_S, count=8)
    chosen_from = len(read_frames(run.transcript))
    choose_sub_speaker(run, True)
    run.wait_until("the cut", lambda: sub_preset_blocks(run) >= 3 and run.is_quiet(1.5),
                   FRAME_TIMEOUT_S)
    if sub_preset_blocks(run) != 3 or sub_preset_ends(run):
        raise RunFailure("the cable was not pulled at the sub preset's third block")
    wait_for_failure_said(run, "1-failed", HELD_PRESET_FAILURE_PHRASES)
    run.note("failure said")
    # Back, then switched off and on: read anew twice.
    run.wait_for_frame(NAME, FRAME_TIMEOUT_S, count=3)
    run.note("switched off and on")
    back_at = frame_times(run, NAME)[-1]
    run.wait_until("the speaker page's polls",
                   lambda: sum(1 for when in frame_times(run, SPEAKER_PRESET) if when > back_at)
                   >= 2, FRAME_TIMEOUT_S)
    shown = speaker_page_text(run, "2-back")
    if "standard" not in shown:
        raise RunFailure("the device's speaker not shown after the cut, read: \"%s\"" % shown)
    dismiss_failure_said_after_return(run, "2-still-said", HELD_PRESET_FAILURE_PHRASES)

    chosen_again_from = len(read_frames(run.transcript))
    choose_sub_speaker(run, False)
    run.wait_until("the sub preset's end status", lambda: sub_preset_ends(run) == 1,
                   FRAME_TIMEOUT_S)
    if sub_preset_blocks(run) != 7:
        raise RunFailure("the sub preset went with %d blocks, not 7" % sub_preset_blocks(run))

    def mode_written_after_the_upload():
        frames = read_frames(run.transcript)
        end = sub_preset_upload_end(frames, chosen_again_from)
        return end is not None and bool(mode_writes(frames, end + 1))
    run.wait_until("the mode written after the upload", mode_written_after_the_upload,
                   FRAME_TIMEOUT_S)
    frames = read_frames(run.transcript)
    end = sub_preset_upload_end(frames, chosen_again_from)
    for index, data in mode_writes(frames, chosen_from):
        if index < end:
            raise RunFailure("a mode write (%s) before the upload of the speaker chosen again "
                             "had ended" % data.hex())
        if len(data) < 8 or data[7] != 0:
            raise RunFailure("the mode written after the upload (%s) does not set the sub's "
                             "first variant" % data.hex())
    ended_at = run.frames()[-1][0]
    run.wait_until("the speaker read after the upload",
                   lambda: sum(1 for when in frame_times(run, SPEAKER_PRESET) if when > ended_at)
                   >= 2, FRAME_TIMEOUT_S)
    shown = speaker_page_text(run, "3-chosen-again")
    if "avelo" not in shown or "cardioid" not in shown:
        raise RunFailure("the speaker chosen again is not shown, read: \"%s\"" % shown)


def run_update_then_replugged(run):
    """A whole update that the device takes to its end, the cable pulled as it takes the last
    section's end status and back within the status poll (ZRQ_SIM_UNPLUG_AFTER_END,
    ZRQ_SIM_REPLUG_MS): the update ends, and the main screen follows. Pulled and put back once
    more (ZRQ_SIM_UNPLUG_MS), the device is read anew and no "Update ZRQ" is offered: it reports
    the firmware it took."""
    start_update(run)
    run.wait_until("the last section's end", lambda: upload_completed(run), 300)
    ended_at = run.frames()[-1][0]
    run.note("updated")
    run.wait_until("the main screen after the update",
                   lambda: any(when > ended_at for when in frame_times(run, OUTPUT_METERS)),
                   FRAME_TIMEOUT_S)
    # Pulled again 5 s after its return, 2 s after the end: read anew.
    run.wait_until("the device read anew",
                   lambda: any(when > ended_at + 7000 for when in frame_times(run, MAIN_FW)),
                   FRAME_TIMEOUT_S)
    run.note("read anew")
    wait_for_main_screen(run, frame_times(run, MAIN_FW)[-1], "1-replugged")
    if sub_preset_ends(run) != 1:
        raise RunFailure("the update ran %d times" % sub_preset_ends(run))


def run_close_during_upload(run):
    """A close request during the upload is held back with a notice; the program ends by itself
    once the whole update has gone through."""
    start_update(run)
    run.send_close()
    time.sleep(1)
    text = run.notice_text(run.screenshot("1-close-held"))
    if "Firmware update in progress" not in text:
        raise RunFailure("no notice for the close held back, read: \"%s\"" % text)
    if run.process.poll() is not None:
        raise RunFailure("the program ended during the upload")
    run.wait_for_end(300, "a close held back during the upload")
    if not upload_completed(run):
        raise RunFailure("the program ended before the upload had ended")
    return True


RUNS = [
    ("absent", {"ZRQ_SIM_PROFILE": "absent", "ZRQ_SIM_PLUG_MS": "9000"}, run_absent),
    # The connection's 8 frames and 18 ticks of the main screen's 4 polls (18 meter reads); the
    # next frame is lost with the cable.
    ("unlocked", {"ZRQ_SIM_PROFILE": "unlocked", "ZRQ_SIM_UNPLUG_AT_FRAME": "81"}, run_unlocked),
    ("locked", {"ZRQ_SIM_PROFILE": "locked"}, run_locked),
    # Plugged in a minute after the start: long enough for the clicks before it comes.
    ("lock-before-device", {"ZRQ_SIM_PROFILE": "locked", "ZRQ_SIM_PLUG_MS": "60000"},
     run_lock_asked_before_the_device),
    ("mismatch", {"ZRQ_SIM_PROFILE": "mismatch"}, run_mismatch),
    ("boot", {"ZRQ_SIM_PROFILE": "boot"}, run_boot),
    ("damagedsettings", {"ZRQ_SIM_PROFILE": "unlocked"}, run_damaged_settings),
    ("badgeometry", {"ZRQ_SIM_PROFILE": "unlocked"}, run_bad_geometry),
    ("subscreens", {"ZRQ_SIM_PROFILE": "unlocked"}, run_subscreens),
    # The cable goes as the device takes the main firmware's block 40 (of 85).
    ("unplug-upload", {"ZRQ_SIM_PROFILE": "mismatch", "ZRQ_SIM_UNPLUG_AT_BLOCK": "40"},
     run_unplug_during_upload),
    ("close-upload", {"ZRQ_SIM_PROFILE": "mismatch"}, run_close_during_upload),
    # The cable goes with the main firmware's end status, and is back 3 s later, within the
    # main wait (14 s): the failure is found once it is back, and the program waits for it to go.
    # It is pulled again 20 s after its return, a power cut that ends the download the device
    # kept in its boot loader, and back 3 s later: read anew, still in need of the update.
    ("cut-end-again", {"ZRQ_SIM_PROFILE": "mismatch", "ZRQ_SIM_UNPLUG_AT_END": "main",
                       "ZRQ_SIM_REPLUG_MS": "3000", "ZRQ_SIM_UNPLUG_MS": "20000",
                       "ZRQ_SIM_POWER_OFF_AT_PULL": "2"},
     lambda run: run_update_cut_then_again(run, 2)),
    # The cable goes as the device takes the DSP firmware's block 30: the failure is said while
    # it is away (8 s), and it is read anew at its return, then once more after the second pull,
    # a power cut.
    ("cut-dsp-again", {"ZRQ_SIM_PROFILE": "mismatch", "ZRQ_SIM_UNPLUG_AT_BLOCK": "dsp:30",
                       "ZRQ_SIM_REPLUG_MS": "8000", "ZRQ_SIM_UNPLUG_MS": "10000",
                       "ZRQ_SIM_POWER_OFF_AT_PULL": "2"},
     run_update_cut_switched_off_and_on),
    # A sub speaker's preset cut at its third block; back 8 s later, pulled again 4 s after, as
    # a power cut, and back 8 s later; then chosen again.
    ("speaker-cut-again", {"ZRQ_SIM_PROFILE": "unlocked", "ZRQ_SIM_UNPLUG_AT_BLOCK": "sub-preset:2",
                           "ZRQ_SIM_REPLUG_MS": "8000", "ZRQ_SIM_UNPLUG_MS": "4000",
                           "ZRQ_SIM_POWER_OFF_AT_PULL": "2"},
     run_speaker_cut_then_chosen_again),
    # The whole update taken, the cable pulled after its last section's end and back 2 s later,
    # pulled again 5 s after its return and back 2 s later.
    ("update-replugged", {"ZRQ_SIM_PROFILE": "mismatch", "ZRQ_SIM_UNPLUG_AFTER_END": "sub-preset",
                          "ZRQ_SIM_REPLUG_MS": "2000", "ZRQ_SIM_UNPLUG_MS": "5000"},
     run_update_then_replugged),
]


def run_arguments(description):
    """The options every end-to-end script takes: the program, the simulated device, the
    sanitizer's runtime and suppressions, and where the runs leave what they made."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True)
    parser.add_argument("--simulator", required=True)
    parser.add_argument("--asan-runtime", default="")
    parser.add_argument("--lsan-suppressions", required=True)
    parser.add_argument("--out", required=True)
    return parser


class XServer:
    """An X server of its own (Xvfb) on a display it picks itself, so that servers started side by
    side never take the same display. It never resets: a server resets when its last client
    leaves, and the runs' own short connections (looking for the window) left it resetting just
    as the program connected, which then found no display ("could not connect")."""

    def __init__(self, screen):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + XSERVER_START_TIMEOUT_S
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                byte = reader.read(1)
                if not byte:
                    break
                number += byte
        if not number.strip():
            self.stop()
            raise RunFailure("Xvfb gave no display")
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def main():
    if "--list" in sys.argv[1:]:
        for name, _, _ in RUNS:
            print(name)
        return 0
    parser = run_arguments(__doc__)
    parser.add_argument("--only", help="run only the profile of this name")
    parser.add_argument("--list", action="store_true", help="print the names of the runs")
    parser.add_argument("--screen", help="run on an X server of its own with one screen of this "
                        "size (WIDTHxHEIGHTxDEPTH) instead of the one DISPLAY names")
    args = parser.parse_args()
    if args.only and args.only not in [name for name, _, _ in RUNS]:
        print("No run named \"%s\"" % args.only)
        return 1
    server = None
    if args.screen:
        try:
            server = XServer(args.screen)
        except RunFailure as failure:
            print("FAIL: %s" % failure)
            return 1
        os.environ["DISPLAY"] = server.display
    try:
        return run_all(args)
    finally:
        if server:
            server.stop()


def report(name, run, steps):
    """Runs steps() for a run and says how it went: PASS with the run's time and what steps
    returned, if anything; or, once what is left of the program is killed and its logs are kept,
    FAIL with the failure and what the run left. The run's home folder goes either way. True when
    the run passed."""
    began = time.monotonic()
    try:
        what = steps()
        print("PASS %s (%.1f s)%s" % (name, time.monotonic() - began, ": " + what if what else ""))
        return True
    except (RunFailure, subprocess.CalledProcessError, OSError) as failure:
        run.kill()
        run.keep_logs()
        print("FAIL %s: %s\n  left in the build folder: %s"
              % (name, failure, ", ".join(run.artefacts())))
        return False
    finally:
        shutil.rmtree(run.home, ignore_errors=True)


def run_all(args):
    args.display = os.environ.get("DISPLAY")
    if not args.display:
        print("No X display: give --screen or run under xvfb-run")
        return 1
    os.makedirs(args.out, exist_ok=True)

    def checked(name, run, steps):
        closed = steps(run)
        if not closed:
            run.close()
        run.check_output()
        run.check_settings()
        run.check_log()
        if name in AFTER_CLOSE:
            AFTER_CLOSE[name](run)

    failures = []
    for name, environment, steps in RUNS:
        if args.only and name != args.only:
            continue
        run = Run(name, args, environment)
        if not report(name, run, lambda: checked(name, run, steps)):
            failures.append(name)
    print("Screenshots and transcripts: " + args.out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
