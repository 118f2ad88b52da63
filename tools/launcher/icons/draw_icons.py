#!/usr/bin/env python3
"""Draws the launcher's pictures: the twenty entries in three sets (default, modern, classic),
the four category pictures and the launcher's own. Each picture is a main shape (a disc, an
image file, a terminal or a stack of discs) with a badge that says what the entry does; the
sets share the subjects and differ in drawing. Run it again after a change; it rewrites the
SVG files beside it and icons.qrc."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The colour of each category's badges.
CATEGORY = {
    "data": "#2f7de1",
    "multimedia": "#e2553c",
    "images": "#23a06a",
    "tools": "#8656d6",
}

# Glyphs on a 24 x 24 grid, drawn in one colour: (kind, attributes).
GLYPHS = {
    "folder": [("path", {"d": "M3 6.5h6.5l2 2H21V19H3z", "fill": "C"})],
    "power": [("path", {"d": "M12 3.5v8", "stroke": "C", "w": 2.8}),
              ("path", {"d": "M7.2 7.2a7 7 0 1 0 9.6 0", "stroke": "C", "w": 2.8})],
    "note": [("circle", {"cx": 8, "cy": 17, "r": 3.2, "fill": "C"}),
             ("path", {"d": "M9.8 17V4.5l7.5 3", "stroke": "C", "w": 2.6})],
    "notes": [("circle", {"cx": 7, "cy": 17.5, "r": 2.8, "fill": "C"}),
              ("circle", {"cx": 17, "cy": 15.5, "r": 2.8, "fill": "C"}),
              ("path", {"d": "M9.2 17.5V6.5l10-2.2v11.2", "stroke": "C", "w": 2.4})],
    "film": [("path", {"d": "M3 5h18v14H3z M5 7v2h2V7z M9 7v2h2V7z M13 7v2h2V7z M17 7v2h2V7z "
                            "M5 15v2h2v-2z M9 15v2h2v-2z M13 15v2h2v-2z M17 15v2h2v-2z",
                       "fill": "C", "evenodd": True})],
    "clapper": [("path", {"d": "M3 10h18v10H3z", "fill": "C"}),
                ("path", {"d": "M3 8.5l17-4 .7 3L3.7 11.5z", "fill": "C"})],
    "flame": [("path", {"d": "M12.5 2.5c.8 4 6 6.3 6 12a6.5 6.5 0 0 1-13 0c0-3.2 1.8-5.2 3-6.8"
                             ".2 2.2 1.2 3.4 2.4 3.6-.4-3.2.3-6 1.6-8.8z", "fill": "C"})],
    "plus": [("path", {"d": "M12 4v16M4 12h16", "stroke": "C", "w": 3.4})],
    "extract": [("path", {"d": "M12 3.5v11M7 10l5 5 5-5M5 20h14", "stroke": "C", "w": 2.8})],
    "check": [("path", {"d": "M4.5 12.5l5 5L19.5 7", "stroke": "C", "w": 3.4})],
    "eraser": [("path", {"d": "M13.5 4.2l6.3 6.3-8.8 8.8H6.6l-3-3z", "fill": "C"}),
               ("path", {"d": "M8.2 9.6l6.2 6.2", "stroke": "K", "w": 1.6})],
    "info": [("circle", {"cx": 12, "cy": 6, "r": 2.1, "fill": "C"}),
             ("path", {"d": "M10.3 10h3.4v10h-3.4z", "fill": "C"})],
    "lifebuoy": [("circle", {"cx": 12, "cy": 12, "r": 7, "stroke": "C", "w": 4}),
                 ("path", {"d": "M12 3v4M12 17v4M3 12h4M17 12h4", "stroke": "K", "w": 2.2})],
    "arrow": [("path", {"d": "M4 12h14M13 6.5l5.5 5.5-5.5 5.5", "stroke": "C", "w": 3})],
    "copy": [("path", {"d": "M6 15a7 7 0 0 1 11-8.6M15 3.6l2.6 2.8-3.4 1.6", "stroke": "C",
                       "w": 2.6}),
             ("path", {"d": "M18 9a7 7 0 0 1-11 8.6M9 20.4l-2.6-2.8 3.4-1.6", "stroke": "C",
                       "w": 2.6})],
    "down": [("path", {"d": "M12 3.5v12M6.5 10.5l5.5 5.5 5.5-5.5", "stroke": "C", "w": 3})],
    "prompt": [("path", {"d": "M5 7l5 5-5 5M12 17h7", "stroke": "C", "w": 2.8})],
}

# Each entry: (file name, main shape, badge glyph, category).
ENTRIES = [
    ("data", "disc", "folder", "data"),
    ("boot", "disc", "power", "data"),
    ("span", "two_discs", "arrow", "data"),
    ("copy", "two_discs", "copy", "data"),
    ("cli", "terminal", None, "data"),
    ("audio", "disc", "note", "multimedia"),
    ("mp3", "music_file", "notes", "multimedia"),
    ("dvd_video", "disc", "film", "multimedia"),
    ("bdmv", "disc", "clapper", "multimedia"),
    ("grabber", "disc", "extract_note", "multimedia"),
    ("burn_iso", "image_to_disc", "flame", "images"),
    ("new_iso", "image", "plus", "images"),
    ("boot_iso", "image", "power", "images"),
    ("unpack_iso", "image", "extract", "images"),
    ("parallo", "disc_stack", None, "images"),
    ("erase", "disc", "eraser", "tools"),
    ("info", "disc", "info", "tools"),
    ("verify", "disc", "check", "tools"),
    ("backup", "disc_to_image", "down", "tools"),
    ("recovery", "disc", "lifebuoy", "tools"),
]


def mix(colour, other, amount):
    a = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(other[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * amount) for x, y in zip(a, b))


class Style:
    """How one set draws: outlines, fills and badges."""

    def __init__(self, name):
        self.name = name
        self.defs = []
        self.count = 0

    def gradient(self, stops, x1=0, y1=0, x2=0, y2=1, radial=False):
        self.count += 1
        gid = "g%d" % self.count
        body = "".join('<stop offset="%s" stop-color="%s"/>' % s for s in stops)
        if radial:
            self.defs.append('<radialGradient id="%s" cx="0.35" cy="0.3" r="0.8">%s'
                             '</radialGradient>' % (gid, body))
        else:
            self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s'
                             '</linearGradient>' % (gid, x1, y1, x2, y2, body))
        return "url(#%s)" % gid

    # Palettes of the three sets.
    @property
    def outline(self):
        return {"default": "#5b6b82", "modern": "#8b9bb2", "classic": "#000000"}[self.name]

    @property
    def stroke_width(self):
        return {"default": 1.6, "modern": 1.2, "classic": 2.0}[self.name]

    def disc_fill(self):
        if self.name == "classic":
            return self.gradient([("0", "#ffffff"), ("0.35", "#c8f0ff"), ("0.55", "#ffd6f5"),
                                  ("0.75", "#fff3a8"), ("1", "#a8a8a8")], 0, 0, 1, 1)
        if self.name == "modern":
            return self.gradient([("0", "#ffffff"), ("0.6", "#eef3f9"), ("1", "#d5deea")],
                                 radial=True)
        return self.gradient([("0", "#ffffff"), ("0.45", "#dfe8f4"), ("0.7", "#e9dff3"),
                              ("1", "#b7c3d4")], 0, 0, 1, 1)

    def paper_fill(self):
        if self.name == "classic":
            return "#ffffff"
        if self.name == "modern":
            return self.gradient([("0", "#ffffff"), ("1", "#e8eef6")])
        return self.gradient([("0", "#ffffff"), ("1", "#dde5f0")])


def disc(style, cx, cy, r, accent=None):
    out = []
    sw = style.stroke_width
    if style.name == "classic":
        out.append('<circle cx="%g" cy="%g" r="%g" fill="#000000" opacity="0.3"/>'
                   % (cx + 2, cy + 2, r))
    hole = r * 0.16
    out.append('<path fill-rule="evenodd" fill="%s" stroke="%s" stroke-width="%g" '
               'd="M%g %ga%g %g 0 1 0 %g 0a%g %g 0 1 0 %g 0zM%g %ga%g %g 0 1 0 %g 0a%g %g 0 1 0 %g 0z"/>'
               % (style.disc_fill(), style.outline, sw,
                  cx - r, cy, r, r, 2 * r, r, r, -2 * r,
                  cx - hole, cy, hole, hole, 2 * hole, hole, hole, -2 * hole))
    # The clamping ring round the hole.
    ring = accent or {"default": "#9fb0c8", "modern": "#c3cfdf", "classic": "#7a7a7a"}[style.name]
    out.append('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g"/>'
               % (cx, cy, r * 0.33, ring, r * 0.16))
    if style.name != "classic":
        # A sheen across the data area.
        out.append('<path d="M%g %gA%g %g 0 0 1 %g %g" fill="none" stroke="#ffffff" '
                   'stroke-width="%g" stroke-linecap="round" opacity="0.8"/>'
                   % (cx - r * 0.62, cy - r * 0.3, r * 0.68, r * 0.68, cx - r * 0.1,
                      cy - r * 0.68, r * 0.1))
    return out


def page(style, x, y, w, h, emblem=True):
    fold = w * 0.3
    out = []
    if style.name == "classic":
        out.append('<path d="M%g %gh%gl%g %gv%gh%gz" fill="#000000" opacity="0.3"/>'
                   % (x + 2, y + 2, w - fold, fold, fold, h - fold, -w))
    out.append('<path d="M%g %gh%gl%g %gv%gh%gz" fill="%s" stroke="%s" stroke-width="%g" '
               'stroke-linejoin="round"/>'
               % (x, y, w - fold, fold, fold, h - fold, -w, style.paper_fill(), style.outline,
                  style.stroke_width))
    out.append('<path d="M%g %gv%gh%g" fill="none" stroke="%s" stroke-width="%g" '
               'stroke-linejoin="round"/>'
               % (x + w - fold, y, fold, fold, style.outline, style.stroke_width))
    if emblem:
        out += disc(style, x + w * 0.5, y + h * 0.58, w * 0.3,
                    accent=CATEGORY["images"] if style.name != "classic" else "#008000")
    return out


def terminal(style):
    out = []
    body = {"default": "#23324a", "modern": "#2f3b52", "classic": "#000000"}[style.name]
    bar = {"default": "#4c6a99", "modern": "#7d93b8", "classic": "#000080"}[style.name]
    if style.name == "classic":
        out.append('<rect x="8" y="12" width="52" height="44" fill="#000000" opacity="0.3"/>')
    rx = {"default": 5, "modern": 8, "classic": 0}[style.name]
    out.append('<rect x="5" y="9" width="54" height="46" rx="%d" fill="%s" stroke="%s" '
               'stroke-width="%g"/>' % (rx, body, style.outline, style.stroke_width))
    out.append('<path d="M5 %dh54v-%dH5z" fill="%s"/>' % (19, 10 - rx // 2, bar)
               if rx == 0 else
               '<path d="M5 19v-%dq0-%d %d-%dh%dq%d 0 %d %dv%dz" fill="%s"/>'
               % (10 - rx, rx, rx, rx, 54 - 2 * rx, rx, rx, rx, 10 - rx, bar))
    prompt = {"default": "#7ee0a1", "modern": "#9fe7ff", "classic": "#c0c0c0"}[style.name]
    out.append('<path d="M14 28l9 8-9 8M28 45h16" fill="none" stroke="%s" stroke-width="4.4" '
               'stroke-linecap="%s" stroke-linejoin="%s"/>'
               % (prompt, "square" if style.name == "classic" else "round",
                  "miter" if style.name == "classic" else "round"))
    return out


def glyph(style, name, x, y, size, colour, knock):
    out = []
    scale = size / 24.0
    caps = "square" if style.name == "classic" else "round"
    joins = "miter" if style.name == "classic" else "round"
    for kind, a in GLYPHS[name]:
        colour_of = lambda key: colour if key == "C" else knock
        if kind == "circle":
            attrs = 'cx="%g" cy="%g" r="%g"' % (a["cx"], a["cy"], a["r"])
        else:
            attrs = 'd="%s"' % a["d"]
        if "fill" in a:
            paint = 'fill="%s"%s' % (colour_of(a["fill"]),
                                     ' fill-rule="evenodd"' if a.get("evenodd") else "")
        else:
            paint = ('fill="none" stroke="%s" stroke-width="%g" stroke-linecap="%s" '
                     'stroke-linejoin="%s"' % (colour_of(a["stroke"]), a["w"], caps, joins))
        out.append('<%s %s %s transform="translate(%g %g) scale(%g)"/>'
                   % (kind, attrs, paint, x, y, scale))
    return out


def badge(style, name, category):
    """The badge in the lower right corner, 28 px across."""
    base = CATEGORY[category]
    out = []
    if style.name == "default":
        fill = style.gradient([("0", mix(base, "#ffffff", 0.25)), ("1", mix(base, "#000000", 0.15))])
        out.append('<circle cx="46" cy="46" r="15" fill="%s" stroke="#ffffff" stroke-width="2"/>'
                   % fill)
        out += glyph(style, name, 35, 35, 22, "#ffffff", fill)
    elif style.name == "modern":
        fill = style.gradient([("0", mix(base, "#ffffff", 0.45)), ("1", mix(base, "#ffffff", 0.05))],
                              0, 0, 1, 1)
        out.append('<rect x="31" y="31" width="30" height="30" rx="9" fill="%s" '
                   'stroke="#ffffff" stroke-width="1.5"/>' % fill)
        out += glyph(style, name, 34.5, 34.5, 23, "#ffffff", fill)
    else:
        colour = {"data": "#f0c000", "multimedia": "#ff2020", "images": "#00a000",
                  "tools": "#2040ff"}[category]
        if name in ("check",):
            colour = "#00a000"
        out += glyph(style, name, 34, 34, 28, "#000000", "#000000")
        out += glyph(style, name, 35.3, 35.3, 25.4, colour, "#ffffff")
    return out


def extract_note(style, category):
    # Tracks taken off the disc: the audio grabber.
    return badge(style, "extract", category)


def draw(style, shape, badge_name, category):
    out = []
    if shape == "disc":
        out += disc(style, 28, 28, 25)
    elif shape == "two_discs":
        out += disc(style, 22, 22, 18)
        out += disc(style, 38, 34, 18)
    elif shape == "disc_stack":
        for x, y in [(20, 20), (30, 30), (40, 40)]:
            out += disc(style, x, y, 19)
    elif shape == "terminal":
        out += terminal(style)
    elif shape == "image":
        out += page(style, 10, 4, 38, 50)
    elif shape == "music_file":
        out += page(style, 10, 4, 38, 50, emblem=False)
        out += glyph(style, "note", 16, 16, 26, {"default": "#5b6b82", "modern": "#8b9bb2",
                                                 "classic": "#000000"}[style.name], "#ffffff")
    elif shape == "image_to_disc":
        out += page(style, 4, 2, 28, 36)
        out += disc(style, 36, 36, 20)
    elif shape == "disc_to_image":
        out += disc(style, 24, 24, 21)
        out += page(style, 32, 22, 26, 34, emblem=False)
    if badge_name == "extract_note":
        out += extract_note(style, category)
    elif badge_name:
        out += badge(style, badge_name, category)
    return out


def svg(style, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="64" height="64" '
            'viewBox="0 0 64 64">\n<defs>%s</defs>\n%s\n</svg>\n'
            % ("".join(style.defs), "\n".join(body)))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def category_icon(name):
    """16 px pictures of the categories view: folder, note, image file, tools."""
    style = Style("default")
    colour = CATEGORY[name]
    light = mix(colour, "#ffffff", 0.35)
    body = []
    if name == "data":
        body.append('<path d="M6 16h18l5 5h29v33H6z" fill="%s" stroke="%s" stroke-width="3" '
                    'stroke-linejoin="round"/>' % (light, colour))
        body.append('<path d="M6 28h52" stroke="%s" stroke-width="3"/>' % colour)
    elif name == "multimedia":
        body += glyph(style, "notes", 2, 2, 60, colour, "#ffffff")
    elif name == "images":
        body.append('<path d="M12 4h28l14 14v42H12z" fill="#ffffff" stroke="%s" stroke-width="4" '
                    'stroke-linejoin="round"/>' % colour)
        body.append('<circle cx="33" cy="38" r="13" fill="none" stroke="%s" stroke-width="5"/>'
                    % colour)
        body.append('<circle cx="33" cy="38" r="3" fill="%s"/>' % colour)
    else:
        # A wrench.
        body.append('<path d="M44 6a14 14 0 0 0-13 19L8 48a5.5 5.5 0 0 0 8 8l23-23a14 14 0 0 0 '
                    '19-13l-9 5-7-4-1-8z" fill="%s" stroke="%s" stroke-width="3.5" '
                    'stroke-linejoin="round"/>' % (light, colour))
    return svg(style, body)


def application_icon():
    style = Style("default")
    body = disc(style, 30, 34, 27)
    # A quill across the disc.
    vane = style.gradient([("0", "#ffffff"), ("1", "#9fc3f2")], 0, 0, 1, 1)
    body.append('<path d="M58 4C40 8 26 22 20 44c8-4 14-6 20-12-4 0-7-1-9-2 7-1 13-4 17-10-4 '
                '1-7 0-9-1 8-3 14-9 19-15z" fill="%s" stroke="#2f5fa8" stroke-width="1.8" '
                'stroke-linejoin="round"/>' % vane)
    body.append('<path d="M54 8C40 18 28 32 16 58" fill="none" stroke="#2f5fa8" '
                'stroke-width="2.4" stroke-linecap="round"/>')
    return svg(style, body)


def main():
    files = []
    for set_name in ("default", "modern", "classic"):
        for name, shape, badge_name, category in ENTRIES:
            style = Style(set_name)
            path = "%s/%s.svg" % (set_name, name)
            write(os.path.join(HERE, path), svg(style, draw(style, shape, badge_name, category)))
            files.append(path)
    for name in CATEGORY:
        path = "categories/%s.svg" % name
        write(os.path.join(HERE, path), category_icon(name))
        files.append(path)
    write(os.path.join(HERE, "quillmere.svg"), application_icon())
    files.append("quillmere.svg")
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/icons">']
    qrc += ['  <file>%s</file>' % f for f in files]
    qrc += ['</qresource>', '</RCC>', '']
    write(os.path.join(HERE, "icons.qrc"), "\n".join(qrc))


if __name__ == "__main__":
    main()
