"""The files that the board boots from: kernel, device tree and root file system."""

import os
import stat
import struct
import subprocess
import zlib
from pathlib import Path

BOARD = Path(__file__).resolve().parents[2] / "tests/rig/board"
RAM_START = 0x80000000


def cpio_entry(name, mode, data=b"", device=(0, 0)):
    """One member of an archive in the "newc" format."""
    name = name.encode() + b"\0"
    fields = (0, mode, 0, 0, 1, 0, len(data), 0, 0, *device, len(name), 0)
    head = b"070701" + b"".join(b"%08x" % field for field in fields) + name
    return head + bytes(-len(head) % 4) + data + bytes(-len(data) % 4)


def cpio_file(name, data):
    return cpio_entry(name, stat.S_IFREG | 0o755, data)


def modules_of(tree):
    """The modules that the last build in a kernel or module tree made."""
    lines = (tree / "modules.order").read_text().split()
    return [tree / Path(line.removeprefix("kernel/")).with_suffix(".ko") for line in lines]


class Image:
    """A copy, in `folder`, of all that a run needs, so that a build that starts meanwhile does not disturb it."""

    def __init__(self, folder, kernel_tree, module_tree, program):
        self.folder = folder
        self.symbols = {}
        for line in (kernel_tree / "System.map").read_text().splitlines():
            address, _, name = line.split()
            self.symbols[name] = int(address, 16)

        # The kernel goes as far into RAM as _text lies past the start of the kernel's mapping, which is 16 MiB aligned.
        self._text_in_ram = RAM_START + (self.symbols["_text"] & 0xFFFFFF)
        self.kernel = folder / "kernel"
        self.kernel.write_bytes(self._with_boot_header((kernel_tree / "arch/arm/boot/Image").read_bytes()))

        self.device_tree = folder / "board.dtb"
        subprocess.run(["dtc", "-q", "-o", self.device_tree, BOARD / "board.dts"], check=True)

        self.program = folder / program.name
        self.program.write_bytes(program.read_bytes())
        self.program.chmod(0o755)

        files = {
            "init": BOARD / "init",
            "etc/greeting": BOARD / "greeting",
            "bin/busybox": Path(os.environ["ZEL_CACHE"]) / "busybox",
            f"bin/{program.name}": program,
        }
        files.update({f"lib/modules/{path.name}": path for path in modules_of(kernel_tree) + modules_of(module_tree)})
        self._root = b"".join(
            [cpio_entry(name, stat.S_IFDIR | 0o755) for name in ("bin", "dev", "etc", "lib", "lib/modules")]
            + [cpio_entry("dev/console", stat.S_IFCHR | 0o600, device=(5, 1))]
            + [cpio_file(name, path.read_bytes()) for name, path in files.items()]
        )

    def _with_boot_header(self, kernel):
        """A U-Boot header tells QEMU where an uncompressed kernel belongs, which spares each boot the unpacking."""
        magic, linux, arm, kernel_type, uncompressed = 0x27051956, 5, 2, 2, 0
        words = (magic, 0, 0, len(kernel), self._text_in_ram, self._text_in_ram, zlib.crc32(kernel))
        return struct.pack(">7I4B32x", *words, linux, arm, kernel_type, uncompressed) + kernel

    def physical(self, address):
        """Where an address in the kernel's image lies in RAM."""
        return self._text_in_ram + address - self.symbols["_text"]

    def write_root(self, path, files):
        """Writes the root file system, with further files given as {name: text}."""
        with open(path, "wb") as archive:
            archive.write(self._root)
            for name, text in files.items():
                archive.write(cpio_file(name, text.encode()))
            archive.write(cpio_entry("TRAILER!!!", 0))
