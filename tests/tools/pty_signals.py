#!/usr/bin/env python3
"""Sends each signal that ends a program to the quiz program running in a
pseudo-terminal of its own, and checks how it ended and what it left.

    pty_signals.py PROGRAM DRIVE_C

For every signal: the program starts on an 80x25 pty, the main menu
appears, the signal is sent; then the program must have died of that signal
(SIGHUP and SIGTERM: exited with 128 + the signal, its options saved), the
pty's modes must be exactly as before it started, and its last output must
show the cursor again and leave the alternate screen.

Every wait watches the program: once it has ended, the wait gives up within
a second, saying how it ended and what its screen last showed.
"""
import fcntl
import os
import re
import resource
import select
import signal
import struct
import sys
import termios
import time

LIMIT = 10  # seconds for any one wait

PROGRAM, DRIVE_C = sys.argv[1], sys.argv[2]

DYING = ["INT", "QUIT", "SEGV", "ABRT", "BUS", "FPE", "ILL", "USR1", "USR2", "PIPE",
         "ALRM", "XCPU", "XFSZ", "VTALRM", "PROF", "SYS", "TRAP", "POLL", "PWR",
         "STKFLT", "RTMIN", "RTMAX"]
LEAVING = ["HUP", "TERM"]

failures = 0


def fail(what):
    global failures
    failures += 1
    print("FAIL: " + what, flush=True)


class Ended(Exception):
    """The program ended while a wait was still waiting for it."""


def how(status):
    if status is None:
        return "still running"
    if os.WIFEXITED(status):
        return f"exit status {os.WEXITSTATUS(status)}"
    if os.WIFSIGNALED(status):
        return f"killed by signal {os.WTERMSIG(status)}"
    return f"status {status:#x}"


def last_screen(output):
    """The text of the program's last output, its control sequences left out."""
    text = re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)",
                  b" ", output[-3000:])
    text = re.sub(rb" {2,}", b"  ", text).decode("utf-8", "replace")
    return "\n".join(line.rstrip() for line in text.splitlines() if line.strip())[-800:]


def signal_number(name):
    if name == "RTMIN":
        return signal.SIGRTMIN
    if name == "RTMAX":
        return signal.SIGRTMAX
    return getattr(signal, "SIG" + name, None)


class Run:
    """The program on a fresh pty; the parent keeps the pty's own end open,
    so its modes can be read after the program is gone."""

    def __init__(self, ignored=()):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = b""
        self.status = None
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8",
                   VELTRIX_DRIVE_C=DRIVE_C)
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.close(self.master)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                # Python itself ignores SIGPIPE and SIGXFSZ; a program
                # started from a shell has them at their defaults.
                for sig in (signal.SIGPIPE, signal.SIGXFSZ):
                    signal.signal(sig, signal.SIG_DFL)
                for sig in ignored:
                    signal.signal(sig, signal.SIG_IGN)
                os.chdir(DRIVE_C)
                os.execve(PROGRAM, [PROGRAM], env)
            finally:
                os._exit(127)

    def read(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def ended(self):
        """The program's wait status once it has ended, else None."""
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
        return self.status

    def wait_for(self, text, seconds=LIMIT):
        """True once TEXT has come out; False after SECONDS. Ended when the
        program ends first, after reading what it left in the pty."""
        wanted = text.encode() if isinstance(text, str) else text
        end = time.monotonic() + seconds
        while wanted not in self.output:
            if self.ended() is not None:
                self.read(0.2)  # what it wrote before it ended
                if wanted in self.output:
                    return True
                raise Ended(f"waiting for {text!r}: the program has ended, {how(self.status)}; "
                            f"its last screen:\n{last_screen(self.output)}")
            if time.monotonic() >= end:
                return False
            self.read(0.05)
        return True

    def wait_end(self, seconds=LIMIT):
        end = time.monotonic() + seconds
        while self.ended() is None:
            if time.monotonic() >= end:
                return None
            self.read(0.02)
        self.read(0.05)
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


def check_restored(run, name):
    after = termios.tcgetattr(run.slave)
    if after != run.modes_before:
        fail(f"SIG{name}: the terminal modes differ: before {run.modes_before}, after {after}")
    lflag = after[3]
    if not (lflag & termios.ECHO and lflag & termios.ICANON):
        fail(f"SIG{name}: echo or icanon left off")
    tail = run.output[-200:]
    if b"\x1b[?25h" not in tail:
        fail(f"SIG{name}: the cursor was not shown again: {tail!r}")
    if b"\x1b[?1049l" not in tail:
        fail(f"SIG{name}: the alternate screen was left on: {tail!r}")


def options_file():
    return os.path.join(DRIVE_C, ".VELTRIX.OPT")


def one(name):
    sig = signal_number(name)
    if sig is None:
        print(f"skip SIG{name}: not on this system", flush=True)
        return
    if os.path.exists(options_file()):
        os.remove(options_file())
    run = Run()
    try:
        if not run.wait_for("Exit"):
            fail(f"SIG{name}: the main menu did not appear: {run.output[-300:]!r}")
            return
        os.kill(run.pid, sig)
        status = run.wait_end()
        if status is None:
            fail(f"SIG{name}: the program did not end")
            return
        if name in LEAVING:
            if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 128 + sig:
                fail(f"SIG{name}: expected exit code {128 + sig}, status {status:#x}")
            if not os.path.exists(options_file()):
                fail(f"SIG{name}: the options file was not written")
        else:
            if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != sig:
                fail(f"SIG{name}: expected death by signal {sig}, status {status:#x}")
        check_restored(run, name)
        print(f"ok SIG{name}", flush=True)
    except Ended as e:
        fail(f"SIG{name}: {e}")
    finally:
        run.close()


def ignored_signal_stays_ignored():
    # Started under nohup (SIGHUP ignored) the program outlives a SIGHUP.
    run = Run(ignored=(signal.SIGHUP, signal.SIGPIPE))
    try:
        if not run.wait_for("Exit"):
            fail("nohup: the main menu did not appear")
            return
        os.kill(run.pid, signal.SIGHUP)
        os.kill(run.pid, signal.SIGPIPE)
        # Both are pending before the key is read, so a program that
        # answers the key has outlived them.
        run.output = b""
        os.write(run.master, b"\x1b[B")  # Down: the bar moves to Play Quiz
        try:
            if not run.wait_for("Play Quiz"):
                fail("nohup: the program did not answer a key after SIGHUP and SIGPIPE")
                return
        except Ended as e:
            fail(f"nohup: SIGHUP or SIGPIPE ended a program that ignored them ({e})")
            return
        os.write(run.master, b"\x1b[A\x1b[A\r")  # back up, round to Exit, Enter
        status = run.wait_end()
        if status is None or not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            fail(f"nohup: Exit did not end the program with 0 ({how(status)})")
        print("ok ignored SIGHUP and SIGPIPE stay ignored", flush=True)
    except Ended as e:
        fail(f"nohup: {e}")
    finally:
        run.close()


class Reports:
    """The stand-in shell's reports of its job, a line each, read with a
    limit: "pid N", "stopped", "continued", "ended STATUS"."""

    def __init__(self, fd):
        self.fd, self.buffer, self.lines = fd, b"", []

    def _take(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], max(seconds, 0))
        if ready:
            data = os.read(self.fd, 4096)
            if not data:
                self.lines.append("gone")  # the shell itself is gone
            self.buffer += data
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                self.lines.append(line.decode())

    def next(self, seconds=LIMIT):
        """The next report, or None after SECONDS."""
        end = time.monotonic() + seconds
        while not self.lines:
            left = end - time.monotonic()
            if left <= 0:
                return None
            self._take(left)
        return self.lines.pop(0)

    def ended(self):
        """The job's wait status if a report says it has ended (reports
        before that one are kept)."""
        self._take(0)
        for line in self.lines:
            if line.startswith("ended"):
                return int(line.split()[1])
            if line == "gone":
                return -1
        return None


class JobRun(Run):
    """The program as the stand-in shell's foreground job: not our child, so
    its end is known from the shell's reports."""

    def __init__(self, master, slave, reports):
        self.master, self.slave, self.output, self.pid = master, slave, b"", None
        self.reports, self.status = reports, None

    def ended(self):
        if self.status is None:
            self.status = self.reports.ended()
        return self.status


def stopped_and_continued():
    """kill -TSTP: the terminal is handed back while the program is stopped,
    taken again and the screen drawn anew when it goes on. A stop needs a
    process group that is not orphaned, so a small stand-in for a shell
    leads the session and runs the program as its foreground job; it reports
    the job's process id and every change of its state through a pipe."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    before = termios.tcgetattr(slave)
    report_r, report_w = os.pipe()
    env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8", VELTRIX_DRIVE_C=DRIVE_C)
    shell = os.fork()
    if shell == 0:
        try:
            os.close(master)
            os.close(report_r)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            job = os.fork()
            if job == 0:
                os.setpgid(0, 0)
                os.tcsetpgrp(slave, os.getpid())
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                for sig in (signal.SIGPIPE, signal.SIGXFSZ, signal.SIGTTOU):
                    signal.signal(sig, signal.SIG_DFL)
                os.chdir(DRIVE_C)
                os.execve(PROGRAM, [PROGRAM], env)
            os.write(report_w, f"pid {job}\n".encode())
            while True:
                _, status = os.waitpid(job, os.WUNTRACED | os.WCONTINUED)
                if os.WIFSTOPPED(status):
                    os.write(report_w, b"stopped\n")
                elif os.WIFCONTINUED(status):
                    os.write(report_w, b"continued\n")
                else:
                    os.write(report_w, f"ended {status}\n".encode())
                    break
        finally:
            os._exit(0)
    os.close(report_w)
    reports = Reports(report_r)
    run = JobRun(master, slave, reports)
    try:
        first = reports.next()
        if not first or not first.startswith("pid "):
            fail(f"TSTP: the stand-in shell did not start the program ({first})")
            return
        run.pid = int(first.split()[1])
        if not run.wait_for("Exit"):
            fail("TSTP: the main menu did not appear")
            return
        raw = termios.tcgetattr(slave)
        os.kill(run.pid, signal.SIGTSTP)
        state = reports.next()
        if state != "stopped":
            fail(f"TSTP: the program did not stop ({state}; {how(run.ended())})")
            return
        # It gave the terminal back before it stopped: all it wrote is in
        # the pty already.
        run.wait_for(b"\x1b[?1049l", 1)
        run.modes_before = before
        check_restored(run, "TSTP")
        run.output = b""
        os.kill(run.pid, signal.SIGCONT)
        state = reports.next()
        if state != "continued":
            fail(f"CONT: the program did not go on ({state})")
            return
        if not run.wait_for("Main Menu"):
            fail(f"CONT: the screen was not drawn again: {run.output[-200:]!r}")
        if termios.tcgetattr(slave) != raw:
            fail("CONT: the program's terminal modes were not taken again")
        run.output = b""
        os.write(master, b"\x1b[B")  # still listening: Down moves the bar
        if not run.wait_for("Play Quiz"):
            fail("CONT: no key is read after going on")
        os.kill(run.pid, signal.SIGTERM)
        line = (reports.next() or "none").split()
        if line[:1] != ["ended"] or not os.WIFEXITED(int(line[1])) \
                or os.WEXITSTATUS(int(line[1])) != 143:
            fail(f"CONT: SIGTERM afterwards did not end the program with 143 ({line})")
        print("ok SIGTSTP and SIGCONT", flush=True)
    except Ended as e:
        fail(f"TSTP and CONT: {e}")
    finally:
        if run.pid:
            try:
                os.kill(run.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            os.kill(shell, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(shell, 0)
        os.close(report_r)
        os.close(master)
        os.close(slave)


for name in LEAVING + DYING:
    one(name)
ignored_signal_stays_ignored()
stopped_and_continued()
sys.exit(1 if failures else 0)
