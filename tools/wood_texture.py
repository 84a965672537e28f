#!/usr/bin/env python3
"""Writes the tile-top wood texture: a 360 x 300 RGB PNG of light wood grain.

Deterministic: the same script always writes the same bytes (its own hash noise, no random
module, fixed zlib level), so the committed PNG can be regenerated and compared.

    tools/wood_texture.py assets/textures/wood.png
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 360, 300


def lattice(ix, iy, seed):
    """A repeatable pseudo-random value in [0, 1) for one lattice point."""
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(1 << 24)


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = lattice(ix, iy, seed), lattice(ix + 1, iy, seed)
    c, d = lattice(ix, iy + 1, seed), lattice(ix + 1, iy + 1, seed)
    top = a + (b - a) * sx
    bottom = c + (d - c) * sx
    return top + (bottom - top) * sy


def fractal(x, y, seed, octaves=4):
    total, amplitude, scale = 0.0, 0.5, 1.0
    for octave in range(octaves):
        total += amplitude * value_noise(x * scale, y * scale, seed + octave)
        amplitude *= 0.5
        scale *= 2.0
    return total


def pixel(x, y):
    # Grain runs along x: rings are distances from a far-off log centre, warped by noise.
    warp = fractal(x / 90.0, y / 40.0, 11) * 6.0
    ring = (y + 0.35 * x + warp * 9.0) / 11.0
    grain = 0.5 + 0.5 * math.sin(ring * math.pi * 2.0)
    grain = grain ** 3
    fibre = fractal(x / 6.0, y / 90.0, 29, 3)
    light = 0.78 + 0.12 * fibre - 0.22 * grain
    base = (0.86, 0.68, 0.46)
    return tuple(max(0, min(255, int(round(255 * c * light)))) for c in base)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: wood_texture.py OUTPUT.png")
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)  # filter type: none
        for x in range(WIDTH):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
           png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
