#!/usr/bin/python3
# The main window as a screen reader meets it, over the accessibility bus of the shared desktop
# session, with pyatspi as the client. Every control has a name, no two buttons are told alike,
# the six edits carry their names, and an entry composed through the accessibility interfaces
# alone (each button by its default action, each edit given the focus by its name and typed into
# with real key events) arrives as a row of the list and is read back cell by cell; the row,
# selected and sent by the list's "送信", reaches the device while the band beside it tells its
# progress as a change of its name; after Esc the row is in the list file.
# usage: screen_reader_check.py PELKAM PELKAM_DEVSIM [--dump]
#   (--dump: print the tree of each window as well)
# Exit 0 when every check holds, 1 when one fails, 77 when a program it needs is missing (unless
# PELKAM_REQUIRE_SCREEN_READER or PELKAM_REQUIRE_WINDOW_MANAGER is set: then that is a failure).
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import desktop_session as desk
from desktop_session import check, descendants, find, wait_for

EDITS = ["開始 時", "開始 分", "終了 時", "終了 分", "ＣＨ", "コメント"]
# What is typed into each edit, and what the comment becomes: its comma made full-width.
TYPED = {"開始 時": "21", "開始 分": "00", "終了 時": "22", "終了 分": "54", "ＣＨ": "12",
         "コメント": "news,7"}
ROW = ["水", "21:00", "22:54", "12", "３倍", "ﾋﾞｸﾀｰ1[B]", "news，7"]


def controls(window):
    """What a screen reader meets as controls: a plain box that holds others says nothing."""
    p = desk.pyatspi
    return [a for a in descendants(window)
            if not (a.getRole() in (p.ROLE_FILLER, p.ROLE_PANEL) and a.childCount)]


def describe(acc):
    return f"{acc.getRoleName()} {acc.name!r}" + (f" ({acc.description!r})"
                                                  if acc.description else "")


def dump(window, title):
    print(f"--- {title}")
    depth = {window: 0}
    for acc in descendants(window):
        depth[acc] = depth.get(acc.parent, 0) + 1
        if depth[acc] <= 6:
            print("  " * depth[acc] + describe(acc))


def default_action(acc):
    action = acc.queryAction()
    check(action.nActions > 0, f"{describe(acc)} has no action")
    action.doAction(0)


def type_into(session, window, name):
    edit = find(window, desk.pyatspi.ROLE_TEXT, name)
    edit.queryComponent().grabFocus()
    wait_for(f"the focus in {name!r}",
             lambda: edit.getState().contains(desk.pyatspi.STATE_FOCUSED))
    session.xdo("type", "--delay", "20", TYPED[name])
    text = edit.queryText()
    want = TYPED[name].replace(",", "，")
    try:
        wait_for(f"{name!r} to read {want!r}",
                 lambda: text.getText(0, text.characterCount) == want)
    except TimeoutError:
        check(False, f"{name!r} reads {text.getText(0, text.characterCount)!r}, not {want!r}")


def run(session, pelkam, devsim, want_dump):
    session.up(devsim)
    pyatspi = session.client()
    app = session.start_pelkam(pelkam)
    window = desk.main_window(app)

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
        try:
            wait_for(f"{name!r} chosen",
                     lambda: button.getState().contains(pyatspi.STATE_CHECKED))
        except TimeoutError as e:
            check(False, str(e))
    for name in EDITS:
        type_into(session, window, name)
    send = find(window, pyatspi.ROLE_PUSH_BUTTON, "予約を送信")
    wait_for("the entry valid", lambda: send.getState().contains(pyatspi.STATE_ENABLED))
    check(send.description.startswith("日時("), f"the editor's 送信 is told as {describe(send)}")
    default_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "挿入"))
    table = desk.timer_list(window).queryTable()
    wait_for("the new row", lambda: table.nRows == 1)
    cells = [table.getAccessibleAt(0, c).name for c in range(table.nColumns)]
    check(cells == ROW, f"the row reads {cells}, not {ROW}")

    # The row sent from the list: the band beside its "送信" tells the progress as a change of
    # its name, which is the event a screen reader speaks.
    heard = []
    pyatspi.Registry.registerEventListener(
        lambda e: heard.append(e.source.name if e.source is not None else ""),
        "object:property-change:accessible-name")
    table.addRowSelection(0)
    default_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "選択した行を送信"))

    def device_notes():
        return [line.split(" # ", 1)[1] for line in desk.read_text(session.device_log).splitlines()
                if " # " in line]
    try:
        code = wait_for("the code at the device", lambda: next(
            (n for n in device_notes() if n.startswith("timer code")), None))
        check("ビクター１ 水 " in code and " 21:00-22:54 CH12 ３倍" in code,
              f"the device decoded {code!r}")
        wait_for("the band's progress told", lambda: any(
            n.startswith("送信中 1行目") for n in heard))
    except TimeoutError as e:
        check(False, f"{e}; names told: {heard}; device: {device_notes()}")

    if want_dump:
        dump_dialogs(session, app, window)

    session.xdo("key", "--clearmodifiers", "Escape")
    status = desk.wait_exit(app)
    check(status == 0, f"pelkam ended with {status} after Esc")
    saved = desk.read_text(os.path.join(session.files, "Pelkam.Dat"), "cp932")
    check(("Timer0=" + ",".join(ROW)) in saved.splitlines(), f"the list file holds {saved!r}")


def dump_dialogs(session, app, main):
    pyatspi = desk.pyatspi
    default_action(find(main, pyatspi.ROLE_PUSH_BUTTON, "バージョン情報"))
    about = desk.app_window(app, desk.MAIN_TITLE, other_than=(main,))
    dump(about, "device information")
    default_action(find(about, pyatspi.ROLE_PUSH_BUTTON, "設定"))
    comm = desk.app_window(app, "設定")
    dump(comm, "port settings")
    for window in (comm, about):
        session.xdo("key", "Escape")
        wait_for("the dialog closed",
                 lambda: not window.getState().contains(pyatspi.STATE_SHOWING))
    # "予約の予定" is on the list's context menu only, its second entry. A menu is told by the
    # focus on its items, not as a window of the application: it is chosen with the keys.
    x, y = desk.centre(desk.timer_list(main))
    def shown():
        return set(session.x("xdotool", "search", "--all", "--onlyvisible", "--pid",
                             str(app.pid), ".*").split())
    before = shown()
    session.xdo("mousemove", "--sync", str(x), str(y), "click", "3")
    wait_for("the list's menu", lambda: shown() - before)
    session.xdo("key", "Down", "Down", "Return")
    dump(desk.app_window(app, "予約の予定"), "plan")
    session.xdo("key", "Escape")
    wait_for("the plan closed",
             lambda: desk.main_window(app).getState().contains(pyatspi.STATE_ACTIVE))


def main():
    args = [a for a in sys.argv[1:] if a != "--dump"]
    if len(args) != 2:
        print("usage: screen_reader_check.py PELKAM PELKAM_DEVSIM [--dump]")
        return 2
    status = desk.run_check("pelkam-a11y-", range(111, 120),
                            lambda s: run(s, *args, want_dump="--dump" in sys.argv[1:]))
    if status == 0:
        print("screen reader: every control named, the entry composed over the bus is row 1")
    return status


if __name__ == "__main__":
    sys.exit(main())
