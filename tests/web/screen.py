"""The page's picture read back as the game's cells: the glyph table the build
generated, the simulator's dumps parsed, and a frame decoded cell by cell."""

import base64
import re
import subprocess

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


def read_canvas(browser):
    """The page's picture read back as the 640 x 350 frame (RGB bytes). The
    canvas is drawn at whole cells of cellW x cellH device pixels; inside a
    cell, glyph dot g shows on the pixels j whose centre falls on it,
    floor((2j + 1) * 8 / (2 cellW)) = g, and each dot is read at the first of
    them. Raises where a dot has no pixel (cells smaller than the glyph)."""
    b64 = browser.evaluate("""(() => {
        const v = window.vokarView;
        const c = document.getElementById('screen');
        if (!v || !v.w || !c) return '';
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        function firsts(cell, dots) {
          const at = new Array(dots).fill(-1);
          for (let j = cell - 1; j >= 0; --j) at[Math.floor((2 * j + 1) * dots / (2 * cell))] = j;
          return at;
        }
        const fx = firsts(v.cellW, 8), fy = firsts(v.cellH, 14);
        if (fx.includes(-1) || fy.includes(-1)) return null;
        let s = '';
        for (let y = 0; y < 350; ++y) {
          const row = (v.y + (y / 14 | 0) * v.cellH + fy[y % 14]) * c.width + v.x;
          for (let x = 0; x < 640; ++x) {
            const i = (row + (x / 8 | 0) * v.cellW + fx[x % 8]) * 4;
            s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
          }
        }
        return btoa(s);
    })()""")
    if b64 == "":
        return None  # a page still loading
    if b64 is None:
        raise AssertionError("the picture's cells are smaller than a glyph: %s"
                             % browser.evaluate("window.vokarView"))
    return base64.b64decode(b64)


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


def dot_map(cells, cell, dots):
    """For each device pixel of `cells` cells of `cell` pixels, the frame
    pixel it shows: one pattern for every cell, each pixel the dot its centre
    falls on."""
    return [c * dots + (2 * j + 1) * dots // (2 * cell) for c in range(cells) for j in range(cell)]


def picture_differences(png, view, frame, skip_cell=None):
    """Compares the picture in a screenshot (PNG bytes at device pixels) with
    `frame` (640 x 350 RGB) drawn in whole cells of view['cellW'] x
    view['cellH'] at view['x'], the top given by view['top'] in CSS pixels.
    Returns the number of device pixels that differ and the first of them;
    `skip_cell` (row, col) is left out (the input cursor's)."""
    import io

    from PIL import Image

    shot = Image.open(io.BytesIO(png)).convert("RGB")
    dpr = view["dpr"]
    left, top = round(view["left"] * dpr), round(view["top"] * dpr)
    w, h, cw, ch = view["w"], view["h"], view["cellW"], view["cellH"]
    got = shot.crop((left, top, left + w, top + h)).tobytes()
    xs, ys = dot_map(COLS, cw, GW), dot_map(ROWS, ch, GH)
    rows = {}
    differ, first = 0, None
    for y in range(h):
        sy = ys[y]
        want = rows.get(sy)
        if want is None:
            src = frame[sy * W * 3:(sy + 1) * W * 3]
            want = rows[sy] = b"".join(src[x * 3:x * 3 + 3] for x in xs)
        line = got[y * w * 3:(y + 1) * w * 3]
        if line == want:
            continue
        for x in range(w):
            if line[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3]:
                if skip_cell and (y // ch, x // cw) == skip_cell:
                    continue
                differ += 1
                first = first or (x, y)
    return differ, first
