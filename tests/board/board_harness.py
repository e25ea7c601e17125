"""What the board's tests share: a throwaway PostgreSQL cluster, the real tessarun-board process
on a free port, an HTTP client (python's http.client), and genuine runs of a level.

Every test runs the real programs over real sockets; nothing is mocked."""
import atexit
import contextlib
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.parse

PG_BIN = '/usr/lib/postgresql/15/bin'

# Every folder a test makes lives in this one, removed when the test ends; the boards it starts
# keep their own there too (TMPDIR), even when one is killed.
SCRATCH = tempfile.mkdtemp(prefix='tessarun-board-test-')
os.chmod(SCRATCH, 0o755)  # the PostgreSQL server, run as its own user, works in it too
atexit.register(shutil.rmtree, SCRATCH, True)
os.environ['TMPDIR'] = SCRATCH
tempfile.tempdir = SCRATCH


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def postgres():
    """A PostgreSQL cluster of its own in a temporary folder, run as the postgres user (the
    server refuses root), with a database 'board'; gives its URI, and stops it after."""
    folder = tempfile.mkdtemp(prefix='tessarun-pg-')
    os.chmod(folder, 0o755)
    data, run = os.path.join(folder, 'data'), os.path.join(folder, 'run')
    os.mkdir(data)
    os.mkdir(run)
    as_postgres = ['runuser', '-u', 'postgres', '--'] if os.getuid() == 0 else []
    if as_postgres:
        shutil.chown(data, 'postgres')
        shutil.chown(run, 'postgres')
    port = free_port()
    subprocess.run(as_postgres + [f'{PG_BIN}/initdb', '-D', data, '-A', 'trust', '-U', 'postgres'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(as_postgres + [f'{PG_BIN}/pg_ctl', '-D', data, '-l', os.path.join(run, 'log'),
                                  '-w', '-o', f'-p {port} -k {run} -c listen_addresses=127.0.0.1',
                                  'start'], check=True, stdout=subprocess.DEVNULL)
    try:
        subprocess.run(['psql', '-q', '-h', '127.0.0.1', '-p', str(port), '-U', 'postgres', '-c',
                        'CREATE DATABASE board'], check=True)
        yield f'postgresql://postgres@127.0.0.1:{port}/board'
    finally:
        subprocess.run(as_postgres + [f'{PG_BIN}/pg_ctl', '-D', data, '-m', 'fast', 'stop'],
                       stdout=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


@contextlib.contextmanager
def store(kind):
    """A fresh store: 'sqlite' (a file in a temporary folder) or 'postgres' (a cluster)."""
    if kind == 'postgres':
        with postgres() as uri:
            yield uri
    else:
        folder = tempfile.mkdtemp(prefix='tessarun-board-')
        try:
            yield os.path.join(folder, 'board.sqlite')
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class Board:
    """The real tessarun-board, started with `args` on a free port."""

    def __init__(self, build, db, *args, cwd=None, port=0, preexec_fn=None):
        self.program = os.path.join(build, 'board', 'tessarun-board')
        self.stderr = tempfile.TemporaryFile()
        command = [self.program, '--listen', f'127.0.0.1:{port}', '--db', db, *args]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.stderr,
                                        cwd=cwd, preexec_fn=preexec_fn, text=True)
        self.line = self.process.stdout.readline()
        if not self.line.startswith('tessarun-board: listening on http://127.0.0.1:'):
            self.process.wait(10)
            raise RuntimeError(f'the board did not start: {self.line!r} {self.log()}')
        self.port = int(self.line.split('127.0.0.1:')[1].split('/')[0])

    def log(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors='replace')

    def request(self, method, path, body=None, headers=None, timeout=60):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read()
            return response.status, dict(response.getheaders()), data
        finally:
            connection.close()

    def json(self, method, path, body=None, headers=None):
        status, headers, data = self.request(method, path, body, headers)
        return status, (json.loads(data) if data else None), headers

    def send(self, run, name, key=None, raw_name=None):
        """POST /api/runs: `name` percent-encoded as encodeURIComponent makes it, or the header
        as given in raw_name."""
        headers = {'Content-Type': 'text/plain',
                   'Tessarun-Name': raw_name if raw_name is not None else quote(name)}
        if key:
            headers['Authorization'] = f'Bearer {key}'
        return self.json('POST', '/api/runs', run, headers)

    def stop(self, sig=signal.SIGTERM):
        """Stops it; gives its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(30)
        finally:
            self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *error):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


def quote(name):
    """What a page's encodeURIComponent makes of `name`."""
    return urllib.parse.quote(name, safe="-_.!~*'()")


def level_folder(source, into):
    """A folder with the game's own level files."""
    os.makedirs(into, exist_ok=True)
    for name in ('map.csv', 'collision.csv'):
        shutil.copy(os.path.join(source, name), into)
    return into


def genuine_runs(build, source, count, seed=1):
    """`count` genuine winning runs of the game's own level (board/bench/genuine_runs.h), as
    bytes."""
    folder = tempfile.mkdtemp(prefix='tessarun-runs-')
    try:
        level_folder(source, folder)
        subprocess.run([os.path.join(build, 'board', 'tessarun-board-bench'), 'runs', 'runs',
                        str(count), str(seed)], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        return [open(os.path.join(folder, 'runs', f'{i + 1}.run'), 'rb').read()
                for i in range(count)]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def verify_line(build, folder, run_bytes):
    """tessarun-replay --verify's line for a run, in `folder` (a level's), without its name."""
    path = os.path.join(folder, 'probe.run')
    with open(path, 'wb') as f:
        f.write(run_bytes)
    done = subprocess.run([os.path.join(build, 'tools', 'replay', 'tessarun-replay'), '--verify',
                           'probe.run'], cwd=folder, capture_output=True, text=True)
    os.remove(path)
    return done.returncode == 0, done.stdout.strip().removeprefix('probe.run').removeprefix(': ')


def rank_key(result):
    """The board's order (the game's best-run rule) as a sort key of an answer's result."""
    if result['result'] == 'won':
        return (0, result['frames'], -result['score'])
    return (1, -result['score'], -result['frames'])


class Failures:
    """Collects failed checks, so one run of a test names all of them."""

    def __init__(self):
        self.failed = 0

    def check(self, condition, what):
        if not condition:
            self.failed += 1
            print(f'FAIL: {what}', flush=True)
        return condition

    def equal(self, got, wanted, what):
        return self.check(got == wanted, f'{what}: got {got!r}, wanted {wanted!r}')

    def end(self, name):
        print(f'{name}: {"all passed" if not self.failed else f"{self.failed} failed"}')
        return 1 if self.failed else 0
