#!/usr/bin/env python3
"""Makes docs/report.png, the README's picture of a report page.

Six weeks of made-up practice on three sample quizzes (the same every
run), written as the answer history, then `veltrix-quiz report` and
headless Chromium's screenshot of the page's top.

    scripts/report_screenshot.py build/dist/veltrix-quiz [docs/report.png]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
from datetime import date, timedelta

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "browser"))
import report_pages  # noqa: E402  (its browser start)


def pairs_of(path):
    lines = open(path, "rb").read().decode("cp437").split("\r\n")
    count = int(lines[1])
    return [(lines[2 + 2 * i], lines[3 + 2 * i]) for i in range(count)]


def main():
    quiztool = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "docs", "report.png"))
    work = tempfile.mkdtemp(prefix="report-shot-")
    try:
        qdir = os.path.join(work, "quizzes")
        os.makedirs(qdir)
        os.makedirs(os.path.join(work, "state", "veltrix"))
        quizzes = {}
        for name in ("GENERAL.VLX", "FRENCH02.VLX", "PHYSICS1.VLX"):
            shutil.copy(os.path.join(here, "..", "samples", name), qdir)
            quizzes[name] = pairs_of(os.path.join(qdir, name))
        rng = random.Random(36)
        now = date(2027, 1, 4)
        lines = []
        for k in range(42):
            day = now - timedelta(days=41 - k)
            if rng.random() < 0.25:
                continue
            skill = 0.55 + 0.35 * k / 41  # getting better
            for t in range(rng.randint(6, 24)):
                name = rng.choice(sorted(quizzes))
                n = rng.randrange(min(12, len(quizzes[name])))
                q, a = quizzes[name][n]
                right = rng.random() < skill
                lines.append(report_pages.history_line(
                    "%sT%02d:%02d:00+00:00" % (day.isoformat(), 18 + t // 60, t % 60),
                    os.path.join(qdir, name), n + 1, right, q, a))
        with open(os.path.join(work, "state", "veltrix", "history.tsv"), "w", encoding="utf-8") as f:
            f.writelines(lines)
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"), TZ="UTC")
        page = os.path.join(work, "report.html")
        subprocess.run([quiztool, "report", "--now", now.isoformat(), "--days", "42", "-o", page],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        shot = os.path.join(work, "report.png")
        report_pages.browse(work, ["--window-size=760,1370", "--screenshot=" + shot, "file://" + page])
        shutil.copy(shot, out)
        print(out)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
