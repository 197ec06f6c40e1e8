#!/usr/bin/env python3
"""Finds the tones in a WAV file written by the speaker, and checks them.

  wav_tones.py show FILE            lists what sounds, and when
  wav_tones.py check FILE EXPECTED  exits 0 when the file holds exactly the
                                    expected sounds, else 1 with the reasons

EXPECTED is a list of sounds separated by ';', each a list of notes
HERTZ/MILLISECONDS that follow one another with no silence between them;
the sounds themselves are separated by silence. "silent" expects no sound
at all. Each note must be within 1% of its pitch, and no more than 5 ms
shorter or 100 ms longer than its length.
Example: "400/500 ; 300/450 500/350"

The speaker writes exact silence (zero samples) and a square wave that
never touches zero, so a sound is a stretch of non-zero samples. Inside a
sound, the wave's half cycles (runs of one sign) have the length of the
note's half period; a note ends where that length changes.
"""
import sys
import wave
from array import array

PITCH_TOLERANCE = 0.01
LENGTH_TOLERANCE_MS = 5.0
# The speaker writes the time as it passes, and a note lasts until the
# program is woken after its delay: on a busy machine that can be tens of
# milliseconds late, never early. The exact lengths are the unit tests'
# (the headless machine's virtual clock); here a note may run late.
LATE_TOLERANCE_MS = 100.0


def read_samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise SystemExit(f"{path}: expected mono 16-bit PCM")
        rate = w.getframerate()
        samples = array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return rate, samples


def sign_runs(samples):
    """(sign, start, length) for each run of samples of one sign."""
    runs = []
    start = 0
    prev = None
    for i, v in enumerate(samples):
        s = (v > 0) - (v < 0)
        if s != prev:
            if prev is not None:
                runs.append((prev, start, i - start))
            prev, start = s, i
    if prev is not None:
        runs.append((prev, start, len(samples) - start))
    return runs


def split_notes(runs, begin, end):
    """Splits one sound (runs of alternating sign) into notes.

    A run is steady when its length is within 1.5 samples of both
    neighbours; steady runs of about the same length form a note. The few
    unsteady runs where a note changes (a half cycle shared by two notes)
    are split down the middle between them.
    """
    lengths = [r[2] for r in runs]
    n = len(runs)
    steady = [
        (i == 0 or abs(lengths[i] - lengths[i - 1]) <= 1.5)
        and (i == n - 1 or abs(lengths[i] - lengths[i + 1]) <= 1.5)
        for i in range(n)
    ]
    groups = []  # [first steady run, last steady run, total length, count]
    for i in range(n):
        if not steady[i]:
            continue
        if groups:
            g = groups[-1]
            if abs(lengths[i] - g[2] / g[3]) <= 1.5:
                g[1] = i
                g[2] += lengths[i]
                g[3] += 1
                continue
        groups.append([i, i, lengths[i], 1])
    if not groups:
        # Too short to have a steady run: one note, pitch from its runs.
        half = (end - begin) / max(n, 1)
        return [(half, begin, end)]
    notes = []
    for k, (first, last, total, count) in enumerate(groups):
        if k == 0:
            start = begin
        else:
            prev_last = groups[k - 1][1]
            gap_start = runs[prev_last][1] + runs[prev_last][2]
            gap_end = runs[first][1]
            start = (gap_start + gap_end) // 2
        if k + 1 == len(groups):
            stop = end
        else:
            gap_start = runs[last][1] + runs[last][2]
            gap_end = runs[groups[k + 1][0]][1]
            stop = (gap_start + gap_end) // 2
        notes.append((total / count, start, stop))
    return notes


def find_sounds(rate, samples):
    """A list of sounds, each a list of notes (hertz, start ms, length ms)."""
    runs = sign_runs(samples)
    sounds = []
    i = 0
    while i < len(runs):
        if runs[i][0] == 0:
            i += 1
            continue
        j = i
        while j < len(runs) and runs[j][0] != 0:
            j += 1
        part = runs[i:j]
        begin = part[0][1]
        end = part[-1][1] + part[-1][2]
        notes = []
        for half, start, stop in split_notes(part, begin, end):
            notes.append((rate / (2.0 * half), start * 1000.0 / rate, (stop - start) * 1000.0 / rate))
        sounds.append(notes)
        i = j
    return sounds


def describe(sounds, total_ms):
    if not sounds:
        return f"  silence, {total_ms:.1f} ms in all"
    lines = []
    for k, notes in enumerate(sounds):
        lines.append(f"  sound {k + 1}:")
        for hz, start, ms in notes:
            lines.append(f"    {hz:8.2f} Hz  {ms:8.2f} ms  (from {start:.1f} ms)")
    lines.append(f"  {total_ms:.1f} ms in all")
    return "\n".join(lines)


def parse_expected(text):
    if text.strip() == "silent":
        return []
    sounds = []
    for part in text.split(";"):
        notes = []
        for note in part.split():
            hz, ms = note.split("/")
            notes.append((float(hz), float(ms)))
        sounds.append(notes)
    return sounds


def check(sounds, expected):
    faults = []
    if len(sounds) != len(expected):
        faults.append(f"{len(sounds)} sounds where {len(expected)} were expected")
        return faults
    for k, (got, want) in enumerate(zip(sounds, expected)):
        if len(got) != len(want):
            faults.append(f"sound {k + 1}: {len(got)} notes where {len(want)} were expected"
                          " (a silence between notes splits a sound)")
            continue
        for m, ((hz, _, ms), (whz, wms)) in enumerate(zip(got, want)):
            if abs(hz - whz) > whz * PITCH_TOLERANCE:
                faults.append(f"sound {k + 1} note {m + 1}: {hz:.2f} Hz, expected {whz:g} Hz")
            if ms < wms - LENGTH_TOLERANCE_MS or ms > wms + LATE_TOLERANCE_MS:
                faults.append(f"sound {k + 1} note {m + 1}: {ms:.2f} ms, expected {wms:g} ms")
    return faults


def main(argv):
    if len(argv) < 3 or argv[1] not in ("show", "check") or (argv[1] == "check") != (len(argv) == 4):
        print(__doc__, file=sys.stderr)
        return 2
    rate, samples = read_samples(argv[2])
    sounds = find_sounds(rate, samples)
    total_ms = len(samples) * 1000.0 / rate
    print(describe(sounds, total_ms))
    if argv[1] == "show":
        return 0
    faults = check(sounds, parse_expected(argv[3]))
    for f in faults:
        print("FAULT: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
