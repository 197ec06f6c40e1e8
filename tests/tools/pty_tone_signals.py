#!/usr/bin/env python3
"""Ends the quiz program with SIGTERM or SIGHUP while, or just after, a tone
plays on the sound device, many times over, and checks that every run ends
with 128 + the signal without a key typed; it says how many ended within a
second of the signal and how long the slowest took.

    pty_tone_signals.py PROGRAM WORK_DIR RUNS [WORKERS]

Each run starts the program on a pty of its own with a quiz loaded and the
sound on (the ALSA "null" device, which needs no sound card), plays and
types a wrong answer: "Incorrect" shows, the beep sounds for half a second
on the device's own thread while the program sleeps, then the right answer
shows. The signal goes at a moment the program shows, by its screen or by
its threads as /proc has them, never after a pause of the test's own:
  - as soon as "Incorrect" shows (the device may be opening still);
  - once the device's thread runs and the main thread sleeps in the beep;
  - as soon as the right answer shows (the beep has just ended);
  - once, after it, the device's thread has gone to sleep too.
A signal during the beep ends it at once: the runs signalled while the
device's thread runs must end, by their median, well before the beep would
have. Every other run a window resize
(SIGWINCH) goes just before the signal: the key wait redraws the screen
with the signals held, the moment in which a signal could go to another
thread.
"""
import fcntl
import multiprocessing
import os
import select
import signal
import struct
import sys
import termios
import time

PROGRAM, WORK = os.path.abspath(sys.argv[1]), sys.argv[2]
RUNS = int(sys.argv[3])
WORKERS = int(sys.argv[4]) if len(sys.argv) > 4 else 3

# How long a run may take to end before its signal counts as lost.
LOST = 10.0
LIMIT = 10  # seconds for any one wait

QUIZ = b"Capitals\r\n2\r\nFrance\r\nParis\r\nItaly\r\nRome\r\n"


def drive(index):
    c = os.path.join(WORK, f"c{index}")
    os.makedirs(os.path.join(c, "QUIZ"), exist_ok=True)
    with open(os.path.join(c, "QUIZ", "CAPITALS.VLX"), "wb") as f:
        f.write(QUIZ)
    return c


def prepare(c):
    # Sound on; Save On Exit off, so each run starts from the same files.
    with open(os.path.join(c, ".VELTRIX.OPT"), "wb") as f:
        f.write(b"C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n")
    with open(os.path.join(c, "QUIZ", "VELTRIX.INI"), "wb") as f:
        f.write(b"CAPITALS\r\n0\r\n0\r\n1\r\n")


class Ended(Exception):
    """The program ended while a wait was still waiting for it."""


def how(status):
    if os.WIFEXITED(status):
        return f"exit status {os.WEXITSTATUS(status)}"
    if os.WIFSIGNALED(status):
        return f"killed by signal {os.WTERMSIG(status)}"
    return f"status {status:#x}"


class Run:
    def __init__(self, c):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.output = b""
        self.status = None
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8", VELTRIX_DRIVE_C=c,
                   XDG_STATE_HOME=os.path.join(c, "state"), VELTRIX_SOUND_DEVICE="null")
        env.pop("VELTRIX_SOUND", None)
        env.pop("VELTRIX_SOUND_WAV", None)
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.close(self.master)
                os.chdir(c)
                os.execve(PROGRAM, [PROGRAM], env)
            finally:
                os._exit(127)
        self.slave = slave

    def read(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                self.output += os.read(self.master, 65536)
            except OSError:
                pass

    def ended(self):
        """The program's wait status once it has ended, else None."""
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
        return self.status

    def wait_for(self, text, seconds=LIMIT):
        """True once TEXT has come out, False after SECONDS; Ended when the
        program ends first, after reading what it left in the pty."""
        end = time.monotonic() + seconds
        while text not in self.output:
            if self.ended() is not None:
                self.read(0.2)  # what it wrote before it ended
                if text in self.output:
                    return True
                shown = self.output[-300:].decode("utf-8", "replace")
                raise Ended(f"waiting for {text!r}: the program has ended, {how(self.status)};"
                            f" its last output: {shown!r}")
            if time.monotonic() >= end:
                return False
            self.read(0.02)
        return True

    def wait_end(self, seconds):
        end = time.monotonic() + seconds
        while self.ended() is None:
            if time.monotonic() >= end:
                return None
            self.read(0.01)
        return self.status

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        os.close(self.master)
        os.close(self.slave)


def states(pid):
    """Each thread's state letter (R, S, ...), the main thread's first."""
    found = {}
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                found[int(tid)] = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        pass  # it has ended, or a thread did meanwhile
    return [found[t] for t in sorted(found, key=lambda t: t != pid)]


def until(run, test, what):
    """Waits, reading the pty, until test() holds; Ended when the program
    ends first."""
    end = time.monotonic() + LIMIT
    while not test():
        if run.ended() is not None:
            raise Ended(f"waiting for {what}: the program has ended, {how(run.status)}")
        if time.monotonic() >= end:
            return False
        run.read(0.001)
    return True


# The moments of a run, as the program shows them (see the top).
MOMENTS = ("as the verdict shows", "with the beep sounding", "as the beep ends",
           "once the device sleeps")


def one(args):
    index, number = args
    c = drive(index)
    prepare(c)
    sig = signal.SIGTERM if number % 4 < 2 else signal.SIGHUP
    resize = number % 2 == 1
    # A quarter of the runs wait for the beep's end (half a second): after
    # it, a signal taken by the device's thread leaves the key wait asleep,
    # while one taken during it only ends the program at the beep's end.
    moment = (0, 1, 1, 1, 1, 1, 2, 3)[number // 2 % 8]
    run = Run(c)
    try:
        if not run.wait_for(b"Exit"):
            return f"run {number}: the main menu did not appear"
        os.write(run.master, b"\x1b[B\r")  # Down to Play Quiz, Enter
        if not run.wait_for(b"France"):
            return f"run {number}: the question did not appear"
        os.write(run.master, b"Rome\r")
        if not run.wait_for(b"Incorrect"):
            return f"run {number}: the answer was not judged"
        if moment == 1 and not until(
                run, lambda: (lambda s: len(s) >= 2 and s[0] == "S" and s[1] == "R")(
                    states(run.pid)) or b"Paris" in run.output, "the device's thread"):
            return f"run {number}: the device's thread did not start"
        if moment >= 2 and not run.wait_for(b"Paris"):
            return f"run {number}: the beep did not end"
        if moment == 3 and not until(
                run, lambda: all(s == "S" for s in states(run.pid)), "the device to sleep"):
            return f"run {number}: the device's thread did not go to sleep"
        if resize:
            rows, cols = (30, 90) if number % 4 == 1 else (25, 80)
            fcntl.ioctl(run.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            os.kill(run.pid, signal.SIGWINCH)
            spin = time.monotonic() + (number * 13 % 10) / 10000.0
            while time.monotonic() < spin:
                pass
        sent = time.monotonic()
        os.kill(run.pid, sig)
        # A signal taken by another thread leaves the key wait asleep until a
        # key comes, and no key comes: such a run never ends. A run that ends
        # late on its own was only slowed by a busy machine; it is counted,
        # not failed, so the test cannot fail on the load alone.
        status = run.wait_end(LOST)
        took = time.monotonic() - sent
        name = signal.Signals(sig).name
        if status is None:
            return (f"run {number}: {name} {MOMENTS[moment]}"
                    f"{' and a resize' if resize else ''}: still running {LOST:.0f} s later")
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 128 + sig:
            return f"run {number}: {name}: expected exit code {128 + sig}, status {status:#x}"
        return (took, moment == 1)
    except Ended as e:
        return f"run {number}: {e}"
    finally:
        run.close()


def main():
    jobs = [(n % WORKERS, n) for n in range(RUNS)]
    failures, times, in_beep = [], [], []
    # One drive per worker; a worker's runs come one after another.
    with multiprocessing.Pool(WORKERS) as pool:
        by_worker = [[job for job in jobs if job[0] == w] for w in range(WORKERS)]
        for result in pool.imap_unordered(run_all, by_worker):
            for r in result:
                if isinstance(r, str):
                    failures.append(r)
                    continue
                times.append(r[0])
                if r[1]:
                    in_beep.append(r[0])
    # A signal during the beep ends it: the program ends in a few
    # milliseconds, where the beep had some 490 ms still to go.
    in_beep.sort()
    if in_beep and in_beep[len(in_beep) // 2] > 0.25:
        failures.append(f"the signals during the beep waited for its end: the median run ended "
                        f"{in_beep[len(in_beep) // 2]:.3f} s after its signal")
    for failure in failures:
        print("FAIL: " + failure, flush=True)
    times.sort()
    if times:
        late = sum(1 for t in times if t > 1.0)
        print(f"{len(times)} of {RUNS} runs ended with the right exit code; "
              f"{len(times) - late} within 1 s, the median after {times[len(times) // 2]:.3f} s, "
              f"the slowest after {times[-1]:.2f} s", flush=True)
    sys.exit(1 if failures else 0)


def run_all(worker_jobs):
    return [r for r in (one(job) for job in worker_jobs) if r is not None]


if __name__ == "__main__":
    main()
