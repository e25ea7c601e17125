#!/usr/bin/env python3
"""What a packager reads to know what may be shared and how: the Debian copyright file
(packaging/linux/copyright), read as the machine-readable format by python3-debian, against
the tree it describes.

    licence_test.py SOURCE_DIR

  - the file parses strictly, and every file of the tree falls under a Files paragraph whose
    licence has its text in the file;
  - every picture and sound of the tree is under CC BY 4.0, and chosen files of each kind
    (code, the game's files, their text sources, icons, screenshots) under the licence the
    project's LICENSE gives them;
  - no Files pattern matches nothing (a folder renamed leaves none behind);
  - the licence texts are those of LICENSES/, word for word.
"""
import os
import subprocess
import sys

from debian import copyright as dep5

MEDIA = ('.png', '.mp3', '.ico', '.wav', '.ogg', '.jpg')

# Files of every kind, and their licence.
EXPECTED = [
    ('src/main.cpp', 'Expat'),
    ('tools/level/main.cpp', 'Expat'),
    ('tools/assets/src/pixel_art.cpp', 'Expat'),
    ('tests/replays/levels', 'Expat'),
    ('packaging/windows/tessarun.rc', 'Expat'),
    ('packaging/linux/io.github.tessarun.tessarun.metainfo.xml', 'Expat'),
    ('LICENSE', 'Expat'),
    ('README.md', 'Expat'),
    ('img/start.png', 'CC-BY-4.0'),
    ('sound/titleBgm.mp3', 'CC-BY-4.0'),
    ('map.csv', 'CC-BY-4.0'),
    ('collision.csv', 'CC-BY-4.0'),
    ('tiled/tessarun.tmx', 'CC-BY-4.0'),
    ('tools/assets/art/hero.txt', 'CC-BY-4.0'),
    ('tools/assets/music/title.txt', 'CC-BY-4.0'),
    ('tools/assets/level/layout.txt', 'CC-BY-4.0'),
    ('packaging/linux/icons/hicolor/16x16/apps/tessarun.png', 'CC-BY-4.0'),
    ('packaging/web/icon-192.png', 'CC-BY-4.0'),
    ('packaging/windows/tessarun.ico', 'CC-BY-4.0'),
    ('docs/screenshots/title.png', 'CC-BY-4.0'),
]

# The licence files of LICENSES/ that each licence's text in the copyright file must be: the
# MIT text from its permission notice on (the copyright line is the Files paragraphs').
TEXTS = {'Expat': ('MIT.txt', 'Permission is hereby granted'), 'CC-BY-4.0': ('CC-BY-4.0.txt', '')}

failures = []


def check(good, what):
    if not good:
        failures.append(what)


def tree_files(source):
    """The project's files, those git holds or would; without git, every file but build folders'."""
    try:
        listed = subprocess.run(['git', '-C', source, 'ls-files', '-z', '--cached', '--others',
                                 '--exclude-standard'], capture_output=True,
                                check=True).stdout.decode().split('\0')
        return [name for name in listed if name and os.path.lexists(os.path.join(source, name))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, folders, names in os.walk(source):
            folders[:] = [f for f in folders if not f.startswith(('build', '.git'))]
            files += [os.path.relpath(os.path.join(folder, n), source) for n in names]
        return files


def main(source):
    with open(os.path.join(source, 'packaging/linux/copyright'), encoding='utf-8') as f:
        try:
            parsed = dep5.Copyright(f, strict=True)
        except dep5.Error as error:
            print(f'FAIL: packaging/linux/copyright: {error}')
            return 1
    files = sorted(tree_files(source))
    check(len(files) > 100, f'only {len(files)} files found in {source}')

    texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
    for paragraph in parsed.all_files_paragraphs():
        name = paragraph.license.synopsis
        check(paragraph.license.text or name in texts,
              f'{" ".join(paragraph.files)}: licence {name} has no text in the file')
        for pattern in paragraph.files:
            matcher = dep5.globs_to_re([pattern])
            check(any(matcher.match(file) for file in files),
                  f'Files pattern {pattern} matches no file of the tree')

    def licence_of(file):
        paragraph = parsed.find_files_paragraph(file)
        return paragraph.license.synopsis if paragraph else None

    for file in files:
        licence = licence_of(file)
        check(licence in texts, f'{file}: under {licence}, which has no text in the file')
        if file.endswith(MEDIA):
            check(licence == 'CC-BY-4.0', f'{file}: a picture or sound under {licence}, not CC-BY-4.0')
    for file, wanted in EXPECTED:
        found = [f for f in files if f == file or f.startswith(file + '/')]
        check(found, f'{file}: not in the tree')
        for f in found:
            check(licence_of(f) == wanted, f'{f}: under {licence_of(f)}, not {wanted}')

    for name, (text_file, start) in TEXTS.items():
        with open(os.path.join(source, 'LICENSES', text_file), encoding='utf-8') as f:
            text = f.read()
        text = text[text.index(start):] if start else text
        check(texts.get(name, '').strip() == text.strip(),
              f'the text of {name} in the copyright file is not LICENSES/{text_file}')

    for failure in failures:
        print(f'FAIL: {failure}')
    if failures:
        return 1
    print(f'the copyright file covers all {len(files)} files; licence texts as in LICENSES/')
    return 0


if __name__ == '__main__':
    if len(sys.argv) != 2:
        print('usage: licence_test.py SOURCE_DIR', file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
