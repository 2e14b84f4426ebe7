# The desktop that the accessibility-bus checks run pelkam on, shared by them: an X server of its
# own (Xvfb) with openbox, a D-Bus session with the accessibility bus, pelkam-devsim on a pty as
# COM1 and every other port away from real devices, pelkam on a scratch folder; the waits, the
# checks, the rule for skipping and the lookups of the main window and its list. Every process it
# starts is ended by its pid when the check ends, however it ends.
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The exit status that tells ctest the check was skipped.
SKIPPED = 77
# Where one of these is set (scripts/test.sh sets both), a program the checks need that is missing
# is a failure, not a reason to skip: the checks need the same window manager and the same bus.
REQUIRED_BY = ("PELKAM_REQUIRE_WINDOW_MANAGER", "PELKAM_REQUIRE_SCREEN_READER")
# What every check needs; a check names what it needs beyond that.
PROGRAMS = ("Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Every wait is for a state, never for a time: under load a step may take seconds.
TIMEOUT = 20
APP_NAME = "pelkam"
MAIN_TITLE = "ペルカム"
LIST_NAME = "タイマーリスト"

# The accessibility client. pyatspi joins the bus that DBUS_SESSION_BUS_ADDRESS names when it is
# first imported, so it comes in once the session is up (Session.client).
pyatspi = None
failures = []


class StepFailed(Exception):
    """A step that did not give what it must; the steps after it would only follow from it."""


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return ok


def skip_or_fail(why):
    if any(os.environ.get(name) for name in REQUIRED_BY):
        print(f"FAIL: {why}", flush=True)
        sys.exit(1)
    print(f"SKIPPED: {why} (scripts/deps.sh installs python3-pyatspi, at-spi2-core, dbus-daemon, "
          "xvfb, openbox, xdotool and xclip)", flush=True)
    sys.exit(SKIPPED)


def require(programs=()):
    """Skips or fails unless everything the check needs is installed."""
    lack = [p for p in (*PROGRAMS, *programs) if shutil.which(p) is None]
    if not os.path.exists(BUS_LAUNCHER):
        lack.append("at-spi2-core")
    # Only whether it is there: imported, it would join the bus of the environment.
    if importlib.util.find_spec("pyatspi") is None:
        lack.append("python3-pyatspi")
    if lack:
        skip_or_fail("not installed: " + " ".join(lack))


def pump():
    """What the bus has told meanwhile: the client's view of the tree follows its events."""
    if pyatspi is None:
        return
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def bus_errors():
    if pyatspi is None:
        return ()
    from gi.repository import GLib
    return (GLib.Error,)


def wait_for(what, fn, seconds=TIMEOUT):
    """fn()'s answer once it is true; a TimeoutError that names what after the seconds."""
    end = time.monotonic() + seconds
    while True:
        pump()
        try:
            value = fn()
        except bus_errors():
            # An object went while it was read (the splash closing under load): look again.
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"{what}: not within {seconds:.0f} s")
        time.sleep(0.05)


def displays(own):
    """The check's own displays, or those PELKAM_TEST_DISPLAYS=FIRST-LAST gives instead."""
    spec = os.environ.get("PELKAM_TEST_DISPLAYS", "")
    if spec:
        first, _, last = spec.partition("-")
        return range(int(first), int(last or first) + 1)
    return own


class Session:
    """Xvfb, openbox, a D-Bus session, the simulated device and pelkam, on a scratch folder."""

    def __init__(self, prefix, displays):
        self.children = []
        self.displays = displays
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        self.files = os.path.join(self.scratch, "files")
        self.device_log = os.path.join(self.scratch, "devsim.log")
        os.mkdir(self.files)
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
        for n in range(1, 10):
            self.env[f"PELKAM_COM{n}"] = f"/nonexistent/pelkam-com{n}"
        self.env["PELKAM_NO_SYSTEM_PORTS"] = "1"
        runtime = os.path.join(self.scratch, "run")
        os.mkdir(runtime, 0o700)
        self.env.update(XDG_RUNTIME_DIR=runtime, HOME=self.scratch,
                        XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                        XDG_CACHE_HOME=os.path.join(self.scratch, "cache"),
                        XDG_DATA_HOME=os.path.join(self.scratch, "data"))

    def __enter__(self):
        # A check ended from outside (ctest's timeout, Ctrl+C) still ends what it started.
        for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(s, lambda n, _: sys.exit(128 + n))
        return self

    def __exit__(self, *_):
        self.close()
        return False

    def up(self, devsim):
        """The screen, its window manager, the bus and the device, each once it answers."""
        self.start_display()
        self.start(["openbox", "--sm-disable"], quiet=True)
        wait_for("openbox", lambda: "window id" in self.x("xprop", "-root",
                                                          "_NET_SUPPORTING_WM_CHECK"))
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         out=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        device = self.start([devsim, "--log", self.device_log, "--seconds", "600"],
                            out=subprocess.PIPE)
        self.env["PELKAM_COM1"] = device.stdout.readline().decode().strip()

    def client(self):
        """pyatspi, joined to this session's accessibility bus."""
        global pyatspi
        os.environ.update({k: self.env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                                                    "XDG_RUNTIME_DIR", "HOME")})
        import pyatspi as client
        pyatspi = client
        return client

    def start_pelkam(self, pelkam):
        return self.start([pelkam, "--dir", self.files],
                          env=dict(self.env, QT_QPA_PLATFORM="xcb",
                                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

    def start(self, argv, out=None, quiet=False, env=None, stdin=subprocess.DEVNULL):
        p = subprocess.Popen(argv, env=env or self.env, stdin=stdin,
                             stdout=subprocess.DEVNULL if quiet else out,
                             stderr=subprocess.DEVNULL if quiet else None)
        self.children.append(p)
        return p

    def start_display(self):
        for n in self.displays:
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            x = self.start(["Xvfb", f":{n}", "-displayfd", "1", "-screen", "0", "1600x1200x24",
                            "-nolisten", "tcp"], out=subprocess.PIPE)
            # Once up, the server writes its display number; one that found it taken ends.
            if x.stdout.readline().decode().strip() == str(n):
                self.env["DISPLAY"] = f":{n}"
                return
            self.stop(x)
        raise StepFailed(f"no free display in :{self.displays.start} to :{self.displays.stop - 1}")

    def x(self, *argv):
        """What an X program prints on this screen."""
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=TIMEOUT)

    def stop(self, p):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        if p in self.children:
            self.children.remove(p)

    def close(self):
        for p in reversed(list(self.children)):
            self.stop(p)
        shutil.rmtree(self.scratch, ignore_errors=True)


def run_check(prefix, displays_of_its_own, body, programs=()):
    """body(session) on a session of its own, on the first free display of those given (well
    above a desktop's own and apart from the other window tests' ones, so that checks run side
    by side); the exit status: 0, 1 on a failed check, or 77."""
    require(programs)
    try:
        with Session(prefix, displays(displays_of_its_own)) as session:
            body(session)
    except (TimeoutError, StepFailed, subprocess.SubprocessError) as e:
        check(False, f"stopped: {e}")
    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    return 0


def descendants(acc, inside_lists=False):
    """Every object below acc that is showing; the rows and cells of a list only if asked."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        yield child
        if inside_lists or child.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
                                                   pyatspi.ROLE_LIST, pyatspi.ROLE_TREE):
            yield from descendants(child, inside_lists)


def find(window, role, name):
    """The control of that role and name in the window, once it shows."""
    return wait_for(f"{pyatspi.Atspi.Role(role).value_nick} {name!r}",
                    lambda: next((a for a in descendants(window)
                                  if a.getRole() == role and a.name == name), None))


def app_window(app, window_name, other_than=(), holding=None):
    """The window of that name of the pelkam started as app (the application the bus names
    pelkam, of its pid) that is showing, one holding a control so named if asked."""
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is None or a.get_process_id() != app.pid or a.name != APP_NAME:
                continue
            for j in range(a.childCount):
                w = a.getChildAtIndex(j)
                if w is not None and w.name == window_name and w not in other_than and \
                        w.getState().contains(pyatspi.STATE_SHOWING) and (
                            holding is None or any(c.name == holding for c in descendants(w))):
                    return w
        return None
    return wait_for(f"the window {window_name!r}", look)


def main_window(app):
    # The splash has the same title; the main window is the one with the list.
    return app_window(app, MAIN_TITLE, holding=LIST_NAME)


def timer_list(window):
    return find(window, pyatspi.ROLE_TREE, LIST_NAME)


def centre(acc):
    """The middle of an object on the screen, where a click on it goes."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def read_text(path, encoding="utf-8"):
    try:
        with open(path, encoding=encoding, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def wait_exit(app):
    """pelkam's exit status once it ends, None if it does not."""
    try:
        return app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
