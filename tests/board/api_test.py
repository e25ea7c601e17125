"""The board's API against the real tessarun-board over real sockets, on one store:
    python3 api_test.py BUILD SOURCE sqlite|postgres
Each answer the API gives, names taken and refused, forged runs refused in
tessarun-replay --verify's words, the board's order and shared ranks, paging and `you`,
removal, limits, health and metrics."""
import os
import re
import sys
import tempfile

from board_harness import (Board, Failures, genuine_runs, level_folder, quote, rank_key, store,
                           verify_line)

build, source, kind = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
t = Failures()
work = tempfile.mkdtemp(prefix='tessarun-api-')
level = level_folder(source, os.path.join(work, 'level'))
admin_key = 'the keeper of this board'
with open(os.path.join(work, 'admin.key'), 'w') as f:
    f.write(admin_key + '\n')
runs = genuine_runs(build, source, 8)
texts = [run.decode() for run in runs]


def oracle(run):
    """What tessarun-replay --verify says of a run, without the file's name."""
    held, line = verify_line(build, level, run)
    return held, re.sub(r'^:\s?', '', line)


def forged(text, change):
    return change(text).encode()


def edit_checkpoint(text):
    # The first checkpoint after a second of play: its playerX, moved on by 10.
    lines = text.split('\n')
    for i, line in enumerate(lines):
        match = re.match(r'# at (\d+) (.*)', line)
        if match and int(match.group(1)) > 60 and 'playerX ' in line:
            x = int(re.search(r'playerX (-?\d+)', line).group(1))
            lines[i] = re.sub(r'playerX -?\d+', f'playerX {x + 10}', line)
            return '\n'.join(lines)
    raise AssertionError('no checkpoint with playerX')


def edit_result(text):
    return re.sub(r'score (\d+), hit points', lambda m: f'score {int(m.group(1)) + 100}, hit points',
                  text)


def keys_after_last_checkpoint(text):
    # Every key after the last checkpoint of the second-by-second ones let go (the game's last
    # checkpoints come at the frame play ends and at the end picture's): the hero stops short.
    lines = text.rstrip('\n').split('\n')
    checkpoints = [i for i, line in enumerate(lines) if line.startswith('# at ')]
    for i in range(checkpoints[-3] + 1, checkpoints[-1]):
        if lines[i].startswith('#'):
            continue
        count = re.search(r'\*(\d+)$', lines[i])
        lines[i] = '-' + (f' *{count.group(1)}' if count else '')
    return '\n'.join(lines) + '\n'


def other_level(text):
    return re.sub(r'# map.csv sha256 [0-9a-f]+', '# map.csv sha256 ' + 'ab' * 32, text)


def damaged(text):
    return text.replace('Right', 'Rigth', 1)


def left_with_escape(text):
    return re.sub(r'# result won,', '# result left,', text)


def long_run(frames):
    """A run of `frames` frames in the format: waiting on the title, checkpoints every second."""
    first = re.search(r'^# at 2 .*$', texts[0], re.M).group(0)
    head = '\n'.join(texts[0].split('\n')[:3])
    out = [head, 'Enter *2', first]
    at = 2
    while at < frames:
        step = min(60, frames - at)
        out.append(f'- *{step}')
        at += step
        out.append(f'# at {at}')
    out.append(f'# result lost by falling, score 0, hit points 100, frames {frames - 2}')
    return ('\n'.join(out) + '\n').encode()


# The limits are raised here, and tested on boards of their own at the end.
with store(kind) as db, Board(build, db, '--admin-key-file', os.path.join(work, 'admin.key'),
                              '--runs-per-minute', '1000', '--name-runs-per-minute', '1000',
                              cwd=level) as board:
    # The levels held: the game's own, named as the game names its bests.
    status, levels, _ = board.json('GET', '/api/levels')
    t.equal(status, 200, 'GET /api/levels')
    level_id = levels[0]['id']
    t.check(re.fullmatch(r'[0-9a-f]{12}', level_id), f'a level id of 12 hex digits: {level_id}')
    t.equal(levels[0]['runs'], 0, 'no runs yet')

    # --- Names refused, before any run is played ---
    refused_names = [
        ('too long', quote('A' * 25), '25 characters'),
        ('a control character', 'Ann%07', 'U+0007'),
        ('a right-to-left override', 'Ann%E2%80%AEnnA', 'U+202E'),
        ('a zero-width joiner', 'An%E2%80%8Dn', 'U+200D'),
        ('a broken percent-encoding', 'Ann%G1', 'percent-encoding'),
        ('a percent-encoding cut short', 'Ann%E', 'percent-encoding'),
        ('bytes that are not UTF-8', 'Ann%FF', 'not UTF-8'),
        ('raw UTF-8 in the header', 'Zo\u00eb', 'not percent-encoded'),
        ('SQL', quote("'; DROP TABLE runs; --"), 'U+0027'),
        ('a leading space', '%20Ann', 'begins with a space'),
        ('a trailing space', 'Ann%20', 'ends with a space'),
        ('nothing', '', 'empty'),
        ('a mark with no letter', quote('\u0301Ann'), 'U+0301'),
        ('a tab', 'Ann%09Lee', 'U+0009'),
    ]
    for label, header, words in refused_names:
        status, answer, _ = board.send(runs[0], None, raw_name=header)
        t.equal(status, 400, f'name with {label}')
        t.check(answer and words in answer.get('error', ''), f'name with {label}: {answer}')
    status, answer, _ = board.json('POST', '/api/runs', runs[0], {'Content-Type': 'text/plain'})
    t.equal(status, 400, 'no name at all')

    # --- The first run under a free name takes it ---
    status, first, _ = board.send(runs[0], 'Ann')
    t.equal(status, 201, 'a free name sends a genuine run')
    held, line = oracle(runs[0])
    t.check(held, f'the genuine run verifies: {line}')
    ann_key = first.get('key', '')
    t.check(re.fullmatch(r'[0-9a-f]{64}', ann_key), f'a key of 256 bits: {ann_key}')
    t.equal(sorted(first), sorted(['id', 'level', 'result', 'frames', 'score', 'hitPoints', 'rank',
                                   'personalBest', 'key']), 'the fields of a 201')
    t.equal(first['level'], level_id, "the run's level")
    t.equal(f"{first['result']} in {first['frames']} frames", line.split(' (')[0],
            "the result as --verify gives it")
    t.check(f"score {first['score']}, hit points {first['hitPoints']}" in line, 'score, hit points')
    t.equal((first['rank'], first['personalBest']), (1, True), 'the first run is first')
    t.check(ann_key not in board.log(), 'the key is never logged')

    # --- The same bytes again, keys right and wrong, another name ---
    sends = [
        ('the same run, with the key', runs[0], 'Ann', ann_key, 200, first['id']),
        ('the same run, without the key', runs[0], 'Ann', None, 403, None),
        ('the same run, with a wrong key', runs[0], 'Ann', 'f' * 64, 403, None),
        ('a new run, with a key one digit off', runs[1], 'Ann',
         ann_key[:-1] + ('1' if ann_key[-1] == '0' else '0'), 403, None),
        ("Ann's run under another name", runs[0], 'Bob', None, 409, None),
    ]
    for label, run, name, key, wanted, wanted_id in sends:
        status, answer, _ = board.send(run, name, key)
        t.equal(status, wanted, label)
        if wanted_id is not None:
            t.equal(answer.get('id'), wanted_id, f'{label}: the first answer\'s id')
    status, answer, _ = board.send(runs[0], 'Bob')
    t.equal(status, 409, 'a refused run takes no name')
    status, bob, _ = board.send(runs[2], 'Bob')
    t.equal(status, 201, 'Bob is still free for his own run')

    # --- Forged runs, refused with --verify's words ---
    forgeries = [
        ('an edited checkpoint', forged(texts[3], edit_checkpoint), 422),
        ('an edited result line', forged(texts[3], edit_result), 422),
        ('keys changed after the last checkpoint', forged(texts[3], keys_after_last_checkpoint),
         422),
        ('a damaged file', forged(texts[3], damaged), 422),
    ]
    for label, run, wanted in forgeries:
        status, answer, _ = board.send(run, 'Ann', ann_key)
        held, line = oracle(run)
        t.check(not held, f'{label}: --verify refuses it too')
        t.equal(status, wanted, label)
        t.equal((answer or {}).get('error'), line, f"{label}: --verify's words")
    status, answer, _ = board.send(long_run(36001), 'Ann', ann_key)
    t.equal(status, 413, 'a run of 36,001 frames')
    t.check('36001 frames' in answer['error'], f'36,001 frames: {answer}')
    status, answer, _ = board.send(forged(texts[3], other_level), 'Ann', ann_key)
    t.equal(status, 404, "another level's hashes")
    t.check('ab' * 32 in answer['error'] and re.search(r'collision.csv is sha256 [0-9a-f]{64}',
                                                       answer['error']), f'the hashes: {answer}')
    status, answer, _ = board.send(forged(texts[3], left_with_escape), 'Ann', ann_key)
    t.equal(status, 422, 'a game left with Escape')
    t.check('Escape' in answer['error'], f'left with Escape: {answer}')
    status, answer, _ = board.send(b'x' * (256 * 1024 + 1), 'Ann', ann_key)
    t.equal(status, 413, 'a body over 256 KiB')
    status, _, _ = board.request('GET', '/api/levels', headers={'X-Padding': 'x' * (16 * 1024)})
    t.equal(status, 431, 'headers over 16 KiB')

    # --- Names of other scripts, and NFC ---
    scripts = [('Zo\u00eb', runs[3]), ('\u5c71\u7530', runs[4]),
               ('\u0939\u093f\u0928\u094d\u0926\u0940', runs[5]), ('Ann-Marie_2.0', runs[6])]
    keys = {'Ann': ann_key, 'Bob': bob['key']}
    answers = {'Ann': first, 'Bob': bob}
    for name, run in scripts:
        status, answer, _ = board.send(run, name)
        t.equal(status, 201, f'the name {name!r}')
        keys[name], answers[name] = answer.get('key'), answer
    status, _, _ = board.send(runs[7], 'Zoe\u0308')
    t.equal(status, 403, 'Zoë decomposed is Zoë: taken')
    status, answer, _ = board.send(runs[7], 'Zoe\u0308', keys['Zo\u00eb'])
    t.equal(status, 201, "Zoë decomposed, with Zoë's key")
    if status == 201:
        answers['Zo\u00eb'] = min(answers['Zo\u00eb'], answer, key=rank_key)

    # --- The board: one entry per name, its best, in order, ranks shared ---
    status, page, _ = board.json('GET', f'/api/levels/{level_id}/board?limit=100&name=Bob')
    t.equal(status, 200, 'the board')
    t.equal(page['total'], len(answers), 'one entry per name')
    best = sorted(answers.items(), key=lambda item: (rank_key(item[1]), item[1]['id']))
    t.equal([e['name'] for e in page['entries']], [name for name, _ in best], 'the order')
    for i, entry in enumerate(page['entries']):
        wanted_rank = 1 + sum(rank_key(a) < rank_key(answers[entry['name']]) for a in answers.values())
        t.equal(entry['rank'], wanted_rank, f"{entry['name']}'s shared rank")
        t.equal(sorted(entry), sorted(['rank', 'name', 'run', 'result', 'frames', 'time', 'score',
                                       'hitPoints', 'submitted']), 'the fields of an entry')
    t.check(re.fullmatch(r'\d+:\d\d\.\d\d', page['entries'][0]['time']), 'the time as 0:09.15')
    t.check(re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z', page['entries'][0]['submitted']),
            'submitted in ISO 8601 UTC')
    t.equal(page['you'], next(e for e in page['entries'] if e['name'] == 'Bob'), '`you`')
    for limit, offset in [(2, 0), (2, 1), (3, 4), (1, 5), (5, 100)]:
        status, part, _ = board.json('GET', f'/api/levels/{level_id}/board?limit={limit}&offset={offset}')
        t.equal(part['entries'], page['entries'][offset:offset + limit], f'page {limit} from {offset}')
    status, part, _ = board.json('GET', f'/api/levels/{level_id}/board')
    t.equal(len(part['entries']), min(20, len(answers)), 'limit 20 unless given')
    t.equal(part['you'], None, 'no `you` without a name')
    status, part, _ = board.json('GET', f'/api/levels/{level_id}/board?name={quote("Zoe" + chr(0x308))}')
    t.equal(part['you']['name'], 'Zo\u00eb', '`you` by a name decomposed')
    bad_queries = [('limit=0', 400), ('limit=101', 400), ('limit=x', 400), ('offset=-1', 400),
                   ('name=%E2%80%AE', 400)]
    for query, wanted in bad_queries:
        status, _, _ = board.json('GET', f'/api/levels/{level_id}/board?{query}')
        t.equal(status, wanted, f'board?{query}')
    status, _, _ = board.json('GET', '/api/levels/0123456789ab/board')
    t.equal(status, 404, 'a level this board does not hold')

    # --- A run's bytes and row ---
    status, _, data = board.request('GET', f"/api/runs/{first['id']}")
    t.equal((status, data), (200, runs[0]), "a run's bytes as sent")
    status, info, _ = board.json('GET', f"/api/runs/{first['id']}/info")
    t.equal((info['name'], info['gameVersion'], info['removed'], info['legacy']),
            ('Ann', '1.0.0', False, False), "a run's row")
    t.check(re.fullmatch(r'\d+\.\d+\.\d+', info['verifiedBy']), 'the version that verified it')
    for path in ['/api/runs/999999', '/api/runs/abc', '/api/runs/0', '/api/runs/1/other']:
        status, _, _ = board.json('GET', path)
        t.equal(status, 404, path)

    # --- Removal ---
    status, _, _ = board.request('DELETE', f"/api/runs/{bob['id']}",
                                 headers={'Authorization': f'Bearer {ann_key}'})
    t.equal(status, 403, "Bob's run with Ann's key")
    status, _, _ = board.request('DELETE', f"/api/runs/{bob['id']}")
    t.equal(status, 403, 'a removal without a key')
    status, _, _ = board.request('DELETE', f"/api/runs/{bob['id']}",
                                 headers={'Authorization': f"Bearer {keys['Bob']}"})
    t.equal(status, 204, "Bob's run with his key")
    status, _, _ = board.request('DELETE', f"/api/runs/{first['id']}",
                                 headers={'Authorization': f'Bearer {admin_key}'})
    t.equal(status, 204, 'the admin key removes any run')
    status, info, _ = board.json('GET', f"/api/runs/{bob['id']}/info")
    t.equal(info['removed'], True, 'a removed run is kept, marked')
    status, page, _ = board.json('GET', f'/api/levels/{level_id}/board?limit=100')
    t.check('Bob' not in [e['name'] for e in page['entries']], 'a removed run leaves the board')
    status, levels, _ = board.json('GET', '/api/levels')
    t.equal((levels[0]['players'], levels[0]['runs']), (page['total'], len(answers) - 1),
            'the level counts its runs and players')
    t.equal(levels[0]['best'], page['entries'][0], "the level's best")

    # --- Health, metrics, routes ---
    status, _, data = board.request('GET', '/healthz')
    t.equal((status, data), (200, b'ok\n'), '/healthz')
    status, _, data = board.request('GET', '/metrics')
    text = data.decode()
    t.check(re.search(r'tessarun_board_requests_total\{route="POST /api/runs",status="201"\} \d+',
                      text), 'metrics count requests by route and status')
    t.check(re.search(r'tessarun_board_verify_seconds_count [1-9]', text), 'verify time')
    t.check(re.search(r'tessarun_board_store_seconds_count [1-9]', text), 'store time')
    t.check(re.search(r'tessarun_board_runs_refused_total\{stage="played"\} [1-9]', text), 'refused')
    for method, path, wanted in [('GET', '/api/runs', 405), ('PUT', f"/api/runs/{first['id']}", 405),
                                 ('GET', '/api/nothing', 404), ('GET', '/', 404),
                                 ('POST', '/api/levels', 405)]:
        status, _, _ = board.request(method, path)
        t.equal(status, wanted, f'{method} {path}')
    t.check(ann_key not in board.log() and admin_key not in board.log(), 'no key is ever logged')
    t.equal(board.stop(), 0, 'SIGTERM: exit status 0')

    # --- Limits: requests to send runs from one address, and under one name ---
    with Board(build, db, '--runs-per-minute', '3', cwd=level) as limited:
        statuses = [limited.send(b'x', f'Limit {i}')[0] for i in range(4)]
        t.equal(statuses[:3], [422] * 3, 'within the address limit')
        status, answer, headers = limited.send(b'x', 'Limit 9')
        t.equal(status, 429, 'past the address limit')
        t.check(int(headers.get('Retry-After', '0')) >= 1, f'Retry-After: {headers}')
        limited.stop()
    with Board(build, db, '--name-runs-per-minute', '2', cwd=level) as limited:
        statuses = [limited.send(b'x', 'Same name')[0] for i in range(3)]
        t.equal(statuses, [422, 422, 429], 'past the name limit')
        t.equal(limited.send(b'x', 'Other name')[0], 422, 'another name goes on')
        status, page, _ = limited.json('GET', f'/api/levels/{level_id}/board?limit=100')
        t.equal(page['total'], len(answers) - 2, 'the board unharmed by all of it')
        limited.stop()

sys.exit(t.end(f'api_test ({kind})'))
