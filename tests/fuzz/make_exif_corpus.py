#!/usr/bin/env python3
"""Writes the seed corpus of the exif_markers fuzz target: EXIF APP1 payloads ("Exif\\0\\0" and
a TIFF structure) in both byte orders, with and without an Exif sub-directory, a maker note and
a thumbnail, and a few broken ones (cut short, a directory pointing at itself, absurd counts
and offsets). Run from the repository top: python3 tests/fuzz/make_exif_corpus.py"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "exif_markers")

SHORT, LONG, RATIONAL, UNDEFINED, ASCII = 3, 4, 5, 7, 2
SIZES = {SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1, ASCII: 1}


def tiff(order, ifd0, exif=None, ifd1=None, thumbnail=b""):
    """Lays out IFD0 (+ Exif sub-IFD, + IFD1 with a thumbnail) with values after each directory."""
    e = "<" if order == "II" else ">"
    out = bytearray(order.encode() + struct.pack(e + "HI", 42, 8))

    def directory(entries, extra_pointer_tag=None, next_offset=0):
        start = len(out)
        count = len(entries) + (1 if extra_pointer_tag else 0)
        data_start = start + 2 + 12 * count + 4
        body, values = bytearray(struct.pack(e + "H", count)), bytearray()
        pointer_slot = None
        all_entries = sorted(entries + ([(extra_pointer_tag, LONG, [0])] if extra_pointer_tag else []))
        for tag, kind, value in all_entries:
            if kind in (ASCII, UNDEFINED):
                raw, count_ = bytes(value), len(value)
            elif kind == RATIONAL:
                raw, count_ = b"".join(struct.pack(e + "II", *v) for v in value), len(value)
            else:
                raw, count_ = b"".join(struct.pack(e + ("H" if kind == SHORT else "I"), v) for v in value), len(value)
            entry = struct.pack(e + "HHI", tag, kind, count_)
            if tag == extra_pointer_tag:
                pointer_slot = start + len(body) + 8
            if len(raw) <= 4:
                body += entry + raw.ljust(4, b"\0")
            else:
                body += entry + struct.pack(e + "I", data_start + len(values))
                values += raw + (b"\0" if len(raw) % 2 else b"")
        body += struct.pack(e + "I", next_offset)
        out.extend(body)
        out.extend(values)
        return start, pointer_slot

    ifd0_start, exif_slot = directory(ifd0, 0x8769 if exif is not None else None)
    next_slot = ifd0_start + 2 + 12 * (len(ifd0) + (1 if exif is not None else 0))
    if exif is not None:
        exif_start, _ = directory(exif)
        struct.pack_into(e + "I", out, exif_slot, exif_start)
    if ifd1 is not None:
        thumb_offset = len(out) + 2 + 12 * (len(ifd1) + 2) + 4 + 64
        ifd1_start, _ = directory(ifd1 + [(0x0201, LONG, [thumb_offset]), (0x0202, LONG, [len(thumbnail)])])
        struct.pack_into(e + "I", out, next_slot, ifd1_start)
        out.extend(b"\0" * (thumb_offset - len(out)))
        out.extend(thumbnail)
    return b"Exif\0\0" + bytes(out)


def camera(order, orientation):
    ifd0 = [(0x010F, ASCII, b"Quorvane\0"), (0x0110, ASCII, b"QT-1\0"), (0x0112, SHORT, [orientation]),
            (0x011A, RATIONAL, [(300, 1)]), (0x011B, RATIONAL, [(300, 1)]), (0x0128, SHORT, [2])]
    exif = [(0x829A, RATIONAL, [(1, 250)]), (0xA002, LONG, [4000]), (0xA003, SHORT, [3000]),
            (0x927C, UNDEFINED, bytes(range(200)))]
    thumbnail = b"\xff\xd8\xff\xdb" + bytes(60) + b"\xff\xd9"
    return tiff(order, ifd0, exif, [(0x0103, SHORT, [6])], thumbnail)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    for order in ("II", "MM"):
        seeds[f"camera_{order}_6"] = camera(order, 6)
        seeds[f"camera_{order}_3"] = camera(order, 3)
        seeds[f"plain_{order}"] = tiff(order, [(0x0112, SHORT, [1]), (0x011A, RATIONAL, [(72, 1)])])
    full = seeds["camera_II_6"]
    seeds["cut_header"] = full[:14]
    seeds["cut_directory"] = full[:40]
    seeds["cut_values"] = full[:len(full) // 2]
    looping = bytearray(tiff("II", [(0x0112, SHORT, [8])], [(0xA002, LONG, [10]), (0xA003, LONG, [10])]))
    # The Exif pointer aims at IFD0 itself.
    pointer = looping.find(struct.pack("<HHI", 0x8769, LONG, 1))
    struct.pack_into("<I", looping, pointer + 8, 8)
    seeds["self_pointer"] = bytes(looping)
    absurd = bytearray(full)
    struct.pack_into("<H", absurd, 6 + 8, 0xFFFF)  # directory entry count
    seeds["absurd_count"] = bytes(absurd)
    far = bytearray(full)
    struct.pack_into("<I", far, 6 + 4, 0x7FFFFFF0)  # first directory beyond the data
    seeds["far_offset"] = bytes(far)
    seeds["not_exif"] = b"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"
    seeds["lower_case_name"] = b"exif\0\0" + full[6:]
    for name, payload in seeds.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(payload)


if __name__ == "__main__":
    main()
