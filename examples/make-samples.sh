#!/usr/bin/env bash
# Makes the sample pictures of examples/samples/: photo-like 240 × 180 scenes (gradients,
# shapes and grain) as a JPEG with EXIF data and a comment, a PNG, a TIFF and a Windows bitmap.
# Needs python3-pil (the system Python, /usr/bin/python3). The outputs are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p samples
/usr/bin/python3 - <<'PY'
import random
from PIL import Image, ImageDraw, ImageFilter

def scene(seed, width=240, height=180):
    random.seed(seed)
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            sky = y < height * 0.55
            base = (90 + y // 3, 140 + y // 4, 230 - y // 3) if sky else (60 + x // 8, 120 - y // 8, 40 + x // 12)
            grain = random.randint(-6, 6)
            pixels[x, y] = tuple(max(0, min(255, c + grain)) for c in base)
    draw = ImageDraw.Draw(image)
    for _ in range(6):
        x, y, r = random.randint(0, width), random.randint(0, height), random.randint(8, 40)
        colour = tuple(random.randint(0, 255) for _ in range(3))
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    return image.filter(ImageFilter.GaussianBlur(0.8))

exif = Image.Exif()
exif[0x010F] = "Quorvane Sample Camera"   # Make
exif[0x0110] = "QS-1"                     # Model
exif[0x0132] = "2024:05:01 12:00:00"      # DateTime
scene(1).save("samples/harbour.jpg", quality=95, exif=exif.tobytes(), comment=b"Sample harbour scene")
scene(2).save("samples/meadow.png")
scene(3).save("samples/orchard.tif", compression="tiff_lzw")
scene(4).save("samples/hills.bmp")
PY
ls -l samples
