"""Two boards on one PostgreSQL behind haproxy are one board:
    python3 haproxy_test.py BUILD SOURCE
- a run sent through one board is on the board read through the other at once;
- runs sent through haproxy while one board is killed (kill -9) in the middle: the other goes
  on, and every run answered 201 (or 200, the same run again) is on the board and verifies."""
import http.client
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

from board_harness import (Board, Failures, free_port, genuine_runs, level_folder, postgres, quote,
                           verify_line)

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
t = Failures()
work = tempfile.mkdtemp(prefix='tessarun-haproxy-')
level = level_folder(source, os.path.join(work, 'level'))
runs = genuine_runs(build, source, 25, seed=11)
options = ('--forwarded-for', '--runs-per-minute', '1000', '--name-runs-per-minute', '1000')

CONFIG = """global
  maxconn 4096
defaults
  mode http
  timeout connect 2s
  timeout client 60s
  timeout server 60s
  option forwardfor
  retries 3
  option redispatch 1
  retry-on conn-failure empty-response response-timeout 502 503
frontend board
  bind 127.0.0.1:{port}
  default_backend boards
backend boards
  balance roundrobin
  option httpchk GET /healthz
  server a 127.0.0.1:{a} check inter 200ms fall 1 rise 2
  server b 127.0.0.1:{b} check inter 200ms fall 1 rise 2
"""


def through(port, method, path, body=None, headers=None):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=60)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        data = response.read()
        return response.status, data
    finally:
        connection.close()


with postgres() as db, Board(build, db, *options, cwd=level) as a, \
        Board(build, db, *options, cwd=level) as b:
    level_id = a.json('GET', '/api/levels')[1][0]['id']

    # Sent through one, read through the other at once.
    status, answer, _ = a.send(runs[0], 'Through A')
    t.equal(status, 201, 'a run sent through board A')
    status, page, _ = b.json('GET', f'/api/levels/{level_id}/board?name={quote("Through A")}')
    t.equal(page['you'] and page['you']['run'], answer['id'], 'on the board read through B')
    status, again, _ = b.send(runs[0], 'Through A', answer['key'])
    t.equal((status, again['id']), (200, answer['id']), 'the same run through B: its first id')
    status, _, _ = b.send(runs[1], 'Through A')
    t.equal(status, 403, "the name taken through A wants its key through B")

    port = free_port()
    config = os.path.join(work, 'haproxy.cfg')
    with open(config, 'w') as f:
        f.write(CONFIG.format(port=port, a=a.port, b=b.port))
    balancer = subprocess.Popen(['haproxy', '-f', config, '-db'], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                if through(port, 'GET', '/healthz')[0] == 200:
                    break
            except OSError:
                pass
            time.sleep(0.1)
        answered, lock = {}, threading.Lock()

        def client(indexes):
            for i in indexes:
                headers = {'Content-Type': 'text/plain', 'Tessarun-Name': quote(f'Runner {i}')}
                for attempt in range(20):
                    try:
                        status, data = through(port, 'POST', '/api/runs', runs[i], headers)
                    except OSError:
                        status, data = 0, b''
                    if status in (200, 201, 409, 403, 422):
                        break
                    time.sleep(0.2)  # the balancer finds its way to the board that stands
                with lock:
                    answered[i] = (status, json.loads(data) if data else None)

        clients = [threading.Thread(target=client, args=(range(2 + c, len(runs), 4),))
                   for c in range(4)]
        for c in clients:
            c.start()
        while True:
            with lock:
                if len(answered) >= 6:
                    break
            time.sleep(0.05)
        a.process.send_signal(signal.SIGKILL)
        for c in clients:
            c.join()
        a.stop()
        statuses = sorted(status for status, _ in answered.values())
        print(f'answers through haproxy with board A killed on the way: {statuses}')
        t.equal(len(answered), len(runs) - 2, 'every run answered')
        # A run whose first answer was lost with board A is answered 403 when sent again: its
        # name was taken by that first, kept, run. It must be on the board all the same.
        for i, (status, answer) in answered.items():
            t.check(status in (201, 200, 403), f'run {i}: {status} {answer}')
        status, page, _ = b.json('GET', f'/api/levels/{level_id}/board?limit=100')
        names = {entry['name']: entry['run'] for entry in page['entries']}
        for i, (status, answer) in answered.items():
            if status in (200, 201):
                t.equal(names.get(f'Runner {i}'), answer['id'], f'run {i}, acknowledged, is there')
        for name, run_id in names.items():
            code, _, data = b.request('GET', f'/api/runs/{run_id}')
            held, line = verify_line(build, level, data)
            t.check(held, f'{name}\'s run {run_id} verifies: {line}')
        t.equal(through(port, 'GET', f'/api/levels/{level_id}/board')[0], 200,
                'the balancer reads on through B')
    finally:
        balancer.terminate()
        balancer.wait()
    t.equal(b.stop(), 0, 'board B stops cleanly')

sys.exit(t.end('haproxy_test'))
