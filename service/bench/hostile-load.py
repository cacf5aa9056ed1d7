#!/usr/bin/env python3
"""Latency of a normal client while hostile connections are held open (not a test).

  hostile-load.py <port> <path> <token> [--idle N] [--drip N] [--rate R] [--seconds S]

A request not answered within 5 s counts as failed.

Holds N idle connections (open, nothing sent) and N slow-drip ones (a request
header sent one byte every 2 s, reopened when the service closes them), then
sends R requests per second for S seconds over keep-alive connections, on a
fixed schedule, and prints the latency percentiles of those requests.
"""
import argparse
import asyncio
import resource
import statistics
import time


async def hold_idle(port, count, stop):
    held = []
    for _ in range(count):
        try:
            held.append(await connect(port))
        except (OSError, asyncio.TimeoutError):
            break
    reopened = 0
    while not stop.is_set():
        # Closed ones (the idle limit) are opened again, so the count stays.
        for i, (reader, writer) in enumerate(held):
            if reader.at_eof() or writer.is_closing():
                writer.close()
                try:
                    held[i] = await connect(port)
                    reopened += 1
                except (OSError, asyncio.TimeoutError):
                    pass
        await asyncio.sleep(0.5)
    for _, writer in held:
        writer.close()
    return len(held), reopened


async def drip_one(port, stop):
    header = b'GET /api/v1/ HTTP/1.1\r\nHost: bench\r\nX-Drip: ' + b'x' * 4000
    while not stop.is_set():
        try:
            reader, writer = await connect(port)
        except (OSError, asyncio.TimeoutError):
            await asyncio.sleep(1)
            continue
        try:
            for byte in header:
                if stop.is_set() or reader.at_eof():
                    break
                writer.write(bytes([byte]))
                await writer.drain()
                await asyncio.sleep(2)
        except OSError:
            pass
        writer.close()


async def one_request(conn, request):
    reader, writer = conn
    writer.write(request)
    head = await reader.readuntil(b'\r\n\r\n')
    length = 0
    for line in head.split(b'\r\n'):
        if line.lower().startswith(b'content-length:'):
            length = int(line.split(b':')[1])
    await reader.readexactly(length)
    return head[:12]


# A request not answered by then counts as failed.
TIMEOUT = 5.0


async def connect(port):
    return await asyncio.wait_for(asyncio.open_connection('127.0.0.1', port), TIMEOUT)


async def paced(port, path, token, rate, seconds, connections=16):
    request = (f'GET {path} HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer {token}\r\n\r\n').encode()
    pool = asyncio.Queue()
    for _ in range(connections):
        try:
            pool.put_nowait(await connect(port))
        except (OSError, asyncio.TimeoutError):
            pass
    if pool.empty():
        return [], int(rate * seconds), 0.0
    latencies, failures = [], 0

    async def send(at):
        nonlocal failures
        try:
            conn = await asyncio.wait_for(pool.get(), TIMEOUT)
        except asyncio.TimeoutError:
            failures += 1
            return
        try:
            status = await asyncio.wait_for(one_request(conn, request), TIMEOUT)
            latencies.append(time.perf_counter() - at)
            if b' 200' not in status:
                failures += 1
            pool.put_nowait(conn)
        except (OSError, asyncio.IncompleteReadError, asyncio.TimeoutError):
            failures += 1
            conn[1].close()
            try:
                pool.put_nowait(await connect(port))
            except (OSError, asyncio.TimeoutError):
                pass

    start = time.perf_counter()
    tasks = []
    for i in range(int(rate * seconds)):
        at = start + i / rate
        delay = at - time.perf_counter()
        if delay > 0:
            await asyncio.sleep(delay)
        # Measured from when it was due, so a stalled service cannot hide behind the schedule.
        tasks.append(asyncio.ensure_future(send(at)))
    await asyncio.gather(*tasks)
    return latencies, failures, time.perf_counter() - start


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('port', type=int)
    parser.add_argument('path')
    parser.add_argument('token')
    parser.add_argument('--idle', type=int, default=1000)
    parser.add_argument('--drip', type=int, default=1000)
    parser.add_argument('--rate', type=float, default=2000)
    parser.add_argument('--seconds', type=float, default=10)
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

    stop = asyncio.Event()
    idle = asyncio.ensure_future(hold_idle(args.port, args.idle, stop))
    drips = [asyncio.ensure_future(drip_one(args.port, stop)) for _ in range(args.drip)]
    await asyncio.sleep(3)  # every hostile connection open and dripping
    latencies, failures, took = await paced(args.port, args.path, args.token, args.rate, args.seconds)
    stop.set()
    held, reopened = await idle
    took = max(took, 1e-9)
    for d in drips:
        d.cancel()
    await asyncio.gather(*drips, return_exceptions=True)

    latencies.sort()
    pct = lambda p: latencies[min(len(latencies) - 1, int(p * len(latencies)))] * 1000 if latencies else float('nan')
    print(f'hostile: {held} idle (reopened {reopened}) and {args.drip} slow-drip connections held')
    print(f'normal client: {len(latencies)} requests in {took:.1f} s ({len(latencies) / took:.0f}/s, '
          f'asked {args.rate:.0f}/s), {failures} failed; '
          f'p50 {pct(0.50):.2f} ms, p99 {pct(0.99):.2f} ms, max {latencies[-1] * 1000 if latencies else 0:.1f} ms')


asyncio.run(main())
