#!/usr/bin/env python3
"""Draws the command pictures of the compilation frame and the tools built on it: go up, add
files, new folder, remove, properties, paste, extract, extract all, verify, and the disc of the
preparation window. They are drawn in the look of the launcher's default set (its outline,
paper and disc fills and round badges, taken from the launcher's drawing script) on a 32 x 32
grid with heavier lines, so that they stay readable at 16 px. Run it again after a change; it
rewrites the SVG files beside it and icons.qrc."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "launcher", "icons"))
import draw_icons as launcher  # noqa: E402

# Badge colours: adding is green, taking away red, going and telling blue.
GREEN = "#23a06a"
RED = "#e2553c"
BLUE = "#2f7de1"

# Badge glyphs on a 24 x 24 grid, heavier than the launcher's so that they hold at 16 px.
BADGES = {
    "plus": [("path", {"d": "M12 5v14M5 12h14", "stroke": "C", "w": 4.6})],
    "minus": [("path", {"d": "M5 12h14", "stroke": "C", "w": 4.6})],
    "up": [("path", {"d": "M12 19.5V6M6 11.5L12 5.5l6 6", "stroke": "C", "w": 4})],
    "down": [("path", {"d": "M12 4.5V18M6 12.5l6 6 6-6", "stroke": "C", "w": 4})],
    "check": [("path", {"d": "M5.5 12.5l4.5 4.5 8.5-9", "stroke": "C", "w": 4})],
    "info": [("circle", {"cx": 12, "cy": 5.8, "r": 2.6, "fill": "C"}),
             ("path", {"d": "M9.8 10h4.4v10H9.8z", "fill": "C"})],
}


def folder(style):
    fill = style.gradient([("0", "#fbe3a2"), ("1", "#e9b949")])
    back = style.gradient([("0", "#f3cf6e"), ("1", "#d9a431")])
    return ['<path d="M2.5 6.5h9l2.5 2.5h13.5v17H2.5z" fill="%s" stroke="%s" stroke-width="1.6" '
            'stroke-linejoin="round"/>' % (back, style.outline),
            '<path d="M2.5 12.5h25v13.5h-25z" fill="%s" stroke="%s" stroke-width="1.6" '
            'stroke-linejoin="round"/>' % (fill, style.outline)]


def paper(style, lines=True):
    out = ['<path d="M6 2.5h13l7 7v20H6z" fill="%s" stroke="%s" stroke-width="1.6" '
           'stroke-linejoin="round"/>' % (style.paper_fill(), style.outline),
           '<path d="M19 2.5v7h7" fill="none" stroke="%s" stroke-width="1.6" '
           'stroke-linejoin="round"/>' % style.outline]
    if lines:
        out.append('<path d="M10 12h6M10 16h10M10 20h10" fill="none" stroke="#9fb0c8" '
                   'stroke-width="1.6" stroke-linecap="round"/>')
    return out


def clipboard(style):
    board = style.gradient([("0", "#d9b98a"), ("1", "#b58c55")])
    out = ['<rect x="4" y="4.5" width="20" height="25" rx="2.5" fill="%s" stroke="%s" '
           'stroke-width="1.6"/>' % (board, style.outline),
           '<rect x="9" y="2.5" width="10" height="5" rx="1.5" fill="#dfe8f4" stroke="%s" '
           'stroke-width="1.6"/>' % style.outline,
           '<path d="M13 10h11l5 5v15H13z" fill="%s" stroke="%s" stroke-width="1.6" '
           'stroke-linejoin="round"/>' % (style.paper_fill(), style.outline),
           '<path d="M16.5 18h8M16.5 22h8M16.5 26h8" fill="none" stroke="#9fb0c8" '
           'stroke-width="1.6" stroke-linecap="round"/>']
    return out


def badge(style, name, colour):
    """A round badge in the lower right corner, 15 px across."""
    fill = style.gradient([("0", launcher.mix(colour, "#ffffff", 0.25)),
                           ("1", launcher.mix(colour, "#000000", 0.15))])
    out = ['<circle cx="23.5" cy="23.5" r="7.5" fill="%s" stroke="#ffffff" stroke-width="1.4"/>'
           % fill]
    launcher.GLYPHS["_badge"] = BADGES[name]
    out += launcher.glyph(style, "_badge", 17.5, 17.5, 12, "#ffffff", fill)
    del launcher.GLYPHS["_badge"]
    return out


def svg(style, body, side=32):
    return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n'
            % (side, side, side, side, "".join(style.defs), "\n".join(body)))


# Each picture with a badge: what it shows, and its badge and colour.
BADGED = {
    "up": (folder, "up", BLUE),
    "add": (paper, "plus", GREEN),
    "new_folder": (folder, "plus", GREEN),
    "remove": (paper, "minus", RED),
    "properties": (paper, "info", BLUE),
    "extract": (paper, "down", GREEN),
    "extract_all": (folder, "down", GREEN),
    "verify": (paper, "check", GREEN),
}


def picture(name):
    style = launcher.Style("default")
    if name in BADGED:
        shape, mark, colour = BADGED[name]
        body = shape(style) + badge(style, mark, colour)
    elif name == "paste":
        body = clipboard(style)
    else:
        # The disc being prepared, drawn as the launcher draws its discs.
        return svg(style, launcher.disc(style, 32, 32, 29), 64)
    return svg(style, body)


NAMES = ["up", "add", "new_folder", "remove", "properties", "paste", "extract", "extract_all",
         "verify", "disc"]


def main():
    files = []
    for name in NAMES:
        path = "frame/%s.svg" % name
        launcher.write(os.path.join(HERE, path), picture(name))
        files.append(path)
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
    qrc += ['  <file>%s</file>' % f for f in files]
    qrc += ['</qresource>', '</RCC>', '']
    launcher.write(os.path.join(HERE, "frame_icons.qrc"), "\n".join(qrc))


if __name__ == "__main__":
    main()
