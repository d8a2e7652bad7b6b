# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
"""Drives the real program in an X11 window over the accessibility bus, as
assistive technology would, and checks every log line and summary it shows
against an independent model. Run inside dbus-run-session; it starts its own X server."""
import os
import subprocess
import sys
import time

import pyatspi
from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

import model

TIMEOUT = 20.0


def wait_for(what, probe, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


class Window:
    """The controls of the main window, found by role and position."""

    def __init__(self, app):
        nodes = list(walk(app))
        frames = [n for n in nodes if n.name == "Corvanel" and n.getRoleName() in ("frame", "window", "filler")]
        assert frames, "no window named Corvanel"
        texts = [n for n in nodes if n.getRoleName() in ("text", "entry")]
        fields = sorted((n for n in texts if extents(n).height < 40), key=lambda n: extents(n).x)
        assert len(fields) == 5, f"expected 5 entry fields, found {len(fields)}"
        self.total, self.nums, self.count_a, self.count_b, self.count_c = fields
        self.memo = max(texts, key=lambda n: extents(n).height)
        buttons = [n for n in nodes if n.getRoleName() == "push button" and n.name.lower() in ("start!", "stop !")]
        assert len(buttons) == 1, "expected one start/stop button"
        self.button = buttons[0]
        labels = [n for n in nodes if n.getRoleName() == "label"]
        self.summary = max(labels, key=lambda n: extents(n).y)

    def press(self):
        self.button.queryAction().doAction(0)

    def caption(self):
        return self.button.name

    def log_lines(self):
        text = text_of(self.memo)
        assert text == "" or text.endswith("\n"), "every log line ends with a line break"
        return text.splitlines()

    def summary_text(self):
        return self.summary.name

    def set_field(self, field, text):
        field.queryEditableText().setTextContents(text)


def type_note_at_end(window, note):
    """Puts the log's caret at its end and types the note there a character at a
    time, as a user would, while trial lines keep arriving."""
    text = window.memo.queryText()

    def caret_at_end():
        end = text.characterCount
        text.setCaretOffset(end)
        # A line may arrive between the two calls; a caret at the end stays there.
        return text.caretOffset == text.characterCount

    editable = window.memo.queryEditableText()

    def first_character_on_a_line_of_its_own():
        # Reading the caret and inserting are two calls, and a trial line may
        # land between them, taking the caret's place at the end; a key press
        # has no such gap. Such a stray character is taken back and typed again.
        wait_for("the caret at the end of the log", caret_at_end)
        offset = text.caretOffset
        editable.insertText(offset, note[0], 1)
        whole = text.getText(0, -1)
        line_start = whole.rfind("\n", 0, offset) + 1
        line_end = whole.find("\n", offset)
        if whole[line_start:line_end if line_end >= 0 else len(whole)] == note[0]:
            return True
        editable.deleteText(offset, offset + 1)
        return False

    wait_for("the note's first character on a line of its own", first_character_on_a_line_of_its_own)
    # From here the caret sits inside the unfinished last line, and new trial
    # lines go after it.
    for character in note[1:]:
        time.sleep(0.05)
        editable.insertText(text.caretOffset, character, 1)


def close_window(pid):
    """Asks the window to close, as a window manager's close button does."""
    x = display.Display()
    root = x.screen().root
    delete = x.intern_atom("WM_DELETE_WINDOW")
    protocols = x.intern_atom("WM_PROTOCOLS")
    pid_atom = x.intern_atom("_NET_WM_PID")
    for window in root.query_tree().children:
        prop = window.get_full_property(pid_atom, X.AnyPropertyType)
        if prop is None or prop.value[0] != pid or window.get_wm_name() != "Corvanel":
            continue
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        x.flush()
        return
    raise AssertionError("no X11 window titled Corvanel")


def run_and_check(window, expected_prefix, settings):
    """Starts a run, lets some trials pass, stops, and checks the new lines and the summary."""
    before = window.log_lines()
    first_second = int(time.time())
    window.press()
    wait_for("the caption Stop !", lambda: window.caption() == "Stop !")
    last_second = int(time.time())
    wait_for("20 trials", lambda: len(window.log_lines()) >= len(before) + 20)
    window.press()
    wait_for("the caption Start!", lambda: window.caption() == "Start!")
    lines = window.log_lines()
    assert lines[:len(before)] == before, "earlier lines stay"
    new = lines[len(before):]
    for seed in range(first_second - 1, last_second + 2):
        expected, summary = model.run_lines(seed & 0xFFFFFFFF, *settings, len(new))
        if expected == new:
            assert window.summary_text() == summary, (window.summary_text(), summary)
            return len(new)
    raise AssertionError(f"no seed near {first_second} gives the log: {new[:3]}")


def start_x_server():
    """Starts Xvfb on a display number it picks itself, so parallel runs never collide."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    assert number, "Xvfb did not start"
    os.environ["DISPLAY"] = f":{number}"
    return server


def find_window(process):
    app = wait_for("the program on the accessibility bus", lambda: find_app(process.pid))
    return wait_for("the window's controls", lambda: _try(Window, app))


def close_and_check_exit(process, when):
    close_window(process.pid)
    code = process.wait(timeout=TIMEOUT)
    assert code == 0, f"exit code {code} {when}"


def main(program):
    server = start_x_server()
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([program], env=env)
    try:
        window = find_window(process)

        initial = [text_of(f) for f in (window.total, window.nums, window.count_a, window.count_b, window.count_c)]
        assert initial == ["99", "250", "2", "2", "0"], initial
        assert window.caption() == "START!", window.caption()
        assert window.log_lines() == [] and window.summary_text() == ""

        count = run_and_check(window, [], (99, 250, (2, 2, 0)))
        print(f"first run: {count} trials match the model")

        # Invalid text falls back: no draws count means 1 draw; letters in the pool mean 99.
        window.set_field(window.nums, "")
        window.set_field(window.total, "abc")
        window.set_field(window.count_b, "0")
        count = run_and_check(window, None, (99, 1, (2, 0, 0)))
        print(f"second run with edited fields: {count} trials match the model")

        close_and_check_exit(process, "after a stop")

        # Started again; a note typed into the log during the run stays whole
        # on a line of its own; then closed by the window manager while the run is on.
        process = subprocess.Popen([program], env=env)
        window = find_window(process)
        window.press()
        wait_for("a run under way", lambda: len(window.log_lines()) >= 5)
        note = "メモ: 途中で書いた"
        type_note_at_end(window, note)
        typed_at = len(window.log_lines())
        wait_for("more trials after the note", lambda: len(window.log_lines()) >= typed_at + 5)
        lines = window.log_lines()
        assert lines.count(note) == 1, [line for line in lines if not line.startswith(("当たり:", "はずれ:"))]
        others = [line for line in lines if line != note]
        assert all(line.startswith(("当たり:", "はずれ:")) for line in others), "trial lines stay whole"
        print(f"a note typed during the run stays whole among {len(others)} trial lines")
        close_and_check_exit(process, "after a close while running")
        check_analysis_window(program, env)
        print("e2e: 4 passed, 0 failed")
    finally:
        if process.poll() is None:
            process.kill()
        server.terminate()
        server.wait()


def press_ctrl_key(pid, key):
    """Types Ctrl+key into the program's main window through the XTEST extension, as a keyboard would."""
    x = display.Display()
    pid_atom = x.intern_atom("_NET_WM_PID")
    for window in x.screen().root.query_tree().children:
        prop = window.get_full_property(pid_atom, X.AnyPropertyType)
        if prop is not None and prop.value[0] == pid and window.get_wm_name() == "Corvanel":
            break
    else:
        raise AssertionError("no X11 window titled Corvanel")
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    x.sync()
    time.sleep(0.3)  # let the program see the focus before the keys
    ctrl = x.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    code = x.keysym_to_keycode(XK.string_to_keysym(key))
    for event, keycode in ((X.KeyPress, ctrl), (X.KeyPress, code), (X.KeyRelease, code), (X.KeyRelease, ctrl)):
        xtest.fake_input(x, event, keycode)
    x.sync()


def exact_value_field(app):
    for node in walk(app):
        if node.name == "厳密な確率" and node.getRoleName() in ("text", "entry"):
            return node
    return None


def check_analysis_window(program, env):
    """Opens the analysis window with Ctrl+I and reads the exact answer to the initial question."""
    process = subprocess.Popen([program], env=env)
    try:
        find_window(process)
        field = None
        for _ in range(3):  # a key sent before the window took the focus is lost
            press_ctrl_key(process.pid, "i")
            try:
                field = wait_for("the analysis window", lambda: exact_value_field(find_app(process.pid)), timeout=5)
                break
            except AssertionError:
                continue
        assert field is not None, "Ctrl+I opened no analysis window"
        value = wait_for("the exact value", lambda: (lambda t: t if t not in ("", "—", "計算中…") else None)(text_of(field)))
        assert value == "0.516528", value
        print(f"analysis window: exact value {value}")
        close_and_check_exit(process, "with the analysis window open")
    finally:
        if process.poll() is None:
            process.kill()


def _try(factory, *args):
    try:
        return factory(*args)
    except (AssertionError, LookupError):
        return None


if __name__ == "__main__":
    main(sys.argv[1])
