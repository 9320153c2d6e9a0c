#!/usr/bin/env python3
"""Whole-program tests of the studio's end at the session's request under Xvfb: SIGTERM during
a video export, and SIGINT or SIGHUP with unsaved edits, end the studio with exit code 0 at
once, without a question, leaving no part file and the project file as it was.

Usage: test_studio_signals.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import os
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import test_studio_build as tb  # noqa: E402
from xsession import run_tests, wait_until  # noqa: E402

EXIT_TIMEOUT = 15  # seconds for the studio to end on a signal
BEGIN_TIMEOUT = 60  # seconds for an export to write its first megabyte


class SessionEnd(tb.BuildTest):
    export = tb.Exports.export

    def settings(self, text):
        """Writes the studio's settings file before its first start."""
        folder = os.path.join(self.home, "Documents", tb.TITLE)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "MVStudio.ini"), "w", newline="\r\n") as f:
            f.write(text)

    def ends_with_0(self, p, sig):
        p.send_signal(sig)
        try:
            self.assertEqual(p.wait(timeout=EXIT_TIMEOUT), 0, "the studio did not end cleanly")
        except subprocess.TimeoutExpired:
            self.fail("the studio did not end within %d s of %s" % (EXIT_TIMEOUT, sig.name))

    def written(self):
        """Bytes in the files of the target folder (0 while it holds none)."""
        total = 0
        for name in os.listdir(self.out):
            try:
                total += os.path.getsize(os.path.join(self.out, name))
            except FileNotFoundError:
                pass
        return total

    def test_sigterm_during_a_video_export_leaves_no_part_file(self):
        self.settings("[AVI]\nLength=9999\n")  # an export far longer than the test
        p, main = self.start()
        self.export(main, 2, "Build Video", os.path.join(self.out, "term.avi"))
        self.assertTrue(wait_until(lambda: self.written() > 1 << 20, BEGIN_TIMEOUT, 0.2),
                        "the export did not begin")
        self.ends_with_0(p, signal.SIGTERM)
        self.assertEqual(os.listdir(self.out), [], "the export left files behind")

    def test_sigint_and_sighup_end_an_edited_studio_without_saving(self):
        with open(self.sample, "rb") as f:
            before = f.read()
        # (the signal, whether it comes while the screensaver build dialog is open)
        for sig, in_dialog in ((signal.SIGINT, False), (signal.SIGHUP, True)):
            with self.subTest(signal=sig.name, in_dialog=in_dialog):
                self.kill_leftovers()
                p, main = self.start()
                # The build dialog's Close keeps its options in the project: it is edited.
                self.keys(main, "alt+b", "Return")
                dialog = self.new_window("^Build$")
                if not in_dialog:
                    self.keys(dialog, "Escape")
                    self.assertTrue(self.gone(dialog), "Escape did not close the dialog")
                self.ends_with_0(p, sig)
                with open(self.sample, "rb") as f:
                    self.assertEqual(f.read(), before, "the project was saved")


if __name__ == "__main__":
    sys.exit(tb.main())  # the build tests' programs, this module's tests
