#!/usr/bin/python3
# pelkam-code plan --format ics read back by an independent reader, Python's icalendar: the
# same recordings as the JSON plan at the same local times, in a zone with no clock change, in
# one over the night the clocks go forward and in a zone without a name (UTC), with the words
# of each event and UIDs that stay from run to run.
# usage: plan_calendar_e2e.py PELKAM_CODE
import datetime
import json
import os
import subprocess
import sys
import tempfile
import time

import icalendar
from dateutil import rrule

ROWS = [
    # Sunday 28 March 2027, 1:30 to 3:30 on the clocks: Berlin goes from +01 to +02 at 2:00.
    "日,1:30,3:30,4,標準,ﾋﾞｸﾀｰ1[A],深夜映画",
    "日[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],ニュース",
    "-",
    "木,22:30,23:45,BS11,３倍,ﾋﾞｸﾀｰ2[A],ドラマ",
    "月－金,23:30,24:00,4,標準,ﾋﾞｸﾀｰ1[A],",
    # The same as row 3: an event of its own.
    "木,22:30,23:45,BS11,３倍,ﾋﾞｸﾀｰ2[A],ドラマ",
    "土,23:00,1:00,8,標準,ﾋﾞｸﾀｰ1[A],ｽﾎﾟｰﾂ",
    "火,25:00,26:00,4,標準,ﾋﾞｸﾀｰ1[A],",
]
NOW = "2027-03-24T10:30"
DAYS = "14"
# TZ, and whether it names a zone: an IANA name gives local times with its TZID, a rule without a
# name UTC times.
ZONES = [("Asia/Tokyo", True), ("Europe/Berlin", True), ("CET-1CEST,M3.5.0,M10.5.0/3", False)]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def run(code, list_file, tz, fmt):
    env = dict(os.environ, TZ=tz)
    r = subprocess.run([code, "plan", list_file, "--now", NOW, "--days", DAYS, "--format", fmt],
                       env=env, capture_output=True, timeout=60)
    check(r.stderr == b"", f"{tz} {fmt}: standard error {r.stderr!r}")
    return r.returncode, r.stdout


def local_wall(dt, tz):
    """The wall-clock time of an aware datetime in zone tz, by the C library's own rules."""
    os.environ["TZ"] = tz
    time.tzset()
    return datetime.datetime.fromtimestamp(dt.timestamp()).strftime("%Y-%m-%dT%H:%M")


def observance_offset(vtimezone, wall):
    """The UTC offset the VTIMEZONE gives to a wall-clock time: that of the latest onset."""
    latest = None
    for sub in vtimezone.subcomponents:
        start = sub["DTSTART"].dt
        offset_from = sub["TZOFFSETFROM"].td
        onsets = [start]
        if "RRULE" in sub:
            rule = dict(sub["RRULE"])
            until = rule.pop("UNTIL", None)  # in UTC, the onsets in the offset they end
            text = icalendar.prop.vRecur(rule).to_ical().decode()
            for onset in rrule.rrulestr(text, dtstart=start).between(start, wall, inc=True):
                if until is None or onset - offset_from <= until[0].replace(tzinfo=None):
                    onsets.append(onset)
        rdates = sub.get("RDATE", [])
        for rdate in rdates if isinstance(rdates, list) else [rdates]:
            onsets += [d.dt for d in rdate.dts]
        for onset in onsets:
            if onset <= wall and (latest is None or onset > latest[0]):
                latest = (onset, sub["TZOFFSETTO"].td)
    return None if latest is None else latest[1]


def summary_of(cells):
    channel, comment = cells[3], cells[6]
    text = channel if channel.startswith("BS") else "CH" + channel
    return text + (" " + comment if comment else "")


def description_of(recording):
    text = f"{recording['mode']}、{recording['row'] + 1}行目"
    if recording["clashes"]:
        text += "\n重なり: " + "、".join(f"{row + 1}行目" for row in recording["clashes"])
    return text


def check_zone(code, list_file, tz, named):
    json_exit, json_out = run(code, list_file, tz, "json")
    ics_exit, ics_out = run(code, list_file, tz, "ics")
    check(ics_exit == json_exit, f"{tz}: exit {ics_exit}, the JSON plan's {json_exit}")
    recordings = [line for line in map(json.loads, json_out.decode().splitlines())
                  if "channel" in line]

    check(ics_out.endswith(b"\r\n") and b"\n" not in ics_out.replace(b"\r\n", b""),
          f"{tz}: a line does not end in CR LF")
    for line in ics_out.split(b"\r\n"):
        check(len(line) <= 75, f"{tz}: a line of {len(line)} octets: {line!r}")
    calendar = icalendar.Calendar.from_ical(ics_out)
    events = calendar.walk("VEVENT")
    check(len(events) == len(recordings),
          f"{tz}: {len(events)} events for {len(recordings)} recordings")

    zones = calendar.walk("VTIMEZONE")
    if named:
        check([str(z["TZID"]) for z in zones] == [tz], f"{tz}: VTIMEZONE {zones}")
    else:
        check(zones == [], f"{tz}: a VTIMEZONE for a zone without a name")

    cells = [row.split(",") for row in ROWS]
    stamp = datetime.datetime.strptime(NOW, "%Y-%m-%dT%H:%M")
    os.environ["TZ"] = tz
    time.tzset()
    stamp_utc = datetime.datetime.fromtimestamp(time.mktime(stamp.timetuple()),
                                                datetime.timezone.utc)
    for event, recording in zip(events, recordings):
        what = f"{tz}: row {recording['row']} at {recording['start']}"
        start, end = event["DTSTART"].dt, event["DTEND"].dt
        check(local_wall(start, tz) == recording["start"],
              f"{what}: starts at {local_wall(start, tz)}")
        check(local_wall(end, tz) == recording["end"], f"{what}: ends at {local_wall(end, tz)}")
        tzid = event["DTSTART"].params.get("TZID")
        if named:
            check(tzid == tz, f"{what}: TZID {tzid}")
            for dt in (start, end):
                given = observance_offset(zones[0], dt.replace(tzinfo=None))
                check(given == dt.utcoffset(),
                      f"{what}: the VTIMEZONE gives {given} at {dt}, the zone {dt.utcoffset()}")
        else:
            check(tzid is None and start.utcoffset() == datetime.timedelta(0),
                  f"{what}: not in UTC ({tzid})")
        check(str(event["SUMMARY"]) == summary_of(cells[recording["row"]]),
              f"{what}: summary {event['SUMMARY']}")
        check(str(event["DESCRIPTION"]) == description_of(recording),
              f"{what}: description {event['DESCRIPTION']!r}")
        check(event["DTSTAMP"].dt == stamp_utc, f"{what}: DTSTAMP {event['DTSTAMP'].dt}")
    uids = [str(e["UID"]) for e in events]
    check(len(set(uids)) == len(uids), f"{tz}: UIDs twice in one file")
    return len(events), uids


def main():
    code = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="pelkam-calendar-") as folder:
        list_file = os.path.join(folder, "Pelkam.Dat")
        text = "[Pelkam List]\r\n" + "".join(f"Timer{i}={row}\r\n" for i, row in enumerate(ROWS))
        with open(list_file, "wb") as f:
            f.write(text.encode("cp932"))
        seen = None
        for tz, named in ZONES:
            count, uids = check_zone(code, list_file, tz, named)
            _, again = check_zone(code, list_file, tz, named)
            check(again == uids, f"{tz}: other UIDs in a second run")
            # The UID follows the row and its wall-clock start, whatever the zone.
            check(seen is None or uids == seen, f"{tz}: other UIDs than in {ZONES[0][0]}")
            seen = uids
            print(f"{tz}: {count} events, as the JSON plan's recordings")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
