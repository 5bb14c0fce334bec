#!/usr/bin/python3
"""Runs the built program on an X server of its own against the simulated device on a
busy machine: the program and one busy loop per core it runs on share those cores (the first two
of the cores this script may use), as beside a build. One run closes the program as soon as its
window shows, while its views are still reading their value lists; the other opens the outputs
screen, waits until its delays show and the value lists' query thread has nothing left to read,
and closes the program then. Each time one close request must end the program within
CLOSE_TIMEOUT_S with exit code 0, its settings stored and its log closed. Each run prints how long
the program took to end (its exit, as waiting for it sees it) and, on the outputs screen, when its
value lists' query thread last worked after the click and how much processor time it took, as the
kernel counts that thread's run time: a time of the program, not of the steps that look at its
screen (a drag and text recognition take seconds). What the runs leave stays in the output
folder, named after the run."""

import os
import re
import subprocess
import sys
import threading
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
# The query thread counts as done once its run time has not grown for this long (it never
# sleeps while it has a list to read); its run time is read this often.
QUIET_S = 1.0
SAMPLE_S = 0.005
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


def thread_id(pid, name):
    """The id of the program's thread of that name, None when it has none."""
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as comm:
                if comm.read().strip() == name:
                    return int(task)
        except OSError:  # a thread that ended meanwhile
            continue
    return None


class ThreadWork:
    """When one of the program's threads works, from the run time the kernel counts for it
    (/proc/<pid>/task/<tid>/schedstat), read every SAMPLE_S by a thread of this script from the
    moment it is made: the time of its last work is known to within a sample."""

    def __init__(self, pid, name):
        self.pid = pid
        self.name = name
        self.began = time.monotonic()
        self.lock = threading.Lock()
        # Both from the first sample on.
        self.last_growth = None
        self.grown_ns = 0
        self.stopping = threading.Event()
        self.sampler = threading.Thread(target=self.sample, daemon=True)
        self.sampler.start()

    def sample(self):
        tid = None
        previous = None
        first = True
        while not self.stopping.wait(SAMPLE_S):
            try:
                if tid is None:
                    tid = thread_id(self.pid, self.name)
                    # A thread made after the first sample did all its work since.
                    previous = None if first else 0
                    first = False
                    if tid is None:
                        continue
                with open("/proc/%d/task/%d/schedstat" % (self.pid, tid)) as schedstat:
                    run_ns = int(schedstat.read().split()[0])
            except OSError:  # the thread or the program ended
                tid = None
                continue
            now = time.monotonic()
            with self.lock:
                if previous is not None and run_ns > previous:
                    self.last_growth = now
                    self.grown_ns += run_ns - previous
            previous = run_ns

    def quiet_for(self, seconds):
        with self.lock:
            return time.monotonic() - (self.last_growth or self.began) >= seconds

    def stop(self):
        """The time of the thread's last work and the run time it took since this was made."""
        self.stopping.set()
        self.sampler.join()
        return self.last_growth, self.grown_ns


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
    list gives."""
    return len(DELAY.findall(panel_text(run))) >= 3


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
    lists = ThreadWork(run.process.pid, QUERY_THREAD)
    try:
        run.click(e2e.OUTPUTS_BUTTON, settle_s=0)
        clicked = time.monotonic()
        # Scrolled once the screen has slid into place.
        time.sleep(1.5)
        drag_up(run, DRAG_FROM, DELAY_ROW_DRAG)
        run.wait_until("the outputs screen's delays", lambda: delays_shown(run),
                       run.args.lists_timeout)
        run.wait_until("the value lists' query thread to finish",
                       lambda: lists.quiet_for(QUIET_S), run.args.lists_timeout)
    finally:
        last_work, work_ns = lists.stop()
    run.screenshot("outputs")
    if last_work is None or last_work < clicked:
        read = "the value lists were all read before the click"
    else:
        read = ("the value lists' query thread last worked %.2f s after the click, %.2f s of "
                "processor time" % (last_work - clicked, work_ns / 1e9))
    return "%s; ended %.1f s after the close" % (read, close_and_time(run))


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

        def checked(run=run, steps=steps):
            what = steps(run)
            run.check_output()
            run.check_settings()
            run.check_log()
            return what

        try:
            if not e2e.report(name, run, checked):
                failures.append(name)
        finally:
            loops.stop()
    print("Screenshots and logs: " + args.out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
