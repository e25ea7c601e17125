"""The board under faults, the real tessarun-board on a real store:
    python3 faults_test.py BUILD SOURCE sqlite|postgres
- kill -9 in the middle of a load of runs being sent, then a restart on the same store: every run
  answered 201 is on the board as sent and verifies, and nothing is half there;
- a store that cannot be written (SQLite: a file size limit, as a full disk; PostgreSQL: the
  database made read-only): runs are answered 503 {"error": ...}, reads go on, and nothing kept
  before is lost."""
import os
import resource
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

from board_harness import Board, Failures, genuine_runs, level_folder, store, verify_line

build, source, kind = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
t = Failures()
work = tempfile.mkdtemp(prefix='tessarun-faults-')
level = level_folder(source, os.path.join(work, 'level'))
# Enough for the load that a kill lands in its middle however fast runs are played, and a dozen
# of their own for the store that cannot be written.
runs = genuine_runs(build, source, 612, seed=7)
load, writers = runs[:600], runs[600:]
limits = ('--runs-per-minute', '1000', '--name-runs-per-minute', '1000')


def board_runs(board, level_id):
    """Every run on the level's board: {id: (name, bytes)}."""
    status, page, _ = board.json('GET', f'/api/levels/{level_id}/board?limit=100')
    t.equal(status, 200, 'the board reads')
    out = {}
    for entry in page['entries']:
        status, _, data = board.request('GET', f"/api/runs/{entry['run']}")
        out[entry['run']] = (entry['name'], data)
    return out


with store(kind) as db:
    # --- kill -9 under load ---
    board = Board(build, db, *limits, cwd=level)
    level_id = board.json('GET', '/api/levels')[1][0]['id']
    answered = {}  # index -> (status, answer)
    lock = threading.Lock()

    def client(indexes):
        for i in indexes:
            try:
                status, answer, _ = board.send(load[i], f'Runner {i}')
            except OSError:
                return  # the board is gone
            with lock:
                answered[i] = (status, answer)

    clients = [threading.Thread(target=client, args=(range(c, len(load), 4),)) for c in range(4)]
    for c in clients:
        c.start()
    deadline = time.time() + 120
    while time.time() < deadline:
        with lock:
            if sum(status == 201 for status, _ in answered.values()) >= 5:
                break
        time.sleep(0.005)
    board.process.send_signal(signal.SIGKILL)
    for c in clients:
        c.join()
    board.stop()
    acknowledged = {i: answer for i, (status, answer) in answered.items() if status == 201}
    t.check(len(acknowledged) >= 5, f'runs answered 201 before the kill: {len(acknowledged)}')
    t.check(len(answered) < len(load), f'the kill came in the middle of the load ({len(answered)} '
            f'of {len(load)} answered)')

    with Board(build, db, *limits, cwd=level) as again:
        kept = board_runs(again, level_id)
        for i, answer in acknowledged.items():
            t.equal(kept.get(answer['id']), (f'Runner {i}', load[i]),
                    f'run {answer["id"]}, answered 201, is on the board as sent')
        for run_id, (name, data) in kept.items():
            held, line = verify_line(build, level, data)
            t.check(held, f'run {run_id} on the board verifies: {line}')
        status, levels, _ = again.json('GET', '/api/levels')
        t.equal(levels[0]['runs'], len(kept), 'the runs counted are the runs there, no more')
        t.equal(levels[0]['players'], len(kept), 'one name a run')
        if kind == 'sqlite':
            connection = sqlite3.connect(db)
            t.equal(connection.execute('PRAGMA integrity_check').fetchone()[0], 'ok',
                    'the SQLite file is whole')
            connection.close()
        t.equal(again.stop(), 0, 'a clean stop after the restart')

    # --- A store that cannot be written ---
    before = len(kept)
    if kind == 'sqlite':
        # A file size limit just past what the store holds now, as a disk that fills.
        size = max(os.path.getsize(db), os.path.getsize(db + '-wal') if os.path.exists(db + '-wal')
                   else 0)
        cap = size + 64 * 1024
        faulty = Board(build, db, *limits, cwd=level, preexec_fn=lambda: resource.setrlimit(
            resource.RLIMIT_FSIZE, (cap, cap)))
    else:
        subprocess.run(['psql', '-q', db, '-c',
                        'ALTER DATABASE board SET default_transaction_read_only = on'], check=True)
        faulty = Board(build, db, *limits, cwd=level)
    with faulty:
        statuses = []
        for i, run in enumerate(writers):
            status, answer, _ = faulty.send(run, f'Writer {i}')
            statuses.append(status)
            if status == 503:
                t.check(isinstance(answer.get('error'), str), f'503 with an error: {answer}')
                break
        print(f'sent to a store that cannot be written: {statuses}')
        t.equal(statuses[-1], 503, f'a store that cannot be written: 503 ({statuses})')
        status, _, data = faulty.request('GET', '/healthz')
        kept_now = board_runs(faulty, level_id)
        t.equal(len(kept_now), before + statuses.count(201), 'reads go on')
        t.check(faulty.process.poll() is None, 'the board goes on')
        t.equal(faulty.stop(), 0, 'a clean stop')
    if kind == 'postgres':
        subprocess.run(['psql', '-q', db, '-c', 'SET default_transaction_read_only = off', '-c',
                        'ALTER DATABASE board SET default_transaction_read_only = off'], check=True)
    with Board(build, db, *limits, cwd=level) as after:
        kept_after = board_runs(after, level_id)
        for run_id, value in kept_now.items():
            t.equal(kept_after.get(run_id), value, f'run {run_id} is kept after the full store')
        status, answer, _ = after.send(writers[-1], f'Writer {len(writers) - 1}')
        t.equal(status, 201, 'with room again, runs are kept')
        after.stop()

sys.exit(t.end(f'faults_test ({kind})'))
