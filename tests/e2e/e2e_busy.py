#!/usr/bin/python3
"""Runs the built program on an X server of its own against the simulated device on a
busy machine: the program and one busy loop per core it runs on share those cores (the first two
of the cores this script may use), as beside a build. One run closes the program as soon as its
window shows, while its views are still reading their value lists; the other opens the outputs
screen, waits until its delays show and the value lists' query thread has nothing left to read,
and closes the program then. Each time one close request must end the program within
CLOSE_TIMEOUT_S with exit code 0, its settings stored and its log closed. Each run prints how long
the program took to end and, on the outputs screen, how long its lists took to be read. What the
runs leave stays in the output folder, named after the run."""

import os
import re
import shutil
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_program as e2e  # noqa: E402

# Both take a second or two beside the busy loops, the sanitized build's end a few more; while
# the lists were read at the idle scheduling policy they took minutes.
CLOSE_TIMEOUT_S = 30
# The X server's one screen.
SCREEN = "1280x800x24"
LISTS_TIMEOUT_S = 300
# The query thread counts as done once it has been seen asleep this many times in a row, a
# tenth of a second apart (it is never asleep while it has a list to read).
QUIET_SAMPLES = 10
QUERY_THREAD = "QQuickXmlQueryE"
# A drag up from a point of the outputs screen's info row by this many pixels brings its delay
# row into view (wheel steps are taken as flicks, which a loaded program may cut short).
DRAG_FROM = (150, 290)
DELAY_ROW_DRAG = 290
# The outputs screen's columns, in window coordinates.
OUTPUT_PANEL = (0, 110, 640, 290)
# Delays are shown with two decimals (gains with one).
DELAY = re.compile(r"\d+\.\d\d(?!\d)")


class BusyLoops:
    """One shell loop that never sleeps on each of the given cores."""

    def __init__(self, cores):
        self.loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"],
                                       preexec_fn=lambda core=core: os.sched_setaffinity(0, {core}))
                      for core in cores]

    def stop(self):
        for loop in self.loops:
            loop.kill()
            loop.wait()


def thread_state(pid, name):
    """The scheduler state letter of the program's thread of that name, None when it has none."""
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as comm:
                if comm.read().strip() != name:
                    continue
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                return stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:  # a thread that ended meanwhile
            continue
    return None


def panel_text(run):
    """The text of the outputs screen's columns, as tesseract reads it (sparse text: the values
    are small and stand apart)."""
    path = run.screenshot("values")
    window = e2e.find_window(run.args.display, e2e.WINDOW_TITLE)
    if window is None:
        raise e2e.RunFailure("no window titled \"%s\" to read" % e2e.WINDOW_TITLE)
    connection = display.Display(run.args.display)
    try:
        origin = connection.create_resource_object("window", window).translate_coords(
            connection.screen().root, 0, 0)
    finally:
        connection.close()
    x, y, width, height = OUTPUT_PANEL
    prepared = path[:-4] + "-text.png"
    subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x - origin.x,
                                                               y - origin.y),
                    "+repage", "-resize", "300%", "-colorspace", "Gray", "-negate", prepared],
                   check=True)
    # An image with no text at all makes tesseract fail: nothing read.
    result = subprocess.run(["tesseract", prepared, "-", "--psm", "11"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(result.stdout.decode(errors="replace").split())


def delays_shown(run):
    """Whether each column of the outputs screen shows its delay, which the screen's longest
    list gives; the query thread's rest tells that the other lists have been read too."""
    return len(DELAY.findall(panel_text(run))) >= 3


def queries_done(run):
    for _ in range(QUIET_SAMPLES):
        if thread_state(run.process.pid, QUERY_THREAD) != "S":
            return False
        time.sleep(0.1)
    return True


def drag_up(run, point, distance):
    """Presses at a point of the window, moves up by distance in small steps and lets go once
    still, so that the content follows the pointer and is not flicked."""
    connection = display.Display(run.args.display)
    try:
        window = connection.create_resource_object(
            "window", e2e.find_window(run.args.display, e2e.WINDOW_TITLE))
        origin = window.translate_coords(connection.screen().root, 0, 0)
        x, y = point[0] - origin.x, point[1] - origin.y
        xtest.fake_input(connection, X.MotionNotify, x=x, y=y)
        xtest.fake_input(connection, X.ButtonPress, 1)
        connection.sync()
        for step in range(10, distance + 1, 10):
            time.sleep(0.05)
            xtest.fake_input(connection, X.MotionNotify, x=x, y=y - step)
            connection.sync()
        time.sleep(0.5)
        xtest.fake_input(connection, X.ButtonRelease, 1)
        connection.sync()
    finally:
        connection.close()
    time.sleep(1)


def close_and_time(run):
    run.note("closing")
    began = time.monotonic()
    run.send_close()
    run.wait_for_end(run.args.close_timeout, "one WM_DELETE_WINDOW beside the busy loops")
    return time.monotonic() - began


def run_close_at_start(run):
    run.start()
    return "ended %.1f s after the close" % close_and_time(run)


def run_outputs_screen(run):
    run.start()
    run.wait_for_frame(e2e.OUTPUT_METERS, 60, count=4)
    began = time.monotonic()
    # Scrolled once the screen has slid into place.
    run.click(e2e.OUTPUTS_BUTTON)
    drag_up(run, DRAG_FROM, DELAY_ROW_DRAG)
    run.wait_until("the outputs screen's delays", lambda: delays_shown(run),
                   run.args.lists_timeout)
    shown = time.monotonic() - began
    run.wait_until("the value lists' query thread to finish", lambda: queries_done(run),
                   run.args.lists_timeout)
    done = time.monotonic() - began - QUIET_SAMPLES * 0.1
    run.screenshot("outputs")
    return ("delays shown %.1f s after the click, every list read by %.1f s; ended %.1f s after "
            "the close" % (shown, done, close_and_time(run)))


RUNS = [
    ("busy-close-at-start", run_close_at_start),
    ("busy-outputs-screen", run_outputs_screen),
]


def main():
    parser = e2e.run_arguments(__doc__)
    parser.add_argument("--only", help="run only the run of this name")
    # Longer bounds measure how long a slow program takes.
    parser.add_argument("--close-timeout", type=float, default=CLOSE_TIMEOUT_S)
    parser.add_argument("--lists-timeout", type=float, default=LISTS_TIMEOUT_S)
    args = parser.parse_args()
    try:
        server = e2e.XServer(SCREEN)
    except e2e.RunFailure as failure:
        print("FAIL: %s" % failure)
        return 1
    os.environ["DISPLAY"] = server.display
    args.display = server.display
    try:
        return run_all(args)
    finally:
        server.stop()


def run_all(args):
    os.makedirs(args.out, exist_ok=True)
    cores = sorted(os.sched_getaffinity(0))[:2]
    print("The program and a busy loop each on cores %s" % cores)

    failures = []
    for name, steps in RUNS:
        if args.only and name != args.only:
            continue
        run = e2e.Run(name, args, {"ZRQ_SIM_PROFILE": "unlocked"})
        run.limits = lambda: os.sched_setaffinity(0, cores)
        loops = BusyLoops(cores)
        began = time.monotonic()
        try:
            what = steps(run)
            run.check_output()
            run.check_settings()
            run.check_log()
            print("PASS %s (%.1f s): %s" % (name, time.monotonic() - began, what))
        except (e2e.RunFailure, subprocess.CalledProcessError) as failure:
            run.kill()
            run.keep_logs()
            failures.append(name)
            print("FAIL %s: %s\n  left in the build folder: %s"
                  % (name, failure, ", ".join(run.artefacts())))
        finally:
            loops.stop()
            shutil.rmtree(run.home, ignore_errors=True)
    print("Screenshots and logs: " + args.out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
