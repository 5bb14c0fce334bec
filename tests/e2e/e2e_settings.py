#!/usr/bin/python3
"""Starts the built program against the simulated device with settings it must survive: values that
crash or exhaust Qt's own settings reader (the files of the settings fuzz corpus), under the
program's keys, under another program's and as the key of the recovery codes, a named pipe in the
settings file's place and a link to one, a settings file larger than the program reads, a file
size limit as on a full disk (then a start without it, and one that cannot save a larger
settings file, also with standard output and error a pipe whose reader has gone), HOME a regular
file, cut compiled QML and links to the user's
files in its cache folder, a link at the name of Mesa's shader cache index (the renderer check
run as at a start without QT_QUICK_BACKEND), and stored window geometries that would leave the
window unusable; and
with the user's own files where the program
keeps its own: old files in the log folder or in a folder it links to, a link at the day's log
file, lines of another program in the settings file (in the forms Qt writes, long, left open at
the end), a group of another program under one of the program's own, and a temporary folder that
is not there. Each run has an X server of its own (Xvfb,
at the screen size the run needs); the program must show a whole, usable window and end with exit
code 0 on one close request. The runs use the run support of e2e_program.py; what each run leaves stays in
the output folder."""

import datetime
import glob
import hashlib
import os
import resource
import shutil
import signal
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_program as e2e  # noqa: E402

# Keeps the runs quiet: no tutorial, no version check.
QUIET = b"\n[FirstUse]\nIsFirstUse=false\n\n[OnlineAppVersion]\nVersionCheckEnabled=false\n"
# The smallest window the program allows itself (its minimum size at 160 dpi or less).
MINIMUM_SIZE = (512, 384)


def window_rect(run):
    x, y, width, height = e2e.window_geometry(run.args.display, run.window)
    run.note("window %dx%d at (%d, %d)" % (width, height, x, y))
    return x, y, width, height


def check_window_whole(run, screen):
    """The window lies whole on the screen, at least at the program's minimum size."""
    x, y, width, height = window_rect(run)
    if width < MINIMUM_SIZE[0] or height < MINIMUM_SIZE[1]:
        raise e2e.RunFailure("window: %dx%d is below the minimum size" % (width, height))
    if x < 0 or y < 0 or x + width > screen[0] or y + height > screen[1]:
        raise e2e.RunFailure("window: %dx%d at (%d, %d) is not whole on the %dx%d screen"
                             % (width, height, x, y, screen[0], screen[1]))
    return x, y, width, height


def stored_text(run):
    with open(run.settings_path(), "rb") as settings:
        return settings.read()


def check_store_holds_defaults(run):
    """Written at exit with what the program holds; nothing encoded is left in it."""
    run.check_settings()
    text = stored_text(run)
    if b"@Variant(" in text:
        raise e2e.RunFailure("settings: an encoded value was kept")
    size, position = e2e.stored_window(run)
    if size != "@Size(640 480)" or position != "@Point(200 200)":
        raise e2e.RunFailure("settings: window stored as %s %s" % (size, position))


def file_state(path):
    """What is at a path, without following a link: kind, and a link's target."""
    status = os.lstat(path)
    if stat.S_ISLNK(status.st_mode):
        return ("link", os.readlink(path))
    return (stat.S_IFMT(status.st_mode), None)


def check_pipe_left_alone(run, paths):
    for path, before in paths.items():
        after = file_state(path)
        if after != before:
            raise e2e.RunFailure("%s changed: %s, was %s" % (path, after, before))
    folder = os.path.dirname(run.settings_path())
    strays = [name for name in os.listdir(folder)
              if name not in {os.path.basename(p) for p in paths}]
    if strays:
        raise e2e.RunFailure("settings folder: files left beside the pipe: %s" % strays)


# The runs. Each prepares the settings, and names what it checks after the close.

def seed_run(seed, warning_key):
    """A value of the program's that Qt's reader cannot take: refused, the default written over
    it."""
    def prepare(run, args):
        shutil.copy(os.path.join(args.corpus, seed), run.settings_path())

    def after(run, screen):
        check_store_holds_defaults(run)
        e2e.check_log_warns(run, warning_key)
    return prepare, after


def kept_seed_run(seed, warning_key=None):
    """Lines that Qt's reader cannot take under a key the program never writes: kept byte for
    byte, the program's groups added after them; the key of the recovery codes is the program's
    to read, and its refusal is said."""
    def prepare(run, args):
        shutil.copy(os.path.join(args.corpus, seed), run.settings_path())
        with open(run.settings_path(), "rb") as settings:
            run.kept = settings.read()

    def after(run, screen):
        run.check_settings()
        if not stored_text(run).startswith(run.kept):
            raise e2e.RunFailure("settings: the lines of the file were not kept as written")
        if e2e.stored_window(run) != ("@Size(640 480)", "@Point(200 200)"):
            raise e2e.RunFailure("settings: window stored as %s %s" % e2e.stored_window(run))
        if warning_key:
            e2e.check_log_warns(run, warning_key)
    return prepare, after


def pipe_run(through_link):
    def prepare(run, args):
        path = run.settings_path()
        os.remove(path)
        if through_link:
            target = os.path.join(run.home, "elsewhere", "settings.fifo")
            os.makedirs(os.path.dirname(target))
            os.mkfifo(target)
            os.symlink(target, path)
            run.watched = {path: file_state(path), target: file_state(target)}
        else:
            os.mkfifo(path)
            run.watched = {path: file_state(path)}

    def after(run, screen):
        check_pipe_left_alone(run, run.watched)
        e2e.check_log_warns(run, "is not a regular file")
    return prepare, after


def geometry_run(stored, expected):
    """stored: the window's stored size and position, or None; expected: x, y, width and
    height of the window."""
    def prepare(run, args):
        if stored:
            e2e.write_settings_text(run, (
                "[WindowSettings]\nWindowSize=@Size(%d %d)\nWindowPosition=@Point(%d %d)\n"
                % stored).encode() + QUIET)

    def check(run, screen):
        x, y, width, height = check_window_whole(run, screen)
        if (x, y, width, height) != expected:
            raise e2e.RunFailure("window: %dx%d at (%d, %d), not %dx%d at (%d, %d)"
                                 % ((width, height, x, y) + expected[2:] + expected[:2]))
    return prepare, check


def size_limit_run():
    """Files may grow to a few bytes only, as on a full disk: the program starts and ends as
    usual, and its settings file stays as it was."""
    def prepare(run, args):
        e2e.write_settings_text(run, b"[WindowSettings]\nWindowSize=@Size(700 500)\n"
                                b"WindowPosition=@Point(120 90)\n" + QUIET)
        with open(run.settings_path(), "rb") as settings:
            run.kept = settings.read()
        run.limits = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

    def after(run, screen):
        with open(run.settings_path(), "rb") as settings:
            if settings.read() != run.kept:
                raise e2e.RunFailure("the settings file changed under the file size limit")
    return prepare, after


def check_said_once(run, about, why):
    """The program's output holds one line that names what it is about, and that line says
    why."""
    with open(run.output, errors="replace") as output:
        lines = [line for line in output.read().splitlines() if about in line]
    if len(lines) != 1 or why not in lines[0]:
        raise e2e.RunFailure("standard error: %d lines about %s, not one that says %s: %s"
                             % (len(lines), about, why, lines))


def larger_than_the_limit():
    """A settings file of another program's group of 110 entries, then the program's: larger than
    the file size limit of 300 bytes."""
    other = b"".join(b"entry%03d=a value of another program, %03d\n" % (i, i) for i in range(110))
    return b"[OtherTool]\n" + other + QUIET


def save_size_limit_run():
    """A settings file larger than the file size limit on the program (another program's group
    of 110 entries, then the program's), and its log under the same limit (a full disk): neither
    the start's save nor the close's can write, and the log cannot take their lines. Standard
    error (a pipe, which the limit does not cut) says once that the settings file could not be
    written, and why; the file stays byte for byte."""
    def prepare(run, args):
        run.kept = larger_than_the_limit()
        e2e.write_settings_text(run, run.kept)
        run.limits = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (300, 300))
        run.piped = True

    def after(run, screen):
        if stored_text(run) != run.kept:
            raise e2e.RunFailure("the settings file changed under the file size limit")
        check_said_once(run, run.settings_path(), "File too large")
        check_said_once(run, "Log file cannot grow", logs_folder(run))
    return prepare, after


def check_signals_caught(run):
    """SIGPIPE and SIGXFSZ are caught by the program's handler, not ignored. The run's version
    check is off: Qt's first socket write would set SIGPIPE to ignored for the whole process."""
    with open("/proc/%d/status" % run.process.pid) as status:
        masks = dict(line.split(":", 1) for line in status.read().splitlines() if ":" in line)
    ignored, caught = int(masks["SigIgn"], 16), int(masks["SigCgt"], 16)
    for signal_number in (signal.SIGPIPE, signal.SIGXFSZ):
        bit = 1 << (signal_number - 1)
        if ignored & bit or not caught & bit:
            raise e2e.RunFailure("signal %d ignored (%s) or not caught (%s)"
                                 % (signal_number, masks["SigIgn"].strip(),
                                    masks["SigCgt"].strip()))


def dead_pipe_run():
    """As savelimit (a settings file larger than the file size limit of 300 bytes on the
    program, and its log under the same limit), with standard output and error a pipe whose
    reader has already gone, as `orvi-quil 2>&1 | tool` leaves them once the tool has ended:
    every line the program says there is lost, never the program. Its window shows, one close
    ends it with exit code 0, and the settings file stays byte for byte. Sanitizer reports go to
    files of their own, which must not be there."""
    def prepare(run, args):
        run.kept = larger_than_the_limit()
        e2e.write_settings_text(run, run.kept)
        run.reports = os.path.join(run.home, "sanitizer")
        for variable in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            options = run.environment.get(variable, "")
            run.environment[variable] = (options + ":" if options else "") + \
                "log_path=" + run.reports

        def limits():
            resource.setrlimit(resource.RLIMIT_FSIZE, (300, 300))
            reader, writer = os.pipe()
            os.close(reader)
            os.dup2(writer, 1)
            os.dup2(writer, 2)
            os.close(writer)
        run.limits = limits
        run.while_shown = lambda screen: check_signals_caught(run)

    def after(run, screen):
        if stored_text(run) != run.kept:
            raise e2e.RunFailure("the settings file changed under the file size limit")
        reports = glob.glob(run.reports + ".*")
        if reports:
            for report in reports:
                kept = "%s-%s" % (run.name, os.path.basename(report))
                shutil.copy(report, os.path.join(run.out, kept))
            raise e2e.RunFailure("sanitizer reports: %s" % reports)
    return prepare, after


def home_file_run():
    """HOME a regular file and no XDG folder set: the settings file under it cannot be written,
    nor the log. Standard error says once which settings file could not be written, and why; the
    file at HOME stays as it was."""
    def prepare(run, args):
        run.home_file = os.path.join(run.home, "home-file")
        with open(run.home_file, "wb") as home:
            home.write(USER_FILE)
        run.environment["HOME"] = run.home_file
        for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            run.environment.pop(variable)
        run.piped = True

    def after(run, screen):
        check_file(run.home_file)
        settings = os.path.join(run.home_file, ".config", "ORVI", "ORVI Quil.conf")
        check_said_once(run, "Settings could not be written to %s" % settings, "Not a directory")
    return prepare, after


def start_again(run, screen, label, limits=None):
    """Starts the program once more on what the run's home holds now: its window whole on the
    screen, and one close request ends it cleanly. Its output and screenshots go under the run's
    name and the label."""
    run.name = "%s-%s" % (run.name, label)
    run.output = os.path.join(run.out, run.name + "-output.txt")
    run.limits = limits
    run.start()
    check_window_whole(run, screen)
    run.screenshot("1-started")
    run.close()
    run.check_output()


def cache_folder(run):
    return os.path.join(run.environment["XDG_CACHE_HOME"], "ORVI", "ORVI Quil")


def cache_files(run):
    """Every file (and link) in the program's cache folder, its own and Qt's."""
    found = []
    for folder, folders, files in os.walk(cache_folder(run)):
        found += [os.path.join(folder, name) for name in files]
        found += [os.path.join(folder, name) for name in folders
                  if os.path.islink(os.path.join(folder, name))]
    return sorted(found)


def check_cache_empty(run):
    left = cache_files(run)
    if left:
        raise e2e.RunFailure("the start left files in its cache folder: %s" % left)


def qml_cache_names(args):
    """The names under which Qt's run-time cache of compiled QML keeps a file: the SHA-1 of the
    file's local path (":/..." in the program), then its suffix and "c". For the program's QML
    and JavaScript, and for Qt's own Controls 2 QML."""
    sources = []
    for folder, _, files in os.walk(args.qml):
        sources += [":/" + os.path.relpath(os.path.join(folder, name), args.qml)
                    for name in files if name.endswith((".qml", ".js"))]
    controls = os.path.join(args.qt_qml, "QtQuick", "Controls.2")
    for folder, _, files in os.walk(controls):
        sources += [os.path.join(folder, name) for name in files if name.endswith(".qml")]
    names = {}
    for source in sorted(sources):
        suffix = os.path.basename(source).split(".", 1)[1] + "c"
        names[source] = hashlib.sha1(source.encode()).hexdigest() + "." + suffix
    return names


def cut_unit(args):
    """The first half of a compiled QML unit of this Qt: as a full disk or an interrupted write
    leaves one."""
    units = sorted(glob.glob(os.path.join(args.qt_qml, "**", "*.qmlc"), recursive=True))
    if not units:
        raise e2e.RunFailure("no compiled QML unit in %s to cut" % args.qt_qml)
    with open(units[0], "rb") as unit:
        data = unit.read()
    return data[:len(data) // 2]


def cache_run():
    """Whatever a start leaves in the program's cache folder cannot stop the next start or have
    it write outside its own files. A start leaves nothing there; every file then in it is cut to
    half, and at every name under which Qt would keep compiled QML (the program's and Qt's own
    Controls 2) stands a cut compiled unit, a link to a file of the user's (the root view's name)
    or a second name of another (the application view's): the next start shows its window and
    ends cleanly, and those files stay as they were."""
    def prepare(run, args):
        run.args = args

    def after(run, screen):
        check_cache_empty(run)
        for path in cache_files(run):
            size = os.path.getsize(path)
            os.truncate(path, size // 2)
        qmlcache = os.path.join(cache_folder(run), "qmlcache")
        os.makedirs(qmlcache, exist_ok=True)
        names = qml_cache_names(run.args)
        cut = cut_unit(run.args)
        for name in names.values():
            with open(os.path.join(qmlcache, name), "wb") as unit:
                unit.write(cut)
        linked = os.path.join(run.home, "notes.txt")
        hard = os.path.join(run.home, "thesis.txt")
        for path in (linked, hard):
            with open(path, "wb") as user:
                user.write(USER_FILE)
        root_view = os.path.join(qmlcache, names[":/QuilMain.qml"])
        os.remove(root_view)
        os.symlink(linked, root_view)
        application_view = os.path.join(qmlcache, names[":/Views/ApplicationView.qml"])
        os.remove(application_view)
        os.link(hard, application_view)
        before = {path: file_state(path) + (os.path.getsize(path),) for path in cache_files(run)}

        start_again(run, screen, "again")
        check_file(linked)
        check_file(hard)
        after_start = {path: file_state(path) + (os.path.getsize(path),)
                       for path in cache_files(run)}
        if after_start != before:
            raise e2e.RunFailure("the cache folder changed: %s"
                                 % sorted(set(after_start.items()) ^ set(before.items())))
    return prepare, after


def size_limit_then_normal_run():
    """A first start where files may grow to 300 bytes only (a full disk) leaves nothing cut in
    the cache folder, and the next start, without the limit, shows its window, ends cleanly and
    stores the settings."""
    def prepare(run, args):
        e2e.write_settings_text(run, QUIET)
        run.limits = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (300, 300))

    def after(run, screen):
        check_cache_empty(run)
        start_again(run, screen, "unlimited")
        run.check_settings()
        run.check_log()
    return prepare, after


def too_large_run():
    """A settings file one byte over the 16 MiB the program reads, holding its values and another
    program's lines: the program runs on its defaults, the file stays byte for byte, and the log
    and standard error say why once."""
    def prepare(run, args):
        text = (b"[WindowSettings]\nWindowSize=@Size(700 500)\nWindowPosition=@Point(120 90)\n"
                + QUIET + b"\n[OtherTool]\nrecent=a.txt\npadding=")
        text += b"p" * (16 * 1024 * 1024 - len(text)) + b"\n"
        e2e.write_settings_text(run, text)
        run.kept = text

    def after(run, screen):
        if stored_text(run) != run.kept:
            raise e2e.RunFailure("the settings file over the size read changed")
        said = "is larger than the 16777216 bytes a settings file may have"
        check_said_once(run, said, run.settings_path())
        logs = glob.glob(os.path.join(logs_folder(run), "*.log"))
        logged = sum(program_log_text(log).count(said) for log in logs)
        if logged != 1:
            raise e2e.RunFailure("the log said it %d times, not once" % logged)
    return prepare, after


def cache_home_state(run):
    """Everything under XDG_CACHE_HOME, links not followed: path, kind and a link's target."""
    cache = run.environment["XDG_CACHE_HOME"]
    found = {}
    for folder, folders, files in os.walk(cache):
        for name in folders + files:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, cache)] = file_state(path)
    return found


def renderer_check_run():
    """No variable chooses the Qt Quick back end: the program reads the OpenGL renderer in a
    child process of its own, here Mesa's software OpenGL under Xvfb. At the name of Mesa's shader
    cache index stands a link to a file of the user's of 2 MiB: that file stays byte for byte (Mesa
    cut it to its index's 1,310,728 bytes at every start) and the start makes nothing under
    XDG_CACHE_HOME. The log says which renderer the check read."""
    def prepare(run, args):
        # Mesa's own defaults, whatever the test's environment says.
        for variable in ("QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "MESA_SHADER_CACHE_DISABLE",
                         "MESA_GLSL_CACHE_DISABLE", "MESA_SHADER_CACHE_DIR",
                         "MESA_GLSL_CACHE_DIR", "LIBGL_ALWAYS_SOFTWARE"):
            run.environment.pop(variable, None)
        run.notes = os.path.join(run.home, "cuts.bin")
        run.kept = bytes(range(256)) * (2 * 1024 * 1024 // 256)
        with open(run.notes, "wb") as notes:
            notes.write(run.kept)
        folder = os.path.join(run.environment["XDG_CACHE_HOME"], "mesa_shader_cache")
        os.makedirs(folder)
        os.symlink(run.notes, os.path.join(folder, "index"))
        run.cache_before = cache_home_state(run)

    def after(run, screen):
        check_file(run.notes, run.kept)
        made = cache_home_state(run)
        if made != run.cache_before:
            raise e2e.RunFailure("the start changed XDG_CACHE_HOME: %s"
                                 % sorted(set(made.items()) ^ set(run.cache_before.items())))
        check_log_says(run, "\" is a software rasteriser: Qt Quick draws in software")
    return prepare, after


# The user "nobody", for runs that must not have root's rights.
UNPRIVILEGED_ID = 65534
# The user's own files, older than the 31 days after which the program removes its own logs.
OLD_S = 40 * 24 * 3600
USER_FILE = b"The user's own file.\n"


def logs_folder(run):
    return os.path.join(run.environment["XDG_DATA_HOME"], "ORVI", "ORVI Quil", "logs")


def todays_log_name():
    return "orvi-quil_2-11_%s.log" % datetime.date.today().isoformat()


def make_old(path, content=USER_FILE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as made:
        made.write(content)
    old = time.time() - OLD_S
    os.utime(path, (old, old))


def check_file(path, content=USER_FILE):
    if not os.path.isfile(path):
        raise e2e.RunFailure("%s is gone" % path)
    with open(path, "rb") as kept:
        if kept.read() != content:
            raise e2e.RunFailure("%s changed" % path)


def check_log_says(run, text):
    logs = glob.glob(os.path.join(logs_folder(run), "*.log"))
    if not any(text in program_log_text(log) for log in logs):
        raise e2e.RunFailure("log: no line \"%s\"" % text)


def program_log_text(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        return log.read()


def old_logs_run(through_link):
    """Old files in the log folder: the user's stay, the program's own old log goes; through a
    link at the folder's place nothing is removed."""
    def prepare(run, args):
        folder = logs_folder(run)
        if through_link:
            run.kept = os.path.join(run.home, "kept")
            os.makedirs(os.path.dirname(folder), exist_ok=True)
            os.makedirs(run.kept)
            os.symlink(run.kept, folder)
            folder = run.kept
        make_old(os.path.join(folder, "thesis.docx"))
        make_old(os.path.join(folder, "orvi-quil_2-10_2020-01-01.log"), b"old log\n")

    def after(run, screen):
        if through_link:
            check_file(os.path.join(run.kept, "thesis.docx"))
            check_file(os.path.join(run.kept, "orvi-quil_2-10_2020-01-01.log"), b"old log\n")
            text = program_log_text(os.path.join(run.kept, todays_log_name()))
            if "is not a folder of its own" not in text:
                raise e2e.RunFailure("log: the link at the log folder's place is not told")
        else:
            check_file(os.path.join(logs_folder(run), "thesis.docx"))
            if os.path.exists(os.path.join(logs_folder(run), "orvi-quil_2-10_2020-01-01.log")):
                raise e2e.RunFailure("the program's own old log was not removed")
            check_log_says(run, "Log files of 31 days or more removed from %s: 1"
                           % logs_folder(run))
    return prepare, after


def log_link_run():
    """A link at the day's log file to a file of the user's: the file stays as it was, the log
    goes to a name beside the link, and standard error says so once."""
    def prepare(run, args):
        run.notes = os.path.join(run.home, "notes.txt")
        with open(run.notes, "wb") as notes:
            notes.write(USER_FILE)
        os.makedirs(logs_folder(run))
        os.symlink(run.notes, os.path.join(logs_folder(run), todays_log_name()))

    def after(run, screen):
        check_file(run.notes)
        beside = os.path.join(logs_folder(run), todays_log_name()[:-len(".log")] + "(2).log")
        text = program_log_text(beside)
        if "ORVI Quil 2.11" not in text or "---- Close Logger ----" not in text:
            raise e2e.RunFailure("log: not written whole beside the link")
        with open(run.output, errors="replace") as output:
            told = output.read().count("is not a regular file of its own")
        if told != 1:
            raise e2e.RunFailure("standard error told the link %d times, not once" % told)
    return prepare, after


# Another program's group: a value in UTF-8, the forms in which Qt stores a window's geometry, a
# text beginning with '@' and a rectangle, and a long line.
FOREIGN = (b"[Other]\nName=caf\xc3\xa9\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3)\n"
           b"home=@@home\nrect=@Rect(0 0 10 10)\nrecent=" + b"r" * 1320 + b"\n")
# A quote left open at the end: whatever followed it would join it.
OPEN_END = b"[Open]\nk=\"abc"


def foreign_text_run(bom):
    """Lines of another program: kept byte for byte, and so is the byte order mark. With one, the
    file ends in a line left open, which stays last."""
    def prepare(run, args):
        e2e.write_settings_text(run, (b"\xef\xbb\xbf" + FOREIGN + QUIET + OPEN_END) if bom
                                else FOREIGN + QUIET)

    def after(run, screen):
        text = stored_text(run)
        if FOREIGN not in text:
            raise e2e.RunFailure("settings: the lines of another program not kept: %r" % text)
        if text.startswith(b"\xef\xbb\xbf") != bom:
            raise e2e.RunFailure("settings: the byte order mark was not kept as it was")
        if not bom:
            run.check_settings()
        elif (not text.endswith(b"\n" + OPEN_END)
              or not 0 <= text.find(b"\n[LogSettings]\nLogLevel=3\nLogMode=2\n") < len(text) - len(OPEN_END)):
            # Python's reader takes no byte order mark: the program's values are looked for.
            raise e2e.RunFailure("settings: the program's values are not before the line left "
                                 "open, which is last as it was: %r" % text)
    return prepare, after


def subgroup_run():
    """A group of another program under the program's own, named to sort before its key (Qt's
    lazy reading of the file would miss the program's group): the version check the user turned
    off stays off, no check is prepared, and the other group stays as written. Developer mode has
    the log tell whether a check was prepared."""
    other = b"[OnlineAppVersion\\Beta]\r\nChannel=nightly\r\n"

    def prepare(run, args):
        e2e.write_settings_text(run, b"[DeveloperMode]\r\nDeveloperModeEnabled=true\r\n\r\n"
                                b"[FirstUse]\r\nIsFirstUse=false\r\n\r\n[OnlineAppVersion]\r\n"
                                b"VersionCheckEnabled=false\r\n\r\n" + other)

    def after(run, screen):
        text = stored_text(run)
        if b"\r\nVersionCheckEnabled=false\r\n" not in text or other not in text:
            raise e2e.RunFailure("settings: the version check or the group of another program "
                                 "not kept: %r" % text)
        check_log_says(run, "Version check switched off")
        logs = glob.glob(os.path.join(logs_folder(run), "*.log"))
        if any("Version check prepared" in program_log_text(log) for log in logs):
            raise e2e.RunFailure("log: a version check was prepared")
    return prepare, after


def missing_tmpdir_run():
    """TMPDIR names a folder that is not there, for a user who may not write in the root folder
    (where Qt then puts temporary files): the stored window place and choices are used."""
    def prepare(run, args):
        run.environment["TMPDIR"] = os.path.join(run.home, "missing")
        e2e.write_settings_text(run, b"[WindowSettings]\nWindowSize=@Size(700 500)\n"
                                b"WindowPosition=@Point(120 90)\n" + QUIET)
        run.while_shown = lambda screen: check_window(run)
        run_unprivileged(run)

    def check_window(run):
        x, y, width, height = window_rect(run)
        if (x, y, width, height) != (120, 90, 700, 500):
            raise e2e.RunFailure("window: %dx%d at (%d, %d), not the stored 700x500 at (120, 90)"
                                 % (width, height, x, y))

    def after(run, screen):
        # Stored at exit as the program held them: the version check stays off.
        run.check_settings()
        if e2e.stored_window(run) != ("@Size(700 500)", "@Point(120 90)"):
            raise e2e.RunFailure("settings: window stored as %s %s" % e2e.stored_window(run))
    return prepare, after


def run_unprivileged(run):
    """The program runs as an unprivileged user who owns the run's home folder."""
    for folder, folders, files in os.walk(run.home):
        for name in [folder] + [os.path.join(folder, entry) for entry in folders + files]:
            os.lchown(name, UNPRIVILEGED_ID, UNPRIVILEGED_ID)
    run.environment["ZRQ_SIM_TRANSCRIPT"] = os.path.join(run.home, "transcript.txt")
    # LeakSanitizer cannot stop the world as another user.
    run.environment["ASAN_OPTIONS"] = "detect_leaks=0:malloc_context_size=10"

    def become():
        os.setgroups([])
        os.setgid(UNPRIVILEGED_ID)
        os.setuid(UNPRIVILEGED_ID)
    run.limits = become


# Name, screen size, preparation and check after the close (geometry runs check the window
# while it is shown).
RUNS = [
    ("polygon", (1280, 800)) + seed_run("variant-polygon-of-2g-points", "WindowSettings/WindowSize"),
    ("nestedlists-used", (1280, 800))
    + seed_run("variant-lists-nested-200000-deep", "WindowSettings/WindowSize"),
    ("nestedlists-unused", (1280, 800))
    + kept_seed_run("variant-lists-nested-200000-deep-unused-key"),
    ("recoverykey", (1280, 800))
    + kept_seed_run("variant-list-of-2g-texts-recovery-key", "RecoverySettings/RecoveryKey refused"),
    ("image", (1280, 800))
    + seed_run("variant-image-claiming-30000x30000", "WindowSettings/WindowSize"),
    ("pipe-file", (1280, 800)) + pipe_run(through_link=False),
    ("pipe-link", (1280, 800)) + pipe_run(through_link=True),
    # 4 x 8 pixels of the window on the screen: it opens at the default place.
    ("corner", (1024, 768)) + geometry_run((640, 480, 1020, 760), (200, 200, 640, 480)),
    # A first start on a 640 x 480 screen: the default 640 x 480 window opens whole.
    ("smallscreen", (640, 480)) + geometry_run(None, (0, 0, 640, 480)),
    ("sizelimit", (1280, 800)) + size_limit_run(),
    ("oldlogs-folder", (1280, 800)) + old_logs_run(through_link=False),
    ("oldlogs-link", (1280, 800)) + old_logs_run(through_link=True),
    ("loglink", (1280, 800)) + log_link_run(),
    ("foreigntext-plain", (1280, 800)) + foreign_text_run(bom=False),
    ("foreigntext-bom", (1280, 800)) + foreign_text_run(bom=True),
    ("subgroup", (1280, 800)) + subgroup_run(),
    # The version check the user turned off stays off: check_settings finds it stored off.
    ("tmpdir-missing", (1280, 800)) + missing_tmpdir_run(),
    ("cache", (1280, 800)) + cache_run(),
    ("limitedstart", (1280, 800)) + size_limit_then_normal_run(),
    ("toolarge", (1280, 800)) + too_large_run(),
    ("savelimit", (1280, 800)) + save_size_limit_run(),
    ("deadpipe", (1280, 800)) + dead_pipe_run(),
    ("homefile", (1280, 800)) + home_file_run(),
    ("renderercheck", (1280, 800)) + renderer_check_run(),
]
GEOMETRY_RUNS = {"corner", "smallscreen"}
# Runs whose log is cut short by their file size limit, or is not the one file of the day in the
# log folder; their own checks read it.
UNLOGGED_RUNS = {"sizelimit", "oldlogs-link", "loglink", "limitedstart", "savelimit", "deadpipe",
                 "homefile"}


def run_one(name, screen, prepare, after, args):
    server = e2e.XServer("%dx%dx24" % screen)
    os.environ["DISPLAY"] = server.display
    args.display = server.display
    run = e2e.Run("settings-" + name, args, {"ZRQ_SIM_PROFILE": "unlocked"})

    def steps():
        prepare(run, args)
        run.start()
        if name in GEOMETRY_RUNS:
            after(run, screen)
        else:
            check_window_whole(run, screen)
        if getattr(run, "while_shown", None):
            run.while_shown(screen)
        run.screenshot("1-started")
        run.close()
        run.check_output()
        if name not in UNLOGGED_RUNS:
            run.check_log()
        if name not in GEOMETRY_RUNS:
            after(run, screen)

    try:
        return e2e.report(name, run, steps)
    finally:
        server.stop()


def main():
    if "--list" in sys.argv[1:]:
        for name, _, _, _ in RUNS:
            print(name)
        return 0
    parser = e2e.run_arguments(__doc__)
    parser.add_argument("--corpus", required=True, help="the settings fuzz corpus")
    parser.add_argument("--qml", required=True, help="the program's QML folder")
    parser.add_argument("--qt-qml", required=True, help="Qt's QML import folder")
    parser.add_argument("--only", help="run only the run of this name")
    parser.add_argument("--list", action="store_true", help="print the names of the runs")
    args = parser.parse_args()
    names = [name for name, _, _, _ in RUNS]
    # The runs' files share the output folder, where a run clears what starts with its name and
    # "-" as it starts: a name that begins another would clear that run's files.
    clashes = [(a, b) for a in names for b in names if b.startswith(a + "-")]
    if clashes:
        print("Run names that begin others: %s" % clashes)
        return 1
    if args.only and args.only not in names:
        print("No run named \"%s\"" % args.only)
        return 1
    os.makedirs(args.out, exist_ok=True)

    failures = [name for name, screen, prepare, after in RUNS
                if (not args.only or name == args.only)
                and not run_one(name, screen, prepare, after, args)]
    print("Screenshots and logs: " + args.out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
