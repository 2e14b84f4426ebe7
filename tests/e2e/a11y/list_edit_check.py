#!/usr/bin/python3
# The timer list's edits on a real display, as a user makes them with the keys and as a screen
# reader sees them: pelkam on Xvfb with openbox and its port on pelkam-devsim, keys sent with
# xdotool, the rows read over the accessibility bus, the clipboard through xclip, and the list
# file after Esc.
# usage: list_edit_check.py PELKAM PELKAM_DEVSIM
# Exit 0 when every check holds, 1 when one fails, 77 when a program it needs is missing (unless
# PELKAM_REQUIRE_WINDOW_MANAGER is set, as scripts/test.sh sets it: then that is a failure).
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Displays well above a desktop's own and apart from the window-manager tests' ones.
DISPLAYS = range(131, 140)
SECTION = "[Pelkam List]"
ROWS = [
    "日[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],ニュース",
    "木,22:30,23:45,BS11,３倍,ﾋﾞｸﾀｰ2[A],ドラマ",
    "月－金,23:30,24:00,4,標準,ﾋﾞｸﾀｰ1[A],天気",
]
# Every wait is for a state, never for a time: under load a step may take seconds.
TIMEOUT = 20

failures = []
started = []  # the processes this script started, ended by their pid at the end


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return ok


class StepFailed(Exception):
    """A step that did not give what it must; the steps after it would only follow from it."""


def wait_for(fn, timeout=TIMEOUT):
    """fn() once it gives something true, or its last answer after the timeout."""
    end = time.monotonic() + timeout
    while True:
        value = fn()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)


def start(argv, env, **kw):
    p = subprocess.Popen(argv, env=env, **kw)
    started.append(p)
    return p


def stop_all():
    for p in reversed(started):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def missing(names):
    return [n for n in names if shutil.which(n) is None]


def start_screen(env):
    """Xvfb on a free display of ours and openbox on it; gives the display."""
    for n in DISPLAYS:
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        x = start(["Xvfb", f":{n}", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp"], env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # Once up, the server writes its display number; one that found it taken ends silently.
        if x.stdout.readline().strip() == str(n).encode():
            display = f":{n}"
            break
        x.wait()
    else:
        sys.exit("no free display from :%d" % DISPLAYS[0])
    env["DISPLAY"] = display
    start(["openbox", "--sm-disable"], env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = wait_for(lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
        text=True).stdout)
    if not ok:
        sys.exit("openbox did not start on " + display)
    return display


def start_session_bus(env):
    """A D-Bus session of the script's own, on which the accessibility bus is started."""
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], env=env, capture_output=True, text=True, check=True)
    address, pid = out.stdout.split()[:2]
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    return int(pid)


def xdo(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=TIMEOUT)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: list_edit_check.py PELKAM PELKAM_DEVSIM")
    pelkam, devsim = sys.argv[1:]
    lack = missing(["Xvfb", "openbox", "xdotool", "xprop", "xclip", "dbus-daemon"])
    # Looked for, not imported: it reads the session bus's address once it talks to it.
    if importlib.util.find_spec("pyatspi") is None:
        lack.append("python3-pyatspi")
    if lack:
        print("missing:", " ".join(lack), "(scripts/deps.sh installs them)")
        sys.exit(1 if os.environ.get("PELKAM_REQUIRE_WINDOW_MANAGER") else 77)

    work = tempfile.mkdtemp(prefix="pelkam-list-edit-")
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
    env["XDG_RUNTIME_DIR"] = os.path.join(work, "run")
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
    bus_pid = None
    try:
        display = start_screen(env)
        bus_pid = start_session_bus(env)
        run(pelkam, devsim, env, work)
    except StepFailed as step:
        print("stopped after:", step)
    finally:
        stop_all()
        if bus_pid is not None:
            try:
                os.kill(bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("list edits on", display, "as the accessibility bus shows them: all checks hold")


def run(pelkam, devsim, env, work):
    import pyatspi

    files = os.path.join(work, "files")
    os.mkdir(files)
    with open(os.path.join(files, "Pelkam.Dat"), "wb") as f:
        text = SECTION + "\r\n" + "".join(f"Timer{i}={r}\r\n" for i, r in enumerate(ROWS))
        f.write(text.encode("cp932"))
    log = os.path.join(work, "devsim.log")
    device = start([devsim, "--log", log, "--seconds", "600"], env, stdout=subprocess.PIPE)
    slave = device.stdout.readline().decode().strip()
    app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   PELKAM_NO_SYSTEM_PORTS="1", PELKAM_COM1=slave)
    for n in range(2, 10):
        app_env[f"PELKAM_COM{n}"] = f"/nonexistent/pelkam-com{n}"
    app = start([pelkam, "--dir", files], app_env)

    # The splash closes itself once the device has told its ROM version; then the main window,
    # and with it the list, is on the bus.
    tree = wait_for(lambda: find_list(pyatspi, app.pid))
    if not check(tree is not None, "no timer list of pelkam on the accessibility bus"):
        return
    window = wait_for(lambda: main_window(env, app.pid))
    if not check(window, "no main window of pelkam on " + env["DISPLAY"]):
        return
    xdo(env, "windowactivate", "--sync", window)

    def rows():
        return list_rows(pyatspi, tree)

    def expect(want, what, selected=None):
        """The list showing the rows want, and the selected rows when given, once it does."""
        def shown():
            return rows(), selected_rows(tree)

        def holds(now):
            return now[0] == want and (selected is None or now[1] == selected)

        now = wait_for(lambda: holds(shown()) and shown()) or shown()
        print(f"{what}: {now[0]}, selected {now[1]}", flush=True)
        check(now[0] == want, f"{what}: rows {now[0]}, not {want}")
        if selected is not None:
            check(now[1] == selected, f"{what}: selected rows {now[1]}, not {selected}")
        if not holds(now):
            raise StepFailed(what)

    a, b, c = ROWS
    expect(ROWS, "the file's rows")
    # A click on the second row gives the list the focus and selects that row.
    x, y, w, h = row_extents(pyatspi, tree, 1)
    xdo(env, "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")
    expect(ROWS, "the second row clicked", [1])
    xdo(env, "key", "Delete")
    expect([a, c], "Delete", [1])
    xdo(env, "key", "ctrl+z")
    expect(ROWS, "Ctrl+Z brings the row back in its place", [1])
    xdo(env, "key", "ctrl+shift+z")
    expect([a, c], "Ctrl+Shift+Z removes it again", [1])
    xdo(env, "key", "ctrl+z")
    expect(ROWS, "Ctrl+Z once more", [1])

    xdo(env, "key", "ctrl+c")
    if not check(wait_for(lambda: clipboard(env) == b + "\n"),
                 f"Ctrl+C: the clipboard holds {clipboard(env)!r}, not the row's text"):
        raise StepFailed("Ctrl+C")
    # The copy goes before the first row: the first row clicked, then Ctrl+V.
    x, y, w, h = row_extents(pyatspi, tree, 0)
    xdo(env, "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")
    expect(ROWS, "the first row clicked", [0])
    xdo(env, "key", "ctrl+v")
    expect([b, a, b, c], "Ctrl+V inserts the copy and selects it", [0])
    xdo(env, "key", "ctrl+Down")
    expect([a, b, b, c], "Ctrl+Down moves the row", [1])
    # Rows from a text editor: what it put on the clipboard, pasted before the selected row.
    d = "水[二週間後],21:00,22:00,8,標準,ﾋﾞｸﾀｰ2[B],映画"
    # xclip stays (in the foreground, ended with the rest) as the owner of the clipboard.
    editor = start(["xclip", "-quiet", "-selection", "clipboard"], env, stdin=subprocess.PIPE,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    editor.stdin.write((d + "\n").encode())
    editor.stdin.close()
    if not check(wait_for(lambda: clipboard(env) == d + "\n"), "xclip took no clipboard"):
        raise StepFailed("xclip")
    xdo(env, "key", "ctrl+v")
    shown = [a, d, b, b, c]
    expect(shown, "Ctrl+V of a text editor's row", [1])

    # The first row dragged with the mouse below the last one, and the drag undone. The drag
    # begins off the point of the last click: a move to where the pointer is would wait for a
    # motion that never comes.
    x, y, w, h = row_extents(pyatspi, tree, 0)
    _, y_last, _, h_last = row_extents(pyatspi, tree, len(shown) - 1)
    x = x + w // 3
    xdo(env, "mousemove", "--sync", str(x), str(y + h // 2), "mousedown", "1")
    for dy in range(4, 40, 4):
        xdo(env, "mousemove", "--sync", str(x), str(y + h // 2 + dy))
    xdo(env, "mousemove", "--sync", str(x), str(y_last + h_last - 2))
    xdo(env, "mousemove", "--sync", str(x + 1), str(y_last + h_last - 1), "mouseup", "1")
    expect(shown[1:] + shown[:1], "the first row dragged below the last", [len(shown) - 1])
    xdo(env, "key", "ctrl+z")
    expect(shown, "Ctrl+Z undoes the drag", [0])

    xdo(env, "key", "Escape")
    try:
        status = app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, f"pelkam after Esc: exit status {status}")
    saved = read_list_file(os.path.join(files, "Pelkam.Dat"))
    check(saved == shown, f"the file after Esc holds {saved}, not what the list showed {shown}")


def find_list(pyatspi, pid):
    """The timer list of the program with that pid, once its main window is on the bus."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        found = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_TREE)
        if found is not None:
            return found
    return None


def list_rows(pyatspi, tree):
    """The list's rows as the list file's row text: its cells joined by ","."""
    children = [tree.getChildAtIndex(i) for i in range(tree.childCount)]
    columns = sum(1 for o in children if o.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER)
    cells = [o.name for o in children if o.getRole() == pyatspi.ROLE_TABLE_CELL]
    rows = [cells[i:i + columns] for i in range(0, len(cells), columns)]
    return ["-" if r[0].startswith("-") else ",".join(r) for r in rows]


def selected_rows(tree):
    table = tree.queryTable()
    return [r for r in range(table.nRows) if table.isRowSelected(r)]


def row_extents(pyatspi, tree, row):
    cell = tree.queryTable().getAccessibleAt(row, 0)
    e = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def main_window(env, pid):
    r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                        "--name", "^ペルカム$"], env=env, capture_output=True, text=True)
    for wid in r.stdout.split():
        hints = subprocess.run(["xprop", "-id", wid, "WM_NORMAL_HINTS"], env=env,
                               capture_output=True, text=True).stdout
        if "minimum size" in hints and "maximum size" not in hints:
            return wid
    return None


def clipboard(env, target="UTF8_STRING"):
    r = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], env=env,
                       capture_output=True, timeout=TIMEOUT)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def read_list_file(path):
    with open(path, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    values = dict(line.split("=", 1) for line in lines if "=" in line)
    return [values[f"Timer{i}"] for i in range(len(values)) if f"Timer{i}" in values]

if __name__ == "__main__":
    main()
