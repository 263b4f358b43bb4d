#!/usr/bin/env python3
"""Writes the seed corpora of the picture reader fuzz targets (bmp_reader, pnm_reader,
eps_reader) into corpus/<name>/. Standard library only; run from any folder:
    python3 tests/fuzz/make_picture_corpora.py
Each seed is small and valid (or deliberately damaged where noted), so the fuzzer starts
from every branch of the readers: every depth and compression of BMP, every netpbm kind,
EPS with and without a TIFF preview."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def bmp(width, height, bits, compression, palette, pixels, masks=(), header_size=40):
    if header_size == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
        colours = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in palette)
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                             len(palette), 0)
        colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    extra = b"".join(struct.pack("<I", mask) for mask in masks)
    offset = 14 + len(header) + len(extra) + len(colours)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + extra + colours + pixels


GREYS = [(i * 17, i * 17, i * 17) for i in range(16)]


def bmp_seeds():
    write("bmp_reader", "rgb24_3x2.bmp", bmp(3, 2, 24, 0, [], bytes(range(24))))
    write("bmp_reader", "rgb24_topdown.bmp", bmp(2, -2, 24, 0, [], bytes(range(16))))
    write("bmp_reader", "pal8.bmp", bmp(5, 2, 8, 0, GREYS, bytes([0, 1, 2, 3, 15, 0, 0, 0, 4, 5, 6, 7, 8, 0, 0, 0])))
    write("bmp_reader", "pal4.bmp", bmp(3, 2, 4, 0, GREYS, bytes([0x12, 0x30, 0, 0, 0xAB, 0xC0, 0, 0])))
    write("bmp_reader", "pal1.bmp", bmp(9, 1, 1, 0, [(0, 0, 0), (255, 255, 255)], bytes([0xA5, 0x80, 0, 0])))
    rle8 = bytes([2, 1, 5, 2, 0, 0, 0, 3, 3, 2, 1, 0, 0, 2, 0, 1, 1, 3, 0, 1])
    write("bmp_reader", "rle8_escapes.bmp", bmp(4, 3, 8, 1, GREYS, rle8))
    write("bmp_reader", "rle4.bmp", bmp(5, 1, 4, 2, GREYS, bytes([3, 0x12, 0, 3, 0x34, 0x50, 0, 1])))
    write("bmp_reader", "rle8_cut.bmp", bmp(4, 3, 8, 1, GREYS, rle8[:9]))
    write("bmp_reader", "rgb565.bmp", bmp(2, 1, 16, 3, [], bytes([0, 0xF8, 0x1F, 0]), (0xF800, 0x07E0, 0x001F)))
    write("bmp_reader", "rgb555.bmp", bmp(2, 1, 16, 0, [], bytes([0, 0x7C, 0x1F, 0])))
    write("bmp_reader", "xrgb32.bmp", bmp(1, 2, 32, 0, [], bytes(range(8))))
    write("bmp_reader", "rgbx32_fields.bmp", bmp(1, 1, 32, 3, [], bytes([1, 2, 3, 4]), (0xFF, 0xFF00, 0xFF0000)))
    write("bmp_reader", "core_pal8.bmp", bmp(2, 2, 8, 0, GREYS[:4], bytes([0, 1, 0, 0, 2, 3, 0, 0]), header_size=12))
    write("bmp_reader", "truncated.bmp", bmp(30, 30, 24, 0, [], bytes(40)))


def pnm_seeds():
    write("pnm_reader", "p1.pbm", b"P1\n# comment\n3 2\n010\n1 1 0\n")
    write("pnm_reader", "p2.pgm", b"P2 3 1 15\n0 7 15\n")
    write("pnm_reader", "p3.ppm", b"P3\n#c\n2 1\n255\n1 2 3 # x\n 4 5 6\n")
    write("pnm_reader", "p4.pbm", b"P4\n10 2\n\x80\x40\x01\xC0")
    write("pnm_reader", "p5.pgm", b"P5 2 2 255\n\x00\x40\x80\xFF")
    write("pnm_reader", "p5_16bit.pgm", b"P5 2 1 1000\n\x03\xE8\x01\xF4")
    write("pnm_reader", "p6.ppm", b"P6\n2 1\n#c\n255\n\x0A\x14\x1E\x28\x32\x3C")
    write("pnm_reader", "p6_16bit.ppm", b"P6 1 1 65535\n\xFF\xFF\x00\x00\x80\x00")
    write("pnm_reader", "p6_cut.ppm", b"P6 4 4 255\n\x00\x01\x02")


def tiff(width, height, pixels):
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 2), (273, 4, 0),
               (277, 3, 3), (278, 4, height), (279, 4, len(pixels))]
    data_offset = 8 + 2 + 12 * len(entries) + 4
    directory = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        value = data_offset if tag == 273 else value
        directory += struct.pack("<HHII", tag, kind, 1, value)
    return b"II*\x00" + struct.pack("<I", 8) + directory + struct.pack("<I", 0) + pixels


def eps(postscript, tiff_bytes, metafile=b""):
    offset = 30
    ps_offset, offset = (offset, offset + len(postscript)) if postscript else (0, offset)
    wmf_offset, offset = (offset, offset + len(metafile)) if metafile else (0, offset)
    tiff_offset = offset if tiff_bytes else 0
    header = b"\xC5\xD0\xD3\xC6" + struct.pack("<IIIIII", ps_offset, len(postscript), wmf_offset, len(metafile),
                                               tiff_offset, len(tiff_bytes)) + b"\xFF\xFF"
    return header + postscript + metafile + tiff_bytes


def eps_seeds():
    postscript = b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 2 2\nshowpage\n"
    preview = tiff(2, 2, bytes(range(12)))
    write("eps_reader", "tiff_preview.eps", eps(postscript, preview))
    write("eps_reader", "postscript_only.eps", eps(postscript, b""))
    write("eps_reader", "metafile_only.eps", eps(postscript, b"", b"\xD7\xCD\xC6\x9A" + bytes(20)))
    write("eps_reader", "preview_cut.eps", eps(postscript, preview)[:-5])


if __name__ == "__main__":
    bmp_seeds()
    pnm_seeds()
    eps_seeds()
