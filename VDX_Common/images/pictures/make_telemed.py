#!/usr/bin/env python3
"""Draws the picture the Telemed driver shows until the first frame arrives:
a linear probe over its dark imaging field, grey on black, 512 x 512 pixels.
Run it from this folder to regenerate telemed.png; the PNG is committed.
"""
from graypng import write_gray_png

W = H = 512


def shade(x, y):
    # probe head
    if 206 <= x < 306 and 40 <= y < 120:
        return 0x9A
    # cable
    if 248 <= x < 264 and 0 <= y < 40:
        return 0x6E
    # the imaged field below the probe's face
    if 156 <= x < 356 and 130 <= y < 470:
        border = x < 160 or x >= 352 or y < 134 or y >= 466
        if border:
            return 0x55
        return 0x1C if (y // 12) % 2 else 0x16
    return 0x00


write_gray_png("telemed.png", W, H, shade)
