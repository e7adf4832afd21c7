#!/usr/bin/env python3
"""The coverage gate: every line and branch of the gauges' module code
(gauges/, but not their tests nor their pictures programs) and of the
module frame (frame/) ran, and no exclusion marker stands in them. Reads
gcovr's JSON report; names each file, line and branch short of it.

    coverage_gate.py REPORT.json SOURCE
"""
import json
import os
import re
import sys

GATED = ("frame/", "gauges/")
NOT_MODULE_CODE = re.compile(r"^gauges/[^/]+/(tests|pictures)/")
MARKER = re.compile(r"(GCOVR|LCOV)_EXCL")


def gated(path):
    return path.startswith(GATED) and not NOT_MODULE_CODE.match(path)


def shortfalls(report):
    """(file, what is missing) for each gated file short of 100 %."""
    found = []
    for entry in report["files"]:
        path = entry["file"]
        if not gated(path):
            continue
        lines, branches = [], []
        for line in entry["lines"]:
            if line.get("gcovr/noncode") or line.get("gcovr/excluded"):
                continue
            number = line["line_number"]
            if line["count"] == 0:
                lines.append(str(number))
            untaken = sum(1 for branch in line["branches"] if branch["count"] == 0)
            if untaken:
                branches.append(f"{number} ({untaken} of {len(line['branches'])})")
        if lines:
            found.append((path, "lines never run: " + ", ".join(lines)))
        if branches:
            found.append((path, "branches never taken, on lines: " + ", ".join(branches)))
    return found


def markers(source):
    """(file, line) of each exclusion marker in the gated code."""
    found = []
    for folder in GATED:
        for directory, _, names in os.walk(os.path.join(source, folder)):
            for name in sorted(names):
                full = os.path.join(directory, name)
                path = os.path.relpath(full, source)
                if not gated(path) or not name.endswith((".cpp", ".h")):
                    continue
                with open(full, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        if MARKER.search(line):
                            found.append((path, f"an exclusion marker on line {number}"))
    return found


def main(report_path, source):
    with open(report_path) as report_file:
        report = json.load(report_file)
    measured = [entry["file"] for entry in report["files"] if gated(entry["file"])]
    problems = markers(source) + shortfalls(report)
    for folder in GATED:
        if not any(path.startswith(folder) for path in measured):
            problems.append((folder, "nothing of it was measured"))
    if problems:
        print("coverage gate: gauges/ and frame/ must be run whole, line and branch:")
        for path, what in problems:
            print(f"  {path}: {what}")
        return 1
    print(f"coverage gate: every line and branch of gauges/ and frame/ ran ({len(measured)} files)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    sys.exit(main(sys.argv[1], sys.argv[2]))
