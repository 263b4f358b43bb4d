#!/usr/bin/env python3
"""Writes the seed corpora of the picture reader fuzz targets (bmp_reader, pnm_reader,
eps_reader, tiff_reader, png_reader, gif_reader, pcd_reader, content_sniffing) into
corpus/<name>/. Standard library only; run from any folder:
    python3 tests/fuzz/make_picture_corpora.py
Each seed is small and valid (or deliberately damaged where noted), so the fuzzer starts
from every branch of the readers: every depth and compression of BMP, every netpbm kind,
EPS with and without a TIFF preview, the TIFF, PNG and GIF layouts the libraries take
different paths for, and a full-size Photo CD pack. Inputs that once broke a reader are
written too, named after what they caught."""
import os
import struct
import zlib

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


def tiff(width, height, pixels, bits=8, samples=3, photometric=2, compression=1, extra=()):
    """A one-strip little-endian TIFF; `extra` adds (tag, type, count, value or bytes) entries.
    SHORT values with a count of 1 sit in the entry; longer values follow the pixels."""
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits), (259, 3, 1, compression),
               (262, 3, 1, photometric), (273, 4, 1, 0), (277, 3, 1, samples), (278, 4, 1, height),
               (279, 4, 1, len(pixels))] + list(extra)
    entries.sort()
    data_offset = 8 + 2 + 12 * len(entries) + 4
    tail = b""
    directory = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_offset
        if isinstance(value, bytes):
            directory += struct.pack("<HHII", tag, kind, count, data_offset + len(pixels) + len(tail))
            tail += value
        elif kind == 3:
            directory += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            directory += struct.pack("<HHII", tag, kind, count, value)
    return b"II*\x00" + struct.pack("<I", 8) + directory + struct.pack("<I", 0) + pixels + tail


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


def packbits(data):
    out = bytearray()
    for start in range(0, len(data), 128):
        chunk = data[start:start + 128]
        out += bytes((len(chunk) - 1,)) + chunk
    return bytes(out)


def tiff_seeds():
    rgb = bytes((x * 40 + y * 9 + c * 70) % 256 for y in range(3) for x in range(4) for c in range(3))
    grey = bytes((x * 50 + y * 30) % 256 for y in range(3) for x in range(4))
    write("tiff_reader", "rgb_strip.tif", tiff(4, 3, rgb))
    write("tiff_reader", "grey_strip.tif", tiff(4, 3, grey, samples=1, photometric=1))
    write("tiff_reader", "rgb_packbits.tif", tiff(4, 3, packbits(rgb), compression=32773))
    write("tiff_reader", "rgb_bottom_up.tif", tiff(4, 3, rgb, extra=[(274, 3, 1, 4)]))
    write("tiff_reader", "rgba_unassociated.tif", tiff(2, 2, bytes(range(16)), samples=4, extra=[(338, 3, 1, 2)]))
    colour_map = b"".join(struct.pack("<H", (i * 4099 * (channel + 1)) % 65536) for channel in range(3)
                          for i in range(16))
    write("tiff_reader", "palette4.tif",
          tiff(4, 2, bytes([0x01, 0x23, 0x45, 0x67]), bits=4, samples=1, photometric=3,
               extra=[(320, 3, 48, colour_map)]))
    write("tiff_reader", "rgb16.tif", tiff(2, 1, bytes(range(12)), bits=16, extra=[]))
    write("tiff_reader", "cmyk.tif", tiff(2, 1, bytes([0, 0, 0, 0, 255, 0, 128, 10]), samples=4, photometric=5))
    write("tiff_reader", "bilevel.tif", tiff(9, 2, bytes([0xA5, 0x80, 0x3C, 0x00]), bits=1, samples=1,
                                             photometric=0))
    write("tiff_reader", "strip_cut.tif", tiff(4, 3, rgb)[:-10])


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, depth, colour, rows, extra=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


def png_seeds():
    write("png_reader", "rgb8.png", png(3, 2, 8, 2, [bytes(range(9)), bytes(range(9, 18))]))
    write("png_reader", "grey1.png", png(10, 2, 1, 0, [b"\xA5\x40", b"\x0F\xC0"]))
    palette = png_chunk(b"PLTE", bytes(range(12))) + png_chunk(b"tRNS", b"\x00\x80")
    write("png_reader", "palette2_trns.png", png(4, 2, 2, 3, [b"\x1B", b"\xE4"], palette))
    write("png_reader", "rgba16.png", png(1, 2, 16, 6, [bytes(range(8)), bytes(range(8, 16))]))
    write("png_reader", "grey_alpha8.png", png(2, 1, 8, 4, [b"\x10\x80\xF0\x40"]))
    # Adam7 of a 2 x 2 picture: pass 1 holds (0, 0), pass 6 (1, 0), pass 7 the second row.
    write("png_reader", "interlaced.png", png(2, 2, 8, 0, [b"\x11", b"\x22", b"\x33\x44"], interlace=1))
    write("png_reader", "cut_idat.png", png(3, 2, 8, 2, [bytes(range(9)), bytes(range(9, 18))])[:-20])


def gif_lzw(indices, depth):
    """Codes of width depth + 1 with a clear code before the table would grow: valid LZW
    without any compression."""
    clear, end = 1 << depth, (1 << depth) + 1
    width = depth + 1
    codes = []
    for start in range(0, len(indices), (1 << depth) - 2):
        codes.append(clear)
        codes += indices[start:start + (1 << depth) - 2]
    codes.append(end)
    bits = 0
    count = 0
    out = bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = b"".join(bytes((len(out[i:i + 255]),)) + out[i:i + 255] for i in range(0, len(out), 255))
    return bytes((depth,)) + blocks + b"\0"


def gif(screen, frame, indices, depth=2, interlaced=False, transparent=None, local=False):
    colours = b"".join(bytes((i * 60 % 256, i * 90 % 256, i * 30 % 256)) for i in range(1 << depth))
    flags = 0x80 | (depth - 1) << 4 | (depth - 1)
    out = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0 if local else flags, 0, 0)
    if not local:
        out += colours
    if transparent is not None:
        out += b"\x21\xF9\x04\x01\x00\x00" + bytes((transparent,)) + b"\x00"
    left, top, width, height = frame
    image_flags = (0x40 if interlaced else 0) | ((0x80 | (depth - 1)) if local else 0)
    out += b"\x2C" + struct.pack("<HHHHB", left, top, width, height, image_flags)
    if local:
        out += colours
    return out + gif_lzw(indices, depth) + b"\x3B"


def gif_seeds():
    pixels = [(x + y) % 4 for y in range(3) for x in range(5)]
    write("gif_reader", "plain.gif", gif((5, 3), (0, 0, 5, 3), pixels))
    write("gif_reader", "frame_inside_screen.gif", gif((8, 6), (2, 1, 5, 3), pixels, transparent=3))
    write("gif_reader", "interlaced.gif", gif((2, 9), (0, 0, 2, 9), [y % 4 for y in range(9) for _ in range(2)],
                                              interlaced=True))
    write("gif_reader", "local_palette_8bit.gif", gif((4, 1), (0, 0, 4, 1), [0, 17, 200, 255], depth=8, local=True))
    write("gif_reader", "cut_frame.gif", gif((5, 3), (0, 0, 5, 3), pixels)[:-6])


def pcd_seeds():
    # A full pack: header sectors, then the Base picture (768 x 512) at byte 0x30000 as groups of
    # two luma rows and two half-width chroma rows. Smooth ramps keep the file compressible.
    pack = bytearray(0x30000)
    pack[0x800:0x807] = b"PCD_IPI"
    for group in range(256):
        luma = bytes((x // 3 + group) % 256 for x in range(768))
        pack += luma + luma + bytes((96 + x // 6) % 256 for x in range(384)) + bytes((200 - group // 2,) * 384)
    write("pcd_reader", "full_base.pcd", bytes(pack))


def sniffing_seeds():
    """One small file of every format recognised by content, taken from the other corpora."""
    picks = {"bmp_reader": "pal8.bmp", "jpeg_decoder": "greyscale.jpg", "png_reader": "palette2_trns.png",
             "gif_reader": "plain.gif", "tiff_reader": "rgb_strip.tif", "eps_reader": "tiff_preview.eps",
             "psd_reader": "psd_rgb_rle.psd", "psp_reader": "psp5_rle.psp", "pcd_reader": "full_base.pcd",
             "sgi_reader": "sgi_rgb_rle.sgi", "autodesk_reader": "animator.cel", "pcx_reader": "pcx_palette.pcx",
             "pnm_reader": "p6.ppm", "rla_reader": "rla_rgb.rla", "targa_reader": "tga_rgb_rle.tga"}
    for target, name in picks.items():
        with open(os.path.join(HERE, "corpus", target, name), "rb") as source:
            data = source.read()
        if target == "pcd_reader":
            data = data[:4096]  # the content test looks at the first 4096 bytes only
        write("content_sniffing", name, data)


def found_seeds():
    """Inputs the fuzzers found: headers of a few bytes that claimed a picture near the pixel
    limit (each reader allocated it before finding the data missing) and a TIFF sample layout
    whose bit count overflowed, reached through an EPS preview."""
    write("tiff_reader", "found_tall_claim.tif", tiff(4, 50331648, bytes(40), samples=1, photometric=1))
    write("bmp_reader", "found_rle8_huge_claim.bmp", bmp(16384, 16384, 8, 1, GREYS, bytes([255, 7, 0, 0, 0, 1])))
    overflow = tiff(2, 2, bytes(64), bits=65535, samples=65535)
    write("eps_reader", "found_sample_layout_overflow.eps", eps(b"", overflow))
    with open(os.path.join(HERE, "corpus", "psp_reader", "psp5_rle.psp"), "rb") as source:
        psp = bytearray(source.read())
    psp[50:58] = struct.pack("<ii", 16384, 16384)  # the canvas size in the attributes block
    write("psp_reader", "found_huge_canvas.psp", bytes(psp))


if __name__ == "__main__":
    bmp_seeds()
    pnm_seeds()
    eps_seeds()
    tiff_seeds()
    png_seeds()
    gif_seeds()
    pcd_seeds()
    sniffing_seeds()
    found_seeds()
