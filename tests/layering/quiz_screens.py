#!/usr/bin/env python3
"""Checks the quiz program's screens: the include graph of quiz/ has no
cycle, and no screen file calls a function defined in another screen file.
Shared boxes and dialogs live in quiz/dialogs.cpp; main_program.cpp starts,
dispatches and exits, so it may call every screen; main.cpp is the entry.
Prints each fault and exits 1 when there is one."""
import os
import re
import sys

NOT_SCREENS = {"main_program.cpp", "main.cpp", "dialogs.cpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"quiz/([^"]+)"', re.M)
# A definition at the start of a line: a return type, a name, a parameter
# list and the body's brace on the same line.
DEFINITION = re.compile(r'^[A-Za-z_][\w:<>,&\* ]*?[\s\*&]([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:const\s*)?\{')
CALL = re.compile(r'(?<![\w.>:])([A-Za-z_]\w*)\s*\(')


def strip(text):
    """The text without comments and string or character literals."""
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)


def public_definitions(text):
    """The functions a file defines outside an anonymous namespace."""
    names, anonymous = set(), 0
    for line in text.splitlines():
        if re.match(r'^\s*namespace\s*\{', line):
            anonymous += 1
            continue
        if anonymous and re.match(r'^\}\s*$', line.rstrip()):
            anonymous -= 1
            continue
        m = DEFINITION.match(line)
        if m and not anonymous and m.group(1) not in ("if", "for", "while", "switch"):
            names.add(m.group(1))
    return names


def main(root):
    quiz = os.path.join(root, "quiz")
    files = sorted(f for f in os.listdir(quiz) if f.endswith((".cpp", ".h")))
    texts = {f: strip(open(os.path.join(quiz, f), encoding="utf-8").read()) for f in files}
    faults = []

    # The include graph: a depth-first walk that meets a file on its own path.
    raw = {f: open(os.path.join(quiz, f), encoding="utf-8").read() for f in files}
    graph = {f: [g for g in INCLUDE.findall(raw[f]) if g in raw] for f in files}
    state = {}

    def walk(f, path):
        state[f] = 1
        for g in graph[f]:
            if state.get(g) == 1:
                faults.append("include cycle: " + " -> ".join(path[path.index(g):] + [g]))
            elif g not in state:
                walk(g, path + [g])
        state[f] = 2

    for f in files:
        if f not in state:
            walk(f, [f])

    # Calls between screen files.
    screens = [f for f in files if f.endswith(".cpp") and f not in NOT_SCREENS]
    defined = {f: public_definitions(texts[f]) for f in screens}
    for f in screens + ["dialogs.cpp"]:
        if f not in texts:
            continue
        own = public_definitions(texts[f])
        called = set(CALL.findall(texts[f])) - own
        for other in screens:
            if other == f:
                continue
            for name in sorted(called & defined[other]):
                faults.append("%s calls %s, defined in the screen file %s" % (f, name, other))

    # main_program.cpp starts, dispatches and exits: nothing calls back into it.
    if "main_program.cpp" in texts:
        entry = public_definitions(texts["main_program.cpp"])
        for f in screens + ["dialogs.cpp"]:
            if f in texts:
                for name in sorted((set(CALL.findall(texts[f])) - public_definitions(texts[f])) & entry):
                    faults.append("%s calls %s, defined in main_program.cpp" % (f, name))

    for fault in faults:
        print("quiz/: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
