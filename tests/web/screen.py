"""The page's picture read back as the game's cells: the glyph table the build
generated, the simulator's dumps parsed, and a frame decoded cell by cell."""

import base64
import re
import subprocess
import zlib

COLS, ROWS, GW, GH = 80, 25, 8, 14
W, H = COLS * GW, ROWS * GH


def load_glyphs(path):
    """The table from the generated C++ source: 256 glyphs of 14 row bytes."""
    rows = re.findall(r"\{\{([0-9a-fx, ]+)\}\},\s*// (\d+)", open(path).read())
    table = [None] * 256
    for body, code in rows:
        table[int(code)] = bytes(int(v, 16) for v in body.split(","))
    if any(g is None or len(g) != GH for g in table):
        raise ValueError("glyph table %s is incomplete" % path)
    return table


def rgb64(v):
    def ch(hi, lo):
        return ((v >> hi) & 1) * 0xAA + ((v >> lo) & 1) * 0x55
    return (ch(2, 5), ch(1, 4), ch(0, 3))


def simulate(sim, script):
    """Runs the simulator on `script` (text); returns its dumps by kind and time."""
    out = subprocess.run(sim + ["--script", "-"], input=script, capture_output=True,
                         text=True, check=False).stdout
    dumps, cur = [], None
    for line in out.split("\n"):
        m = re.match(r"^(screen|colors|tones) t=([0-9.]+)$", line)
        if m:
            cur = {"kind": m.group(1), "t": float(m.group(2)), "lines": []}
            dumps.append(cur)
        elif cur is not None:
            cur["lines"].append(line)
    return dumps


def screen_text(dump):
    return [l for l in dump["lines"] if not l.startswith("cursor ")][:ROWS]


def colors_of(dump):
    rows = dump["lines"][:ROWS]
    palette = [int(v) for v in dump["lines"][ROWS].split()[1:]]
    return [[int(c, 16) for c in r] for r in rows], palette


def cp437(ch):
    try:
        return ch.encode("cp437")[0]
    except UnicodeEncodeError:
        return None


def render(text, colors, palette, glyphs):
    """The frame the page must show for a screen and colour dump (no cursor)."""
    pal = [rgb64(p & 63) for p in palette]
    out = bytearray(W * H * 3)
    for r in range(ROWS):
        for c in range(COLS):
            code = cp437(text[r][c])
            if code is None:
                raise ValueError("cell %d,%d: %r is not in the code page" % (r, c, text[r][c]))
            g = glyphs[code]
            fg, bg = pal[colors[r][c]], pal[0]
            for y in range(GH):
                bits = g[y]
                base = ((r * GH + y) * W + c * GW) * 3
                for x in range(GW):
                    out[base + x * 3:base + x * 3 + 3] = bytes(fg if (bits >> (7 - x)) & 1 else bg)
    return bytes(out)


def png_rgb(data):
    """The pixels of an 8-bit RGB or RGBA PNG as RGB bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        size = int.from_bytes(data[pos:pos + 4], "big")
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if tag == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] not in (2, 6) or body[12] != 0:
                raise ValueError("a PNG of a kind not read here")
            kind = body[9]
        elif tag == b"IDAT":
            idat += body
    bpp = 4 if kind == 6 else 3
    raw, stride = zlib.decompress(idat), width * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            out += line
        else:
            for x in range(0, stride, 4):
                out += line[x:x + 3]
    return bytes(out)


def read_canvas(browser):
    """The page's 640 x 350 canvas as RGB bytes. Read as a PNG: the page does
    the least work that way (a pixel loop run by a test driver's script can
    hold the page's thread for tens of milliseconds, and its tunes with it)."""
    url = browser.evaluate("document.getElementById('screen').toDataURL('image/png')")
    return png_rgb(base64.b64decode(url.split(",", 1)[1]))


def decode(frame, glyphs, odd_cells=1):
    """Reads the cells back: each must be exactly one glyph in one colour on the
    background colour (that of the top left pixel). Returns the text rows, with
    '\\0' for a cell that is none (the number input's cursor inverts one);
    raises when more than `odd_cells` are none."""
    bg = frame[0:3]
    by_bits = {}
    for code in range(256):
        by_bits.setdefault(glyphs[code], code)
    rows, odd = [], []
    for r in range(ROWS):
        line = []
        for c in range(COLS):
            fg, bits = None, []
            for y in range(GH):
                v = 0
                base = ((r * GH + y) * W + c * GW) * 3
                for x in range(GW):
                    px = frame[base + x * 3:base + x * 3 + 3]
                    if px != bg:
                        if fg is None:
                            fg = px
                        elif px != fg:
                            fg = b"odd"
                        v |= 0x80 >> x
                bits.append(v)
            code = None if fg == b"odd" else by_bits.get(bytes(bits))
            if code is None:
                odd.append((r, c))
                if len(odd) > odd_cells:
                    raise AssertionError("cells %s match no glyph of the table" % odd)
                line.append("\0")
                continue
            line.append(bytes([code]).decode("cp437") if code >= 32 else " " if code == 0 else "?")
        rows.append("".join(line))
    return rows


def cursor_of(dump):
    """The cursor's cell of a screen dump, 0-based."""
    for l in dump["lines"]:
        if l.startswith("cursor "):
            r, c = l.split()[1:3]
            return int(r) - 1, int(c) - 1
    return None


def same_text(rows, want, cursor=None):
    """Rows equal but for the cursor's cell, which the input cursor inverts."""
    if len(rows) != len(want):
        return False
    for r, (a, b) in enumerate(zip(rows, want)):
        for c, (x, y) in enumerate(zip(a, b)):
            if x != y and (r, c) != cursor:
                return False
    return True
