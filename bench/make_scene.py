"""Writes a project for the benchmarks: the sample photo "evening-glow" resized to WIDTH x
HEIGHT (ImageMagick for the JPEG), with water from 55 % of its height down.

Usage: python3 bench/make_scene.py OUT.kvx WIDTH HEIGHT TITLE
"""
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "e2e"))
import scene_files  # noqa: E402

out, w, h, title = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
photo = os.path.join(root, "resources", "samples", "evening-glow-800x600.jpg")
picture = subprocess.run(["convert", photo, "-resize", "%dx%d!" % (w, h), "-quality", "90",
                          "jpeg:-"], check=True, capture_output=True, timeout=60).stdout
mask = scene_files.lower_water_mask(w, h, h * 55 // 100)
with open(out, "wb") as f:
    f.write(scene_files.project(picture, w, h, mask, title=title.encode()))
