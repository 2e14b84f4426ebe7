#!/usr/bin/python3
# The timer list's edits on a real display, as a user makes them with the keys and as a screen
# reader sees them, on the shared desktop session: keys sent with xdotool, the rows read over the
# accessibility bus, the clipboard through xclip, and the list file after Esc.
# usage: list_edit_check.py PELKAM PELKAM_DEVSIM
# Exit 0 when every check holds, 1 when one fails, 77 when a program it needs is missing (unless
# PELKAM_REQUIRE_WINDOW_MANAGER or PELKAM_REQUIRE_SCREEN_READER is set: then that is a failure).
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import desktop_session as desk
from desktop_session import StepFailed, check, wait_for

SECTION = "[Pelkam List]"
ROWS = [
    "日[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],ニュース",
    "木,22:30,23:45,BS11,３倍,ﾋﾞｸﾀｰ2[A],ドラマ",
    "月－金,23:30,24:00,4,標準,ﾋﾞｸﾀｰ1[A],天気",
]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: list_edit_check.py PELKAM PELKAM_DEVSIM")
    status = desk.run_check("pelkam-list-edit-", range(131, 140), lambda s: run(s, *sys.argv[1:]),
                            programs=["xclip"])
    if status == 0:
        print("list edits as the accessibility bus shows them: all checks hold")
    sys.exit(status)


def run(session, pelkam, devsim):
    session.up(devsim)
    pyatspi = session.client()
    with open(os.path.join(session.files, "Pelkam.Dat"), "wb") as f:
        text = SECTION + "\r\n" + "".join(f"Timer{i}={r}\r\n" for i, r in enumerate(ROWS))
        f.write(text.encode("cp932"))
    app = session.start_pelkam(pelkam)

    # The splash closes itself once the device has told its ROM version; then the main window,
    # and with it the list, is on the bus.
    tree = desk.timer_list(desk.main_window(app))
    window = wait_for("the main window of pelkam on " + session.env["DISPLAY"],
                      lambda: x_main_window(session, app.pid))
    session.xdo("windowactivate", "--sync", window)
    xdo = session.xdo

    def rows():
        return list_rows(tree)

    def expect(want, what, selected=None):
        """The list showing the rows want, and the selected rows when given, once it does."""
        def shown():
            return rows(), selected_rows(tree)

        def holds(now):
            return now[0] == want and (selected is None or now[1] == selected)

        try:
            now = wait_for(what, lambda: holds(shown()) and shown())
        except TimeoutError:
            now = shown()
        print(f"{what}: {now[0]}, selected {now[1]}", flush=True)
        check(now[0] == want, f"{what}: rows {now[0]}, not {want}")
        if selected is not None:
            check(now[1] == selected, f"{what}: selected rows {now[1]}, not {selected}")
        if not holds(now):
            raise StepFailed(what)

    def until(ok, step, failure):
        """A state the steps after this one would only follow from."""
        try:
            wait_for(step, ok)
        except TimeoutError:
            check(False, failure())
            raise StepFailed(step)

    a, b, c = ROWS
    expect(ROWS, "the file's rows")
    # A click on the second row gives the list the focus and selects that row.
    x, y, w, h = row_extents(tree, 1)
    xdo("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")
    expect(ROWS, "the second row clicked", [1])
    xdo("key", "Delete")
    expect([a, c], "Delete", [1])
    xdo("key", "ctrl+z")
    expect(ROWS, "Ctrl+Z brings the row back in its place", [1])
    xdo("key", "ctrl+shift+z")
    expect([a, c], "Ctrl+Shift+Z removes it again", [1])
    xdo("key", "ctrl+z")
    expect(ROWS, "Ctrl+Z once more", [1])

    xdo("key", "ctrl+c")
    until(lambda: clipboard(session) == b + "\n", "Ctrl+C",
          lambda: f"Ctrl+C: the clipboard holds {clipboard(session)!r}, not the row's text")
    # The copy goes before the first row: the first row clicked, then Ctrl+V.
    x, y, w, h = row_extents(tree, 0)
    xdo("mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1")
    expect(ROWS, "the first row clicked", [0])
    xdo("key", "ctrl+v")
    expect([b, a, b, c], "Ctrl+V inserts the copy and selects it", [0])
    xdo("key", "ctrl+Down")
    expect([a, b, b, c], "Ctrl+Down moves the row", [1])
    # Rows from a text editor: what it put on the clipboard, pasted before the selected row.
    d = "水[二週間後],21:00,22:00,8,標準,ﾋﾞｸﾀｰ2[B],映画"
    # xclip stays (in the foreground, ended with the rest) as the owner of the clipboard.
    editor = session.start(["xclip", "-quiet", "-selection", "clipboard"], quiet=True,
                           stdin=subprocess.PIPE)
    editor.stdin.write((d + "\n").encode())
    editor.stdin.close()
    until(lambda: clipboard(session) == d + "\n", "xclip", lambda: "xclip took no clipboard")
    xdo("key", "ctrl+v")
    shown = [a, d, b, b, c]
    expect(shown, "Ctrl+V of a text editor's row", [1])

    # The first row dragged with the mouse below the last one, and the drag undone. The drag
    # begins off the point of the last click: a move to where the pointer is would wait for a
    # motion that never comes.
    x, y, w, h = row_extents(tree, 0)
    _, y_last, _, h_last = row_extents(tree, len(shown) - 1)
    x = x + w // 3
    xdo("mousemove", "--sync", str(x), str(y + h // 2), "mousedown", "1")
    for dy in range(4, 40, 4):
        xdo("mousemove", "--sync", str(x), str(y + h // 2 + dy))
    xdo("mousemove", "--sync", str(x), str(y_last + h_last - 2))
    xdo("mousemove", "--sync", str(x + 1), str(y_last + h_last - 1), "mouseup", "1")
    expect(shown[1:] + shown[:1], "the first row dragged below the last", [len(shown) - 1])
    xdo("key", "ctrl+z")
    expect(shown, "Ctrl+Z undoes the drag", [0])

    xdo("key", "Escape")
    status = desk.wait_exit(app)
    check(status == 0, f"pelkam after Esc: exit status {status}")
    saved = read_list_file(os.path.join(session.files, "Pelkam.Dat"))
    check(saved == shown, f"the file after Esc holds {saved}, not what the list showed {shown}")


def list_rows(tree):
    """The list's rows as the list file's row text: its cells joined by ","."""
    pyatspi = desk.pyatspi
    children = [tree.getChildAtIndex(i) for i in range(tree.childCount)]
    columns = sum(1 for o in children if o.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER)
    cells = [o.name for o in children if o.getRole() == pyatspi.ROLE_TABLE_CELL]
    rows = [cells[i:i + columns] for i in range(0, len(cells), columns)]
    return ["-" if r[0].startswith("-") else ",".join(r) for r in rows]


def selected_rows(tree):
    table = tree.queryTable()
    return [r for r in range(table.nRows) if table.isRowSelected(r)]


def row_extents(tree, row):
    cell = tree.queryTable().getAccessibleAt(row, 0)
    e = cell.queryComponent().getExtents(desk.pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def x_main_window(session, pid):
    """The main window's X id, for the window manager; the splash has the same title but a
    fixed size."""
    for wid in session.x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                         "--name", f"^{desk.MAIN_TITLE}$").split():
        hints = session.x("xprop", "-id", wid, "WM_NORMAL_HINTS")
        if "minimum size" in hints and "maximum size" not in hints:
            return wid
    return None


def clipboard(session, target="UTF8_STRING"):
    r = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], env=session.env,
                       capture_output=True, timeout=desk.TIMEOUT)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def read_list_file(path):
    with open(path, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    values = dict(line.split("=", 1) for line in lines if "=" in line)
    return [values[f"Timer{i}"] for i in range(len(values)) if f"Timer{i}" in values]


if __name__ == "__main__":
    main()
