#!/usr/bin/env python3
"""Draws the setup frame's bitmap (resource 1 of mscuistf.dll): a display
with the three additive primaries on its screen and a display adapter card
in front of it, 320 x 240 pixels.

Shapes are signed distance functions; a pixel's coverage is taken from its
distance to the edge, which gives smooth edges without supersampling. The
picture is drawn in full colour and stored small, as an 8-bit Windows bitmap
with run-length encoding (BI_RLE8): its 256 colours are chosen for the
picture (median cut, then refined by k-means over its pixels), so that the
plain areas and gradients keep their colours and only a few edge pixels move
a little. Only arithmetic and square roots are used, so the output is the
same byte for byte on every machine:

    python3 dialogs/make_bitmap.py dialogs/frame.bmp
"""

import math
import struct
import sys

WIDTH, HEIGHT = 320, 240


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


# Signed distances: negative inside, in pixels.
def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.sqrt(max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2)
        return outside + min(max(qx, qy), 0.0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.sqrt((x - cx) ** 2 + (y - cy) ** 2) - r


def ring(cx, cy, r, half_width):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - half_width


def segment(ax, ay, bx, by, half_width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = clamp((px * vx + py * vy) / (vx * vx + vy * vy))
        return math.sqrt((px - vx * t) ** 2 + (py - vy * t) ** 2) - half_width
    return d


def polygon(points):
    """A convex polygon, points clockwise on screen (y down)."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        length = math.sqrt((bx - ax) ** 2 + (by - ay) ** 2)
        edges.append((ax, ay, (by - ay) / length, -(bx - ax) / length))
    return lambda x, y: max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)


class Canvas:
    def __init__(self, background):
        self.px = [[background(x + 0.5, y + 0.5) for x in range(WIDTH)] for y in range(HEIGHT)]

    def fill(self, shape, colour, box, alpha=1.0, softness=0.5, additive=False):
        """Paints shape (a distance function) with colour (a colour or a
        function of x, y) over the pixels of box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        for y in range(max(0, y0), min(HEIGHT, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(WIDTH, x1)):
                fx, fy = x + 0.5, y + 0.5
                cover = clamp(0.5 - shape(fx, fy) / (2.0 * softness)) * alpha
                if cover <= 0.0:
                    continue
                c = colour(fx, fy) if callable(colour) else colour
                if additive:
                    row[x] = tuple(min(1.0, row[x][i] + c[i] * cover) for i in range(3))
                else:
                    row[x] = mix(row[x], c, cover)

    def shadow(self, shape, box, blur, alpha):
        self.fill(shape, (0.0, 0.0, 0.0), box, alpha=alpha, softness=blur)

    def rgb(self):
        """The picture's pixels as 8-bit red, green, blue, rows top down."""
        return [[tuple(round(c * 255) for c in p) for p in row] for row in self.px]


# ---- Storing the picture: a palette of its own and run-length encoding.
PALETTE_SIZE = 256
REFINE_ROUNDS = 8


def distance(a, b):
    return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2


def weighted_mean(colours):
    total = sum(n for _, n in colours)
    return tuple(round(sum(c[i] * n for c, n in colours) / total) for i in range(3))


def median_cut(counts, size):
    """Splits the colours, each with its pixel count, into at most size boxes:
    always the box whose widest channel spans the most (times its pixels'
    share, so that large areas get the finer steps), at its weighted median."""
    boxes = [sorted(counts.items())]

    def spread(box):
        widths = [max(c[i] for c, _ in box) - min(c[i] for c, _ in box) for i in range(3)]
        width = max(widths)
        return width * sum(n for _, n in box), widths.index(width)

    while len(boxes) < size:
        splittable = [(spread(b), i) for i, b in enumerate(boxes) if len(b) > 1]
        if not splittable:
            break
        (_, channel), index = max(splittable)
        box = sorted(boxes.pop(index), key=lambda e: (e[0][channel], e[0]))
        half, seen, cut = sum(n for _, n in box) / 2, 0, 1
        for cut in range(1, len(box)):
            seen += box[cut - 1][1]
            if seen >= half:
                break
        boxes[index:index] = [box[:cut], box[cut:]]
    return [weighted_mean(b) for b in boxes]


def nearest(palette, colour):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = distance(p, colour)
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def choose_palette(pixels):
    counts = {}
    for row in pixels:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    palette = median_cut(counts, PALETTE_SIZE)
    for _ in range(REFINE_ROUNDS):
        groups = [[] for _ in palette]
        for colour, n in counts.items():
            groups[nearest(palette, colour)].append((colour, n))
        refined = [weighted_mean(g) if g else palette[i] for i, g in enumerate(groups)]
        if refined == palette:
            break
        palette = refined
    return palette, {colour: nearest(palette, colour) for colour in counts}


def rle8_row(row):
    """One row in BI_RLE8: runs of one index as (count, index); stretches of
    three or more differing indexes in absolute mode (0, count, indexes,
    padded to a 16-bit boundary)."""
    out, i, width = bytearray(), 0, len(row)
    while i < width:
        run = 1
        while i + run < width and run < 255 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes((run, row[i]))
            i += run
            continue
        # A stretch of single pixels, up to the next run of two.
        end = i + 1
        while end < width and end - i < 255 and not (end + 1 < width and row[end] == row[end + 1]):
            end += 1
        literal = row[i:end]
        if len(literal) >= 3:
            out += bytes((0, len(literal))) + bytes(literal)
            if len(literal) % 2:
                out += b'\0'
        else:
            for index in literal:
                out += bytes((1, index))
        i = end
    return out


def bmp(pixels):
    palette, index_of = choose_palette(pixels)
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
        data += rle8_row([index_of[p] for p in pixels[y]])
        data += b'\0\0' if y > 0 else b'\0\1'  # end of line; end of bitmap
    header_size = 14 + 40 + 4 * len(palette)
    out = bytearray()
    out += struct.pack('<2sIHHI', b'BM', header_size + len(data), 0, 0, header_size)
    out += struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 8, 1, len(data), 2835, 2835,
                       len(palette), 0)
    for r, g, b in palette:
        out += bytes((b, g, r, 0))
    return bytes(out + data)


def vertical(top, bottom, y0, y1):
    top, bottom = hex_colour(top), hex_colour(bottom)
    return lambda x, y: mix(top, bottom, clamp((y - y0) / (y1 - y0)))


# Where the display's middle is: right of centre, so that a dialog over the
# picture's upper left corner (the frame puts the picture in its lower right
# corner) leaves the screen's colours in view.
MX = 44


def m(x):
    return x + MX


def draw():
    canvas = Canvas(vertical('#24508f', '#0f2a52', 0, HEIGHT))
    # A soft light behind the display.
    canvas.fill(circle(m(150), 100, 120), hex_colour('#3b6db3'), (0, 0, WIDTH, HEIGHT),
                alpha=0.45, softness=60)

    # The display: stand, bezel, screen.
    canvas.shadow(rounded_box(m(150), 213, 52, 5, 5), (m(80), 195, m(220), 235), 5, 0.35)
    canvas.fill(polygon([(m(134), 160), (m(166), 160), (m(174), 204), (m(126), 204)]),
                vertical('#aeb6c2', '#7f8896', 160, 204), (m(120), 155, m(180), 208))
    canvas.fill(rounded_box(m(150), 208, 50, 6, 6), vertical('#c9cfd8', '#8a94a3', 202, 214),
                (m(95), 198, m(205), 218))
    canvas.shadow(rounded_box(m(152), 98, 112, 78, 10), (m(20), 8, WIDTH, 196), 8, 0.5)
    canvas.fill(rounded_box(m(150), 94, 110, 76, 10), vertical('#eef1f5', '#b9c1cc', 18, 170),
                (m(36), 14, m(264), 174))
    canvas.fill(rounded_box(m(150), 90, 98, 62, 4), hex_colour('#5d6673'), (m(48), 24, m(252), 156))
    screen = rounded_box(m(150), 90, 96, 60, 3)
    canvas.fill(screen, vertical('#0b1733', '#14305e', 30, 150), (m(50), 26, m(250), 154))
    # The screen's picture: red, green and blue light adding up to white.
    for cx, cy, colour in ((150, 76, '#ff2a2a'), (136, 101, '#2aff4a'), (164, 101, '#3a5cff')):
        canvas.fill(circle(m(cx), cy, 27), hex_colour(colour), (m(100), 40, m(200), 140),
                    alpha=0.92, additive=True)
    # A sheen across the top of the glass.
    canvas.fill(polygon([(m(54), 30), (m(246), 30), (m(246), 52), (m(54), 84)]), (1.0, 1.0, 1.0),
                (m(50), 26, m(250), 90), alpha=0.07)
    canvas.fill(circle(m(150), 163, 2.2), hex_colour('#4caf50'), (m(144), 158, m(156), 168))

    # The display adapter card, in front of the display's lower left corner,
    # its metal bracket at the left end.
    canvas.shadow(rounded_box(76, 188, 54, 30, 5), (14, 150, 140, 228), 6, 0.55)
    canvas.fill(rounded_box(72, 182, 52, 30, 4), vertical('#2f8f45', '#1c5e2c', 152, 212),
                (16, 148, 128, 216))
    # Gold contacts along the bottom edge.
    canvas.fill(rounded_box(76, 214, 36, 4, 1), hex_colour('#b8860b'), (36, 208, 116, 220))
    for i in range(12):
        x = 42 + i * 6
        canvas.fill(rounded_box(x, 214, 1.6, 3.4, 0.8), hex_colour('#f2c94c'),
                    (x - 3, 209, x + 4, 219))
    # Fan shroud, fan and hub.
    canvas.fill(rounded_box(80, 180, 34, 24, 6), vertical('#37474f', '#1f2a30', 156, 204),
                (44, 154, 116, 206))
    canvas.fill(circle(80, 180, 19), hex_colour('#11181c'), (59, 159, 101, 201))
    for ax, ay, bx, by in ((80, 164, 80, 196), (64, 180, 96, 180),
                           (69, 169, 91, 191), (69, 191, 91, 169)):
        canvas.fill(segment(ax, ay, bx, by, 2.2), hex_colour('#607d8b'), (59, 159, 101, 201))
    canvas.fill(ring(80, 180, 17.5, 1.0), hex_colour('#78909c'), (59, 159, 101, 201))
    canvas.fill(circle(80, 180, 6), hex_colour('#b0bec5'), (72, 172, 88, 188))
    canvas.fill(circle(80, 180, 2.5), hex_colour('#ff5252'), (76, 176, 84, 184))
    # A chip beside the fan.
    canvas.fill(rounded_box(34, 170, 9, 9, 1.5), hex_colour('#263238'), (23, 159, 45, 181))
    canvas.fill(rounded_box(34, 170, 5, 5, 1), hex_colour('#455a64'), (27, 163, 41, 177))
    # The metal bracket, with its display connector.
    canvas.fill(rounded_box(19, 182, 4, 40, 1.5), vertical('#e3e7ec', '#9aa4b1', 142, 222),
                (12, 140, 25, 224))
    canvas.fill(polygon([(15, 140), (23, 140), (23, 143), (15, 146)]),
                hex_colour('#c4cbd4'), (12, 138, 25, 148))
    canvas.fill(rounded_box(19, 170, 2.2, 9, 1.2), hex_colour('#1b2a4a'), (14, 159, 23, 181))
    canvas.fill(rounded_box(19, 194, 2.2, 6, 1.2), hex_colour('#222222'), (14, 186, 23, 202))

    # A thin frame around the picture.
    edge = rounded_box(WIDTH / 2, HEIGHT / 2, WIDTH / 2 - 0.5, HEIGHT / 2 - 0.5, 0)
    canvas.fill(lambda x, y: abs(edge(x, y)) - 0.5, hex_colour('#5b85c4'),
                (0, 0, WIDTH, HEIGHT), alpha=0.8)
    return canvas


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_bitmap.py OUTPUT.bmp')
    data = bmp(draw().rgb())
    with open(sys.argv[1], 'wb') as out:
        out.write(data)


if __name__ == '__main__':
    main()
