"""An X server of its own for a test class, and what the tests ask of it: monitors, grabs, a
window made by another client, a close request, input through xdotool and screenshots through
ImageMagick."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import tempfile
import time
import unittest

TOOL_TIMEOUT = 30

_x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_ulong]
_x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_int, ctypes.c_ulong]
_x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
_x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
_x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

GRAB_SUCCESS, ALREADY_GRABBED = 0, 1
_GRAB_MODE_ASYNC = 1
_POINTER_MASK = (1 << 2) | (1 << 3) | (1 << 6)  # button press, release, motion


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(_XEvent)]


def wait_until(predicate, timeout, step=0.1):
    """Polls PREDICATE until it gives a true value (returned) or TIMEOUT seconds pass (None)."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(step)


class XServer:
    """Xvfb on a display number that it picks itself; stopped by stop()."""

    def __init__(self, width=1024, height=768):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()  # written once the server accepts clients
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.dpy = _x11.XOpenDisplay(self.display.encode())
        if not self.dpy:
            self.stop()
            raise RuntimeError("cannot open display " + self.display)
        self.root = _x11.XDefaultRootWindow(self.dpy)
        # White, so that black on a screenshot is a window's own.
        _x11.XSetWindowBackground(self.dpy, self.root, 0xFFFFFF)
        _x11.XClearWindow(self.dpy, self.root)
        _x11.XSync(self.dpy, 0)

    def stop(self):
        if getattr(self, "dpy", None):
            _x11.XCloseDisplay(self.dpy)
            self.dpy = None
        self.proc.kill()
        self.proc.wait(timeout=TOOL_TIMEOUT)

    def env(self):
        return {"DISPLAY": self.display}

    def set_monitors(self, monitors):
        """Divides the screen into RandR monitors, as a desktop with several screens does:
        MONITORS lists (width, height, x, y, primary). The first takes over the server's one
        output, so that no monitor covers the whole screen."""
        for i, (w, h, x, y, primary) in enumerate(monitors):
            name = ("*" if primary else "") + "monitor%d" % i
            mm = "%d/%dx%d/%d+%d+%d" % (w, w * 254 // 960, h, h * 254 // 960, x, y)
            r = self.run("xrandr", "--setmonitor", name, mm, "screen" if i == 0 else "none")
            if r.returncode != 0:
                raise RuntimeError("xrandr --setmonitor failed: " + r.stderr)

    # Grabs: another client holding one makes ours fail with AlreadyGrabbed.
    def hold_pointer(self):
        """Grabs the pointer for this client, as another program's menu would."""
        status = _x11.XGrabPointer(self.dpy, self.root, 0, _POINTER_MASK, _GRAB_MODE_ASYNC,
                                   _GRAB_MODE_ASYNC, 0, 0, 0)
        _x11.XSync(self.dpy, 0)
        return status

    def release_pointer(self):
        _x11.XUngrabPointer(self.dpy, 0)
        _x11.XSync(self.dpy, 0)

    def pointer_grab_status(self):
        status = self.hold_pointer()
        if status == GRAB_SUCCESS:
            self.release_pointer()
        return status

    def keyboard_grab_status(self):
        status = _x11.XGrabKeyboard(self.dpy, self.root, 0, _GRAB_MODE_ASYNC, _GRAB_MODE_ASYNC, 0)
        if status == GRAB_SUCCESS:
            _x11.XUngrabKeyboard(self.dpy, 0)
        _x11.XSync(self.dpy, 0)
        return status

    def grabbed(self):
        return (self.pointer_grab_status() == ALREADY_GRABBED and
                self.keyboard_grab_status() == ALREADY_GRABBED)

    def released(self):
        return (self.pointer_grab_status() == GRAB_SUCCESS and
                self.keyboard_grab_status() == GRAB_SUCCESS)

    # A window of this client at 10, 10, as a control panel's preview window or a screensaver
    # host's window would be.
    def create_window(self, width, height, background=0xFFFFFF, mapped=True):
        win = _x11.XCreateSimpleWindow(self.dpy, self.root, 10, 10, width, height, 0, 0,
                                       background)
        if mapped:
            _x11.XMapWindow(self.dpy, win)
        _x11.XSync(self.dpy, 0)
        return win

    def destroy_window(self, win):
        _x11.XDestroyWindow(self.dpy, win)
        _x11.XSync(self.dpy, 0)

    def request_close(self, win):
        """WM_DELETE_WINDOW, as a window manager sends it when the user closes a window."""
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = win
        ev.xclient.message_type = _x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = _x11.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        _x11.XSendEvent(self.dpy, win, 0, 0, ctypes.byref(ev))
        _x11.XSync(self.dpy, 0)

    def run(self, *args):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, capture_output=True, text=True,
                              timeout=TOOL_TIMEOUT)

    def xdotool(self, *args):
        return self.run("xdotool", *args)

    def find_windows(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name).stdout
        return [int(w) for w in out.split()]

    def screenshot(self, window="root"):
        """The window's pixels as an Image (ImageMagick's import)."""
        r = subprocess.run(["import", "-display", self.display, "-window", str(window),
                            "-depth", "8", "ppm:-"], capture_output=True, timeout=TOOL_TIMEOUT)
        if r.returncode != 0:
            raise RuntimeError("import failed: " + r.stderr.decode(errors="replace"))
        return Image.from_ppm(r.stdout)


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        # "P6\n<w> <h>\n<max>\n" then the pixels; comments are not written by import.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[pos:pos + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def rows(self, top, bottom, left=0, right=None):
        """The raw bytes of rows TOP to BOTTOM - 1, columns LEFT to RIGHT - 1 (all by default)."""
        right = self.width if right is None else right
        return b"".join(self.rgb[(y * self.width + left) * 3:(y * self.width + right) * 3]
                        for y in range(top, bottom))


class ProgramTest(unittest.TestCase):
    """A test class with an X server of its own (SCREEN); each test gets fresh HOME and runtime
    folders under self.tmp, and the processes it lists in self.procs are killed if a failed
    check left them running."""
    SCREEN = (1024, 768)
    MONITORS = None  # for XServer.set_monitors; None keeps the one monitor of the screen
    PREFIX = "e2e-"
    KILL_TIMEOUT = 15  # seconds for a killed process to be reaped

    @classmethod
    def setUpClass(cls):
        cls.x = XServer(*cls.SCREEN)
        if cls.MONITORS:
            try:
                cls.x.set_monitors(cls.MONITORS)
            except Exception:
                cls.x.stop()
                raise

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix=self.PREFIX)
        self.home = os.path.join(self.tmp, "home")
        self.run_dir = os.path.join(self.tmp, "run")
        os.mkdir(self.home)
        os.mkdir(self.run_dir, 0o700)
        self.procs = []

    def tearDown(self):
        self.kill_leftovers()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def kill_leftovers(self):
        """Ends programs that a failed check left running, so that the next case starts clean."""
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait(timeout=self.KILL_TIMEOUT)


def run_tests(argv):
    """Runs the module's tests with unittest's arguments ARGV; prints "N passed, N failed" (a
    test counts once however many of its subtests fail) and gives the exit code."""
    program = unittest.main(module="__main__", argv=argv, exit=False, verbosity=2)
    r = program.result
    failed = len({getattr(t, "test_case", t).id()
                  for t, _ in r.failures + r.errors} | {t.id() for t in r.unexpectedSuccesses})
    passed = r.testsRun - failed - len(r.skipped)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or r.testsRun == 0 else 0
