#!/usr/bin/env python3
"""One run of tools/busy-machine.sh: ctest beside busy processes, or with its
tests held still again and again, and nothing of it left running afterwards.

    busy-machine-run.py MODE BUSY LOG -- CTEST_ARGUMENTS... <STOP_PIPE

MODE is load (BUSY busy processes beside ctest) or hold (ctest and its
tests stopped for 40 ms, let go for 10 to 50 ms, on and on). The standard
input is the read end of a pipe whose write end the caller holds and no one
else does, opened before this process started: the run ends when ctest
ends, on SIGTERM, SIGHUP or SIGINT, and when the pipe is closed or written
to, which the caller's end does however it ends (SIGKILL too). Should that
have happened before this process got going, it starts nothing. It runs in
a session of its own, so a signal to the caller's process group (a closed
terminal, a time-out that ends a job's group) reaches only the caller; this
process sees the pipe close and ends the rest.

ctest runs in a process group of its own and is not reaped until that group
has been ended: its number cannot be handed to another process meanwhile, so
every signal sent to the group reaches only ctest and what ctest started.
The busy processes are children of this one that the kernel ends when it
ends, even by SIGKILL. Exit status: ctest's, 128 + the signal that stopped
the run, or 129 (a hang-up's) when the caller was gone before it began.
"""

import ctypes
import os
import random
import select
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
GRACE_SECONDS = 5.0


def die_with_parent():
    """In a child before exec: the kernel kills it when this process ends."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def busy_loop(parent):
    # A loop that also ends by itself should the kernel's signal be lost
    # (its parent gone before the prctl took hold).
    die_with_parent()
    count = 0
    while True:
        count += 1
        if count == 1_000_000:
            count = 0
            if os.getppid() != parent:
                os._exit(0)


def main():
    if len(sys.argv) < 5 or sys.argv[4] != "--" or sys.argv[1] not in ("load", "hold") \
            or not sys.argv[2].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    mode, busy_count, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    ctest_args = sys.argv[5:]
    caller = sys.stdin.fileno()

    try:
        os.setsid()
    except OSError:
        pass  # already a process-group leader: out of the caller's group all the same
    stop = []

    def on_signal(signum, _frame):
        stop.append(signum)

    for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(s, on_signal)

    def caller_gone(timeout):
        # Readable: written to, or closed by its last writer.
        ready, _, _ = select.select([caller], [], [], timeout)
        return bool(ready)

    if caller_gone(0):
        return 128 + signal.SIGHUP
    busy = []
    if mode == "load":
        me = os.getpid()
        for _ in range(busy_count):
            pid = os.fork()
            if pid == 0:
                for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                    signal.signal(s, signal.SIG_DFL)
                busy_loop(me)
            busy.append(pid)

    with open(log, "wb") as out:
        ctest = subprocess.Popen(["ctest", *ctest_args], stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=subprocess.STDOUT, preexec_fn=os.setpgrp)
    group = ctest.pid

    def ctest_ended():
        # Without reaping it: the group keeps its number while its leader
        # is unreaped.
        info = os.waitid(os.P_PID, group, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        return info is not None

    def send(sig):
        try:
            os.killpg(group, sig)
        except OSError:
            pass

    def group_running():
        """Whether any process of ctest's group but a zombie is left."""
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/" + name + "/stat", "rb") as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat[stat.rindex(b")") + 2:].split()
            if int(fields[2]) == group and fields[0] != b"Z":
                return True
        return False

    try:
        while not stop and not ctest_ended():
            if mode == "hold":
                send(signal.SIGSTOP)
                gone = caller_gone(0.04)
                send(signal.SIGCONT)
                if gone or caller_gone(random.uniform(0.01, 0.05)):
                    break
            elif caller_gone(0.1):
                break
    finally:
        # Whatever ended the run: let go of the group, ask it to end, then
        # end what is left of it.
        send(signal.SIGCONT)
        if group_running():
            send(signal.SIGTERM)
            deadline = time.monotonic() + GRACE_SECONDS
            while group_running() and time.monotonic() < deadline:
                time.sleep(0.05)
            send(signal.SIGKILL)
        status = ctest.wait()
        for pid in busy:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for pid in busy:
            os.waitpid(pid, 0)

    if stop:
        return 128 + stop[0]
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
