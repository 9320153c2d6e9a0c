#!/usr/bin/env python3
"""Whole-program tests of the studio's build and help commands under Xvfb, as a new user
tries them: a sample opened by the command-line argument, Build through the menu, names typed,
the built files run, a screensaver installed into a stub screensaver host and started as the
host starts it, a video and an animated GIF exported and read by ffprobe and ImageMagick, and
the addresses that Help and the web-site item hand to the desktop.

Usage: test_studio_build.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from xsession import ProgramTest, run_tests, wait_until  # noqa: E402

STUDIO = None  # build/studio/CorvalisStudio
SAMPLE = None  # build/samples/Beautiful Lake.kvx
TITLE = "Corvalis Studio"
LIST_TOOL = os.path.join(HERE, "..", "fixtures", "xscreensaver_list.py")
PROJECT_READER = os.path.join(HERE, "..", "fixtures", "project_reader.py")
START_TIMEOUT = 20
EXIT_TIMEOUT = 15
SHOT_TIMEOUT = 10
EXPORT_TIMEOUT = 180  # a whole export on a loaded machine
WHITE = (255, 255, 255)
# The build dialog's buttons, from its form: Run, then Install as Screensaver.
RUN_AT, INSTALL_AT = (138, 300), (259, 300)


def running(program):
    """Whether a process runs with PROGRAM as an argument."""
    needle = program.encode() + b"\0"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if needle in f.read():
                    return True
        except OSError:
            pass
    return False


def fitted(picture, box):
    """PICTURE's size (width, height) fitted to the 4:3 BOX, the free side rounded half to
    even as Python's round does."""
    (pw, ph), (a, b) = picture, box
    return (round(pw * b / ph), b) if pw * b < a * ph else (a, round(ph * a / pw))


class BuildTest(ProgramTest):
    SCREEN = (1024, 768)
    PREFIX = "studio-build-e2e-"

    def setUp(self):
        super().setUp()
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        self.sample = os.path.join(self.tmp, os.path.basename(SAMPLE))
        shutil.copy(SAMPLE, self.sample)
        self.out = os.path.join(self.tmp, "out")
        os.mkdir(self.out)

    def tearDown(self):
        # Programs that the studio started on its own: the built files.
        subprocess.run(["pkill", "-KILL", "-f", self.out], capture_output=True)
        super().tearDown()

    def stub(self, name, body):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "HELPPAGE", "WEBSITE")}
        env.update(DISPLAY=self.x.display, HOME=self.home, XDG_RUNTIME_DIR=self.run_dir,
                   SDL_AUDIODRIVER="dummy", PATH=self.bin + ":" + os.environ.get("PATH", ""))
        env.update(extra)
        return env

    def start(self, **extra):
        log = open(os.path.join(self.tmp, "studio-%d.log" % len(self.procs)), "wb")
        p = subprocess.Popen([STUDIO, self.sample], env=self.env(**extra), stdout=log,
                             stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        win = wait_until(lambda: self.alive(p) and self.x.find_windows("^%s$" % TITLE),
                         START_TIMEOUT, 0.2)
        self.assertTrue(win, "the studio window did not appear")
        # The project is on screen once the Build menu's items can be used.
        time.sleep(0.5)
        return p, win[0]

    def alive(self, p):
        if p.poll() is not None:
            self.fail("the studio ended (exit code %s)" % p.returncode)
        return True

    def keys(self, win, *keys):
        self.x.xdotool("windowfocus", "--sync", str(win))
        for k in keys:
            self.x.xdotool("key", "--clearmodifiers", k)

    def new_window(self, name, known=()):
        wins = wait_until(lambda: [w for w in self.x.find_windows(name) if w not in known],
                          SHOT_TIMEOUT, 0.2)
        self.assertTrue(wins, "no new window named %r" % name)
        return wins[0]

    def gone(self, win):
        return wait_until(lambda: win not in self.x.find_windows("."), SHOT_TIMEOUT, 0.2)

    def click_in(self, win, at):
        geo = self.x.xdotool("getwindowgeometry", "--shell", str(win)).stdout
        pos = dict(line.split("=") for line in geo.split())
        self.x.xdotool("mousemove", str(int(pos["X"]) + at[0]), str(int(pos["Y"]) + at[1]),
                       "click", "1")

    def build(self, main, down, name):
        """Build's item DOWN steps below the first, a typed NAME, Enter: the success box, closed."""
        self.keys(main, "alt+b", *["Down"] * down, "Return")
        dialog = self.new_window("^Build$")
        self.x.xdotool("windowfocus", "--sync", str(dialog))
        self.x.xdotool("key", "ctrl+a")
        self.x.xdotool("type", "--delay", "20", name)
        self.x.xdotool("key", "Return")
        box = self.new_window("^%s$" % TITLE, known=(main,))
        self.assertTrue(os.path.isfile(name), "nothing was built")
        self.keys(box, "Return")
        self.assertTrue(self.gone(box), "the success box stayed")
        return dialog

    def close_studio(self, p, main, dialog=None, asks=True):
        """Closes DIALOG with Escape, then the studio; after a build dialog, whose Close kept
        its options in the project, the save question comes and gets No (Escape). An export's
        dialog edits nothing: with ASKS false no question may come."""
        if dialog:
            self.keys(dialog, "Escape")
            self.assertTrue(self.gone(dialog), "Escape did not close the dialog")
        known = set(self.x.find_windows("."))
        self.x.request_close(main)
        if dialog and asks:
            self.keys(self.new_window("^%s$" % TITLE, known=known), "Escape")
        try:
            p.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            asked = [w for w in self.x.find_windows("^%s$" % TITLE) if w not in known]
            self.fail("the studio asked a question on closing" if asked else
                      "the studio did not end")

    def opened(self):
        """The arguments that the stub xdg-open got, one a line."""
        try:
            with open(os.path.join(self.tmp, "opened.txt")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def stub_opener(self):
        log = os.path.join(self.tmp, "opened.txt")
        self.stub("xdg-open", 'printf "%%s\\n" "$@" >> "%s"\n' % log)


class Builds(BuildTest):
    def test_a_screensaver_runs_full_screen_and_a_key_ends_it(self):
        p, main = self.start()
        before = self.x.screenshot()
        name = os.path.join(self.out, "My Lake.scr")
        dialog = self.build(main, 0, name)
        self.click_in(dialog, RUN_AT)
        self.assertTrue(wait_until(self.x.grabbed, START_TIMEOUT), "Run did not start it")
        # The scene covers the screen: the studio and its dialog are gone from it.
        covered = wait_until(lambda: self.x.screenshot().rgb != before.rgb and
                             self.x.screenshot().pixel(5, 5) != before.pixel(5, 5), SHOT_TIMEOUT)
        self.assertTrue(covered, "the screen does not show the scene")
        self.x.xdotool("key", "a")
        self.assertTrue(wait_until(self.x.released, EXIT_TIMEOUT), "a key did not end it")
        self.close_studio(p, main, dialog)

    def test_a_program_plays_in_a_window(self):
        p, main = self.start()
        name = os.path.join(self.out, "Lake.exe")
        dialog = self.build(main, 1, name)
        known = self.x.find_windows(".")
        self.click_in(dialog, RUN_AT)
        player = self.new_window(".", known=known)
        self.assertTrue(self.x.released(), "the program grabs keyboard or pointer")
        self.x.request_close(player)
        self.assertTrue(self.gone(player), "the program did not close")
        self.close_studio(p, main, dialog)


class Install(BuildTest):
    def test_the_installed_entry_plays_in_the_hosts_window(self):
        self.stub("xscreensaver", "exit 0\n")
        p, main = self.start()
        name = os.path.join(self.out, "it's a $lake; ok.scr")
        dialog = self.build(main, 0, name)
        self.click_in(dialog, INSTALL_AT)
        question = self.new_window("^%s$" % TITLE, known=(main,))
        self.keys(question, "Return")  # Yes
        settings = os.path.join(self.home, ".xscreensaver")
        self.assertTrue(wait_until(lambda: os.path.exists(settings), SHOT_TIMEOUT),
                        "no ~/.xscreensaver")
        listed = json.loads(subprocess.run(["python3", LIST_TOOL, "read", settings],
                                           capture_output=True, text=True, check=True,
                                           timeout=30).stdout)
        self.assertEqual(listed["mode"], "one")
        entry = listed["programs"][listed["selected"]]
        self.close_studio(p, main, dialog)

        # Started as the host starts a program, into a window of the host's.
        win = self.x.create_window(400, 300)
        self.addCleanup(self.x.destroy_window, win)
        host = subprocess.Popen(["/bin/sh", "-c", entry["command"]],
                                env=self.env(XSCREENSAVER_WINDOW=str(win)),
                                start_new_session=True, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.procs.append(host)
        plays = wait_until(lambda: self.x.screenshot().pixel(210, 160) != WHITE, START_TIMEOUT,
                           0.2)
        self.assertTrue(plays, "the entry does not play in the host's window")
        self.assertEqual(self.x.screenshot().pixel(420, 160), WHITE, "it plays beyond the window")
        # The host ends it with a signal to its process group.
        self.assertTrue(running(name), "no player of that name runs")
        os.killpg(host.pid, signal.SIGTERM)
        host.wait(timeout=EXIT_TIMEOUT)
        self.assertTrue(wait_until(lambda: not running(name), EXIT_TIMEOUT),
                        "the player did not end")


class Exports(BuildTest):
    def picture(self):
        """The size of the sample's picture, as ImageMagick decodes it from the file."""
        out = subprocess.run(["python3", PROJECT_READER, self.sample], capture_output=True,
                             text=True, check=True, timeout=60).stdout
        line = next(row for row in out.splitlines() if row.startswith("picture "))
        return tuple(map(int, line.split()[1:3]))

    def export(self, main, down, title, name):
        """Build's item DOWN steps below the first opens the dialog TITLE; Enter presses its
        default button, Create; NAME is typed into the save dialog. Returns the dialog."""
        self.keys(main, "alt+b", *["Down"] * down, "Return")
        dialog = self.new_window("^%s$" % title)

        # Again while the key came before the dialog took keys; the save dialog is modal, so a
        # late key goes nowhere.
        def save_dialog():
            self.keys(dialog, "Return")
            return wait_until(lambda: self.x.find_windows("^Save As$"), 2, 0.2)
        save = wait_until(save_dialog, SHOT_TIMEOUT, 0)
        self.assertTrue(save, "Create did not open the save dialog")
        self.x.xdotool("windowfocus", "--sync", str(save[0]))
        self.x.xdotool("type", "--delay", "20", name)
        self.x.xdotool("key", "Return")
        self.assertTrue(self.gone(save[0]), "the save dialog stayed")
        return dialog

    def test_a_video_of_the_default_length_opens_when_written(self):
        self.stub_opener()
        p, main = self.start()
        name = os.path.join(self.out, "My Lake.avi")
        dialog = self.export(main, 2, "Build Video", name)
        # Written and closed, the video goes to the desktop to be viewed, as the dialog's
        # ticked "View video when finish" asks; a successful export shows no box.
        url = wait_until(self.opened, EXPORT_TIMEOUT, 0.2)
        self.assertEqual([urllib.parse.unquote(u) for u in url], ["file://" + name])
        self.assertTrue(wait_until(lambda: self.x.find_windows("^Build Video$") == [dialog],
                                   SHOT_TIMEOUT, 0.2), "progress stayed")
        self.assertEqual(self.x.find_windows("^%s$" % TITLE), [main], "a box came")
        probe = json.loads(subprocess.run(
            ["ffprobe", "-v", "error", "-count_frames", "-show_entries",
             "stream=codec_type,width,height,r_frame_rate,nb_read_frames", "-of", "json", name],
            capture_output=True, text=True, check=True, timeout=120).stdout)
        # The defaults: the picture fitted to 320x240, each side made even, 30 frames a second
        # for 10 seconds, no sound.
        width, height = (side + side % 2 for side in fitted(self.picture(), (320, 240)))
        self.assertEqual(probe["streams"], [{
            "codec_type": "video", "width": width, "height": height, "r_frame_rate": "30/1",
            "nb_read_frames": "300"}])
        self.close_studio(p, main, dialog, asks=False)

    def test_an_animated_gif_holds_one_looping_cycle(self):
        p, main = self.start()
        name = os.path.join(self.out, "My Lake")
        dialog = self.export(main, 3, "Create GIF", name)
        name += ".gif"  # the default extension
        # The file takes its name once it is whole.
        self.assertTrue(wait_until(lambda: os.path.isfile(name), EXPORT_TIMEOUT, 0.2),
                        "no GIF was written")
        self.assertTrue(wait_until(lambda: not self.x.find_windows("^Build GIF$"), SHOT_TIMEOUT,
                                   0.2), "progress stayed")
        self.assertEqual(self.x.find_windows("^%s$" % TITLE), [main], "a box came")
        frames = subprocess.run(["identify", "-format", "%W %H %T\n", name], capture_output=True,
                                text=True, check=True, timeout=60).stdout.splitlines()
        # The defaults: the picture fitted to 180x135, speed 10, so one cycle of 360 / 10
        # frames, 10 frames a second.
        self.assertEqual(frames, ["%d %d 10" % fitted(self.picture(), (180, 135))] * 36)
        verbose = subprocess.run(["identify", "-verbose", name + "[0]"], capture_output=True,
                                 text=True, check=True, timeout=60).stdout
        self.assertIn("Iterations: 0", verbose, "the GIF does not loop for ever")
        self.close_studio(p, main, dialog, asks=False)


class Links(BuildTest):
    def test_help_hands_its_page_and_the_web_site_only_web_addresses_to_the_desktop(self):
        self.stub_opener()
        help_page = os.path.join(self.tmp, "help.html")
        with open(help_page, "w") as f:
            f.write("<p>help</p>")
        cases = [
            ({"HELPPAGE": "https://example.com/help", "WEBSITE": "javascript:alert(1)"},
             ["https://example.com/help"]),
            ({"HELPPAGE": help_page, "WEBSITE": "file://" + help_page},
             ["file://" + help_page]),
            ({"HELPPAGE": "file://" + help_page, "WEBSITE": "http://example.com/"},
             ["file://" + help_page, "http://example.com/"]),
        ]
        for env, expected in cases:
            with self.subTest(env=env):
                os.makedirs(self.run_dir, exist_ok=True)
                if os.path.exists(os.path.join(self.tmp, "opened.txt")):
                    os.remove(os.path.join(self.tmp, "opened.txt"))
                p, main = self.start(**env)
                self.keys(main, "F1", "alt+h", "Down", "Return")
                self.assertTrue(wait_until(lambda: self.opened() == expected, SHOT_TIMEOUT),
                                "opened %r" % self.opened())
                time.sleep(1)  # the refused address had as long to arrive
                self.assertEqual(self.opened(), expected)
                self.close_studio(p, main)


def main():
    global STUDIO, SAMPLE
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    STUDIO = os.path.join(sys.argv[1], "studio", "CorvalisStudio")
    SAMPLE = os.path.join(sys.argv[1], "samples", "Beautiful Lake.kvx")
    for f in (STUDIO, SAMPLE):
        if not os.path.exists(f):
            print("missing " + f)
            return 2
    return run_tests([sys.argv[0]] + sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
