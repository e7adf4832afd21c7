#!/usr/bin/env python3
"""Sums gcovr's per-file JSON summary up by folder: lines and branches."""
import json
import os
import sys


def main(summary_path):
    with open(summary_path) as summary:
        files = json.load(summary)["files"]
    folders = {}
    for entry in files:
        folder = os.path.dirname(entry["filename"]) or "."
        counts = folders.setdefault(folder, [0, 0, 0, 0])
        counts[0] += entry["line_covered"]
        counts[1] += entry["line_total"]
        counts[2] += entry["branch_covered"]
        counts[3] += entry["branch_total"]

    def share(covered, total):
        return f"{100 * covered / total:5.1f} % ({covered}/{total})" if total else "    - "

    print(f"{'folder':32} {'lines':24} branches")
    for folder in sorted(folders):
        lines_covered, lines, branches_covered, branches = folders[folder]
        print(f"{folder:32} {share(lines_covered, lines):24} {share(branches_covered, branches)}")


if __name__ == "__main__":
    main(sys.argv[1])
