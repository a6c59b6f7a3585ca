"""Writers of the binary files the content tools produce: uncompressed
32-bit DDS textures, M3D meshes and 16-bit PCM WAV sounds (the forms that
docs/formats.md describes)."""
import struct


def write_dds(path, width, height, pixels):
    """pixels: rows top first of (r, g, b, a) tuples, 0..255."""
    header = struct.pack("<4sIIIIIII44s", b"DDS ", 124, 0x1007 | 0x8, height, width, width * 4, 0, 1, b"\0" * 44)
    pf = struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    data = bytearray()
    for row in pixels:
        assert len(row) == width
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    assert len(pixels) == height
    with open(path, "wb") as f:
        f.write(header + pf + caps + bytes(data))


def write_m3d(path, positions, normals, uvs, indices):
    """Version 2.0, three streams (position, normal, texture coordinates 0)
    and 16-bit indices."""
    count = len(positions)
    assert count == len(normals) == len(uvs) and count <= 65536
    assert all(0 <= i < count for i in indices) and len(indices) % 3 == 0
    out = bytearray(b".m3d")
    out += struct.pack("<BBH", 2, 0, 0)
    out += struct.pack("<iii", 3, count, len(indices))
    out += struct.pack("<I", 2)
    out += struct.pack("<%dH" % len(indices), *indices)
    for kind, size, values in ((0, 12, positions), (1, 12, normals), (5, 8, uvs)):
        out += struct.pack("<II", kind, size)
        for v in values:
            out += struct.pack("<%df" % len(v), *v)
    with open(path, "wb") as f:
        f.write(bytes(out))


def write_wav(path, rate, samples):
    """Mono 16-bit PCM; samples are floats in -1..1 (clipped)."""
    data = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * 32767))
        data += struct.pack("<h", v)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def write_bmp(path, width, height, pixels):
    """24-bit uncompressed BMP; pixels: rows top first of (r, g, b) tuples,
    0..255 (stored bottom row first, each row padded to four bytes)."""
    assert len(pixels) == height and all(len(row) == width for row in pixels)
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + bytes(data))
