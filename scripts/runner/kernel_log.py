"""Reads the kernel's log out of the board's memory, which works however dead the kernel is."""

import struct

LOG_SIZE = 1 << 20  # CONFIG_LOG_BUF_SHIFT in common.config


def records_since_5_10(read):
    """The text is in one ring, and two arrays say where each record lies and when it was made."""
    count = LOG_SIZE // 32
    text = read("__log_buf", LOG_SIZE)
    places = struct.iter_unpack("<III", read("_printk_rb_static_descs", count * 12))
    details = struct.iter_unpack("<QQH70x", read("_printk_rb_static_infos", count * 88))
    records = []
    for (state, begin, end), (sequence, time, length) in zip(places, details):
        if state >> 30 in (1, 2):  # committed or finalised
            wrapped = begin // LOG_SIZE != end // LOG_SIZE
            start = (0 if wrapped else begin % LOG_SIZE) + 4
            records.append((sequence, time, text[start : start + length]))
    return [record[1:] for record in sorted(records)]


def records_before_5_10(read):
    """Each record has a header with its size. An empty header sends the reader back to the ring's start."""
    ring = read("__log_buf", LOG_SIZE)
    at, first, following = (
        int.from_bytes(read(name, 4), "little") for name in ("log_first_idx", "log_first_seq", "log_next_seq")
    )
    records = []
    for _ in range(first, following):
        if ring[at + 8 : at + 10] == bytes(2):
            at = 0
        time, size, length = struct.unpack_from("<QHH", ring, at)
        records.append((time, ring[at + 16 : at + 16 + length]))
        at += size
    return records


def read_kernel_log(symbols, read_memory):
    """The log's lines, as dmesg shows them."""
    parse = records_before_5_10 if "log_first_idx" in symbols else records_since_5_10
    records = parse(lambda name, size: read_memory(symbols[name], size))
    return [
        f"[{time / 1e9:12.6f}] {line}" for time, text in records for line in text.decode(errors="replace").splitlines()
    ]
