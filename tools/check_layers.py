#!/usr/bin/env python3
"""Fails on any #include that breaks the layers of the code: platform/ below engine/, engine/
below player/ and studio/, which never include each other; the engine reaches no widget, and
only the studio reaches the video writer; inside the studio, each folder uses only lower ones.

Usage: check_layers.py [ROOT]. Prints each offending line as path:line: include (why) and exits
1 when there is one; ROOT defaults to the repository holding this script.

Every target gets the project root as its include path, so a forbidden include still builds:
this check is what keeps the layers.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# What each source folder may include of the project's own folders.
ALLOWED = {
    "platform": {"platform"},
    "engine": {"platform", "engine"},
    "player": {"platform", "engine", "player"},
    "studio": {"platform", "engine", "studio"},
}
# The studio's folders, each above those it may use: a folder includes only lower ones (the
# studio's own top level, main.cpp and the shared texts and folders, stands apart).
STUDIO_LEVELS = {"widgets": 0, "worksheet": 1, "dialogs": 1, "preview": 1, "publish": 2,
                 "mainwindow": 3}
OWN = {"platform", "engine", "player", "studio", "tests", "bench", "tools"}
# Platform libraries that a layer may not reach: the widget pieces are for the programs only,
# and the video writer for the studio alone (the player and its template carry no codecs).
FORBIDDEN = {
    "engine": (("platform/widgets/", "engine/ may not use the platform's widget pieces"),
               ("platform/video/", "engine/ may not use the video writer")),
    "player": (("platform/video/", "player/ may not use the video writer"),),
}
QT_WIDGETS_DIRS = ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/qt6/QtWidgets")


def qt_widgets_headers():
    for d in QT_WIDGETS_DIRS:
        if os.path.isdir(d):
            return set(os.listdir(d))
    return set()


def studio_problem(path, name):
    """Why a file of a studio folder may not include name, or None."""
    parts, target = path.split("/"), name.split("/")
    if len(parts) < 3 or len(target) < 3 or parts[0] != "studio" or target[0] != "studio":
        return None
    source, used = parts[1], target[1]
    if source == used or source not in STUDIO_LEVELS or used not in STUDIO_LEVELS:
        return None
    if STUDIO_LEVELS[used] >= STUDIO_LEVELS[source]:
        return "studio/%s/ may not include studio/%s/" % (source, used)
    return None


def problem(path, layer, quote, name, widgets):
    top = name.split("/", 1)[0]
    if quote == '"' and top in OWN:
        if top not in ALLOWED[layer]:
            return "%s/ may not include %s/" % (layer, top)
        for prefix, why in FORBIDDEN.get(layer, ()):
            if name.startswith(prefix):
                return why
        return studio_problem(path, name)
    if layer != "engine":
        return None
    base = name.split("/")[-1]
    if name.startswith("QtWidgets/") or (quote == "<" and base in widgets):
        return "engine/ may not use Qt Widgets"
    if quote == '"' and base.startswith("ui_"):
        return "engine/ may not use forms"
    return None


def check(root):
    widgets = qt_widgets_headers()
    found = []
    for layer in ALLOWED:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, f)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as src:
                    for number, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        why = m and problem(relative, layer, m.group(1), m.group(2), widgets)
                        if why:
                            found.append("%s:%d: %s (%s)" % (relative, number, line.strip(),
                                                             why))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    found = check(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
