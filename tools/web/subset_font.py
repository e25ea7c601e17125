#!/usr/bin/env python3
"""The web page's font: a subset of the game's font holding just the characters the game draws.

    subset_font.py FONT LICENCE TEXTS OUT_FOLDER

FONT is the whole font (IPAGothic, ipag.ttf), LICENCE its licence text, TEXTS the list of the
game's lines (src/platform/web/font_texts.txt). Writes OUT_FOLDER/tessarun-text.ttf and beside
it tessarun-text-licence.txt: the note saying what the font was cut from and how to put the
whole one back, then the licence.

The licence (IPA Font License v1.0, Article 3.1) treats a subset as a derived program: it ships
under the same licence, its font and file names must not contain the original's, and its
receiver must be told how to replace it with the original. So the subset is renamed
"Tessarun Text". Outlines, metrics and hinting are kept as they are, so the characters kept
look as in the whole font. The output depends on the inputs only (no time stamp), so the same
sources give the same bytes and the service worker's version does not change by itself.
Needs fontTools (Debian: python3-fonttools).
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FamilyName = 'Tessarun Text'
FileName = 'tessarun-text'
# Printable ASCII always goes in beside the game's lines: a few kilobytes, and a line of
# letters and digits added later is never drawn half in another font.
Ascii = ''.join(chr(c) for c in range(0x20, 0x7F))
# What "%d" can print.
IntCharacters = '0123456789-'


def read_texts(path):
    """The lines of TEXTS: comments and empty lines left out."""
    with open(path, encoding='utf-8') as file:
        return [line.rstrip('\n') for line in file if line.strip() and not line.startswith('#')]


def characters_of(texts):
    """Every character the lines can show, formats expanded; a format other than %d and %%
    stops the build, as nothing says what it prints."""
    characters = set(Ascii)
    for text in texts:
        i = 0
        while i < len(text):
            if text[i] == '%':
                conversion = text[i + 1:i + 2]
                if conversion == 'd':
                    characters.update(IntCharacters)
                elif conversion == '%':
                    characters.add('%')
                else:
                    raise SystemExit(f'{text!r}: only %d and %% are known formats')
                i += 2
            else:
                characters.add(text[i])
                i += 1
    return ''.join(sorted(characters))


def rename(font, version):
    """The name records of a derived font: the original's copyright, version and licence
    records stay, every name is Tessarun Text."""
    names = font['name']
    for record in list(names.names):
        if record.nameID not in (0, 5, 13, 14):
            names.removeNames(nameID=record.nameID)
    for name_id, value in ((1, FamilyName), (2, 'Regular'), (3, f'{FamilyName} {version}'),
                           (4, FamilyName), (6, FamilyName.replace(' ', '') + '-Regular')):
        names.setName(value, name_id, 3, 1, 0x409)


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip().split('\n\n')[1], file=sys.stderr)
        return 2
    font_path, licence_path, texts_path, out = argv[1:]
    characters = characters_of(read_texts(texts_path))

    options = subset.Options()
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.notdef_outline = True
    font = TTFont(font_path, recalcTimestamp=False)  # the original's time stamp: the same bytes every time
    original = font['name'].getDebugName(4) or os.path.basename(font_path)
    version = font['name'].getDebugName(5) or ''
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters])
    subsetter.subset(font)
    missing = [c for c in characters if ord(c) not in font.getBestCmap()]
    if missing:
        raise SystemExit(f'{font_path} has no glyph for {"".join(missing)!r}')
    rename(font, version)
    os.makedirs(out, exist_ok=True)
    font.save(os.path.join(out, FileName + '.ttf'))

    with open(licence_path, encoding='utf-8') as file:
        licence = file.read()
    shown = ''.join(c for c in characters if c not in Ascii)
    note = f"""\
{FamilyName} ({FileName}.ttf) is a derived font: a subset of {original} ({os.path.basename(font_path)},
{version}), cut down with fontTools to the characters that the game Tessarun draws in its web
page: the printable ASCII and {shown}. Its outlines, metrics and hinting are
those of {original}; it is renamed as the licence below asks of a derived program (Article 3.1)
and ships under that same licence, the IPA Font License Agreement v1.0.

It was made by tools/web/subset_font.py of Tessarun's sources from the list of the game's lines
in src/platform/web/font_texts.txt, in the web build (scripts/web.sh).

To put the whole font back in its place:
  - building the game: configure with -DTESSARUN_WEB_FONT_SUBSET=OFF, e.g.
        emcmake cmake -S . -B build-web -DTESSARUN_WEB_FONT_SUBSET=OFF && cmake --build build-web
    The site then ships {os.path.basename(font_path)} unmodified, with its licence, and the page uses it.
  - in a built site: put the original {os.path.basename(font_path)} (from https://moji.or.jp/ipafont/,
    or Debian's fonts-ipafont-gothic package) into fonts/ with its licence, and in index.html
    change data-font="fonts/{FileName}.ttf" on the page.js script to
    data-font="fonts/{os.path.basename(font_path)}".

The licence of {original}, from which {FamilyName} is derived:

"""
    with open(os.path.join(out, FileName + '-licence.txt'), 'w', encoding='utf-8') as file:
        file.write(note + licence)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
