#!/usr/bin/env python3
"""Sends each signal that ends a program to the quiz program running in a
pseudo-terminal of its own, and checks how it ended and what it left.

    pty_signals.py PROGRAM DRIVE_C

For every signal: the program starts on an 80x25 pty, the main menu
appears, the signal is sent; then the program must have died of that signal
(SIGHUP and SIGTERM: exited with 128 + the signal, its options saved), the
pty's modes must be exactly as before it started, and its last output must
show the cursor again and leave the alternate screen.
"""
import fcntl
import os
import resource
import select
import signal
import struct
import sys
import termios
import time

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

    def wait_for(self, text, seconds=5):
        end = time.monotonic() + seconds
        while text.encode() not in self.output and time.monotonic() < end:
            self.read(0.05)
        return text.encode() in self.output

    def wait_end(self, seconds=5):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read(0.02)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.read(0.05)
                return status
        return None

    def close(self):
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
        if run.wait_end(0.5) is not None:
            fail("nohup: SIGHUP or SIGPIPE ended a program that ignored them")
            return
        os.write(run.master, b"\x1b[A\r")  # Up to Exit, Enter
        status = run.wait_end()
        if status is None or not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            fail(f"nohup: Exit did not end the program with 0 (status {status})")
        print("ok ignored SIGHUP and SIGPIPE stay ignored", flush=True)
    finally:
        run.close()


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
    reports = os.fdopen(report_r)
    run = Run.__new__(Run)
    run.master, run.slave, run.output, run.pid = master, slave, b"", None
    try:
        run.pid = int(reports.readline().split()[1])
        if not run.wait_for("Exit"):
            fail("TSTP: the main menu did not appear")
            return
        raw = termios.tcgetattr(slave)
        os.kill(run.pid, signal.SIGTSTP)
        if reports.readline().strip() != "stopped":
            fail("TSTP: the program did not stop")
            return
        run.read(0.1)
        run.modes_before = before
        check_restored(run, "TSTP")
        run.output = b""
        os.kill(run.pid, signal.SIGCONT)
        reports.readline()  # continued
        if not run.wait_for("Main Menu"):
            fail(f"CONT: the screen was not drawn again: {run.output[-200:]!r}")
        if termios.tcgetattr(slave) != raw:
            fail("CONT: the program's terminal modes were not taken again")
        run.output = b""
        os.write(master, b"\x1b[B")  # still listening: Down moves the bar
        if not run.wait_for("Play Quiz"):
            fail("CONT: no key is read after going on")
        os.kill(run.pid, signal.SIGTERM)
        line = reports.readline().split()
        if line[:1] != ["ended"] or not os.WIFEXITED(int(line[1])) \
                or os.WEXITSTATUS(int(line[1])) != 143:
            fail(f"CONT: SIGTERM afterwards did not end the program with 143 ({line})")
        print("ok SIGTSTP and SIGCONT", flush=True)
    finally:
        if run.pid:
            try:
                os.kill(run.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        os.waitpid(shell, 0)
        reports.close()
        os.close(master)
        os.close(slave)


for name in LEAVING + DYING:
    one(name)
ignored_signal_stays_ignored()
stopped_and_continued()
sys.exit(1 if failures else 0)
