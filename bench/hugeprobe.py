#!/usr/bin/env python3
"""Motions with keys at the last frame a VMD can hold, for bench/hugeframes.sh.

  hugeprobe.py move IN.vmd OUT.vmd FRAME NAME...
      IN with the last key (the one of the highest frame) of each bone NAME (UTF-8)
      moved to FRAME; everything else as it stands.
  hugeprobe.py scale IN.vmd OUT.vmd FACTOR
      IN with the frame of every key of every section multiplied by FACTOR (an
      integer, negative for frames below 0); a product outside int32 stops it.
  hugeprobe.py spans OUT.vmd
      1,000 左腕 and 1,000 左腕捩 keys 100,000 frames apart (the last at 99,900,000),
      turning back and forth, with linear curves: a mix of 999 long spans.
  hugeprobe.py pairs OUT.vmd PAIRS SPAN
      Two keys (frames 0 and SPAN) on each of PAIRS arm/twist bone pairs (1-4: left
      arm, left elbow, right arm, right elbow), the arm turning 359 degrees, positions
      near 1e5 and strongly curved interpolation: a composite that swings far out and
      turns back hundreds of times in one span.
  hugeprobe.py longspan OUT.vmd K PAIRS [ANGLE]
      K-1 keys on frames 0..K-2 and one at 100,000 + 2,048*K on each of PAIRS pairs,
      turning ANGLE degrees (default 170) in the last span with extreme ease curves:
      as many keys as a long span may have before the mix counts them far apart.
  hugeprobe.py tracklimit OUT.vmd PAIRS
      1,000 keys 2,140 frames apart on each of PAIRS pairs, turning 0/170 degrees back
      and forth with extreme ease curves: at accuracy 0 a mix fills its track.
  hugeprobe.py probe OUT.vmd [FRAME]
      A motion with keys at frames 0 and FRAME (default 2147483647) on every bone the
      programs know by name, on two morphs, the camera, the light, the self-shadow
      and the show/IK section, the bones also at frame 999999 (the last frame the
      macro commands' ranges reach): the keys turned, moved and weighted so that
      every span has something to interpolate.
"""
import math
import struct
import sys

MAXFRAME = 2147483647
RANGEEND = 999999  # the last frame the macro commands' range words reach
HEADER = b"Vocaloid Motion Data 0002\0\0\0\0\0"
LINEAR = bytes([20, 20, 20, 20, 20, 20, 20, 20, 107, 107, 107, 107, 107, 107, 107, 107])

# The bones the separator addresses by role (arm chain, trunk, IK, fingers, legs).
BONES = (
    "頭 首 操作中心 全ての親 センター グルーブ 上半身 上半身2 上半身3 下半身 腰 "
    "左肩P 左肩 左腕 左腕捩 左ひじ 左手捩 左手首 右肩P 右肩 右腕 右腕捩 右ひじ 右手捩 右手首 "
    "左腕ＩＫ 右腕ＩＫ 左足ＩＫ 右足ＩＫ 左足IK親 右足IK親 "
    "左親指０ 左親指１ 左親指２ 左人指１ 左人指２ 左人指３ 左中指１ 左中指２ 左中指３ "
    "左薬指１ 左薬指２ 左薬指３ 左小指１ 左小指２ 左小指３ "
    "右親指０ 右親指１ 右親指２ 右人指１ 右人指２ 右人指３ 右中指１ 右中指２ 右中指３ "
    "右薬指１ 右薬指２ 右薬指３ 右小指１ 右小指２ 右小指３ "
    "左足 左ひざ 左足首 右足 右ひざ 右足首"
).split()


def sjis(name, width):
    b = name.encode("cp932")[:width]
    return b + b"\0" * (width - len(b))


def interp():
    # Row 0 with its first control points and second ones; rows 1-3 shifted copies.
    row = bytearray(LINEAR)
    rows = bytearray()
    for r in range(4):
        rows += row[r:] + bytes(r)
    return bytes(rows)


def bonerec(name, frame, pos, rot):
    return sjis(name, 15) + struct.pack("<i3f4f", frame, *pos, *rot) + interp()


def axisangle(axis, deg):
    n = math.sqrt(sum(a * a for a in axis))
    h = math.radians(deg) / 2
    return tuple(a / n * math.sin(h) for a in axis) + (math.cos(h),)


def probe(out, last):
    bones = []
    for k, name in enumerate(BONES):
        axis = (1.0 + k % 3, 0.5 * (k % 5) - 1.0, 0.7)
        bones.append(bonerec(name, 0, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0)))
        bones.append(bonerec(name, RANGEEND, (0.5, 1.0, 0.5), axisangle(axis[::-1], 40.0 + 5 * (k % 7))))
        bones.append(bonerec(name, last, (1.0 + k % 4, 2.0, -1.5), axisangle(axis, 70.0 + 7 * (k % 9))))
    data = bytearray(HEADER + sjis("hugeprobe", 20))
    data += struct.pack("<I", len(bones)) + b"".join(bones)
    morphs = [sjis(m, 15) + struct.pack("<if", f, w) for m in ("まばたき", "あ") for f, w in ((0, 0.0), (last, 1.0))]
    data += struct.pack("<I", len(morphs)) + b"".join(morphs)
    cams = [struct.pack("<i7f", f, d, 0, 10, 0, 0, r, 0) + bytes(LINEAR) * 1 + bytes(8) + struct.pack("<IB", 30, 0)
            for f, d, r in ((0, -45.0, 0.0), (last, -20.0, 1.0))]
    data += struct.pack("<I", len(cams)) + b"".join(cams)
    lights = [struct.pack("<i6f", f, c, c, c, -0.5, -1.0, 0.5) for f, c in ((0, 0.6), (last, 0.3))]
    data += struct.pack("<I", len(lights)) + b"".join(lights)
    shadows = [struct.pack("<iBf", f, 1, d) for f, d in ((0, 0.1), (last, 0.05))]
    data += struct.pack("<I", len(shadows)) + b"".join(shadows)
    showiks = [struct.pack("<iBi", f, 1, 1) + sjis("左足ＩＫ", 20) + bytes([on]) for f, on in ((0, 1), (last, 0))]
    data += struct.pack("<I", len(showiks)) + b"".join(showiks)
    with open(out, "wb") as f:
        f.write(data)


def move(src, out, frame, names):
    with open(src, "rb") as f:
        data = bytearray(f.read())
    (count,) = struct.unpack_from("<I", data, 50)
    wanted = {sjis(n, 15).rstrip(b"\0") for n in names}
    last = {}
    for i in range(count):
        at = 54 + 111 * i
        name = bytes(data[at:at + 15]).split(b"\0")[0]
        if name in wanted:
            (f,) = struct.unpack_from("<i", data, at + 15)
            if name not in last or f >= last[name][0]:
                last[name] = (f, at)
    missing = wanted - set(last)
    if missing:
        sys.exit("hugeprobe: no key of " + ", ".join(n.decode("cp932") for n in missing))
    for _, at in last.values():
        struct.pack_into("<i", data, at + 15, frame)
    with open(out, "wb") as f:
        f.write(data)


# The bytes after a section's count: (fixed size of an entry, or None for show/IK).
SECTIONS = ((111, 15), (23, 15), (61, 0), (28, 0), (9, 0), (None, 0))


def scale(src, out, factor):
    with open(src, "rb") as f:
        data = bytearray(f.read())
    at = 50
    for size, frameat in SECTIONS:
        if at + 4 > len(data):
            break
        (count,) = struct.unpack_from("<I", data, at)
        at += 4
        for _ in range(count):
            (f,) = struct.unpack_from("<i", data, at + frameat)
            g = f * factor
            if not -2**31 <= g < 2**31:
                sys.exit("hugeprobe: frame %d times %d leaves int32" % (f, factor))
            struct.pack_into("<i", data, at + frameat, g)
            if size is None:
                (iks,) = struct.unpack_from("<i", data, at + 5)
                at += 9 + 21 * iks
            else:
                at += size
    with open(out, "wb") as f:
        f.write(data)


def spans(out):
    la = (0.81974, -0.57273, 0.0)
    lin = bytes([20, 20, 0, 0, 20, 20, 20, 20, 107, 107, 107, 107, 107, 107, 107, 107] * 4)
    keys = []
    for i in range(1000):
        keys.append(("左腕", i * 100000, axisangle((0, 0, 1), 20 + 30 * math.sin(i))))
        keys.append(("左腕捩", i * 100000, axisangle(la, 60 * math.sin(i * 0.7))))
    data = bytearray(HEADER + sjis("test", 20) + struct.pack("<I", len(keys)))
    for n, f, r in keys:
        data += sjis(n, 15) + struct.pack("<i3f4f", f, 0, 0, 0, *r) + lin
    data += struct.pack("<5I", 0, 0, 0, 0, 0)
    with open(out, "wb") as f:
        f.write(data)


PAIRS = (("左腕", "左腕捩"), ("左ひじ", "左手捩"), ("右腕", "右腕捩"), ("右ひじ", "右手捩"))


def curves(rot, pos):
    """64 interpolation bytes: rot for the rotation curve, pos for x, y, z; each (x1, y1, x2, y2)."""
    row = bytearray(16)
    for ch in range(4):
        c = rot if ch == 3 else pos
        row[ch], row[4 + ch], row[8 + ch], row[12 + ch] = c
    return b"".join(bytes(row[r:]) + bytes(r) for r in range(4))


def pairkey(name, frame, pos, rot, rc, pc):
    return sjis(name, 15) + struct.pack("<i3f4f", frame, *pos, *rot) + curves(rc, pc)


def writekeys(out, recs, model):
    with open(out, "wb") as f:
        f.write(HEADER + sjis(model, 20) + struct.pack("<I", len(recs)) + b"".join(recs) + struct.pack("<4I", 0, 0, 0, 0))


def pairs(out, npairs, span):
    recs = []
    for arm, tw in PAIRS[:npairs]:
        for f, ph in ((0, 0), (span, 1)):
            recs.append(pairkey(arm, f, (100000.0 * ph, 10.0 * ph, 1000.0 * ph),
                                axisangle((-0.76698, -0.29101, -0.16961), 359 * ph), (127, 127, 127, 127),
                                (70, 110, 85, 124)))
            recs.append(pairkey(tw, f, (10.0 * ph, 100000.0 * ph, 10.0 * ph),
                                axisangle((-0.96367, -0.65585, -0.47953), 90 * ph), (20, 20, 107, 107),
                                (127, 127, 127, 0)))
    writekeys(out, recs, "hostile")


def longspan(out, k, npairs, angle):
    recs = []
    frames = list(range(k - 1)) + [100000 + 2048 * k]
    for arm, tw in PAIRS[:npairs]:
        for i, f in enumerate(frames):
            turned = i == k - 1
            recs.append(pairkey(arm, f, (0, 0, 0), axisangle((1, 0, 0), angle if turned else 0), (127, 0, 0, 127),
                                (20, 20, 107, 107)))
            recs.append(pairkey(tw, f, (0, 0, 0), axisangle((0.8, -0.57, 0), -angle if turned else 0),
                                (0, 127, 127, 0), (20, 20, 107, 107)))
    writekeys(out, recs, "hostile")


def tracklimit(out, npairs):
    recs = []
    for arm, tw in PAIRS[:npairs]:
        for i in range(1000):
            a = 170.0 if i % 2 else 0.0
            recs.append(pairkey(arm, i * 2140, (0, 0, 0), axisangle((1, 0, 0), a), (127, 0, 0, 127),
                                (20, 20, 107, 107)))
            recs.append(pairkey(tw, i * 2140, (0, 0, 0), axisangle((0.8, -0.57, 0), -a), (0, 127, 127, 0),
                                (20, 20, 107, 107)))
    writekeys(out, recs, "hostile")


def main(argv):
    if len(argv) >= 5 and argv[1] == "move":
        move(argv[2], argv[3], int(argv[4]), argv[5:])
    elif len(argv) == 5 and argv[1] == "scale":
        scale(argv[2], argv[3], int(argv[4]))
    elif len(argv) == 3 and argv[1] == "spans":
        spans(argv[2])
    elif len(argv) == 5 and argv[1] == "pairs":
        pairs(argv[2], int(argv[3]), int(argv[4]))
    elif len(argv) in (5, 6) and argv[1] == "longspan":
        longspan(argv[2], int(argv[3]), int(argv[4]), float(argv[5]) if len(argv) == 6 else 170.0)
    elif len(argv) == 4 and argv[1] == "tracklimit":
        tracklimit(argv[2], int(argv[3]))
    elif len(argv) in (3, 4) and argv[1] == "probe":
        probe(argv[2], int(argv[3]) if len(argv) == 4 else MAXFRAME)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
