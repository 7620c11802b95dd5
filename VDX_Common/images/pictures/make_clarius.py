#!/usr/bin/env python3
"""Draws the picture the Clarius driver shows until the first frame arrives:
a wireless probe (no cable) over its dark imaging field, 640 x 480 pixels.
Run it from this folder to regenerate clarius.png; the PNG is committed.
"""
from graypng import write_gray_png

W, H = 640, 480


def shade(x, y):
    # probe body, wider than a wired head, with its status light
    if 290 <= x < 350 and 20 <= y < 30:
        return 0xD0
    if 250 <= x < 390 and 30 <= y < 110:
        return 0x9A
    # the imaged field below the probe's face
    if 220 <= x < 420 and 120 <= y < 460:
        border = x < 224 or x >= 416 or y < 124 or y >= 456
        if border:
            return 0x55
        return 0x1C if (y // 12) % 2 else 0x16
    return 0x00


write_gray_png("clarius.png", W, H, shade)
