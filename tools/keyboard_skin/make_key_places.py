#!/usr/bin/env python3
"""Writes the key places of the lighting (KeyPositionPlaces,
keyboard/key_position_places.cpp) from the key rectangles the keyboard skin
is written from, so that the lighting finds each key where the picture draws
it. The build runs it; its output lies in the build folder only.

Each rectangle of the table becomes one initializer
"{position, {x, y, width, height}},", in the table's order;
keyboard/key_position_places.cpp includes them and places them by position.

Usage: make_key_places.py KEY_RECTS OUTPUT
"""
import pathlib
import sys

# The build may read a source tree it must not write to.
sys.dont_write_bytecode = True

from make_keyboard_xml import read_rects  # noqa: E402 (after the line above)


def render(rects):
    out = ["// Written by tools/keyboard_skin/make_key_places.py from key_rects.txt at build time."]
    out.extend("{%d, {%d, %d, %d, %d}}," % rect for rect in rects)
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source, target = (pathlib.Path(a) for a in sys.argv[1:])
    text = render(read_rects(source))
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
