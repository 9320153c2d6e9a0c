#!/usr/bin/env python3
"""Whole-program tests of a built screensaver's music under Xvfb: for each format that the
studio's music picker offers, a scene packed with its music at a chosen volume by the studio's
writer (tools/build_scene) plays full screen, and SDL's disk driver hears the music at that
volume. The music files come from sox, ffmpeg and an independent MIDI writer.

Usage: test_player_music.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
import test_player as tp  # noqa: E402
from test_player import PlayerTest, goertzel_level, read_left_channel  # noqa: E402
from xsession import wait_until  # noqa: E402

MIDI_TOOL = os.path.join(HERE, "..", "fixtures", "midi_tone.py")
# The formats of the studio's music picker (MusicFormats in studio/dialogs/uSoundChoice.h).
OFFERED = (".mp3", ".mid", ".wav")
RATE = 44100
FRAME_BYTES = 4  # 16-bit stereo
HEAR_SECONDS = 1.5  # of steady music, behind its first 0.3 s
HEAR_TIMEOUT = 20  # seconds for the disk driver to write that much on a loaded machine
LOUD = 1000  # a sample beyond this is the music's


def music_file(folder, ext):
    """A steady 440 Hz sound of 20 s in the format of EXT."""
    path = os.path.join(folder, "song" + ext)
    sine = "sine=frequency=440:duration=20"
    tool = {
        ".wav": ["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "20", "sine",
                 "440", "vol", "0.3"],
        ".mp3": ["ffmpeg", "-v", "error", "-f", "lavfi", "-i", sine, "-c:a", "libmp3lame", path],
        ".mid": ["python3", MIDI_TOOL, path, "20"],
    }[ext]
    subprocess.run(tool, check=True, capture_output=True, timeout=sf.TOOL_TIMEOUT)
    return path


def music_start(samples):
    """The index of the first loud sample (None while the music has not begun)."""
    return next((i for i, v in enumerate(samples) if abs(v) > LOUD), None)


class BuiltMusic(PlayerTest):
    def build(self, music, volume):
        w, h = 320, 240
        project_file = os.path.join(self.tmp, "Music.kvx")
        with open(project_file, "wb") as fp:
            fp.write(sf.project(sf.quadrant_picture(w, h), w, h, sf.empty_mask(w, h)))
        built = os.path.join(self.tmp, "Music.scr")
        subprocess.run([tp.BUILD_SCENE, project_file, built, tp.TEMPLATE, music, str(volume)],
                       env=self.env(), capture_output=True, timeout=sf.TOOL_TIMEOUT, check=True)
        return built

    def hear(self, built):
        """The left channel of HEAR_SECONDS of the built file's music, played full screen."""
        out = os.path.join(self.tmp, "audio.raw")
        if os.path.exists(out):
            os.remove(out)
        p = self.start_full_screen(built, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out)
        need = int((0.3 + HEAR_SECONDS) * RATE)

        def heard():
            if not os.path.exists(out) or os.path.getsize(out) < need * FRAME_BYTES:
                return None
            left = read_left_channel(out)
            start = music_start(left)
            return left if start is not None and len(left) >= start + need else None
        left = wait_until(heard, HEAR_TIMEOUT, 0.2)
        self.x.xdotool("key", "Escape")
        self.assertEqual(self.finish(p), 0)
        self.assert_cleaned_up(built)
        self.assertIsNotNone(left, "no music was heard")
        start = music_start(left) + int(0.3 * RATE)
        return left[start:start + int(HEAR_SECONDS * RATE)]

    def test_each_offered_format_plays_at_the_chosen_volume(self):
        for ext in OFFERED:
            with self.subTest(format=ext):
                music = music_file(self.tmp, ext)
                levels = {v: goertzel_level(self.hear(self.build(music, v)), 440, RATE)
                          for v in (100, 40)}
                self.assertGreater(levels[100], 2000, "the music is too quiet: %r" % levels)
                # Volume 40 is 51 of the mixer's 128 steps.
                self.assertAlmostEqual(levels[40] / levels[100], 51 / 128, delta=0.04,
                                       msg="levels %r" % levels)


if __name__ == "__main__":
    # The player tests' start-up sets the programs' paths and runs the tests of this module.
    sys.exit(tp.main())
