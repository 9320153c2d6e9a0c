#!/usr/bin/env python3
"""Whole-program tests of the player under Xvfb: screenshots by ImageMagick, input by xdotool,
grabs and foreign windows through libX11, sound through SDL's disk driver.

Usage: test_player.py BUILD_DIR [unittest arguments]. Ends with the line "N passed, N failed".
"""
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
from xsession import (ALREADY_GRABBED, GRAB_SUCCESS, ProgramTest,  # noqa: E402
                      run_tests, wait_until)

PLAYER = None  # build/player/VantaplayScr, set from the command line
TEMPLATE = None  # build/studio/CVScr.dat, the player that builds copy
BUILD_SCENE = None  # build/tools/build_scene
START_TIMEOUT = 15  # seconds for a player to come up
EXIT_TIMEOUT = 15  # seconds for a player to end once it has been told to
SIGNAL_EXIT_TIMEOUT = 1  # seconds for a player to end on a signal, as a screensaver host expects
JPEG_TOLERANCE = 24  # per channel, for colours of solid JPEG areas
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def near(colour, expected, tol=JPEG_TOLERANCE):
    return all(abs(a - b) <= tol for a, b in zip(colour, expected))


class PlayerTest(ProgramTest):
    SCREEN = (1024, 768)
    PREFIX = "player-e2e-"

    def setUp(self):
        super().setUp()
        self.logs = os.path.join(self.tmp, "logs")
        os.mkdir(self.logs)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        env.update(DISPLAY=self.x.display, HOME=self.home, XDG_RUNTIME_DIR=self.run_dir,
                   SDL_AUDIODRIVER="dummy")
        env.update(extra)
        return env

    def scene(self, name, picture, width, height, mask=None, extra=(), **project_args):
        """A player file NAME in the test folder holding a scene of the given picture."""
        mask = mask or sf.empty_mask(width, height)
        data = sf.project(picture, width, height, mask, **project_args)
        return sf.package(PLAYER, os.path.join(self.tmp, name), data, extra)

    def start(self, player_file, *args, **env):
        log = open(os.path.join(self.logs, "player-%d.log" % len(self.procs)), "wb")
        p = subprocess.Popen([player_file, *args], env=self.env(**env), stdout=log,
                             stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        return p

    def finish(self, proc, timeout=EXIT_TIMEOUT):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("the player did not end within %d s" % timeout)

    def assert_running(self, proc, seconds=0.0):
        time.sleep(seconds)
        self.assertIsNone(proc.poll(), "the player ended (exit code %s)" % proc.returncode)

    def start_full_screen(self, player_file, **env):
        p = self.start(player_file, "/S", **env)
        if not wait_until(lambda: p.poll() is not None or self.x.grabbed(), START_TIMEOUT):
            self.fail("the player did not grab keyboard and pointer")
        self.assert_running(p)
        return p

    @staticmethod
    def catches(proc, sig):
        """Whether PROC has a handler of its own for SIG (the kernel's SigCgt mask)."""
        try:
            with open("/proc/%d/status" % proc.pid) as f:
                mask = next(line for line in f if line.startswith("SigCgt:")).split()[1]
        except (OSError, StopIteration):
            return False
        return bool(int(mask, 16) >> (sig - 1) & 1)

    def extraction_folder(self, player_file):
        return os.path.join(self.run_dir, os.path.basename(player_file))

    def assert_cleaned_up(self, player_file):
        self.assertFalse(os.path.exists(self.extraction_folder(player_file)),
                         "the extraction folder is left behind")

    def wait_for_screenshot(self, shows, timeout=START_TIMEOUT):
        """The first screenshot for which SHOWS(image) holds (None after TIMEOUT)."""
        def shot():
            img = self.x.screenshot()
            return img if shows(img) else None
        return wait_until(shot, timeout, 0.2)

    def wait_for_picture(self, x, y, colour):
        """The screenshot once pixel X, Y shows COLOUR (None after the start time-out)."""
        return self.wait_for_screenshot(lambda img: near(img.pixel(x, y), colour))


class FullScreen(PlayerTest):
    def test_picture_placement_for_each_stretch_setting(self):
        red, lime, blue, yellow = sf.QUADRANT_COLOURS
        # (picture size, settings, picture rectangle on the screen: left, top, right, bottom)
        cases = [
            ((640, 480), dict(Stretch=0), (192, 144, 832, 624)),
            ((640, 480), dict(Stretch=1, Proportional=0), (0, 0, 1024, 768)),
            ((800, 400), dict(Stretch=1, Proportional=1), (0, 128, 1024, 640)),
            ((800, 400), dict(Stretch=0, Proportional=1), (112, 184, 912, 584)),
        ]
        for (w, h), config, (left, top, right, bottom) in cases:
            with self.subTest(picture=(w, h), settings=config):
                self.kill_leftovers()
                f = self.scene("Placement.scr", sf.quadrant_picture(w, h), w, h)
                sf.settings(f, **config)
                p = self.start_full_screen(f)
                img = self.wait_for_picture(left + 4, top + 4, red)
                self.assertIsNotNone(img, "the picture's top left corner is not at %d, %d" %
                                     (left, top))
                cx, cy = (left + right) // 2, (top + bottom) // 2
                inside = {(left + 1, top + 1): red, (right - 2, top + 1): lime,
                          (left + 1, bottom - 2): blue, (right - 2, bottom - 2): yellow,
                          (cx - 8, cy - 8): red, (cx + 8, cy - 8): lime,
                          (cx - 8, cy + 8): blue, (cx + 8, cy + 8): yellow}
                for (px, py), colour in inside.items():
                    self.assertTrue(near(img.pixel(px, py), colour),
                                    "pixel %d, %d is %s, not %s" % (px, py, img.pixel(px, py),
                                                                    colour))
                # The window covers the screen: black around the picture, not the white root.
                outside = [(left - 2, top + 8), (right + 1, bottom - 8), (left + 8, top - 2),
                           (right - 8, bottom + 1), (0, 0), (img.width - 1, img.height - 1)]
                for px, py in outside:
                    on_screen = 0 <= px < img.width and 0 <= py < img.height
                    if on_screen and not (left <= px < right and top <= py < bottom):
                        self.assertEqual(img.pixel(px, py), BLACK, "pixel %d, %d" % (px, py))
                self.x.xdotool("key", "Escape")
                self.assertEqual(self.finish(p), 0)

    def test_water_moves_and_the_rest_stays(self):
        w, h, water = 640, 480, 300
        f = self.scene("Water.scr", sf.striped_picture(w, h), w, h,
                       sf.lower_water_mask(w, h, water))
        sf.settings(f, Stretch=0)
        p = self.start_full_screen(f)
        left, top = 192, 144
        first = self.wait_for_screenshot(lambda img: img.pixel(left + 1, top + 1) != BLACK)
        self.assertIsNotNone(first, "nothing is drawn")

        def rows(img, a, b):  # the picture's columns of screen rows a to b - 1
            return img.rows(a, b, left, left + w)
        water_rows = rows(first, top + water, top + h)
        second = (self.wait_for_screenshot(
            lambda img: rows(img, top + water, top + h) != water_rows, 2)
            or self.x.screenshot())
        self.assertNotEqual(water_rows, rows(second, top + water, top + h),
                            "the water does not move")
        self.assertEqual(rows(first, top, top + water), rows(second, top, top + water),
                         "the picture above the water changed")
        self.assertEqual(first.rows(0, top), second.rows(0, top), "the black border changed")
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)

    def test_frames_are_at_least_32_ms_apart(self):
        w, h = 320, 240
        f = self.scene("Pace.scr", sf.striped_picture(w, h), w, h, sf.lower_water_mask(w, h, 100))
        count_file = os.path.join(self.tmp, "frames.txt")
        began = time.monotonic()
        p = self.start_full_screen(f, VANTAPLAY_FRAME_COUNT_FILE=count_file)
        time.sleep(max(0.0, 3.0 - (time.monotonic() - began)))
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)
        played_ms = (time.monotonic() - began) * 1000  # the whole run: an upper bound
        with open(count_file) as fc:
            frames = int(fc.read())
        self.assertGreater(frames, 0)
        self.assertLessEqual(frames, played_ms / 32 + 2, "%d frames in %d ms" % (frames, played_ms))


class ExitRules(PlayerTest):
    def setUp(self):
        super().setUp()
        w, h = 320, 240
        self.picture = sf.quadrant_picture(w, h)
        self.scr = self.scene("Exit.scr", self.picture, w, h)
        self.x.xdotool("mousemove", "500", "400")

    def move(self, x, y):
        self.x.xdotool("mousemove", str(x), str(y))
        time.sleep(0.15)  # one motion event each

    def assert_ended_cleanly(self, proc, player_file):
        self.assertEqual(self.finish(proc), 0)
        self.assert_cleaned_up(player_file)
        self.assertTrue(wait_until(self.x.released, 5), "the grab outlives the player")

    def test_five_moves_are_ignored_then_a_jump_ends(self):
        p = self.start_full_screen(self.scr)
        for i in range(6):  # five ignored, the sixth only stores its position
            self.move(100 + 20 * i, 100)
            self.assert_running(p)
        self.move(300, 100)
        self.assert_ended_cleanly(p, self.scr)

    def test_steps_of_two_pixels_never_end(self):
        p = self.start_full_screen(self.scr)
        for i in range(5):
            self.move(100 + 20 * i, 100)
        for i in range(1, 16):
            self.move(180 + 2 * i, 100 + 2 * i)
        self.assert_running(p, 0.3)
        self.move(300, 300)
        self.assert_ended_cleanly(p, self.scr)

    def test_a_pointer_held_by_another_client_is_taken_once_let_go(self):
        self.assertEqual(self.x.hold_pointer(), GRAB_SUCCESS)
        try:
            p = self.start(self.scr, "/S")
            # The player asks for the pointer right after the keyboard.
            held = wait_until(lambda: p.poll() is not None or
                              self.x.keyboard_grab_status() == ALREADY_GRABBED, START_TIMEOUT)
            self.assertTrue(held, "the player did not grab the keyboard")
            self.assert_running(p, 0.5)
        finally:
            self.x.release_pointer()
        self.assertTrue(wait_until(self.x.grabbed, START_TIMEOUT),
                        "the player did not take the pointer")
        self.x.xdotool("key", "Escape")
        self.assert_ended_cleanly(p, self.scr)

    def test_a_button_or_a_key_ends(self):
        for action in (["click", "1"], ["click", "3"], ["key", "a"], ["key", "shift"]):
            with self.subTest(action=action):
                self.kill_leftovers()
                p = self.start_full_screen(self.scr)
                self.assertTrue(os.path.isdir(self.extraction_folder(self.scr)))
                self.x.xdotool(*action)
                self.assert_ended_cleanly(p, self.scr)

    def test_window_mode_ignores_input_and_ends_on_close(self):
        exe = self.scene("Window.exe", self.picture, 320, 240, title=b"WindowModeScene")
        p = self.start(exe)
        wins = wait_until(lambda: self.x.find_windows("^WindowModeScene$"), START_TIMEOUT)
        self.assertTrue(wins, "no window titled after the scene")
        self.assertTrue(self.x.released(), "window mode grabs the keyboard or pointer")
        # At the picture's size in the middle of the screen, the white root around it.
        img = self.wait_for_picture(352 + 1, 264 + 1, sf.QUADRANT_COLOURS[0])
        self.assertIsNotNone(img, "the picture is not in the middle of the screen")
        self.assertTrue(near(img.pixel(672 - 2, 504 - 2), sf.QUADRANT_COLOURS[3]))
        for px, py in ((350, 300), (673, 300), (500, 262), (500, 505)):
            self.assertEqual(img.pixel(px, py), (255, 255, 255), "pixel %d, %d" % (px, py))
        for i in range(10):
            self.move(400 + 15 * i, 350)
        self.x.xdotool("click", "1")
        self.x.xdotool("key", "a")
        self.assert_running(p, 0.5)
        self.x.request_close(wins[0])
        self.assertEqual(self.finish(p), 0)
        self.assert_cleaned_up(exe)


class PlainPlayer(PlayerTest):
    def test_plays_the_file_named_by_argument_one(self):
        plain = os.path.join(self.tmp, "VantaplayScr.exe")
        shutil.copy(PLAYER, plain)
        for name, full_screen in (("Built.scr", True), ("Built.exe", False)):
            with self.subTest(name):
                self.kill_leftovers()
                f = self.scene(name, sf.quadrant_picture(320, 240), 320, 240)
                sf.settings(plain, Stretch=0)  # the settings of the running file count
                p = self.start(plain, f)
                img = self.wait_for_picture(352 + 1, 264 + 1, sf.QUADRANT_COLOURS[0])
                self.assertIsNotNone(img, "the scene of %s does not show" % name)
                self.assertEqual(self.x.grabbed(), full_screen)
                # Full screen covers the white root with black; a window leaves it.
                self.assertEqual(img.pixel(10, 10), BLACK if full_screen else (255, 255, 255))
                self.assertTrue(os.path.isdir(self.extraction_folder(plain)))
                if full_screen:
                    self.x.xdotool("key", "Escape")
                else:
                    self.x.request_close(self.x.find_windows("^Scene$")[0])
                self.assertEqual(self.finish(p), 0)
                self.assert_cleaned_up(plain)

    def test_unknown_switch_ends_at_once(self):
        f = self.scene("Odd.scr", sf.quadrant_picture(320, 240), 320, 240)
        self.assertEqual(self.finish(self.start(f, "/X")), 0)
        self.assert_cleaned_up(f)


class SingleInstance(PlayerTest):
    def test_second_copy_ends_and_a_killed_copy_frees_the_way(self):
        f = self.scene("Once.scr", sf.quadrant_picture(320, 240), 320, 240)
        first = self.start_full_screen(f)
        second = self.start(f, "/S")
        self.assertEqual(self.finish(second), 0)
        self.assert_running(first)
        self.assertTrue(os.path.isdir(self.extraction_folder(f)), "the second copy took the folder")

        first.send_signal(signal.SIGKILL)
        first.wait(timeout=EXIT_TIMEOUT)
        self.assertTrue(wait_until(self.x.released, 5))
        third = self.start_full_screen(f)  # over the folder the killed copy left
        self.assert_running(third, 1.0)
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(third), 0)
        self.assert_cleaned_up(f)


class PreviewAndSettings(PlayerTest):
    def test_preview_squeezes_the_picture_into_a_foreign_window(self):
        red, lime, blue, yellow = sf.QUADRANT_COLOURS
        expected = {(1, 1): red, (150, 1): lime, (1, 110): blue, (150, 110): yellow,
                    (70, 50): red, (82, 50): lime, (70, 62): blue, (82, 62): yellow}
        # The preview switch comes before the test of an ".exe" name.
        for name, switch in (("Preview.scr", "/P"), ("Preview.exe", "p")):
            with self.subTest(name=name, switch=switch):
                self.kill_leftovers()
                f = self.scene(name, sf.quadrant_picture(800, 600), 800, 600)
                win = self.x.create_window(152, 112)
                try:
                    self.assertEqual(self.finish(self.start(f, switch, str(win))), 0)
                    img = self.x.screenshot(win)
                finally:
                    self.x.destroy_window(win)
                self.assertEqual((img.width, img.height), (152, 112))
                for (px, py), colour in expected.items():
                    self.assertTrue(near(img.pixel(px, py), colour), "pixel %d, %d is %s, not %s"
                                    % (px, py, img.pixel(px, py), colour))
                self.assert_cleaned_up(f)

    def test_settings_dialog_shows_and_leaves_no_folder(self):
        f = self.scene("Dialog.scr", sf.quadrant_picture(320, 240), 320, 240)
        ini = os.path.join(self.tmp, "Dialog.ini")
        defaults = ["[Config]", "Speed=100", "Stretch=1", "Proportional=0", "Sound=1", "Music=1",
                    "ClockPos=1", "ShowClock=0"]
        # (how the dialog is closed, the settings file it leaves: None for none)
        for how, written in (("close request", None), ("Escape", None), ("Return", defaults)):
            with self.subTest(closed_by=how):
                self.kill_leftovers()
                p = self.start(f, "/C")
                wins = wait_until(lambda: self.x.find_windows("^Configuration$"), START_TIMEOUT)
                self.assertTrue(wins, "no window titled Configuration")
                self.assertTrue(os.path.isdir(self.extraction_folder(f)))
                if how == "close request":
                    self.x.request_close(wins[0])
                else:  # Return presses OK, the default button
                    self.x.xdotool("windowfocus", "--sync", str(wins[0]))
                    self.x.xdotool("key", how)
                self.assertEqual(self.finish(p), 0)
                self.assert_cleaned_up(f)
                if written is None:
                    self.assertFalse(os.path.exists(ini), "closing without OK wrote settings")
                else:
                    with open(ini, "rb") as fi:
                        self.assertEqual(fi.read().decode().split("\r\n"), written + [""])


def goertzel_level(samples, freq, rate):
    """The mean amplitude of FREQ in SAMPLES (a tone of amplitude A throughout gives A)."""
    k = 2.0 * math.cos(2.0 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for v in samples:
        s1, s2 = v + k * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - k * s1 * s2
    return 2.0 * math.sqrt(max(power, 0.0)) / len(samples)


def read_left_channel(path):
    """The left samples of what SDL's disk driver wrote: 16-bit stereo, little-endian."""
    with open(path, "rb") as fa:
        raw = fa.read()
    return struct.unpack("<%dh" % (len(raw) // 4 * 2), raw[:len(raw) // 4 * 4])[0::2]


def groups(windows):
    """Runs of consecutive window numbers: [[2, 3], [5], ...]."""
    out = []
    for w in sorted(windows):
        if out and w == out[-1][-1] + 1:
            out[-1].append(w)
        else:
            out.append([w])
    return out


class Sound(PlayerTest):
    RATE = 44100
    PLAY_SECONDS = 10.5

    def test_slot_options_start_their_sounds_on_time(self):
        # slot 0 loops a short 440 Hz tone; slot 1 plays 1000 Hz every 2 s (option 2);
        # slot 2 plays 2000 Hz after pauses of exactly 3 s (option 1 with equal bounds).
        wav = os.path.join(self.tmp, "tone.wav")
        loop = sf.tone_wav(wav, 440, 0.5, 0.3)
        burst1 = sf.tone_wav(wav, 1000, 0.3, 0.3)
        burst2 = sf.tone_wav(wav, 2000, 0.3, 0.3)
        sounds = [(b"loop.wav", 0, 0, 0), (b"every2.wav", 2, 2, 0), (b"pause3.wav", 1, 3, 3)]
        f = self.scene("Sound.scr", sf.quadrant_picture(320, 240), 320, 240, sounds=sounds,
                       extra=[("sound0.wav", loop), ("sound1.wav", burst1),
                              ("sound2.wav", burst2)])
        out = os.path.join(self.tmp, "audio.raw")
        p = self.start_full_screen(f, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out)
        time.sleep(self.PLAY_SECONDS)
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)
        self.assert_cleaned_up(f)

        left = read_left_channel(out)
        seconds = len(left) // self.RATE
        self.assertGreaterEqual(seconds, 8, "the disk driver wrote only %d s" % seconds)
        heard = {freq: [] for freq in (440, 1000, 2000)}
        for s in range(seconds):
            window = left[s * self.RATE:(s + 1) * self.RATE]
            for freq in heard:
                if goertzel_level(window, freq, self.RATE) > 300:  # the tones have ~9800
                    heard[freq].append(s)
        # The disk driver writes about in real time; its file lags the clock a little, and a
        # start near a second's edge falls into either window: one window of slack.
        self.assertTrue(set(range(1, seconds)) <= set(heard[440]),
                        "the looping sound stops: heard in windows %s" % heard[440])
        for freq, period in ((1000, 2), (2000, 3)):
            runs = groups(heard[freq])
            expected = [s for s in range(period, seconds, period)]
            with self.subTest(freq=freq, windows=heard[freq]):
                self.assertTrue(runs, "never heard")
                self.assertLessEqual(abs(runs[0][0] - period), 1, "first start not after one pause")
                self.assertTrue(all(len(r) <= 2 for r in runs), "a short sound lasts too long")
                self.assertLessEqual(abs(len(runs) - len(expected)), 1, "wrong number of starts")
                for a, b in zip(runs, runs[1:]):
                    self.assertLessEqual(abs(b[0] - a[0] - period), 1, "wrong pause")


class CraftedPackage(PlayerTest):
    def test_header_names_stay_inside_the_extraction_folder(self):
        canaries = {name: os.path.join(self.tmp, name)
                    for name in ("canary", "abs-canary", "link-canary")}
        for path in canaries.values():
            with open(path, "wb") as fc:
                fc.write(b"original")
        w, h = 320, 240
        data = sf.project(sf.quadrant_picture(w, h), w, h, sf.empty_mask(w, h))
        names = ["BVHeader.dat", "BVTemp.bvq", "../../canary", canaries["abs-canary"],
                 "sub/../../../canary", "..", ".", "/abs/canary", "x\\..\\..\\canary"]
        f = os.path.join(self.tmp, "Crafted.scr")
        bogus = [(n, b"overwritten") for n in names[2:]]
        sf.package(PLAYER, f, data, bogus, names=names)
        # A folder left by an earlier run, with a link where the project file goes.
        folder = self.extraction_folder(f)
        os.mkdir(folder, 0o700)
        os.symlink(canaries["link-canary"], os.path.join(folder, "BVTemp.bvq"))
        before = self.tree()

        p = self.start_full_screen(f)
        self.assertIsNotNone(self.wait_for_picture(512 - 80, 384 - 60, sf.QUADRANT_COLOURS[0]),
                             "the scene does not play")
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)

        for name, path in canaries.items():
            with open(path, "rb") as fc:
                self.assertEqual(fc.read(), b"original", name + " was written")
        self.assertFalse(os.path.exists("/abs"))
        after = self.tree()
        lock = os.path.join("run", "BVVantaplayScreenSaverSemaphore")
        self.assertEqual(sorted(after - before - {lock}), [], "files made outside the folder")
        self.assert_cleaned_up(f)

    def test_broken_scenes_play_what_they_can_and_end_cleanly(self):
        w, h = 320, 240
        picture = sf.quadrant_picture(w, h)
        good = sf.project(picture, w, h, sf.empty_mask(w, h))
        cut = good.find(picture) + len(picture) // 2
        # (case, how to make the player file, whether the picture shows)
        cases = [
            ("bare player", lambda f: shutil.copy(PLAYER, f), False),
            ("project cut inside the picture",
             lambda f: sf.package(PLAYER, f, good[:cut]), False),
            ("mask larger than the picture",
             lambda f: sf.package(PLAYER, f, sf.project(picture, w, h, [w, h, 20 * w * h])), False),
            ("file count beyond the file",
             lambda f: self.append_count(sf.package(PLAYER, f, good), 0x7FFFFFFF), True),
        ]
        left, top = (1024 - w) // 2, (768 - h) // 2
        for n, (name, make, plays) in enumerate(cases):
            with self.subTest(name):
                self.kill_leftovers()
                f = os.path.join(self.tmp, "Broken%d.scr" % n)
                make(f)
                p = self.start_full_screen(f)
                if plays:
                    self.assertIsNotNone(self.wait_for_picture(left + 4, top + 4,
                                                               sf.QUADRANT_COLOURS[0]))
                else:
                    self.assert_running(p, 1.0)
                    self.assertEqual(self.x.screenshot().pixel(left + 4, top + 4), BLACK)
                self.x.xdotool("key", "Escape")
                self.assertEqual(self.finish(p), 0)
                self.assert_cleaned_up(f)

    @staticmethod
    def append_count(player_file, count):
        """Overwrites the file count behind the marker."""
        with open(player_file, "r+b") as fp:
            data = fp.read()
            fp.seek(data.find(sf.MARKER) + len(sf.MARKER))
            fp.write(struct.pack("<i", count))

    def tree(self):
        """Every path below the test folder but HOME and the logs, relative to it."""
        found = set()
        for root, dirs, files in os.walk(self.tmp):
            dirs[:] = [d for d in dirs if os.path.join(root, d) not in (self.home, self.logs)]
            for name in dirs + files:
                found.add(os.path.relpath(os.path.join(root, name), self.tmp))
        return found


class EndSignals(PlayerTest):
    """The signals by which a screensaver host or a session ends a program."""
    SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
    HOST_SIZE = (400, 300)  # the host's window, at 10, 10

    def host_window(self, mapped=True):
        win = self.x.create_window(*self.HOST_SIZE, mapped=mapped)
        self.addCleanup(self.x.destroy_window, win)
        return win

    def end_by(self, proc, sig, player_file):
        proc.send_signal(sig)
        self.assertEqual(self.finish(proc, SIGNAL_EXIT_TIMEOUT), 0)
        self.assert_cleaned_up(player_file)

    def test_a_player_in_the_host_window_ends_on_each_signal_and_the_next_one_plays(self):
        f = self.scene("Host.scr", sf.quadrant_picture(320, 240), 320, 240)
        win = self.host_window()
        w, h = self.HOST_SIZE
        red, _, _, yellow = sf.QUADRANT_COLOURS

        def start():
            p = self.start(f, "/S", XSCREENSAVER_WINDOW=str(win))
            # Stretched over the host's window, which stays where it is.
            img = self.wait_for_picture(10 + 4, 10 + 4, red)
            self.assertIsNotNone(img, "the scene does not play in the host's window")
            self.assertTrue(near(img.pixel(10 + w - 4, 10 + h - 4), yellow))
            self.assertEqual(img.pixel(10 + w + 4, 10 + 4), WHITE)
            self.assert_running(p)
            return p

        p = start()
        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name):
                self.end_by(p, sig, f)
                p = start()  # the lock is free again
        # A click inside the host's window ends the player too, though its form is not top-level.
        self.x.xdotool("mousemove", "200", "150", "click", "1")
        self.assertEqual(self.finish(p), 0)
        self.assert_cleaned_up(f)

    def test_a_player_behind_its_error_box_ends_on_each_signal(self):
        w, h = 320, 240
        objects = b"[Obj0]\r\nObjType=IMG\r\nFilename=broken.jpg\r\n"
        f = self.scene("Box.scr", sf.quadrant_picture(w, h), w, h, objects=objects,
                       extra=[("obj0.jpg", b"not a picture")])
        win = self.host_window()
        box_title = "^Marivel Screensaver$"
        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name):
                self.kill_leftovers()
                p = self.start(f, "/S", XSCREENSAVER_WINDOW=str(win))
                shown = wait_until(lambda: p.poll() is not None or
                                   self.x.find_windows(box_title), START_TIMEOUT)
                self.assertTrue(shown and p.poll() is None, "no error box")
                self.end_by(p, sig, f)
                self.assertEqual(self.x.find_windows(box_title), [])

    def test_the_settings_dialog_and_a_waiting_preview_end(self):
        f = self.scene("States.scr", sf.quadrant_picture(320, 240), 320, 240)
        hidden = self.host_window(mapped=False)
        # (state, its arguments, whether it is there)
        cases = [
            ("settings dialog", ["/C"], lambda p: self.x.find_windows("^Configuration$")),
            ("preview waiting for its window", ["/P", str(hidden)],
             lambda p: self.catches(p, signal.SIGTERM)),
        ]
        for state, args, ready in cases:
            with self.subTest(state):
                self.kill_leftovers()
                p = self.start(f, *args)
                self.assertTrue(wait_until(lambda: p.poll() is None and ready(p), START_TIMEOUT),
                                "not in the state")
                self.end_by(p, signal.SIGTERM, f)


class StaleFolder(PlayerTest):
    def test_files_of_a_killed_run_do_not_count_in_the_next(self):
        w, h = 320, 240
        tone = sf.tone_wav(os.path.join(self.tmp, "tone.wav"), 440, 0.5, 0.3)
        looped = [(b"loop.wav", 0, 0, 0)]
        f = self.scene("Same.scr", sf.quadrant_picture(w, h), w, h, sounds=looped,
                       extra=[("sound0.wav", tone)])
        p = self.start_full_screen(f)
        stale = os.path.join(self.extraction_folder(f), "sound0.wav")
        p.send_signal(signal.SIGKILL)
        p.wait(timeout=EXIT_TIMEOUT)
        self.assertTrue(os.path.exists(stale), "the killed player left no sound behind")
        self.assertTrue(wait_until(self.x.released, 5))

        # Another scene under the same name, whose package lacks the sound its slot names.
        green = (0, 255, 0)
        self.scene("Same.scr", sf.jpeg(w, h, [("#00FF00", (0, 0, w - 1, h - 1))]), w, h,
                   sounds=looped)
        out = os.path.join(self.tmp, "audio.raw")
        p = self.start_full_screen(f, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out)
        self.assertIsNotNone(self.wait_for_picture(100, 100, green), "the new picture is not shown")
        self.assertFalse(os.path.exists(stale), "the old sound is still there")
        time.sleep(1.5)  # long enough for a looping sound to be written
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)
        self.assert_cleaned_up(f)
        samples = read_left_channel(out) if os.path.exists(out) else []
        level = goertzel_level(samples, 440, Sound.RATE) if samples else 0.0
        self.assertLess(level, 300, "the old sound plays")


class Template(PlayerTest):
    def test_built_files_carry_the_lean_template_and_play(self):
        r = subprocess.run(["readelf", "-S", "--wide", TEMPLATE], capture_output=True, text=True,
                           timeout=sf.TOOL_TIMEOUT, check=True)
        sections = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", r.stdout, re.M)
        self.assertIn(".text", sections)
        self.assertEqual([s for s in sections if s.startswith(".debug")], [], "debug information")
        self.assertNotIn(".symtab", sections, "not stripped")

        w, h = 320, 240
        project_file = os.path.join(self.tmp, "Lean.kvx")
        with open(project_file, "wb") as fp:
            fp.write(sf.project(sf.quadrant_picture(w, h), w, h, sf.empty_mask(w, h)))
        built = os.path.join(self.tmp, "Lean.scr")
        subprocess.run([BUILD_SCENE, project_file, built, TEMPLATE], env=self.env(),
                       capture_output=True, timeout=sf.TOOL_TIMEOUT, check=True)
        with open(TEMPLATE, "rb") as ft, open(built, "rb") as fb:
            template, data = ft.read(), fb.read()
        self.assertEqual(data[:len(template)], template)
        package = data[len(template):]
        self.assertEqual(package[:len(sf.MARKER)], sf.MARKER, "the package does not follow")
        pos = len(sf.MARKER)
        (count,) = struct.unpack_from("<i", package, pos)
        pos += 4
        for _ in range(count):
            (size,) = struct.unpack_from("<i", package, pos)
            pos += 4 + size
        self.assertEqual(pos, len(package), "the file holds more than the template and package")

        p = self.start_full_screen(built)
        self.assertIsNotNone(self.wait_for_picture(100, 100, sf.QUADRANT_COLOURS[0]),
                             "the built file does not play")
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)
        self.assert_cleaned_up(built)


def main():
    global PLAYER, TEMPLATE, BUILD_SCENE
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    PLAYER = os.path.join(sys.argv[1], "player", "VantaplayScr")
    TEMPLATE = os.path.join(sys.argv[1], "studio", "CVScr.dat")
    BUILD_SCENE = os.path.join(sys.argv[1], "tools", "build_scene")
    if not os.access(PLAYER, os.X_OK):
        print("no player at " + PLAYER)
        return 2
    return run_tests([sys.argv[0]] + sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
