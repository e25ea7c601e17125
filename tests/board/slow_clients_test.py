"""Slow and idle clients against the real tessarun-board:
    python3 slow_clients_test.py BUILD SOURCE
- 1,000 connections each sending one byte of a request's headers a second do not keep another
  client from reading the board within a second;
- a connection that sends nothing, or a request too slowly, is closed after --request-seconds;
- headers over 16 KiB are answered 431."""
import os
import resource
import socket
import sys
import tempfile
import time

from board_harness import Board, Failures, level_folder, store

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
t = Failures()
level = level_folder(source, os.path.join(tempfile.mkdtemp(prefix='tessarun-slow-'), 'level'))
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))

SLOW = 1000
SECONDS = 8  # the board's --request-seconds
header = b'GET /api/levels HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ' + b'x' * 64 + b'\r\n\r\n'

with store('sqlite') as db, Board(build, db, '--request-seconds', str(SECONDS), cwd=level) as board:
    level_id = board.json('GET', '/api/levels')[1][0]['id']
    idle = socket.create_connection(('127.0.0.1', board.port))
    opened = time.time()
    slow = [socket.create_connection(('127.0.0.1', board.port)) for _ in range(SLOW)]
    for s in slow:
        s.setblocking(False)
    reads, sent = [], 0
    for second in range(SECONDS - 2):
        tick = time.time()
        for s in slow:
            try:
                s.send(header[second:second + 1])
            except OSError:
                pass
        sent += 1
        start = time.time()
        status, page, _ = board.json('GET', f'/api/levels/{level_id}/board')
        reads.append(time.time() - start)
        t.equal(status, 200, 'the board read beside the slow clients')
        time.sleep(max(0, 1 - (time.time() - tick)))
    print(f'{SLOW} slow connections, {sent} bytes each; board reads took '
          f'{", ".join(f"{r * 1000:.1f}" for r in reads)} ms')
    t.check(max(reads) < 1.0, f'every read within a second: {max(reads):.3f} s')

    # Past --request-seconds: the idle connection and the slow ones are closed by the board.
    time.sleep(max(0, opened + SECONDS + 2 - time.time()))
    idle.settimeout(5)
    t.equal(idle.recv(100), b'', 'an idle connection is closed after the time')
    closed = 0
    for s in slow:
        s.setblocking(True)
        s.settimeout(5)
        try:
            closed += s.recv(100) == b''
        except OSError:
            closed += 1
        s.close()
    t.equal(closed, SLOW, 'every slow connection closed after the time')

    status, _, _ = board.request('GET', '/api/levels', headers={'X-Big': 'x' * (16 * 1024)})
    t.equal(status, 431, 'headers over 16 KiB')
    status, _, _ = board.request('GET', '/api/levels', headers={'X-Big': 'x' * (15 * 1024)})
    t.equal(status, 200, 'headers of 15 KiB')
    t.equal(board.stop(), 0, 'a clean stop')

sys.exit(t.end('slow_clients_test'))
