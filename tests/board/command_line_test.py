"""tessarun-board as a program: its command line (--help, --version, wrong options: status 2),
what it cannot start with (status 1, one line naming it), a clean stop on SIGINT, the site it
serves beside the board, and --reverify marking runs that no longer hold as legacy.
    python3 command_line_test.py BUILD SOURCE"""
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

from board_harness import Board, Failures, genuine_runs, level_folder

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
t = Failures()
program = os.path.join(build, 'board', 'tessarun-board')
work = tempfile.mkdtemp(prefix='tessarun-board-cli-')
level = level_folder(source, os.path.join(work, 'level'))
broken = os.path.join(work, 'broken')
os.makedirs(broken)
with open(os.path.join(broken, 'map.csv'), 'w') as f:
    f.write('0,1,99\n')
with open(os.path.join(broken, 'collision.csv'), 'w') as f:
    f.write('0\n')
version = re.search(r'CMAKE_PROJECT_VERSION:STATIC=(\S+)',
                    open(os.path.join(build, 'CMakeCache.txt')).read()).group(1)
taken = socket.socket()
taken.bind(('127.0.0.1', 0))
taken.listen()
taken_port = taken.getsockname()[1]
db = os.path.join(work, 'board.sqlite')
see = '(tessarun-board --help lists the options)'

cases = [
    (['--help'], 0, 'Usage: tessarun-board [OPTION]...', ''),
    (['--version'], 0, f'tessarun-board {version}\n', ''),
    (['--bogus'], 2, '', f"tessarun-board: unknown option '--bogus' {see}\n"),
    (['extra'], 2, '', f"tessarun-board: unexpected argument 'extra' {see}\n"),
    (['--listen', 'nowhere'], 2, '',
     f"tessarun-board: --listen takes ADDR:PORT, as 127.0.0.1:8080, not 'nowhere' {see}\n"),
    (['--listen=127.0.0.1:65536'], 2, '', "not '127.0.0.1:65536'"),
    (['--listen'], 2, '', f'tessarun-board: --listen needs ADDR:PORT {see}\n'),
    (['--threads', '0'], 2, '', "--threads takes a number, 1 to 256, not '0'"),
    (['--runs-per-minute', 'x'], 2, '', "--runs-per-minute takes a number from 1, not 'x'"),
    (['--db', '/nonexistent/folder/board.sqlite', '--listen', '127.0.0.1:0'], 1, '',
     'tessarun-board: cannot open /nonexistent/folder/board.sqlite: unable to open database file\n'),
    (['--db', 'postgresql://nobody@127.0.0.1:1/board', '--listen', '127.0.0.1:0'], 1, '',
     'tessarun-board: cannot connect to PostgreSQL: '),
    (['--db', db, '--listen', f'127.0.0.1:{taken_port}'], 1, '',
     f'tessarun-board: cannot listen on 127.0.0.1:{taken_port}: bind: Address already in use\n'),
    (['--db', db, '--level', os.path.join(work, 'none')], 1, '',
     f"tessarun-board: cannot hold a level: {os.path.join(work, 'none')}: not a folder"),
    (['--db', db, '--level', broken], 1, '',
     f"tessarun-board: cannot hold a level: {broken}/map.csv:1:5: "),
    (['--db', db, '--site', os.path.join(work, 'none'), '--listen', '127.0.0.1:0'], 1, '',
     'not a folder holding index.html\n'),
    (['--db', db, '--admin-key-file', os.path.join(work, 'none'), '--listen', '127.0.0.1:0'], 1,
     '', f"tessarun-board: cannot read a key from {os.path.join(work, 'none')}\n"),
]
for arguments, status, out, err in cases:
    done = subprocess.run([program, *arguments], cwd=level, capture_output=True, text=True,
                          timeout=60)
    what = 'tessarun-board ' + ' '.join(arguments)
    t.equal(done.returncode, status, f'{what}: status')
    t.check(done.stdout.startswith(out) if out else done.stdout == '', f'{what}: stdout {done.stdout!r}')
    t.check(err in done.stderr if err else done.stderr == '', f'{what}: stderr {done.stderr!r}')
    if status == 1:
        t.equal(done.stderr.count('\n'), 1, f'{what}: one line')
taken.close()

# The site beside the board.
site = os.path.join(work, 'site')
os.makedirs(os.path.join(site, 'fonts'))
files = {'index.html': b'<!doctype html><title>Tessarun</title>', 'tessarun.wasm': b'\0asm',
         'fonts/LICENSE.txt': b'licence', '.hidden': b'secret'}
for name, data in files.items():
    with open(os.path.join(site, name), 'wb') as f:
        f.write(data)
with open(os.path.join(work, 'outside.txt'), 'wb') as f:
    f.write(b'outside')
os.symlink(os.path.join(work, 'outside.txt'), os.path.join(site, 'link.txt'))
with Board(build, db, '--site', site, cwd=level) as board:
    requests = [
        ('/', 200, 'text/html; charset=utf-8', files['index.html']),
        ('/index.html', 200, 'text/html; charset=utf-8', files['index.html']),
        ('/tessarun.wasm', 200, 'application/wasm', files['tessarun.wasm']),
        ('/fonts/LICENSE.txt', 200, 'text/plain; charset=utf-8', files['fonts/LICENSE.txt']),
        ('/fonts/', 404, None, None),
        ('/.hidden', 404, None, None),
        ('/../outside.txt', 404, None, None),
        ('/fonts/..%2f..%2foutside.txt', 404, None, None),
        ('/%2e%2e/outside.txt', 404, None, None),
        ('/link.txt', 404, None, None),
        ('/nothing.js', 404, None, None),
    ]
    for path, status, type_, body in requests:
        got, headers, data = board.request('GET', path)
        t.equal(got, status, f'GET {path}')
        if status == 200:
            t.equal((headers.get('Content-Type'), data), (type_, body), f'GET {path}: what')
    got, headers, _ = board.request('GET', '/')
    got, _, data = board.request('GET', '/', headers={'If-None-Match': headers['ETag']})
    t.equal((got, data), (304, b''), 'a file the browser has: 304')
    status, levels, _ = board.json('GET', '/api/levels')
    t.equal(status, 200, 'the API beside the site')
    board.process.send_signal(signal.SIGINT)
    t.equal(board.process.wait(30), 0, 'SIGINT: status 0')
    t.check(board.log().endswith('tessarun-board: stopped\n'), f'stopped: {board.log()!r}')

# SIGTERM while a run is being played: it is answered, and kept, before the board exits 0.
runs = genuine_runs(build, source, 4, seed=5)
with Board(build, db, cwd=level) as board:
    answer = {}

    def send():
        try:
            answer.update(zip(('status', 'body', 'headers'), board.send(runs[3], 'In flight')))
        except OSError as error:
            answer['status'] = f'no answer: {error}'

    sending = threading.Thread(target=send)
    sending.start()
    time.sleep(0.1)  # sent, and being played: a play takes a fifth of a second or more
    board.process.send_signal(signal.SIGTERM)
    sending.join()
    t.equal(board.process.wait(30), 0, 'SIGTERM with a run in flight: status 0')
    t.equal(answer.get('status'), 201, 'the run in flight is answered')
with Board(build, db, cwd=level) as board:
    status, info, _ = board.json('GET', f"/api/runs/{(answer.get('body') or {}).get('id', 0)}/info")
    t.equal((status, (info or {}).get('name')), (200, 'In flight'), 'and kept')
    board.stop()
runs = runs[:3]

# --reverify: a run that held when it came, and no longer does with this build, becomes legacy.
with Board(build, db, cwd=level) as board:
    ids = [board.send(run, f'Legacy {i}')[1]['id'] for i, run in enumerate(runs)]
    level_id = board.json('GET', '/api/levels')[1][0]['id']
    board.stop()
# As if another build had taken it: its bytes as a run this build refuses.
connection = sqlite3.connect(db)
text = runs[1].decode().replace('# result won, score', '# result won, score 1')
connection.execute('UPDATE runs SET bytes = ? WHERE id = ?', (text, ids[1]))
connection.commit()
connection.close()
done = subprocess.run([program, '--reverify', '--db', db], cwd=level, capture_output=True,
                      text=True, timeout=120)
t.equal(done.returncode, 1, '--reverify with a run that no longer holds: status 1')
t.check(re.search(rf'^run {ids[1]}: legacy: won in \d+ frames .*, but the run says', done.stdout,
                  re.M), f'--reverify names the run: {done.stdout!r}')
stored = len(runs) + 1  # and the run kept in flight
t.check(f'{stored} run(s) played again, 1 no longer hold' in done.stdout, done.stdout)
with Board(build, db, cwd=level) as board:
    status, legacy, _ = board.json('GET', f'/api/levels/{level_id}/legacy')
    t.equal([r['id'] for r in legacy['runs']], [ids[1]], 'shown apart')
    status, page, _ = board.json('GET', f'/api/levels/{level_id}/board')
    t.check(ids[1] not in [e['run'] for e in page['entries']], 'off the board')
    t.equal(board.json('GET', f'/api/runs/{ids[1]}/info')[1]['legacy'], True, 'kept, marked')
    board.stop()
done = subprocess.run([program, '--reverify', '--db', db], cwd=level, capture_output=True,
                      text=True, timeout=120)
t.equal((done.returncode, done.stdout), (0, f'{stored - 1} run(s) played again, 0 no longer hold\n'),
        '--reverify again: the legacy run is left as it is')

sys.exit(t.end('command_line_test'))
