#!/usr/bin/env python3
"""The web page's font against the game's texts:
  - every DrawText and DrawTextFormat of src/ (the backends' own definitions left out) draws a
    string literal, and that text is in src/platform/web/font_texts.txt, the list the build
    cuts the font down by: a new text that is not listed fails here. A call that draws text made
    at run time says on the line above it what that text can show, as a format:
    // font_texts.txt: "frame %d"  (and that is listed and checked as a literal would be);
  - every character those texts can show (%d: any int, so the digits and the minus sign) has a
    glyph in the font the site ships, and the glyph is the whole font's own (same outline, same
    advance), so the page's text looks as it did with the whole font;
  - the shipped font is a derived font as its licence asks: neither its names nor its file
    name contain the original's ("IPA"), and its licence lies beside it, saying what it was cut
    from and how to put the whole font back.

    python3 tests/web/font_test.py SITE [WHOLE_FONT]

SITE is build-web/site; WHOLE_FONT the font it was cut from (Debian's IPAGothic unless given).
Needs fontTools (Debian: python3-fonttools). Exit status 0 when every check passed.
"""
import glob
import os
import re
import sys

from fontTools.ttLib import TTFont

SourceDir = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
TextsFile = os.path.join(SourceDir, 'src', 'platform', 'web', 'font_texts.txt')
WholeFont = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'
OriginalName = 'IPA'

failures = 0


def check(passed, what):
    global failures
    print(f"{'ok  ' if passed else 'FAIL'}  {what}")
    if not passed:
        failures += 1


def listed_texts():
    with open(TextsFile, encoding='utf-8') as file:
        return [line.rstrip('\n') for line in file if line.strip() and not line.startswith('#')]


def literal_value(body):
    """The text of a C++ string literal's inside (the escapes the game's sources could use)."""
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), body)


def drawn_texts():
    """(file:line, text or None) for every DrawText/DrawTextFormat call in the game's sources;
    None where the call draws no string literal, whose characters nobody can know."""
    calls = []
    for path in sorted(glob.glob(os.path.join(SourceDir, 'src', '**', '*.cpp'), recursive=True) +
                       glob.glob(os.path.join(SourceDir, 'src', '**', '*.h'), recursive=True)):
        relative = os.path.relpath(path, SourceDir)
        if relative.startswith(os.path.join('src', 'platform') + os.sep):
            continue  # the backends define the calls
        with open(path, encoding='utf-8') as file:
            source = file.read()
        for match in re.finditer(r'\bDrawText(?:Format)?\s*\(', source):
            line = source.count('\n', 0, match.start()) + 1
            # The call's arguments: up to the parenthesis that closes it.
            depth, end = 1, match.end()
            while depth and end < len(source):
                depth += {'(': 1, ')': -1}.get(source[end], 0)
                end += 1
            literals = re.findall(r'"((?:[^"\\]|\\.)*)"', source[match.end():end])
            if not literals:
                above = source[:match.start()].rstrip().rsplit('\n', 2)[-1]
                said = re.search(r'//\s*font_texts\.txt:\s*"((?:[^"\\]|\\.)*)"\s*$', above)
                literals = [said.group(1)] if said else []
            calls.append((f'{relative}:{line}', literal_value(''.join(literals)) if literals else None))
    return calls


def shown_characters(text):
    """Every character the text can show once formatted; None for a format this test does not
    know (it must then be taught what the format prints)."""
    characters = set()
    parts = re.split(r'(%.)', text)
    for part in parts:
        if part == '%d':
            characters.update('0123456789-')
        elif part == '%%':
            characters.add('%')
        elif part.startswith('%') and len(part) == 2:
            return None
        else:
            characters.update(part)
    return characters


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().split('\n\n')[1], file=sys.stderr)
        return 2
    site = argv[1]
    whole_path = argv[2] if len(argv) == 3 else WholeFont
    fonts = glob.glob(os.path.join(site, 'fonts', '*.ttf'))
    if len(fonts) != 1:
        print(f'{site}/fonts/ should hold one font, it holds {len(fonts)}', file=sys.stderr)
        return 2
    font_path = fonts[0]
    font = TTFont(font_path)
    whole = TTFont(whole_path)
    cmap, whole_cmap = font.getBestCmap(), whole.getBestCmap()
    print(f'      {os.path.relpath(font_path, site)}: {os.path.getsize(font_path)} bytes, '
          f'{len(cmap)} characters (the whole font: {os.path.getsize(whole_path)} bytes, {len(whole_cmap)})')

    listed = listed_texts()
    calls = drawn_texts()
    check(len(calls) >= 3, f'the game\'s texts found in src/: {len(calls)} calls')
    for where, text in calls:
        if text is None:
            check(False, f'{where}: draws no string literal: its characters cannot be known '
                         '(draw a literal, or list what it can show in font_texts.txt and here)')
        else:
            check(text in listed, f'{where}: {text!r} is listed in font_texts.txt')

    texts = [text for _, text in calls if text is not None] + listed
    for text in dict.fromkeys(texts):
        characters = shown_characters(text)
        if characters is None:
            check(False, f'{text!r}: a format other than %d or %%')
            continue
        missing = sorted(c for c in characters if ord(c) not in cmap)
        check(not missing, f'every character of {text!r} is in the font'
                           f'{": missing " + repr("".join(missing)) if missing else ""}')

    # The glyphs kept are the whole font's: the same outline and advance for each character.
    different = []
    for code, name in cmap.items():
        ours, theirs = font['glyf'][name], whole['glyf'][whole_cmap.get(code, '.notdef')]
        if (code not in whole_cmap or font['hmtx'][name] != whole['hmtx'][whole_cmap[code]] or
                ours.getCoordinates(font['glyf']) != theirs.getCoordinates(whole['glyf'])):
            different.append(chr(code))
    check(not different,
          f'each of the {len(cmap)} characters has the whole font\'s outline and advance'
          f'{": not " + repr("".join(different)) if different else ""}')
    check(font['OS/2'].sTypoAscender == whole['OS/2'].sTypoAscender and
          font['hhea'].ascent == whole['hhea'].ascent and font['hhea'].descent == whole['hhea'].descent,
          'the line\'s height (ascent, descent) is the whole font\'s')

    # A derived font under the same licence.
    if os.path.getsize(font_path) < os.path.getsize(whole_path):
        file_name = os.path.basename(font_path)
        names = [(record.nameID, record.toUnicode()) for record in font['name'].names
                 if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22)]
        check(OriginalName.lower() not in file_name.lower(),
              f'the subset\'s file name ({file_name}) does not contain "{OriginalName}"')
        check(names and not any(OriginalName.lower() in value.lower() for _, value in names),
              f'none of its names contains "{OriginalName}": '
              + ', '.join(sorted({value for _, value in names})))
        licence = os.path.splitext(font_path)[0] + '-licence.txt'
        text = open(licence, encoding='utf-8').read() if os.path.exists(licence) else ''
        check('IPA Font License Agreement v1.0' in text and 'IPAGothic' in text and
              'put the whole font back' in text,
              f'{os.path.basename(licence)} beside it: the licence, what it was cut from, how to '
              'put the whole font back')
    else:
        check(os.path.basename(font_path) == os.path.basename(whole_path),
              'the whole font ships under its own name')

    if failures:
        print(f'{failures} check(s) failed')
        return 1
    print('font test: every check passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
