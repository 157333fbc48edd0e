"""Runs a GoogleTest program's tests on as many boards as it takes."""

import json
import math
import os
import re
import shlex
import subprocess
import threading
from concurrent.futures import ThreadPoolExecutor

from .guest import Clock, Guest, GuestHung, GuestLost, Line

# Times are the emulator's processor seconds.
SLOW_SECONDS = 5
WORTH_A_BOOT_SECONDS = 15  # a boot of the checking kernel and its leak scan take about ten
LOG_LINES_SHOWN = 100
# The program's status when it leaves for the rest of its tests to run on a fresh board (tests/rig/main.cpp).
FRESH_BOARD_STATUS = "75"
# Whether the sweeps take all cases or a sample (docs/testing.md). The board has an environment of its own.
SWEEP = f"export ZEL_SWEEP={shlex.quote(os.environ['ZEL_SWEEP'])}\n" if "ZEL_SWEEP" in os.environ else ""
# A sweep that takes all its cases runs far longer than its sample: its times are kept apart, and a test that has not
# run here before is worth a board of its own.
TIMES = "times-swept.json" if SWEEP else "times.json"
ASSUMED_SECONDS = WORTH_A_BOOT_SECONDS if SWEEP else 0.5

STARTED = re.compile(r"\[ RUN      \] (\S+)$")
ENDED = re.compile(r"(.*)\[ +(OK|FAILED|SKIPPED) +\] ([^\s,]+).* \(\d+ ms\)$")
TASK = re.compile(r"\] (task:.* state:|.{15} [A-Z] .*\d+ +\d+ 0x)")


def list_tests(program, pattern):
    listing = subprocess.run(
        ["qemu-arm", program, "--gtest_list_tests", f"--gtest_filter={pattern}"],
        stdout=subprocess.PIPE,
        check=True,
    )
    tests = []
    for line in listing.stdout.decode(errors="replace").splitlines():
        name = line.partition("#")[0].strip()
        if line.startswith("  "):
            tests.append(suite + name)
        else:
            suite = name
    return [test for test in tests if not re.search(r"(^|[./])DISABLED_", test)]


def is_race(test):
    return re.match(r"[^.]*Race(/\w+)?\.", test) is not None


def excerpt(log):
    """The log's end, without the boot. Of a dump of all tasks it keeps the running ones and those in a module."""
    booted = next((index for index, line in enumerate(log) if "Freeing unused kernel" in line), 0)
    blocks = [[]]
    for line in log[booted:]:
        if TASK.search(line):
            blocks.append([])
        blocks[-1].append(line)
    tasks = [block for block in blocks[1:] if re.search(r"running task|zel-|\[[a-z]\w+\]", "\n".join(block))]
    return blocks[0][-LOG_LINES_SHOWN:] + [line for block in tasks for line in block[:LOG_LINES_SHOWN]]


class Suite:
    """One run. `folder` keeps the tests' times from run to run, and the kernel logs of boards that were lost."""

    def __init__(self, image, folder, timeout, verbose):
        self._image = image
        self._folder = folder
        self._timeout = timeout
        self.verbose = verbose
        self._lock = threading.Lock()
        self._results = {"OK": [], "FAILED": [], "SKIPPED": []}
        try:
            self._seconds = json.loads((folder / TIMES).read_text())
        except (OSError, ValueError):
            self._seconds = {}

    def record(self, name, result, output, seconds=None):
        with self._lock:
            self._results[result].append(name)
            if seconds is not None:
                self._seconds[name] = seconds
            slow = f" ({seconds:.0f} s)" if seconds and seconds >= SLOW_SECONDS else ""
            shown = output if result != "OK" else []
            print(f"{result.lower() if result != 'FAILED' else result:7} {name}{slow}")
            print("".join(f"    {line}\n" for line in shown), end="", flush=True)

    def note(self, text):
        with self._lock:
            print(text, flush=True)

    def describe_loss(self, guest, name, loss):
        """Why the board was lost, with its kernel log."""
        try:
            if isinstance(loss, GuestHung):
                guest.log_tasks()
            log = guest.kernel_log()
        except GuestLost as failure:
            return [f"{loss}" if f"{failure}" == f"{loss}" else f"{loss}; then {failure}"]
        path = self._folder / "logs" / (re.sub(r"[^\w.]+", "_", name) + ".log")
        path.parent.mkdir(exist_ok=True)
        path.write_text("\n".join(log) + "\n")
        return [f"{loss}; the kernel's log ends (all of it is in {path}):", *excerpt(log)]

    def _share_out(self, tests, boards):
        """Lists of about equal cost, no more of them than are worth a boot."""
        cost = {test: self._seconds.get(test, ASSUMED_SECONDS) + 0.01 for test in tests}
        count = min(boards, len(tests), math.ceil(sum(cost.values()) / WORTH_A_BOOT_SECONDS))
        shares, totals = [[] for _ in range(count)], [0] * count
        for test in sorted(tests, key=cost.get, reverse=True):
            lightest = totals.index(min(totals))
            shares[lightest].append(test)
            totals[lightest] += cost[test]
        return shares

    def _run_share(self, clock, tests):
        while tests:
            files = {
                "job": SWEEP + f"exec {self._image.program.name} --gtest_color=no --gtest_flagfile=/tests\n",
                "tests": f"--gtest_filter={':'.join(tests)}\n",
            }
            with Guest(self._image, clock, files, self._timeout, self.verbose) as guest:
                Session(self, guest, tests).follow()

    def run(self, pattern, jobs, clock):
        """Returns whether all went well."""
        tests = list_tests(self._image.program, pattern)
        if not tests:
            print(f"No test matches {pattern}\n0 passed, 0 failed")
            return False
        races = self._share_out([test for test in tests if is_race(test)], max(jobs // 2, 1))
        others = self._share_out([test for test in tests if not is_race(test)], jobs)
        shares = [(clock, share) for share in others] + [(Clock.REAL, share) for share in races]
        kinds = [f"{len(others)} on one processor in virtual time"] if others else []
        kinds += [f"{len(races)} on two in real time for the *Race suites"] if races else []
        boards = f"{len(shares)} board{'s' * (len(shares) > 1)}"
        print(f"Running {len(tests)} tests on {boards}: {', '.join(kinds)}", flush=True)
        pool = ThreadPoolExecutor(jobs)
        list(pool.map(lambda share: self._run_share(*share), shares))

        (self._folder / TIMES).write_text(json.dumps(self._seconds, indent=0))
        passed, failed, skipped = self._results.values()
        print("".join(f"\nFAILED  {name}" for name in sorted(failed)))
        print(f"{len(passed)} passed, {len(failed)} failed" + (f", {len(skipped)} skipped" if skipped else ""))
        return not failed


class Session:
    """Follows one board through its list, and takes each test that gets a result off that list."""

    def __init__(self, suite, guest, tests):
        self._suite = suite
        self._guest = guest
        self._tests = tests
        self._running = None
        self._last = None  # the last test that got its result on this board
        self._any_failed = False
        self._output = []
        self._leaks = []

    def follow(self):
        try:
            for line, text in self._guest.lines():
                if self._suite.verbose:
                    print(text, flush=True)
                if line is Line.PROGRAM:
                    self._program_said(text)
                elif self._console_said(text):
                    return
        except GuestLost as loss:
            self._lost(loss)

    def _finish(self, result, seconds=None):
        self._suite.record(self._running, result, self._output, seconds)
        self._tests.remove(self._running)
        self._any_failed |= result == "FAILED"
        self._last, self._running, self._output = self._running, None, []

    def _program_said(self, text):
        started, ended = STARTED.search(text), ENDED.match(text)
        if started and started[1] in self._tests:
            self._guest.restart_timeout()
            self._running, self._output = started[1], []
        elif ended and ended[3] == self._running:
            self._output += [ended[1]] if ended[1] else []
            self._finish(ended[2], self._guest.restart_timeout())
        else:
            self._output.append(text)

    def _console_said(self, text):
        """Returns whether the board has done all that it will."""
        word, _, rest = text.partition("board: ")[2].partition(" ")
        if word == "exit":
            # After a failure the program may leave on purpose, to have the rest run on a clean kernel. It also leaves
            # when the lock validator's tables are running out, and then this board is still fit for its leak scan.
            fresh = rest == FRESH_BOARD_STATUS and not self._running
            if fresh and self._tests:
                self._suite.note(f"A fresh board after {self._last}: the lock validator's tables are running out")
            if self._running or (not self._any_failed and not fresh and (self._tests or rest != "0")):
                raise GuestLost(f"the program ended with status {rest}")
            return bool(self._tests) and not fresh
        if word == "leak":
            self._leaks.append(rest)
        if word == "done" and self._leaks:
            self._suite.record(f"kmemleak, on the board that ended with {self._last}", "FAILED", self._leaks)
        return word == "done"

    def _lost(self, loss):
        name = self._running or (f"the board, after {self._last}" if self._last else "the board's start")
        description = self._suite.describe_loss(self._guest, name, loss)
        # The program may have gone on while the board was described.
        for line, text in self._guest.unread_lines():
            if self._suite.verbose:
                print(text, flush=True)
            if line is Line.PROGRAM:
                self._output.append(text)
        self._output += filter(None, [self._guest.unfinished_line()])
        self._output += description
        if self._running:
            self._finish("FAILED")
        elif self._last:
            self._suite.record(name, "FAILED", self._output)
        else:
            # Another boot would end the same way.
            while self._tests:
                self._running = self._tests[0]
                self._finish("FAILED")
