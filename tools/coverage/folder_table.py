#!/usr/bin/env python3
"""Sums gcovr's per-file JSON summary up by folder, lines and branches:
every folder (each room of the host, the tool and its parts), then the
host and the tool each as a whole."""
import json
import os
import sys

WHOLES = ("frame", "gauges", "host", "tools/gaugeview")


def share(covered, total):
    return f"{100 * covered / total:5.1f} % ({covered}/{total})" if total else "    - "


def row(name, counts):
    lines_covered, lines, branches_covered, branches = counts
    print(f"{name:32} {share(lines_covered, lines):24} {share(branches_covered, branches)}")


def main(summary_path):
    with open(summary_path) as summary:
        files = json.load(summary)["files"]
    folders = {}
    wholes = {whole: [0, 0, 0, 0] for whole in WHOLES}
    for entry in files:
        folder = os.path.dirname(entry["filename"]) or "."
        counts = (entry["line_covered"], entry["line_total"], entry["branch_covered"], entry["branch_total"])
        sums = [folders.setdefault(folder, [0, 0, 0, 0])]
        sums += [wholes[whole] for whole in WHOLES if folder == whole or folder.startswith(whole + "/")]
        for target in sums:
            for i, count in enumerate(counts):
                target[i] += count

    print(f"{'folder':32} {'lines':24} branches")
    for folder in sorted(folders):
        row(folder, folders[folder])
    print()
    for whole in WHOLES:
        row(whole + "/ (all)", wholes[whole])


if __name__ == "__main__":
    main(sys.argv[1])
