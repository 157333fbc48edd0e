"""Runs the benchmarks, and makes one table of the rows that they print."""

from .guest import Clock
from .suite import Suite

ROW = "row|"
HEADING = ("operation", "measured", "", "against", "which takes", "ratio", "at most", "")
ALIGNMENT = "<><<>>><"


class Bench(Suite):
    def __init__(self, *arguments):
        super().__init__(*arguments)
        self._rows = []

    def record(self, name, result, output, seconds=None):
        """A benchmark that fails counts as a missed figure, whatever rows it gave."""
        self._rows += [line.split("|")[1:] for line in output if line.startswith(ROW)]
        if result == "FAILED":
            self._rows.append([name, "", "failed", "", "", "", "", "MISSED"])
        super().record(name, result, [line for line in output if not line.startswith(ROW)], seconds)

    def measure(self, pattern):
        """Returns whether every figure was met."""
        ran = self.run(pattern, 1, Clock.COUNTING)
        table = [HEADING, *sorted(self._rows, key=lambda row: row[0])]
        widths = [max(map(len, column)) for column in zip(*table)]
        print()
        for row in table:
            print("  ".join(f"{cell:{side}{width}}" for cell, side, width in zip(row, ALIGNMENT, widths)).rstrip())

        verdicts = [row[-1] for row in self._rows if row[-1]]
        met = verdicts.count("met")
        print(f"\n{met} of {len(verdicts)} figures met")
        return ran and met == len(verdicts)
