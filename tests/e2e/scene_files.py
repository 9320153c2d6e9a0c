"""Scene files for the whole-program tests, written with struct alone; pictures and sounds come
from ImageMagick and sox. Nothing here uses the code under test.

A project is built item by item in file order; a package is a copy of the player with the
shifted marker, the file count and the sized entries appended, so header names can be crafted.
"""
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from package_tool import MARKER  # noqa: E402

TOOL_TIMEOUT = 60

# (amp, freq, speed, direction, horizontal, vertical, perspective, remainder, distortion,
#  enabled, mirror): the reader's standard layer, and a lively one for visible water.
QUIET_LAYER = (6, 17, 15, 1, 0, 1, 1, 360, 0, 0, 0)
WATER_LAYER = (12, 20, 40, 1, 1, 1, 1, 360, 0, 1, 0)


def _run(args):
    """The output of an outside tool; a failure raises."""
    return subprocess.run(args, check=True, capture_output=True, timeout=TOOL_TIMEOUT).stdout


def jpeg(width, height, draw=(), quality=95):
    """A JPEG of WIDTH x HEIGHT: black, then ImageMagick -draw commands as (colour, rect)."""
    args = ["convert", "-size", "%dx%d" % (width, height), "xc:black"]
    for colour, rect in draw:
        args += ["-fill", colour, "-draw", "rectangle %d,%d %d,%d" % rect]
    args += ["-quality", str(quality), "jpeg:-"]
    return _run(args)


QUADRANT_COLOURS = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0))


def quadrant_picture(width, height):
    """Red, lime, blue and yellow quadrants (top left, top right, bottom left, bottom right)."""
    hw, hh = width // 2, height // 2
    rects = ((0, 0, hw - 1, hh - 1), (hw, 0, width - 1, hh - 1),
             (0, hh, hw - 1, height - 1), (hw, hh, width - 1, height - 1))
    names = ("#FF0000", "#00FF00", "#0000FF", "#FFFF00")
    return jpeg(width, height, zip(names, rects))


def striped_picture(width, height, stripe=8):
    """Vertical and horizontal stripes: a texture in which any displacement shows."""
    args = ["convert", "-size", "%dx%d" % (width, height), "pattern:checkerboard",
            "-scale", "%dx%d" % (width * stripe // 8, height * stripe // 8),
            "-crop", "%dx%d+0+0" % (width, height), "+repage", "-fill", "#C04020",
            "-colorize", "30", "-quality", "95", "jpeg:-"]
    return _run(args)


def text_item(data):
    return struct.pack("<i", len(data)) + data


def layer_record(p):
    amp, freq, speed, direction, hor, ver, persp, remainder, distortion, enabled, mirror = p
    return struct.pack("<4i4B2i4B", amp, freq, speed, direction, hor, ver, persp, 0,
                       remainder, distortion, enabled, mirror, 0, 0)


def empty_mask(width, height):
    return [width, height, 10 * width * height]


def lower_water_mask(width, height, water_from_row):
    """Layer 0 above WATER_FROM_ROW, layer 1 (blue) from there down."""
    return [width, height, 10 * width * water_from_row, 1 + 10 * width * (height - water_from_row)]


def sound_slot(name=b"", option=0, min_delay=0, max_delay=0):
    return bytes([len(name)]) + name.ljust(255, b"\0") + struct.pack("<3i", option, min_delay,
                                                                     max_delay)


def project(picture, width, height, mask, title=b"Scene", layers=(WATER_LAYER,), sounds=(),
            weather=(0, 0, 0, 0, 0, 0), objects=b""):
    """The bytes of a project file: PICTURE is a JPEG of WIDTH x HEIGHT, MASK the coded mask,
    LAYERS the first records (the rest quiet), SOUNDS (name, option, min, max) slots, OBJECTS
    the objects' ini text."""
    records = list(layers) + [QUIET_LAYER] * (8 - len(layers))
    thumb = jpeg(80, 60, quality=80)
    out = b"BV060697" + text_item(title) + text_item(b"A test scene") + text_item(thumb)
    out += struct.pack("<i", 4) + b"".join(layer_record(r) for r in records[:4])
    out += struct.pack("<i", len(mask)) + struct.pack("<%di" % len(mask), *mask)
    out += text_item(picture) + text_item(b"")
    out += struct.pack("<6i", *weather)
    slots = [sound_slot(*s) for s in sounds] + [sound_slot()] * (8 - len(sounds))
    out += b"".join(slots)
    out += text_item(objects) + text_item(b"")
    out += struct.pack("<i", 4) + b"".join(layer_record(r) for r in records[4:])
    return out


def header(names, sound=True, music=False):
    lines = ["[Header]", "Sound=%d" % sound, "Music=%d" % music, "MusicFile=",
             "MusicVolume=100", "SoundVolume=100"]
    lines += ["Res%d=%s" % (k, n) for k, n in enumerate(names)]
    lines.append("ResCount=%d" % len(names))
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def package(player, out, project_bytes, extra=(), names=None):
    """Copies PLAYER to OUT and appends a package: the header, the project and EXTRA files given
    as (name, bytes). NAMES replaces the header's file names (for crafted headers)."""
    if names is None:
        names = ["BVHeader.dat", "BVTemp.bvq"] + [n for n, _ in extra]
    entries = [header(names), project_bytes] + [data for _, data in extra]
    shutil.copyfile(player, out)
    os.chmod(out, 0o755)
    with open(out, "ab") as f:
        f.write(MARKER + struct.pack("<i", len(entries)))
        for data in entries:
            f.write(struct.pack("<i", len(data)) + data)
    return out


def tone_wav(path, freq, seconds, volume=0.5):
    _run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", str(seconds), "sine",
          str(freq), "vol", str(volume)])
    with open(path, "rb") as f:
        return f.read()


def settings(player_file, **keys):
    """Writes the settings file beside PLAYER_FILE: section Config with KEYS."""
    base = os.path.splitext(player_file)[0]
    with open(base + ".ini", "w", newline="\r\n") as f:
        f.write("[Config]\n")
        for k, v in keys.items():
            f.write("%s=%s\n" % (k, int(v)))
