"""One boot of the emulated board."""

import collections
import contextlib
import ctypes
import enum
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

from .kernel_log import read_kernel_log

KERNEL_ARGUMENTS = (
    "console=ttyAMA1 oops=panic kasan_multi_shot rcupdate.rcu_expedited=1 printk.devkmsg=on sysrq_always_enabled"
)
TMP105_MILLIDEGREES = -12500
# A board that waits uses no processor time, and on a busy host even one that runs gets little.
WALL_SECONDS_PER_PROCESSOR_SECOND = 6
# A QEMU that takes longer than this to answer its monitor, or to end when told to, is stuck, and is killed.
QEMU_SECONDS = 30
LIBC = ctypes.CDLL(None)


class Clock(enum.Enum):
    """How time passes on the board: QEMU's options, and the kernel's."""

    # An instruction takes 1 ns and idle time is skipped, so long sleeps are quick, runs repeat and the clock counts
    # instructions. On a slower processor the checking kernel's own work would spoil the timing that tests measure.
    VIRTUAL = ("-smp 1 -icount shift=0,sleep=off -rtc clock=vm", "nosmp")
    # The same, with the processor's counter at 1 GHz rather than 62.5 MHz, so that a time stamp counts every
    # instruction and not every sixteenth: the durations that the bench measures are then exact.
    COUNTING = (VIRTUAL[0] + " -global cortex-a15-arm-cpu.cntfrq=1000000000", VIRTUAL[1])
    # Two processors that really run at once. The host may hold either up for any time, which is no stall.
    REAL = ("-smp 2", "rcupdate.rcu_cpu_stall_suppress=1")


class Line(enum.Enum):
    """The board's serial lines."""

    PROGRAM = enum.auto()
    CONSOLE = enum.auto()


class GuestLost(Exception):
    """The board will do no more. The text says why."""


class GuestHung(GuestLost):
    pass


def die_with_parent():
    pr_set_pdeathsig = 1
    LIBC.prctl(pr_set_pdeathsig, signal.SIGKILL)


class Guest:
    """Boots the board into the shell script files["job"]. Leaving the `with` block switches it off.

    `timeout` is the processor time that the board may use between two calls of restart_timeout(), or None.
    The console is slow, so it shows only a crash unless `verbose` is set.
    An interactive board has the host's terminal as its program line.

    The board's output is read whenever this waits for QEMU, even for its monitor: a board that writes to a full
    line holds QEMU up, monitor and all, until the line is read.
    """

    def __init__(self, image, clock, files, timeout, verbose, interactive=False):
        self._image = image
        self._timeout = timeout
        self._folder = Path(tempfile.mkdtemp(dir=image.folder))
        image.write_root(self._folder / "root", files)

        self._console, console_end = socket.socketpair()
        monitor, monitor_end = socket.socketpair()
        qemu_options, kernel_options = clock.value
        command = f"""qemu-system-arm -M vexpress-a15,secure=off,virtualization=off -m 512 {qemu_options} -S
            -nodefaults -display none -nic none -audiodev none,id=silence -global pl041.audiodev=silence -no-reboot
            -chardev stdio,id=program,signal=off -serial chardev:program
            -chardev socket,id=console,fd={console_end.fileno()} -serial chardev:console
            -chardev socket,id=monitor,fd={monitor_end.fileno()} -mon monitor,mode=control
            -device tmp105,id=tmp105,bus=i2c,address=0x48
            -device at24c-eeprom,bus=i2c,address=0x54,rom-size=32768""".split()
        command += ["-kernel", image.kernel, "-dtb", image.device_tree, "-initrd", self._folder / "root"]
        command += ["-append", f"{KERNEL_ARGUMENTS} {kernel_options} loglevel={8 if verbose else 1}"]
        with console_end, monitor_end:
            self._qemu = subprocess.Popen(
                command,
                stdin=None if interactive else subprocess.DEVNULL,
                stdout=None if interactive else subprocess.PIPE,
                pass_fds=(console_end.fileno(), monitor_end.fileno()),
                preexec_fn=die_with_parent,
            )

        self._lines = {} if interactive else {self._qemu.stdout.fileno(): Line.PROGRAM}
        self._lines[self._console.fileno()] = Line.CONSOLE
        self._unfinished = dict.fromkeys(self._lines, b"")
        self._heard = collections.deque()  # whole lines that lines() has not yielded yet
        self._monitor, self._replies = monitor, b""
        self._ask("qmp_capabilities")
        # The sensor forgets a temperature given on the command line.
        self._ask("qom-set", path="tmp105", property="temperature", value=TMP105_MILLIDEGREES)
        self._ask("cont")
        self._since = (0, time.monotonic())

    def __enter__(self):
        return self

    def __exit__(self, *_):
        with contextlib.suppress(GuestLost):
            self._ask("quit")  # rather than a kill, so that QEMU puts the terminal back as it was
        # Closed, the console takes whatever the board still writes, which no longer holds QEMU's end up.
        self._console.close()
        try:
            self._qemu.communicate(timeout=QEMU_SECONDS)
        except subprocess.TimeoutExpired:
            self._qemu.kill()
            self._qemu.communicate()
        self._monitor.close()
        shutil.rmtree(self._folder, ignore_errors=True)

    def _listen(self, seconds, monitor=False):
        """Waits up to `seconds` for output, and keeps the whole lines that came in. With `monitor` it stops early
        when the monitor has something to read, and returns whether it has."""
        sources = [*self._lines, self._monitor] if monitor else list(self._lines)
        ready = select.select(sources, [], [], max(seconds, 0))[0]
        for source, kind in self._lines.items():  # the program's first, since the console tells of its end
            if source not in ready:
                continue
            data = os.read(source, 1 << 16)
            if not data:
                raise GuestLost("QEMU ended")
            *whole, self._unfinished[source] = (self._unfinished[source] + data).split(b"\n")
            self._heard.extend((kind, line.decode(errors="replace").rstrip("\r")) for line in whole)
        return self._monitor in ready

    def _ask(self, command, **arguments):
        """Has QEMU's monitor run a command, and returns once QEMU has."""
        deadline = time.monotonic() + QEMU_SECONDS
        try:
            self._monitor.sendall(json.dumps({"execute": command, "arguments": arguments}).encode())
            while True:
                while b"\n" not in self._replies:
                    if time.monotonic() > deadline:
                        self._qemu.kill()
                        raise GuestLost(f"QEMU did not answer {command} in {QEMU_SECONDS} s, and was killed")
                    if self._listen(deadline - time.monotonic(), monitor=True):
                        data = self._monitor.recv(1 << 16)
                        if not data:
                            raise GuestLost("QEMU ended")
                        self._replies += data
                line, _, self._replies = self._replies.partition(b"\n")
                reply = json.loads(line)  # the greeting, events or the reply
                if "error" in reply:
                    raise GuestLost(f"QEMU refused {command}: {reply['error']['desc']}")
                if "return" in reply:
                    return
        except ConnectionError:
            raise GuestLost("QEMU ended") from None

    def _processor_seconds(self):
        fields = Path(f"/proc/{self._qemu.pid}/stat").read_text().rpartition(")")[2].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def restart_timeout(self):
        """Returns the processor time used since the last call."""
        before = self._since[0]
        self._since = (self._processor_seconds(), time.monotonic())
        return self._since[0] - before

    def _check_timeout(self):
        used, waited = self._processor_seconds() - self._since[0], time.monotonic() - self._since[1]
        if self._timeout and max(used, waited / WALL_SECONDS_PER_PROCESSOR_SECOND) > self._timeout:
            raise GuestHung(f"the board hung: no progress in {waited:.0f} s, with {used:.0f} s of processor time")

    def lines(self):
        """Yields (Line, text) for as long as the board lives, and then raises GuestLost."""
        while True:
            if not self._heard:
                self._listen(1)
            while self._heard:
                line, text = self._heard.popleft()
                yield line, text
                if line is Line.CONSOLE and "---[ end Kernel panic" in text:
                    raise GuestLost("the kernel panicked")
            self._check_timeout()

    def unread_lines(self):
        """Takes the whole lines that lines() has not yielded, such as those that came in while QEMU was asked for
        the board's state."""
        unread = list(self._heard)
        self._heard.clear()
        return unread

    def unfinished_line(self):
        """What the program wrote after its last newline."""
        return self._unfinished[self._qemu.stdout.fileno()].decode(errors="replace")

    def log_tasks(self):
        """Has the kernel log every task's stack, if it still takes interrupts."""
        self._ask("chardev-send-break", id="console")
        self._console.send(b"t")
        # The dump is over when the log stops growing.
        before = None
        for _ in range(20):
            second = time.monotonic() + 1
            while time.monotonic() < second:
                self._listen(second - time.monotonic())
            now = self.kernel_log()[-1:]
            if now == before:
                return
            before = now

    def kernel_log(self):
        # By physical address: a processor stopped in user mode translates none of the kernel's.
        def read_memory(address, size):
            self._ask("pmemsave", val=self._image.physical(address), size=size, filename=str(self._folder / "memory"))
            return (self._folder / "memory").read_bytes()

        self._ask("stop")
        log = read_kernel_log(self._image.symbols, read_memory)
        self._ask("cont")
        return log
