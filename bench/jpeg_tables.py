#!/usr/bin/python3
"""Reads a baseline JPEG file's quantization tables and sampling factors: writes the tables
in natural order as a cjpeg -qtables file and prints the -sample and -qslots arguments."""
import sys

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34,
          27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44,
          51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]

data = open(sys.argv[1], "rb").read()
tables, sampling, selectors, pos = {}, [], [], 2
while pos + 4 <= len(data) and data[pos] == 0xFF:
    marker = data[pos + 1]
    length = int.from_bytes(data[pos + 2:pos + 4], "big")
    body = data[pos + 4:pos + 2 + length]
    if marker == 0xDB:
        at = 0
        while at < len(body):
            precision, slot = body[at] >> 4, body[at] & 15
            size = 128 if precision else 64
            raw = body[at + 1:at + 1 + size]
            values = [int.from_bytes(raw[2 * i:2 * i + 2], "big") for i in range(64)] if precision else list(raw)
            natural = [0] * 64
            for index, value in enumerate(values):
                natural[ZIGZAG[index]] = value
            tables[slot] = natural
            at += 1 + size
    elif marker in (0xC0, 0xC1, 0xC2):
        for component in range(body[5]):
            factors = body[6 + 3 * component + 1]
            sampling.append(f"{factors >> 4}x{factors & 15}")
            selectors.append(body[6 + 3 * component + 2])
    elif marker == 0xDA:
        break
    pos += 2 + length
with open(sys.argv[2], "w") as out:
    for slot in sorted(tables):
        for row in range(8):
            out.write(" ".join(str(v) for v in tables[slot][row * 8:row * 8 + 8]) + "\n")
        out.write("\n")
order = sorted(tables)
print(",".join(sampling), ",".join(str(order.index(slot)) for slot in selectors))
