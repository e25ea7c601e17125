"""The runs of the game's own tests (tests/runs/) sent to a real board holding their levels
(the shipped one, and the flat and open levels of tests/replays/levels as --level folders):
each is answered as tessarun-replay --verify says, in its words, and the ones that hold are
ranked on their level's board.
    python3 fixture_runs_test.py BUILD SOURCE"""
import glob
import os
import re
import sys
import tempfile

from board_harness import Board, Failures, level_folder, store, verify_line

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
t = Failures()
work = tempfile.mkdtemp(prefix='tessarun-fixtures-')
folders = {'shipped': level_folder(source, os.path.join(work, 'shipped'))}
for name in ('flat', 'open'):
    # As tests/robustness/determinism.sh makes them: '#' a solid cell, '.' an open one.
    folder = os.path.join(work, name)
    os.makedirs(folder)
    rows = open(os.path.join(source, 'tests', 'replays', 'levels', f'{name}.level')).read().split()
    text = ''.join(','.join('1' if c == '#' else '0' for c in row) + '\n' for row in rows)
    for file in ('map.csv', 'collision.csv'):
        with open(os.path.join(folder, file), 'w') as f:
            f.write(text)
    folders[name] = folder

with store('sqlite') as db, Board(build, db, '--level', folders['flat'], '--level',
                                  folders['open'], cwd=folders['shipped']) as board:
    status, levels, _ = board.json('GET', '/api/levels')
    t.equal(len(levels), 3, 'the game\'s level and two level folders held')
    held_on = {}
    for path in sorted(glob.glob(os.path.join(source, 'tests', 'runs', '*.run'))):
        name = os.path.basename(path)
        run = open(path, 'rb').read()
        # --verify in the folder of the run's level; a run of no level here, in the shipped one.
        lines = [verify_line(build, folder, run) for folder in folders.values()]
        held, line = next((v for v in lines if 'played on another level' not in v[1]), lines[0])
        line = re.sub(r'^:\s?', '', line)
        status, answer, _ = board.send(run, name.removesuffix('.run'))
        if held:
            t.equal(status, 201, f'{name}: verifies, kept')
            t.check(line.startswith(f"{answer['result']} in {answer['frames']} frames"),
                    f'{name}: {answer} as {line}')
            held_on.setdefault(answer['level'], []).append(answer)
        else:
            t.equal(status, 422, f'{name}: refused')
            t.equal(answer.get('error'), line, f"{name}: in --verify's words")
        print(f'{name}: {status} ({line})')
    t.check(held_on, 'some fixture runs hold')
    for level_id, answers in held_on.items():
        status, page, _ = board.json('GET', f'/api/levels/{level_id}/board')
        t.equal(sorted(e['run'] for e in page['entries']), sorted(a['id'] for a in answers),
                f'level {level_id}: the runs that hold are ranked')
    board.stop()

sys.exit(t.end('fixture_runs_test'))
