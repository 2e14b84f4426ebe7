#!/usr/bin/python3
# The main window as a screen reader meets it, over the accessibility bus: pelkam on Xvfb with
# openbox, a D-Bus session of its own with the accessibility bus, its port on pelkam-devsim, and
# pyatspi as the client. Every control has a name, no two buttons are told alike, the six edits
# carry their names, and an entry composed through the accessibility interfaces alone (each
# button by its default action, each edit given the focus by its name and typed into with real
# key events) arrives as a row of the list and is read back cell by cell; the row, selected and
# sent by the list's "送信", reaches the device while the band beside it tells its progress as a
# change of its name; after Esc the row is in the list file.
# usage: screen_reader_e2e.py BIN_DIR [--dump]   (--dump: print the tree of each window as well)
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# scripts/test.sh sets it: there a missing package is a failure, not a reason to skip.
REQUIRE = "PELKAM_REQUIRE_SCREEN_READER"
# The exit status that tells ctest the test was skipped.
SKIPPED = 77
# Displays of their own, above those of the other window tests.
DISPLAYS = range(111, 120)

EDITS = ["開始 時", "開始 分", "終了 時", "終了 分", "ＣＨ", "コメント"]
# What is typed into each edit, and what the comment becomes: its comma made full-width.
TYPED = {"開始 時": "21", "開始 分": "00", "終了 時": "22", "終了 分": "54", "ＣＨ": "12",
         "コメント": "news,7"}
ROW = ["水", "21:00", "22:54", "12", "３倍", "ﾋﾞｸﾀｰ1[B]", "news，7"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def skip_or_fail(why):
    if os.environ.get(REQUIRE):
        print(f"FAIL: {why}")
        sys.exit(1)
    print(f"SKIPPED: {why} (scripts/deps.sh installs python3-pyatspi, at-spi2-core, dbus-daemon, "
          "xvfb, openbox and xdotool)")
    sys.exit(SKIPPED)


def pump():
    """What the bus has told meanwhile: the client's view of the tree follows its events."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, fn, seconds=20.0):
    from gi.repository import GLib
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        try:
            value = fn()
        except GLib.Error:
            # An object went while it was being read (the splash closing): look again.
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f"{what}: not within {seconds:.0f} s")


class Session:
    """Xvfb, openbox, a D-Bus session and the simulated device; each ended by its own pid."""

    def __init__(self, bin_dir, scratch):
        self.children = []
        self.scratch = scratch
        self.env = dict(os.environ)
        for n in range(1, 10):
            self.env[f"PELKAM_COM{n}"] = f"/nonexistent/pelkam-com{n}"
        self.env["PELKAM_NO_SYSTEM_PORTS"] = "1"
        self.env.pop("WAYLAND_DISPLAY", None)
        runtime = os.path.join(scratch, "run")
        os.mkdir(runtime, 0o700)
        self.env.update(XDG_RUNTIME_DIR=runtime, HOME=scratch,
                        XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                        XDG_CACHE_HOME=os.path.join(scratch, "cache"),
                        XDG_DATA_HOME=os.path.join(scratch, "data"))
        self.start_display()
        self.start([shutil.which("openbox"), "--sm-disable"], quiet=True)
        wait_for("openbox", lambda: "window id" in self.x("xprop", "-root",
                                                          "_NET_SUPPORTING_WM_CHECK"))
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         out=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        device = self.start([os.path.join(bin_dir, "pelkam-devsim"), "--log",
                             os.path.join(scratch, "devsim.log"), "--seconds", "300"],
                            out=subprocess.PIPE)
        self.env["PELKAM_COM1"] = device.stdout.readline().decode().strip()

    def start(self, argv, out=None, quiet=False):
        p = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL if quiet else out,
                             stderr=subprocess.DEVNULL if quiet else None)
        self.children.append(p)
        return p

    def start_display(self):
        for n in DISPLAYS:
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            x = self.start(["Xvfb", f":{n}", "-displayfd", "1", "-screen", "0", "1600x1200x24",
                            "-nolisten", "tcp"], out=subprocess.PIPE)
            # Once up, the server writes its display number; one that found it taken ends.
            if x.stdout.readline().decode().strip() == str(n):
                self.env["DISPLAY"] = f":{n}"
                return
            self.stop(x)
        raise RuntimeError(f"no free display in :{DISPLAYS.start} to :{DISPLAYS.stop - 1}")

    def x(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=20).stdout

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


# The accessibility client. pyatspi joins the bus that DBUS_SESSION_BUS_ADDRESS names when it is
# first imported, so it comes in once the session is up.
pyatspi = None

def descendants(acc, inside_lists=False):
    """Every object below acc that is showing; the rows and cells of a list only if asked."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        state = child.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        yield child
        if inside_lists or child.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
                                                   pyatspi.ROLE_LIST, pyatspi.ROLE_TREE):
            yield from descendants(child, inside_lists)


def controls(window):
    """What a screen reader meets as controls: a plain box that holds others says nothing."""
    return [a for a in descendants(window)
            if not (a.getRole() in (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL) and a.childCount)]


def find(window, role, name):
    return wait_for(f"{pyatspi.Atspi.Role(role).value_nick} {name!r}",
                    lambda: next((a for a in descendants(window)
                                  if a.getRole() == role and a.name == name), None))


def describe(acc):
    return f"{acc.getRoleName()} {acc.name!r}" + (f" ({acc.description!r})"
                                                  if acc.description else "")


def dump(window, title):
    print(f"--- {title}")
    depth = {window: 0}
    for acc in descendants(window):
        parent = acc.parent
        depth[acc] = depth.get(parent, 0) + 1
        if depth[acc] <= 6:
            print("  " * depth[acc] + describe(acc))


def default_action(acc):
    action = acc.queryAction()
    check(action.nActions > 0, f"{describe(acc)} has no action")
    action.doAction(0)


def app_window(session, app_name, window_name, other_than=(), holding=None):
    """The application's window of that name that is showing, one holding a control so named."""
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != app_name:
                continue
            for j in range(app.childCount):
                w = app.getChildAtIndex(j)
                if w is not None and w.name == window_name and w not in other_than and \
                        w.getState().contains(pyatspi.STATE_SHOWING) and (
                            holding is None or any(a.name == holding for a in descendants(w))):
                    return w
        return None
    return wait_for(f"the window {window_name!r}", look)


def type_into(session, window, name):
    edit = find(window, pyatspi.ROLE_TEXT, name)
    edit.queryComponent().grabFocus()
    wait_for(f"the focus in {name!r}", lambda: edit.getState().contains(pyatspi.STATE_FOCUSED),
             5)
    session.x("xdotool", "type", "--delay", "20", TYPED[name])
    text = edit.queryText()
    want = TYPED[name].replace(",", "，")
    try:
        wait_for(f"{name!r} to read {want!r}",
                 lambda: text.getText(0, text.characterCount) == want, 5)
    except TimeoutError:
        check(False, f"{name!r} reads {text.getText(0, text.characterCount)!r}, not {want!r}")


def read_text(path, encoding="utf-8"):
    try:
        with open(path, encoding=encoding, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def run(bin_dir, want_dump):
    global pyatspi
    scratch = tempfile.mkdtemp(prefix="pelkam-a11y-")
    session = None
    app = None
    try:
        session = Session(bin_dir, scratch)
        os.environ.update({k: session.env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                                                       "XDG_RUNTIME_DIR", "HOME")})
        import pyatspi as client
        pyatspi = client
        files = os.path.join(scratch, "files")
        os.mkdir(files)
        app_env = dict(session.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        session.env = app_env
        app = session.start([os.path.join(bin_dir, "pelkam"), "--dir", files])
        # The splash has the same title; the main window is the one with the list.
        window = app_window(session, "pelkam", "ペルカム", holding="タイマーリスト")

        # Every control named; no two buttons told alike.
        seen = {}
        for acc in controls(window):
            check(acc.name.strip() != "", f"{describe(acc)} has no name")
            if acc.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                                 pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX):
                key = (acc.name, acc.description)
                check(key not in seen, f"{describe(acc)} is told as {seen.get(key)}")
                seen.setdefault(key, describe(acc))
        for name in EDITS:
            find(window, pyatspi.ROLE_TEXT, name)
        for name in ("上へ移動", "下へ移動"):
            check(any(a.name == name for a in descendants(window)), f"no button {name!r}")
        if want_dump:
            dump(window, "main window")

        # The entry, through the accessibility interfaces alone.
        for role, name in ((pyatspi.ROLE_RADIO_BUTTON, "水"), (pyatspi.ROLE_CHECK_BOX, "３倍"),
                           (pyatspi.ROLE_RADIO_BUTTON, "Ｂ")):
            button = find(window, role, name)
            default_action(button)
            wait_for(f"{name!r} chosen", lambda: button.getState().contains(pyatspi.STATE_CHECKED),
                     5)
        for name in EDITS:
            type_into(session, window, name)
        send = find(window, pyatspi.ROLE_PUSH_BUTTON, "予約を送信")
        check(wait_for("the entry valid", lambda: send.getState().contains(pyatspi.STATE_ENABLED),
                       5), "the entry did not become valid")
        check(send.description.startswith("日時("), f"the editor's 送信 is told as {describe(send)}")
        default_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "挿入"))
        table = find(window, pyatspi.ROLE_TREE, "タイマーリスト").queryTable()
        wait_for("the new row", lambda: table.nRows == 1, 5)
        cells = [table.getAccessibleAt(0, c).name for c in range(table.nColumns)]
        check(cells == ROW, f"the row reads {cells}, not {ROW}")

        # The row sent from the list: the band beside its "送信" tells the progress as a
        # change of its name, which is the event a screen reader speaks.
        heard = []
        pyatspi.Registry.registerEventListener(
            lambda e: heard.append(e.source.name if e.source is not None else ""),
            "object:property-change:accessible-name")
        table.addRowSelection(0)
        default_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "選択した行を送信"))
        log = os.path.join(scratch, "devsim.log")
        def device_notes():
            return [line.split(" # ", 1)[1] for line in read_text(log).splitlines()
                    if " # " in line]
        try:
            code = wait_for("the code at the device", lambda: next(
                (n for n in device_notes() if n.startswith("timer code")), None), 20)
            check("ビクター１ 水 " in code and " 21:00-22:54 CH12 ３倍" in code,
                  f"the device decoded {code!r}")
            wait_for("the band's progress told", lambda: any(
                n.startswith("送信中 1行目") for n in heard), 10)
        except TimeoutError as e:
            check(False, f"{e}; names told: {heard}; device: {device_notes()}")

        if want_dump:
            dump_dialogs(session, window)

        session.x("xdotool", "key", "--clearmodifiers", "Escape")
        try:
            status = app.wait(30)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, f"pelkam ended with {status} after Esc")
        saved = read_text(os.path.join(files, "Pelkam.Dat"), "cp932")
        check(("Timer0=" + ",".join(ROW)) in saved.splitlines(),
              f"the list file holds {saved!r}")
    except TimeoutError as e:
        failures.append(str(e))
    finally:
        if session is not None:
            session.close()
        shutil.rmtree(scratch, ignore_errors=True)


def dump_dialogs(session, main):
    default_action(find(main, pyatspi.ROLE_PUSH_BUTTON, "バージョン情報"))
    about = app_window(session, "pelkam", "ペルカム", other_than=(main,))
    dump(about, "device information")
    default_action(find(about, pyatspi.ROLE_PUSH_BUTTON, "設定"))
    comm = app_window(session, "pelkam", "設定")
    dump(comm, "port settings")
    session.x("xdotool", "key", "Escape")
    time.sleep(0.5)
    session.x("xdotool", "key", "Escape")
    time.sleep(0.5)
    # "予約の予定" is on the list's context menu only, its second entry. A menu is told by the
    # focus on its items, not as a window of the application: it is chosen with the keys.
    x, y, w, h = find(main, pyatspi.ROLE_TREE, "タイマーリスト").queryComponent().getExtents(
        pyatspi.DESKTOP_COORDS)
    session.x("xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2))
    session.x("xdotool", "click", "3")
    time.sleep(0.5)
    session.x("xdotool", "key", "Down", "Down", "Return")
    dump(app_window(session, "pelkam", "予約の予定"), "plan")
    session.x("xdotool", "key", "Escape")
    wait_for("the plan closed", lambda: app_window(session, "pelkam", "ペルカム",
                                                   holding="タイマーリスト").getState().contains(
        pyatspi.STATE_ACTIVE), 10)


def main():
    if len(sys.argv) < 2:
        print(__doc__ or "usage: screen_reader_e2e.py BIN_DIR [--dump]")
        return 2
    for program in ("Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon"):
        if shutil.which(program) is None:
            skip_or_fail(f"{program} is not installed")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip_or_fail("at-spi2-core is not installed")
    # Only whether it is there: imported, it would join the bus of the environment.
    if importlib.util.find_spec("pyatspi") is None:
        skip_or_fail("python3-pyatspi is not installed")
    run(sys.argv[1], "--dump" in sys.argv[2:])
    for f in failures:
        print(f"FAIL: {f}")
    if not failures:
        print("screen reader: every control named, the entry composed over the bus is row 1")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
