#!/usr/bin/env python3
"""Latency of a normal client while hostile connections are held open (not a test).

  hostile-load.py <paced-client> <port> <path> <token> [--idle N] [--drip N] [--rate R] [--seconds S]

Holds N idle connections (open, nothing sent) and N slow-drip ones (a request
header sent one byte every 2 s, reopened when the service closes them), then
runs the paced client (paced_client.cpp: R requests per second for S seconds
on a fixed schedule) in its own process, so that this loop's pauses never
count as the service's, and prints its latency percentiles.
"""
import argparse
import asyncio
import resource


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


# A connection not opened by then is given up.
TIMEOUT = 5.0


# Hostile connections come from 250 loopback addresses, a few each, so that
# the per-address cap leaves them all open.
_next_address = 0


async def connect(port):
    global _next_address
    _next_address += 1
    source = f'127.0.1.{_next_address % 250 + 1}'
    return await asyncio.wait_for(asyncio.open_connection('127.0.0.1', port, local_addr=(source, 0)), TIMEOUT)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('client')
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
    client = await asyncio.create_subprocess_exec(
        args.client, str(args.port), args.path, args.token,
        '--rate', str(args.rate), '--seconds', str(args.seconds), stdout=asyncio.subprocess.PIPE)
    measured, _ = await client.communicate()
    stop.set()
    held, reopened = await idle
    for d in drips:
        d.cancel()
    await asyncio.gather(*drips, return_exceptions=True)

    print(f'hostile: {held} idle (reopened {reopened}) and {args.drip} slow-drip connections held')
    print(measured.decode().rstrip())
    if client.returncode != 0:
        raise SystemExit(f'hostile-load: the paced client failed ({client.returncode})')


asyncio.run(main())
