#!/usr/bin/env python3
# The work of `pelkam-code list FILE --save-to OUT`, done plainly: the baseline list_speed.sh times.
import json, sys
keys, section = {}, None
for line in open(sys.argv[1], encoding="cp932", errors="surrogateescape").read().splitlines():
    name, eq, value = line.partition("=")
    if line.strip().startswith("[") and "]" in line: section = line.strip()[1:line.strip().rindex("]")].strip().lower()
    elif eq and section == "pelkam list": keys.setdefault(name.strip().lower(), value.strip())
rows = []
while keys.get(f"timer{len(rows)}"):
    value = keys[f"timer{len(rows)}"][:1023]
    rows.append(["-"] + [""] * 6 if value.startswith("-") else (value.split(",") + [""] * 6)[:7])
    print(json.dumps({"index": len(rows) - 1, "cells": rows[-1], "separator": value.startswith("-")}, ensure_ascii=False, separators=(",", ":")))
print(json.dumps({"loaded_keys": len(rows)}))
with open(sys.argv[2], "w", encoding="cp932", errors="surrogateescape", newline="\r\n") as out:
    out.write("[Pelkam List]\n" + "".join(f"Timer{i}={'-' if r[0] == '-' else ','.join(r)}\n" for i, r in enumerate(rows)))
