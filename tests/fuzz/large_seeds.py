#!/usr/bin/env python3
"""Writes the large seeds of a fuzz harness into a folder: inputs of a
few MiB in the shapes that once made a reader superlinear (a scan from the
start of a line for every node, a search to the end for every '<' without
its '>', a pass over every pair of identifiers). Each is run once under
libFuzzer's -timeout, so a path that is superlinear again fails the run.

    large_seeds.py HARNESS FOLDER     (HARNESS: html_text, import_kvtml ...)
"""
import os
import sys

harness, folder = sys.argv[1], sys.argv[2]


def kvtml(entries, lessons=""):
    return ('<?xml version="1.0"?><kvtml version="2.0"><information><title>T</title>'
            '</information><identifiers><identifier id="0"/><identifier id="1"/></identifiers>'
            '<entries>' + entries + '</entries><lessons>' + lessons + '</lessons></kvtml>')


def entry(n, q, a):
    return (f'<entry id="{n}"><translation id="0"><text>{q}</text></translation>'
            f'<translation id="1"><text>{a}</text></translation></entry>')


seeds = {
    "html_text": {
        "open-tags": "<a" * 1000000,
        "ampersands": "&amp" * 500000,
        "sounds": "[sound:x" * 250000,
        "comments": "<!--" * 500000,
    },
    "import_kvtml": {
        "one-line": kvtml("".join(entry(k, f"q{k}", "a") for k in range(20000))),
        "nested": kvtml(entry(0, "<b>" * 100000 + "x" + "</b>" * 100000, "y")),
        "lessons": kvtml(entry(0, "x", "y"),
                         "".join(f"<container><name>L{k}</name>" for k in range(20000))
                         + '<entry id="0"/>' + "</container>" * 20000),
        "identifiers": '<kvtml version="2.0"><identifiers>'
                       + "".join(f'<identifier id="{k}"/>' for k in range(800))
                       + "</identifiers><entries>"
                       + "".join(f'<entry id="{k}"><translation id="{k}"><text>w</text>'
                                 "</translation></entry>" for k in range(800))
                       + "</entries></kvtml>",
    },
    "import_tsv": {
        "html-line": "#html:true\n" + "q\t" + "<a" * 400000 + "\n",
        "cloze-line": "{{c1::" * 150000 + "\ta\n",
    },
    "import_csv": {
        "quotes": "q,\"" + "a\n" * 200000 + "\"\n",
        "html-like": "".join(f"<b>{k}</b>,&amp;{k}\n" for k in range(100000)),
    },
}

os.makedirs(folder, exist_ok=True)
for name, text in seeds.get(harness, {}).items():
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)
