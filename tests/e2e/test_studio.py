#!/usr/bin/env python3
"""Whole-program tests of the studio under Xvfb: a fresh HOME for each case, input by xdotool,
screenshots by ImageMagick.

Usage: test_studio.py BUILD_DIR [unittest arguments]. Ends with the line "N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from xsession import XServer, wait_until  # noqa: E402

STUDIO = None  # build/studio/CorvalisStudio, set from the command line
TITLE = "Corvalis Studio"
START_TIMEOUT = 20  # seconds for the window to come up
EXIT_TIMEOUT = 15  # seconds for the program to end once asked to


class StudioTest(unittest.TestCase):
    SCREEN = (1280, 800)

    @classmethod
    def setUpClass(cls):
        cls.x = XServer(*cls.SCREEN)

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="studio-e2e-")
        self.home = os.path.join(self.tmp, "home")
        self.run_dir = os.path.join(self.tmp, "run")
        os.mkdir(self.home)
        os.mkdir(self.run_dir, 0o700)
        self.studio_folder = os.path.join(self.home, "Documents", TITLE)
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait(timeout=EXIT_TIMEOUT)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, *args):
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME")}
        env.update(DISPLAY=self.x.display, HOME=self.home, XDG_RUNTIME_DIR=self.run_dir)
        log = open(os.path.join(self.tmp, "studio-%d.log" % len(self.procs)), "wb")
        p = subprocess.Popen([STUDIO, *args], env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        return p

    def wait_for_window(self, proc):
        def found():
            if proc.poll() is not None:
                self.fail("the studio ended (exit code %s)" % proc.returncode)
            return self.x.find_windows("^%s$" % TITLE)
        windows = wait_until(found, START_TIMEOUT, 0.2)
        if not windows:
            self.fail("no window named %r appeared" % TITLE)
        return windows[0]

    def close(self, proc, win):
        self.x.request_close(win)
        try:
            return proc.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the studio did not end within %d s of a close request" % EXIT_TIMEOUT)


class StartAndClose(StudioTest):
    def test_first_start_makes_the_studio_folder_and_a_close_ends_with_0(self):
        self.assertFalse(os.path.exists(self.studio_folder))
        p = self.start()
        win = self.wait_for_window(p)
        for sub in ("Files", "images", "Sounds"):
            self.assertTrue(os.path.isdir(os.path.join(self.studio_folder, sub)), sub)
        self.assertEqual(self.close(p, win), 0)
        with open(os.path.join(self.studio_folder, "MVStudio.ini"), "rb") as f:
            ini = f.read()
        self.assertIn(b"[General]\r\n", ini)
        self.assertIn(b"Skin=Athen\r\n", ini)


def main():
    global STUDIO
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    STUDIO = os.path.join(sys.argv[1], "studio", "CorvalisStudio")
    if not os.access(STUDIO, os.X_OK):
        print("no studio at " + STUDIO)
        return 2
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[2:], exit=False, verbosity=2)
    r = program.result
    failed = len({getattr(t, "test_case", t).id()
                  for t, _ in r.failures + r.errors} | {t.id() for t in r.unexpectedSuccesses})
    passed = r.testsRun - failed - len(r.skipped)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or r.testsRun == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
