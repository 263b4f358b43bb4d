#!/usr/bin/env python3
"""Writes a photo-like test picture: coarse shading, mid-scale texture and sensor-like grain.

Usage: make_photo.py OUT WIDTH HEIGHT [GRAIN_SIGMA GRAIN_SHARE]
A .jpg is saved at quality 92, like a camera's file; other names are saved by their extension.
"""
import sys

from PIL import Image


def channel(width, height, grain_sigma, grain_share):
    coarse = Image.effect_noise((width // 64, height // 64), 90).resize((width, height), Image.BICUBIC)
    mid = Image.effect_noise((width // 8, height // 8), 40).resize((width, height), Image.BILINEAR)
    fine = Image.effect_noise((width, height), grain_sigma)
    return Image.blend(Image.blend(coarse, mid, 0.35), fine, grain_share)


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    grain_sigma = float(sys.argv[4]) if len(sys.argv) > 4 else 24
    grain_share = float(sys.argv[5]) if len(sys.argv) > 5 else 0.25
    picture = Image.merge("RGB", [channel(width, height, grain_sigma, grain_share) for _ in range(3)])
    if out.lower().endswith((".jpg", ".jpeg")):
        picture.save(out, quality=92)
    else:
        picture.save(out)


if __name__ == "__main__":
    main()
