#!/usr/bin/env python3
"""The report page as a browser shows and prints it.

For each fixture (two quizzes over a week; one quiz over a month, whose
table of days puts a chart at the first page's end; fifty quizzes over
four months with long and hostile texts), veltrix-quiz writes the report; headless
Chromium renders it to PNG and prints it to PDF. Then, from the rendered
page:
  - the page parses as XML (well formed) and fetches nothing;
  - every chart is there, at its size, with its title and description,
    and the colours of its legend stay apart in greyscale and for the
    three dichromacies;
  - each bar stands where the fixture's numbers put it (pixels sampled at
    the places the page's chart frame gives, in the chart's colour, and
    the background just past the bar's end);
  - nothing is wider than the page on screen or on A4, and no chart is
    taller than an A4 page, so that none need be cut;
  - the PDF is A4, and its pages (as pictures, by pdftoppm) hold each
    chart whole within the margins of one page, its bars where they belong.
The numbers come from the fixture itself, and from `history` and `due`
in JSON, never from the page.

    report_pages.py VELTRIX_QUIZ
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib
from datetime import date, timedelta

QUIZTOOL = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


# ------------------------------------------------------------------ files --
def quiz_bytes(description, pairs):
    out = description.encode("cp437") + b"\r\n" + str(len(pairs)).encode() + b"\r\n"
    for q, a in pairs:
        out += q.encode("cp437") + b"\r\n" + a.encode("cp437") + b"\r\n"
    return out


def history_line(when, quiz, number, right, question, answer):
    return "%s\t%s\t%d\t%d\t%s\t%s\t%s\n" % (when, quiz, number, 1 if right else 0, question,
                                             answer, answer if right else "?")


# -------------------------------------------------------------------- PNG --
def read_png(path):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width = 8, b"", 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour = body[8], body[9]
            assert depth == 8 and colour in (2, 6), "PNG of depth %d, colour type %d" % (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows, channels


class Picture:
    def __init__(self, path):
        self.width, self.height, self.rows, self.channels = read_png(path)

    def at(self, x, y):
        x, y = int(x), int(y)
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = x * self.channels
        return tuple(self.rows[y][i:i + 3])


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def near(seen, colour, tolerance=8):
    return seen is not None and all(abs(a - b) <= tolerance for a, b in zip(seen, colour))


# ---------------------------------------------------------------- colours --
# Machado, Oliveira and Fernandes (2009), full severity, on linear RGB.
DEFICIENCIES = {
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def encoded(c):
    c = min(max(c, 0), 1)
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def grey(colour):
    """The lightness a greyscale print gives, 0 to 1 (Rec. 709 luma)."""
    r, g, b = (c / 255 for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def as_seen(colour, matrix):
    lin = [linear(c) for c in colour]
    return tuple(255 * encoded(sum(m * v for m, v in zip(row, lin))) for row in matrix)


def check_colours_apart(label, root):
    """The colours of each chart's legend stay apart in greyscale and as
    the three dichromacies see them."""
    svg = "{http://www.w3.org/2000/svg}"
    for s in root.iter(svg + "svg"):
        legend = [g for g in s.iter(svg + "g") if g.get("class") == "legend"]
        colours = [rgb(r.get("fill")) for r in legend[0].iter(svg + "rect")] if legend else []
        for i in range(len(colours)):
            for j in range(i + 1, len(colours)):
                a, b = colours[i], colours[j]
                if abs(grey(a) - grey(b)) < 0.2:
                    fail("%s: %s: %s and %s are alike in greyscale" % (label, s.get("id"), a, b))
                for name, matrix in DEFICIENCIES.items():
                    x, y = as_seen(a, matrix), as_seen(b, matrix)
                    if sum((p - q) ** 2 for p, q in zip(x, y)) ** 0.5 < 60:
                        fail("%s: %s: %s and %s are alike with %s" % (label, s.get("id"), a, b, name))


# --------------------------------------------------------------- browser --
def chromium():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    print("FAIL: chromium is not on PATH: scripts/setup.sh test installs it (Debian's chromium)")
    sys.exit(1)


def browse(work, args, timeout=90):
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)  # a fresh one each time
    command = [chromium(), "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1",
               "--no-default-browser-check", "--mute-audio"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # the sandbox refuses to start as root
    result = subprocess.run(command + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout)
    return result


# What a copy of the page (never the page itself, which has no script) tells
# of its layout: each chart's box, and the right edge of the widest thing.
MEASURE = """<script>
var boxes = {};
document.querySelectorAll('svg.chart').forEach(function (s) {
  var b = s.getBoundingClientRect();
  boxes[s.id] = [b.left + scrollX, b.top + scrollY, b.width, b.height];
});
var right = 0;
document.querySelectorAll('body *').forEach(function (e) {
  var b = e.getBoundingClientRect();
  if (b.width > 0 && b.right > right) right = b.right;
});
document.body.setAttribute('data-measured', JSON.stringify({boxes: boxes, right: right,
  width: document.documentElement.clientWidth, scrollWidth: document.documentElement.scrollWidth,
  height: document.documentElement.scrollHeight}));
</script>"""


def measure(work, page, width):
    copy = os.path.join(work, "measure-%d.html" % width)
    with open(page, encoding="utf-8") as f:
        text = f.read()
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", MEASURE + "</body>"))
    result = browse(work, ["--window-size=%d,1000" % width, "--dump-dom", "file://" + copy])
    found = re.search(r'data-measured="([^"]*)"', result.stdout.decode("utf-8", "replace"))
    if not found:
        fail("no layout measured at %dpx: %s" % (width, result.stderr.decode()[-400:]))
        return None
    return json.loads(html.unescape(found.group(1)))


# ----------------------------------------------------------- the numbers --
def scale(largest):
    largest = max(largest, 1)
    magnitude = 1
    while True:
        for unit in (1, 2, 5):
            step = unit * magnitude
            steps = -(-largest // step)
            if steps <= 5:
                return steps * step
        magnitude *= 10


def percent(right, tries):
    return (right * 200 + tries) // (2 * tries) if tries else 0


PLOT_LEFT, PLOT_RIGHT, PLOT_TOP, PLOT_BOTTOM = 56, 624, 40, 200
ROW_TOP, ROW_HEIGHT, ROW_LEFT, ROW_RIGHT = 40, 22, 208, 600


def background(seen):
    """The chart's white, or the light grey of its scale's lines (blended)."""
    return seen is not None and max(seen) - min(seen) <= 4 and min(seen) >= 200


def check_columns(picture, box, name, columns, colours, top):
    """columns: a list of stacked parts per band, bottom up."""
    x0, y0 = box[0], box[1]
    band = (PLOT_RIGHT - PLOT_LEFT) / len(columns)
    plot = PLOT_BOTTOM - PLOT_TOP
    checked = 0
    for i, parts in enumerate(columns):
        x = x0 + PLOT_LEFT + band * (i + 0.5)
        base = 0
        for value, colour in zip(parts, colours):
            if value <= 0:
                continue
            low = PLOT_BOTTOM - plot * base / top
            base += value
            high = PLOT_BOTTOM - plot * base / top
            if low - high < 3:
                continue  # too thin to sample surely
            # Its middle, and where the part must begin and end, 2 pixels in.
            places = [(low + high) / 2] + ([low - 2, high + 2] if low - high >= 6 else [])
            checked += 1
            for y in places:
                seen = picture.at(x, y0 + y)
                if not near(seen, rgb(colour)):
                    fail("%s: column %d part %s at y %.1f: %s where %s was due"
                         % (name, i, value, y, seen, colour))
        ceiling = PLOT_BOTTOM - plot * base / top
        if ceiling - PLOT_TOP > 4:
            seen = picture.at(x, y0 + ceiling - 3)
            if not background(seen):
                fail("%s: column %d reaches past %s: %s above it" % (name, i, base, seen))
    return checked


def check_rows(picture, box, name, rows, colour, top, mark=None):
    x0, y0 = box[0], box[1]
    span = ROW_RIGHT - ROW_LEFT
    for i, value in enumerate(rows):
        y = y0 + ROW_TOP + ROW_HEIGHT * i + ROW_HEIGHT / 2
        end = ROW_LEFT + span * value / top
        if mark is not None:
            x = x0 + ROW_LEFT + span * mark / 100
            if not near(picture.at(x, y), (0, 0, 0), 40):
                fail("%s: row %d: no mark at %d%%: %s" % (name, i, mark, picture.at(x, y)))
        if value > 0:
            # Near its start, its middle and near its end, clear of the mark.
            for x in (ROW_LEFT + 2, (ROW_LEFT + end) / 2, end - 2):
                if mark is not None and abs(x - (ROW_LEFT + span * mark / 100)) < 4:
                    continue
                if x < ROW_LEFT + 2 or x > end - 2:
                    continue
                seen = picture.at(x0 + x, y)
                if not near(seen, rgb(colour)):
                    fail("%s: row %d (%s) at x %.1f: %s where %s was due" % (name, i, value, x, seen, colour))
        past = end + 4
        if value < top and (mark is None or abs(past - (ROW_LEFT + span * mark / 100)) > 4):
            seen = picture.at(x0 + past, y)
            if not background(seen):
                fail("%s: row %d (%s) reaches past its end: %s" % (name, i, value, seen))


def table_numbers(page_text, section):
    """The rows of the table in <section id=section>, as lists of cell texts."""
    root = ET.fromstring(page_text.replace("<!DOCTYPE html>", "", 1))
    for s in root.iter("section"):
        if s.get("id") == section:
            body = s.find("table/tbody")
            return [["".join(td.itertext()) for td in tr] for tr in body]
    return []


def check_bars(label, where, days, now, window, history, due, text):
    """Every chart's bars, `where` giving each chart's picture and box."""

    # Tries per day: right at the bottom, wrong above.
    last = date.fromisoformat(now)
    window_days = [(last - timedelta(days=window - 1 - i)).isoformat() for i in range(window)]
    columns = [[days.get(d, (0, 0))[1], days.get(d, (0, 0))[0] - days.get(d, (0, 0))[1]]
               for d in window_days]
    if [history["tries"], history["right"]] != [sum(v[0] for v in days.values()),
                                                sum(v[1] for v in days.values())]:
        fail("%s: history counts %s/%s, the fixture %s" % (label, history["tries"], history["right"], days))
    checked = check_columns(*where["tries-per-day"], label + ": tries per day", columns,
                            ["#0072b2", "#e69f00"], scale(max(sum(c) for c in columns)))
    if checked < len(days):
        fail("%s: only %d parts of the days sampled" % (label, checked))

    # The share right per week, Monday to Sunday.
    weeks, current = [], None
    for d in window_days:
        if current is None or date.fromisoformat(d).weekday() == 0:
            current = [0, 0]
            weeks.append(current)
        current[0] += days.get(d, (0, 0))[0]
        current[1] += days.get(d, (0, 0))[1]
    check_columns(*where["share-per-week"], label + ": share per week",
                  [[percent(r, t)] for t, r in weeks], ["#009e73"], 100)

    # The due forecast, summed over the quizzes as due gives it.
    forecast = [0] * 30
    for q in due["quizzes"]:
        for i, f in enumerate(q["forecast"]):
            forecast[i] += f["due"]
    if sum(forecast) == 0:
        fail("%s: the fixture has nothing falling due" % label)
    check_columns(*where["due-per-day"], label + ": due per day", [[n] for n in forecast],
                  ["#d55e00"], scale(max(forecast)))

    # Cards by stability: the page's own table, and the total of due's cards.
    bands = [int(row[1]) for row in table_numbers(text, "memory")]
    if sum(bands) != sum(q["questions"] for q in due["quizzes"]) or bands[0] != sum(
            q["not_tried"] for q in due["quizzes"]):
        fail("%s: stability bands %s against due's questions" % (label, bands))
    check_columns(*where["memory"], label + ": memory",
                  [[n, 0] if i == 0 else [0, n] for i, n in enumerate(bands)],
                  ["#555555", "#cc79a7"], scale(max(bands)))

    # Retention had per quiz, with the desired 90% marked.
    for chart in range((len(due["quizzes"]) + 24) // 25):
        part = due["quizzes"][chart * 25:chart * 25 + 25]
        check_rows(*where["retention-%d" % (chart + 1)], label + ": retention %d" % (chart + 1),
                   [percent(q["right_30_days"], q["reviews_30_days"]) for q in part],
                   "#56b4e9", 100, mark=90)

    # The questions missed most, as history gives them.
    misses = [m["misses"] for m in history["most_missed"]]
    check_rows(*where["missed"], label + ": missed", misses, "#e69f00", scale(max(misses)))



def find_printed_charts(label, pages, boxes):
    """Each chart on the printed pages, found by the first swatch of its
    legend (its colour in a square at x 56 to 70, y 8 to 22 of the chart);
    a chart must stand whole within the page's margins."""
    first = {"tries-per-day": "#0072b2", "share-per-week": "#009e73", "due-per-day": "#d55e00",
             "memory": "#555555", "missed": "#e69f00"}
    retention = sorted((c for c in boxes if c.startswith("retention-")), key=lambda c: int(c[10:]))
    left = 57  # 15 mm
    top_margin, bottom_margin = 57, 1123 - 57
    where, seen_retention = {}, 0
    for number, page in enumerate(pages):
        x = left + 63
        y = 0
        while y < page.height:
            colour = page.at(x, y)
            run = 0
            while y + run < page.height and page.at(x, y + run) == colour:
                run += 1
            if colour is not None and 10 <= run <= 15 and background(page.at(x, y - 3)) and \
                    background(page.at(x, y + run + 2)) and not background(colour):
                names = [c for c, hexa in first.items() if near(colour, rgb(hexa), 4)]
                if near(colour, rgb("#56b4e9"), 4) and seen_retention < len(retention):
                    names = [retention[seen_retention]]
                    seen_retention += 1
                for chart in names:
                    top = y - 8.5
                    height = boxes[chart][3]
                    if top < top_margin - 1 or top + height > bottom_margin + 1:
                        fail("%s: printed, chart %s on page %d runs from %.0f to %.0f, past the margins"
                             % (label, chart, number + 1, top, top + height))
                    if chart in where:
                        fail("%s: printed, chart %s is there twice" % (label, chart))
                    where[chart] = (page, [left, top, boxes[chart][2], height])
            y += max(run, 1)
    return where

# --------------------------------------------------------------- fixtures --
def week_fixture(work):
    """Two quizzes; per day (tries, right) over the week to 2026-12-22."""
    quizzes = {
        "CAPITALS.VLX": [("Capital of %s?" % c, a) for c, a in [
            ("France", "Paris"), ("Peru", "Lima"), ("Chad", "N'Djamena"), ("Japan", "Tokyo"),
            ("Chile", "Santiago"), ("Kenya", "Nairobi")]],
        "WORDS.VLX": [("la mer", "the sea"), ("<script>alert(1)</script>", "&amp; & <b>"),
                      ("l'\u00e9t\u00e9", "summer"), ("le chat", "the cat")],
    }
    days = {"2026-12-16": (4, 3), "2026-12-18": (2, 0), "2026-12-19": (5, 5),
            "2026-12-22": (3, 1)}
    lines = []
    for d in ("2026-12-01", "2026-12-02"):  # earlier practice: cards with a schedule
        for name, pairs in quizzes.items():
            for n, (q, a) in enumerate(pairs):
                lines.append((d, name, n, (n + len(d)) % 3 != 0, q, a))
    for d, (tries, right) in sorted(days.items()):
        for t in range(tries):
            name = "CAPITALS.VLX" if t % 2 == 0 else "WORDS.VLX"
            pairs = quizzes[name]
            n = t % len(pairs)
            lines.append((d, name, n, t < right, pairs[n][0], pairs[n][1]))
    return quizzes, lines, days, "2026-12-22", 7


def many_fixture(work):
    """Fifty quizzes with long names and hostile questions, over 120 days."""
    quizzes = {}
    for i in range(50):
        name = ("QUIZ%02d.VLX" % i) if i % 7 else ("A-LONG-QUIZ-NAME-THAT-GOES-ON-AND-ON-%02d.VLX" % i)
        quizzes[name] = [("Question %d of quiz %d & <b>%s</b>" % (n, i, "x" * (n * 30)), "answer %d" % n)
                         for n in range(3)]
    days = {}
    first = date(2026, 8, 25)
    lines = []
    names = sorted(quizzes)
    for k in range(120):
        d = (first + timedelta(days=k)).isoformat()
        if k % 3 == 1:
            continue
        tries, right = 2 + k % 9, (k % 9) // 2 + 1
        days[d] = (tries, right)
        for t in range(tries):
            name = names[(k + t) % 50]
            n = (k + t) % 3
            lines.append((d, name, n, t < right, quizzes[name][n][0], quizzes[name][n][1]))
    return quizzes, lines, days, "2026-12-22", 120


def month_fixture(work):
    """One quiz practised on 26 of 30 days: the table of days is as long as
    puts the next chart across the first page's end, unless the page keeps
    it together (as printed on this machine's fonts)."""
    pairs = [("Word %d" % n, "Wort %d" % n) for n in range(20)]
    quizzes = {"VOCAB.VLX": pairs}
    days, lines = {}, []
    first = date(2026, 11, 23)
    for k in range(30):
        if k % 7 == 3:
            continue
        d = (first + timedelta(days=k)).isoformat()
        tries, right = 3 + k % 4, 1 + k % 3
        days[d] = (tries, right)
        for t in range(tries):
            n = (k * 3 + t) % 20
            lines.append((d, "VOCAB.VLX", n, t < right, pairs[n][0], pairs[n][1]))
    return quizzes, lines, days, "2026-12-22", 30


# ------------------------------------------------------------------- test --
def run_fixture(label, make):
    work = tempfile.mkdtemp(prefix="report-" + label + "-")
    try:
        quizzes, lines, days, now, window = make(work)
        qdir = os.path.join(work, "quizzes")
        os.makedirs(qdir)
        os.makedirs(os.path.join(work, "state", "veltrix"))
        for name, pairs in quizzes.items():
            with open(os.path.join(qdir, name), "wb") as f:
                f.write(quiz_bytes("Quiz " + name[:20], pairs))
        with open(os.path.join(work, "state", "veltrix", "history.tsv"), "w", encoding="utf-8") as f:
            for i, (d, name, n, right, q, a) in enumerate(lines):
                f.write(history_line("%sT%02d:%02d:00+00:00" % (d, 8 + i // 60 % 10, i % 60),
                                     os.path.join(qdir, name), n + 1, right, q, a))
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"), LC_ALL="C.UTF-8", TZ="UTC")
        page = os.path.join(work, "report.html")

        def quiztool(*args):
            r = subprocess.run([QUIZTOOL] + list(args), env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
            if r.returncode != 0:
                fail("%s: veltrix-quiz %s: exit %d: %s" % (label, " ".join(args), r.returncode,
                                                         r.stderr.decode()))
            return r.stdout.decode("utf-8")

        quiztool("report", "--now", now, "--days", str(window), "-o", page)
        history = json.loads(quiztool("history", "--now", now, "--days", str(window), "--format", "json"))
        due = json.loads(quiztool("due", "--now", now, "--days", "30", "--format", "json"))
        with open(page, encoding="utf-8") as f:
            text = f.read()

        # Well formed, and nothing to fetch or run.
        try:
            ET.fromstring(text.replace("<!DOCTYPE html>", "", 1))
        except ET.ParseError as e:
            fail("%s: the page is not well formed: %s" % (label, e))
            return
        if not text.startswith("<!DOCTYPE html>\n") or "<script" in text.lower():
            fail("%s: no doctype first, or a script" % label)
        if re.search(r"\b(src|href)=|@import|url\((?!#)", text):
            fail("%s: the page refers to something outside it" % label)

        # Screen: 800 wide; print: A4's 180 mm between its margins.
        screen = measure(work, page, 800)
        printed = measure(work, page, 680)
        if not screen or not printed:
            return
        for m, width in ((screen, 800), (printed, 680)):
            if m["scrollWidth"] > m["width"] or m["right"] > width + 0.5:
                fail("%s: something overflows %dpx: right edge %s, scroll width %s"
                     % (label, width, m["right"], m["scrollWidth"]))
            for chart, box in m["boxes"].items():
                if box[3] > 1009:  # 267 mm, A4 less its margins
                    fail("%s: chart %s is %spx high: taller than a printed page" % (label, chart, box[3]))

        expected = ["tries-per-day", "share-per-week", "due-per-day", "memory", "missed"]
        expected += ["retention-%d" % (i + 1) for i in range((len(due["quizzes"]) + 24) // 25)]
        for chart in expected:
            box = screen["boxes"].get(chart)
            if not box or abs(box[2] - 640) > 0.5:
                fail("%s: chart %s is not there at 640px wide: %s" % (label, chart, box))
        root = ET.fromstring(text.replace("<!DOCTYPE html>", "", 1))
        svg = "{http://www.w3.org/2000/svg}"
        for s in root.iter(svg + "svg"):
            if s.find(svg + "title") is None or s.find(svg + "desc") is None:
                fail("%s: chart %s has no title or description" % (label, s.get("id")))
        check_colours_apart(label, root)

        shot = os.path.join(work, "report.png")
        r = browse(work, ["--window-size=800,%d" % (int(screen["height"]) + 20),
                          "--screenshot=" + shot, "file://" + page])
        if not os.path.exists(shot):
            fail("%s: no screenshot: %s" % (label, r.stderr.decode()[-400:]))
            return
        picture = Picture(shot)
        where = {chart: (picture, box) for chart, box in screen["boxes"].items()}
        check_bars(label, where, days, now, window, history, due, text)

        # Printed: A4 pages.
        pdf = os.path.join(work, "report.pdf")
        r = browse(work, ["--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + page])
        if not os.path.exists(pdf):
            fail("%s: no PDF: %s" % (label, r.stderr.decode()[-400:]))
            return
        data = open(pdf, "rb").read()
        pages = len(re.findall(rb"/Type\s*/Page\b", data))
        boxes_pdf = re.findall(rb"/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\]", data)
        if not data.startswith(b"%PDF") or pages < 1 or len(boxes_pdf) < pages:
            fail("%s: the PDF has no pages, or pages without their size: %d pages, %d sizes"
                 % (label, pages, len(boxes_pdf)))
        for w, h in boxes_pdf:
            if abs(float(w) - 595.3) > 2 or abs(float(h) - 841.9) > 2:
                fail("%s: a PDF page of %s by %s points, not A4" % (label, w.decode(), h.decode()))
        # The printed pages as pictures: each chart whole on one page, its
        # bars where the numbers put them, as on the screen.
        subprocess.run(["pdftoppm", "-r", "96", "-png", pdf, os.path.join(work, "page")], check=True)
        printed_pages = sorted(f for f in os.listdir(work) if re.fullmatch(r"page-\d+\.png", f))
        if len(printed_pages) != pages:
            fail("%s: %d pages rendered of %d" % (label, len(printed_pages), pages))
        where = find_printed_charts(label, [Picture(os.path.join(work, f)) for f in printed_pages],
                                    screen["boxes"])
        if sorted(where) != sorted(screen["boxes"]):
            fail("%s: printed, the charts found are %s, not %s" % (label, sorted(where),
                                                                  sorted(screen["boxes"])))
        else:
            check_bars(label + " printed", where, days, now, window, history, due, text)
        print("%s: %d charts, %d PDF pages, %dx%d screenshot" % (label, len(screen["boxes"]), pages,
                                                               picture.width, picture.height))
        if os.environ.get("VELTRIX_KEEP_REPORT"):
            shutil.copy(shot, os.environ["VELTRIX_KEEP_REPORT"] + "-" + label + ".png")
            shutil.copy(pdf, os.environ["VELTRIX_KEEP_REPORT"] + "-" + label + ".pdf")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not QUIZTOOL:
        print(__doc__)
        return 2
    chromium()
    if not shutil.which("pdftoppm"):
        print("FAIL: pdftoppm is not on PATH: scripts/setup.sh test installs it (poppler-utils)")
        return 1
    for label, make in (("week", week_fixture), ("month", month_fixture), ("many", many_fixture)):
        run_fixture(label, make)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
