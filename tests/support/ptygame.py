# SPDX-License-Identifier: MIT
"""The game's terminal frontend on a scripted pty, as the pty tests start it:
`vokar --terminal --mute`, its start-up queries answered as a terminal would,
and keys in the kitty protocol's form."""
from ptyterminal import PtyTerminal

# A VT220 with ANSI colour. The game asks for the device attributes last, in
# the same write as its other queries, so their answer ends the start-up.
DEVICE_ATTRIBUTES = b"\x1b[?62;22c"
# The kitty keyboard protocol is there, no flags set yet.
KITTY_NO_FLAGS = b"\x1b[?0u"
CURSOR_STYLE_QUERY = b"\x1bP$q q\x1b\\"


def answer_queries(kitty=False, cursor_style=None):
    """The terminal's answer once the game has asked: the kitty flags where
    the terminal has the protocol, the cursor style where one is given."""
    def answer(out):
        if b"\x1b[c" not in out:
            return None
        reply = b""
        if kitty and b"\x1b[?u" in out:
            reply += KITTY_NO_FLAGS
        if cursor_style is not None and CURSOR_STYLE_QUERY in out:
            reply += cursor_style
        return reply + DEVICE_ATTRIBUTES
    return answer


def kitty_key(code, mods=1):
    """A key's press and its release in the kitty protocol's form."""
    return b"\x1b[%d;%du" % (code, mods), b"\x1b[%d;%d:3u" % (code, mods)


class Game(PtyTerminal):
    """`VOKAR --terminal --mute ARGS` on an 80 x 25 pty; the rest as for
    PtyTerminal."""

    def __init__(self, vokar, args=(), kitty=False, cursor_style=None, **kwargs):
        super().__init__([vokar, "--terminal", "--mute", *args],
                         answer=answer_queries(kitty, cursor_style), **kwargs)

    def key(self, code, mods=1):
        """Presses and releases a key in the kitty protocol's form."""
        press, release = kitty_key(code, mods)
        self.send(press + release)
