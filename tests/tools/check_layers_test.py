#!/usr/bin/env python3
"""The layer check passes on the tree as it is, and fails on each kind of include that breaks
the layers, written into a small tree of its own.

Usage: check_layers_test.py [unittest arguments].
"""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check_layers.py")

# (file, include line, breaks the layers)
CASES = [
    ("engine/uA.cpp", '#include "platform/Bitmap32.h"', False),
    ("engine/uA.cpp", "#include <QImage>", False),
    ("engine/uA.h", '#include "studio/mainwindow/FMain.h"', True),
    ("engine/uA.h", '#include "player/VantaplayScr.h"', True),
    ("engine/uA.cpp", "#include <QWidget>", True),
    ("engine/uA.cpp", "#include <QtWidgets/QDialog>", True),
    ("engine/uA.cpp", '#include "ui_fmStudio.h"', True),
    ("engine/uA.cpp", '#include "platform/widgets/QtModalSeam.h"', True),
    ("engine/uA.cpp", '#include "platform/video/AviFile.h"', True),
    ("player/A.cpp", '#include "engine/uBVProject.h"', False),
    ("player/A.cpp", '#include "platform/widgets/Skin.h"', False),
    ("player/A.cpp", '#include "studio/FResourceString.h"', True),
    ("player/A.cpp", '#include "platform/video/AviFile.h"', True),
    ("studio/dialogs/FA.cpp", '#include "platform/video/AviFile.h"', False),
    ("studio/dialogs/FA.cpp", '#include "player/FConfig.h"', True),
    ("studio/mainwindow/FMain.cpp", '#include "studio/publish/FCreateAVI.h"', False),
    ("studio/publish/FA.cpp", '#include "studio/dialogs/uSoundChoice.h"', False),
    ("studio/dialogs/FA.cpp", '#include "studio/FResourceString.h"', False),
    ("studio/worksheet/FA.cpp", '#include "studio/dialogs/FAbout.h"', True),
    ("studio/widgets/A.cpp", '#include "studio/worksheet/FWorkSheet.h"', True),
    ("studio/publish/FA.cpp", '#include "studio/mainwindow/FMain.h"', True),
    ("platform/A.h", '#include "engine/uClock.h"', True),
    ("platform/widgets/A.cpp", "#include <QWidget>", False),
    ("platform/widgets/A.cpp", '#include "studio/widgets/SpinEdit.h"', True),
]


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True,
                          timeout=60)


class LayerCheck(unittest.TestCase):
    def test_the_tree_keeps_its_layers(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_include_that_breaks_the_layers_is_named(self):
        for path, line, breaks in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as tree:
                os.makedirs(os.path.join(tree, os.path.dirname(path)))
                with open(os.path.join(tree, path), "w") as f:
                    f.write("#pragma once\n%s\n" % line)
                result = run_check(tree)
                self.assertEqual(result.returncode, 1 if breaks else 0, result.stdout)
                if breaks:
                    self.assertIn("%s:2: %s" % (path, line), result.stdout)


if __name__ == "__main__":
    unittest.main()
