#!/usr/bin/env python3
"""Draws the picture the Interson driver shows until its first scan: a
USB probe head with its cable over the dark imaging field, 512 x 512 pixels.
Run it from this folder to regenerate interson.png; the PNG is committed.
"""
from graypng import write_gray_png

W, H = 512, 512


def shade(x, y):
    # the cable leaving the head upwards
    if 248 <= x < 264 and 0 <= y < 30:
        return 0x70
    # the probe head, narrower than the field it images
    if 196 <= x < 316 and 30 <= y < 96:
        return 0xA8 if y >= 40 else 0x88
    # the imaged field below the probe's face
    if 160 <= x < 352 and 104 <= y < 492:
        border = x < 164 or x >= 348 or y < 108 or y >= 488
        if border:
            return 0x55
        return 0x1C if (x // 12) % 2 else 0x16
    return 0x00


write_gray_png("interson.png", W, H, shade)
