#!/usr/bin/env python3
"""Front-desk figures that wrk cannot give (not a test).

  front-desk-load.py probe <port> <token> <property> <room-type> [--rounds N]
      Signs in, reads one booking, makes a walk-in and moves it twice, one
      call after the other, N rounds; prints "call|p50|p99|calls" lines (ms).
  front-desk-load.py uploads <port> <pid> [--connections N] [--megabytes M]
      N connections without a token each send an upload's header and then
      its body; prints how long after the header the answer came, and the
      service's resident memory before and at most meanwhile.
  front-desk-load.py held-uploads <port> <pid> <token> <property> [--connections N] [--megabytes M]
          [--sent F]
      N signed-in connections each send an upload's header and the first F
      (0.5) of its body, then hold it; prints the service's resident memory
      (all of it, and its own) before and once every one is held.
  front-desk-load.py decodes <port> <token> <property> <jpeg> [--uploaders N] [--rounds R]
      Reads the property's settings R times, one call after the other, alone
      and then while N connections upload <jpeg> over and over; prints
      "alone|p50|p99|calls" and "decoding|p50|p99|calls" (ms), with how many
      uploads were answered meanwhile and with which statuses.
  front-desk-load.py crowd <port> [--held N] [--tries M]
      One client (127.0.3.1) holds N idle connections; another (127.0.0.1)
      then opens M connections, one request each; prints how many failed.

Every call is timed from the moment it is sent to its whole answer.
"""
import argparse
import asyncio
import http.client
import json
import os
import resource
import socket
import time

TIMEOUT = 10.0


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float('nan')
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def call(conn, method, path, token=None, body=None):
    headers = {'Content-Type': 'application/json'}
    if token:
        headers['Authorization'] = 'Bearer ' + token
    start = time.perf_counter()
    try:
        conn.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
        res = conn.getresponse()
        data = res.read()
    except (OSError, http.client.HTTPException):
        # Counted as failed, at the time it took; the next call reconnects.
        conn.close()
        conn.sock = None
        return 0, None, (time.perf_counter() - start) * 1000
    elapsed = (time.perf_counter() - start) * 1000
    return res.status, json.loads(data) if data else None, elapsed


def connection(port):
    conn = http.client.HTTPConnection('127.0.0.1', port, timeout=TIMEOUT)
    conn.sock = socket.create_connection(('127.0.0.1', port), timeout=TIMEOUT)
    conn.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return conn


def probe(args):
    conn = connection(args.port)
    scope = f'?propertyId={args.property}'
    times = {'sign-in': [], 'single read': [], 'walk-in': [], 'status move': []}
    failures = 0
    # Far from the seeded stays, one night each, spread over the type's units.
    first_day = time.mktime((2034, 1, 1, 12, 0, 0, 0, 0, 0)) + args.offset * 86400 * 400
    booking_id = None
    for i in range(args.rounds):
        if i % 4 == 0:
            status, body, ms = call(conn, 'POST', '/api/v1/auth/login', body={
                'email': 'bench@brimhale.local', 'password': 'bench-password-1'})
            times['sign-in'].append(ms)
            failures += status != 200
        day = time.strftime('%Y-%m-%d', time.gmtime(first_day + (i // 10) * 86400))
        after = time.strftime('%Y-%m-%d', time.gmtime(first_day + (i // 10 + 1) * 86400))
        status, body, ms = call(conn, 'POST', '/api/v1/admin/bookings/manual' + scope, args.token, {
            'roomTypeId': args.room_type, 'checkInDate': day, 'checkOutDate': after,
            'guestFirstName': 'Probe', 'guestLastName': 'Guest', 'guestEmail': 'probe@example.com',
            'guestPhone': '0712345678', 'paymentCollected': 'none'})
        times['walk-in'].append(ms)
        if status != 201:
            failures += 1
            continue
        booking_id = body['data']['id']
        for move in ('confirmed', 'cancelled'):
            status, _, ms = call(conn, 'PATCH', f'/api/v1/admin/bookings/{booking_id}/status' + scope,
                                 args.token, {'status': move})
            times['status move'].append(ms)
            failures += status != 200
        status, _, ms = call(conn, 'GET', f'/api/v1/admin/bookings/{booking_id}' + scope, args.token)
        times['single read'].append(ms)
        failures += status != 200
    # One line a call, for the bench script to set side by side.
    for name, values in times.items():
        print(f'{name}|{percentile(values, 50):.2f}|{percentile(values, 99):.2f}|{len(values)}')
    print(f'failed calls|{failures}')


async def one_upload(port, address, body_bytes, answers):
    try:
        reader, writer = await asyncio.wait_for(
            asyncio.open_connection('127.0.0.1', port, local_addr=(address, 0)), TIMEOUT)
    except (OSError, asyncio.TimeoutError):
        answers.append(None)
        return
    # A well-formed form, so that only the missing token is wrong with it.
    boundary = 'benchboundary'
    opening = (f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="a.png"\r\n'
               f'Content-Type: image/png\r\n\r\n').encode()
    closing = f'\r\n--{boundary}--\r\n'.encode()
    filler = body_bytes - len(opening) - len(closing)
    head = (f'POST /api/v1/admin/media/upload HTTP/1.1\r\nHost: bench\r\n'
            f'Content-Type: multipart/form-data; boundary={boundary}\r\n'
            f'Content-Length: {body_bytes}\r\n\r\n').encode()
    writer.write(head)
    await writer.drain()
    sent_header = time.perf_counter()

    async def send_body():
        chunk = b'x' * 65536
        left = filler
        try:
            writer.write(opening)
            # At a client's pace (about 6 MB/s each), so that this loop
            # stays free to see the answers as they come.
            while left > 0:
                writer.write(chunk[:min(left, len(chunk))])
                left -= min(left, len(chunk))
                await writer.drain()
                await asyncio.sleep(0.01)
            writer.write(closing)
            await writer.drain()
        except (OSError, ConnectionError):
            pass

    sender = asyncio.ensure_future(send_body())
    try:
        status_line = await asyncio.wait_for(reader.readline(), 60)
        answers.append((status_line.decode(errors='replace').strip(), (time.perf_counter() - sent_header) * 1000))
    except (OSError, asyncio.TimeoutError, ConnectionError):
        answers.append(None)
    sender.cancel()
    writer.close()


def resident_memory(pid):
    """(all resident, its own) in MB. The rest is the database file, which
    SQLite maps and the system's file cache holds for every process alike."""
    fields = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            name, _, value = line.partition(':')
            if name in ('VmRSS', 'RssAnon'):
                fields[name] = int(value.split()[0]) / 1024
    return fields.get('VmRSS', float('nan')), fields.get('RssAnon', float('nan'))


async def uploads(args):
    answers = []
    body = int(args.megabytes * 1024 * 1024)
    tasks = [one_upload(args.port, '127.0.2.1', body, answers) for _ in range(args.connections)]
    at_rest = resident_memory(args.pid)
    most = list(at_rest)
    done = asyncio.Event()

    async def sample():
        while not done.is_set():
            most[:] = map(max, most, resident_memory(args.pid))
            await asyncio.sleep(0.05)

    sampler = asyncio.ensure_future(sample())
    start = time.perf_counter()
    await asyncio.gather(*tasks)
    took = time.perf_counter() - start
    done.set()
    await sampler
    answered = [a for a in answers if a]
    statuses = sorted({a[0] for a in answered})
    times = [a[1] for a in answered]
    print(f'{len(answered)} of {args.connections} answered ({", ".join(statuses)}) in {took:.1f}s; '
          f'after the header: p50 {percentile(times, 50):.0f}ms p99 {percentile(times, 99):.0f}ms '
          f'max {max(times) if times else float("nan"):.0f}ms; service resident memory {at_rest[0]:.0f} MB before '
          f'({at_rest[1]:.0f} MB its own, the rest the mapped database), at most {most[0]:.0f} MB '
          f'({most[1]:.0f} MB its own) meanwhile')


async def held_uploads(args):
    body = int(args.megabytes * 1024 * 1024)
    sent = int(body * args.sent)
    boundary = 'benchboundary'
    head = (f'POST /api/v1/admin/media/upload?propertyId={args.property} HTTP/1.1\r\nHost: bench\r\n'
            f'Authorization: Bearer {args.token}\r\nContent-Type: multipart/form-data; boundary={boundary}\r\n'
            f'Content-Length: {body}\r\n\r\n--{boundary}\r\nContent-Disposition: form-data; name="file"; '
            f'filename="a.jpg"\r\nContent-Type: image/jpeg\r\n\r\n').encode()
    chunk = b'x' * 65536
    at_rest = resident_memory(args.pid)

    async def hold(i):
        try:
            # From 250 loopback addresses, so that the per-address cap leaves them open.
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection('127.0.0.1', args.port, local_addr=(f'127.0.4.{1 + i % 250}', 0)), TIMEOUT)
            writer.write(head)
            left = sent - len(head)
            while left > 0:
                writer.write(chunk[:min(left, len(chunk))])
                left -= min(left, len(chunk))
                await writer.drain()
            return writer
        except (OSError, asyncio.TimeoutError, ConnectionError):
            return None

    start = time.perf_counter()
    writers = []
    for first in range(0, args.connections, 100):
        writers += await asyncio.gather(*[hold(i) for i in range(first, min(args.connections, first + 100))])
    took = time.perf_counter() - start
    await asyncio.sleep(2)
    held = resident_memory(args.pid)
    # Counted on the service's side: a connection it closed meanwhile (its body timeout) holds nothing.
    sockets = sum(1 for fd in os.listdir(f'/proc/{args.pid}/fd')
                  if os.readlink(f'/proc/{args.pid}/fd/{fd}').startswith('socket:'))
    print(f'{args.connections} signed-in uploads sent {sent / 1048576:.1f} of {args.megabytes:g} MiB each '
          f'in {took:.1f}s, the service holding {sockets} sockets; its resident memory {at_rest[0]:.0f} MB '
          f'({at_rest[1]:.0f} MB its own) before, {held[0]:.0f} MB ({held[1]:.0f} MB its own, RssAnon) while held')
    for w in writers:
        if w is not None:
            w.close()


def decodes(args):
    import threading
    with open(args.jpeg, 'rb') as f:
        jpeg = f.read()
    boundary = 'benchboundary'
    form = (f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="a.jpg"\r\n'
            f'Content-Type: image/jpeg\r\n\r\n').encode() + jpeg + f'\r\n--{boundary}--\r\n'.encode()
    path = f'/api/v1/admin/property?propertyId={args.property}'

    def reads():
        conn = connection(args.port)
        times = []
        for _ in range(args.rounds):
            status, _, ms = call(conn, 'GET', path, args.token)
            times.append(ms if status == 200 else float('inf'))
            time.sleep(0.005)
        return times

    def line(name, times):
        return f'{name}|{percentile(times, 50):.2f}|{percentile(times, 99):.2f}|{len(times)}'

    print(line('alone', reads()))
    stop = threading.Event()
    statuses = {}
    lock = threading.Lock()

    def uploader():
        while not stop.is_set():
            conn = http.client.HTTPConnection('127.0.0.1', args.port, timeout=120)
            try:
                conn.request('POST', f'/api/v1/admin/media/upload?propertyId={args.property}', body=form,
                             headers={'Authorization': 'Bearer ' + args.token,
                                      'Content-Type': f'multipart/form-data; boundary={boundary}'})
                status = conn.getresponse().status
            except (OSError, http.client.HTTPException):
                status = 0
            conn.close()
            with lock:
                statuses[status] = statuses.get(status, 0) + 1

    threads = [threading.Thread(target=uploader) for _ in range(args.uploaders)]
    for t in threads:
        t.start()
    time.sleep(1)
    loaded = reads()
    stop.set()
    for t in threads:
        t.join()
    print(line('decoding', loaded))
    print('uploads answered meanwhile|' + ', '.join(f'{n} x {s}' for s, n in sorted(statuses.items())))


async def crowd(args):
    async def open_idle():
        try:
            return await asyncio.wait_for(
                asyncio.open_connection('127.0.0.1', args.port, local_addr=('127.0.3.1', 0)), TIMEOUT)
        except (OSError, asyncio.TimeoutError):
            return None

    def closed(connection):
        reader, writer = connection
        return reader.at_eof() or writer.is_closing() or reader.exception() is not None

    # Opened 500 at a time, then those the service closed are opened again
    # (as a client holding them would), so that N stay asked for.
    held = []
    for start in range(0, args.held, 500):
        held += await asyncio.gather(*[open_idle() for _ in range(min(500, args.held - start))])
    for _ in range(3):
        await asyncio.sleep(0.3)
        for i, connection in enumerate(held):
            if connection is None or closed(connection):
                if connection is not None:
                    connection[1].close()
                held[i] = await open_idle()
    await asyncio.sleep(0.3)
    still_open = sum(1 for c in held if c is not None and not closed(c))

    async def one_try():
        try:
            reader, writer = await asyncio.wait_for(asyncio.open_connection('127.0.0.1', args.port), TIMEOUT)
            writer.write(b'GET /api/v1/ HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n')
            await writer.drain()
            line = await asyncio.wait_for(reader.readline(), TIMEOUT)
            writer.close()
            return line.startswith(b'HTTP/1.1')
        except (OSError, asyncio.TimeoutError, ConnectionError):
            return False

    results = await asyncio.gather(*[one_try() for _ in range(args.tries)])
    failed = results.count(False)
    print(f'one client opened {len(held)} idle connections ({still_open} kept open by the service); '
          f'another client: {failed} of {args.tries} new connections failed ({100 * failed / args.tries:.0f} %)')
    for connection in held:
        if connection is not None:
            connection[1].close()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='command', required=True)
    p = sub.add_parser('probe')
    p.add_argument('port', type=int)
    p.add_argument('token')
    p.add_argument('property')
    p.add_argument('room_type')
    p.add_argument('--rounds', type=int, default=200)
    p.add_argument('--offset', type=int, default=0, help='another year of dates for each run')
    u = sub.add_parser('uploads')
    u.add_argument('port', type=int)
    u.add_argument('pid', type=int)
    u.add_argument('--connections', type=int, default=400)
    u.add_argument('--megabytes', type=float, default=5)
    h = sub.add_parser('held-uploads')
    h.add_argument('port', type=int)
    h.add_argument('pid', type=int)
    h.add_argument('token')
    h.add_argument('property')
    h.add_argument('--connections', type=int, default=1000)
    h.add_argument('--megabytes', type=float, default=5)
    h.add_argument('--sent', type=float, default=0.5)
    d = sub.add_parser('decodes')
    d.add_argument('port', type=int)
    d.add_argument('token')
    d.add_argument('property')
    d.add_argument('jpeg')
    d.add_argument('--uploaders', type=int, default=16)
    d.add_argument('--rounds', type=int, default=300)
    c = sub.add_parser('crowd')
    c.add_argument('port', type=int)
    c.add_argument('--held', type=int, default=10500)
    c.add_argument('--tries', type=int, default=200)
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if args.command == 'probe':
        probe(args)
    elif args.command == 'uploads':
        asyncio.run(uploads(args))
    elif args.command == 'held-uploads':
        asyncio.run(held_uploads(args))
    elif args.command == 'decodes':
        decodes(args)
    else:
        asyncio.run(crowd(args))


if __name__ == '__main__':
    main()
