#!/usr/bin/python3
"""A hostile LAN against a running sync server, with Python's own TLS (no code
of ours): PLAIN connections that end their TCP handshake and say nothing,
SILENT ones that end their TLS handshake and say nothing, and HALF ones that
send half of an HTTP request over TLS. They come from the loopback addresses
127.1.x.y, PER_ADDRESS from each, so 127.0.0.1 stays free for the real
terminal.

Usage: hostile_lan_flood.py PORT PLAIN SILENT HALF PER_ADDRESS
Prints {"opened": n, "refused": m} once every connection was tried (refused:
the server closed it before its handshake ended), then, once the server has
closed every opened one or LIMIT seconds have passed,
{"closed": k, "of": n, "longest_s": s}: s is the longest any opened
connection stayed open, from the start of its connect.
"""
import asyncio
import json
import resource
import ssl
import sys
import time

LIMIT = 120
HALF_REQUEST = b"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */"


def source_address(index, per_address):
    group = index // per_address
    return "127.1.%d.%d" % (group // 250, group % 250 + 1)


async def open_one(index, port, per_address, kind, context, gate):
    async with gate:
        started = time.monotonic()
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", port, ssl=context if kind != "plain" else None,
                                        server_hostname="tarvex" if kind != "plain" else None,
                                        local_addr=(source_address(index, per_address), 0)), 30)
        except (OSError, ssl.SSLError, asyncio.TimeoutError, ConnectionError):
            return None
        if kind == "half":
            writer.write(HALF_REQUEST)
            try:
                await writer.drain()
            except (OSError, ConnectionError):
                return None
    # Watched from now on, so that a close is timed when it comes.
    return asyncio.ensure_future(open_for(started, reader)), writer


async def open_for(started, reader):
    try:
        while await reader.read(4096):
            pass
    except (OSError, ssl.SSLError, ConnectionError):
        pass
    return time.monotonic() - started


async def main():
    port, plain, silent, half, per_address = (int(value) for value in sys.argv[1:6])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    gate = asyncio.Semaphore(200)
    kinds = ["plain"] * plain + ["silent"] * silent + ["half"] * half
    results = await asyncio.gather(*(open_one(i, port, per_address, kind, context, gate)
                                     for i, kind in enumerate(kinds)))
    opened = [result for result in results if result is not None]
    print(json.dumps({"opened": len(opened), "refused": len(kinds) - len(opened)}), flush=True)

    waits = [wait for wait, _ in opened]
    done, _ = await asyncio.wait(waits, timeout=LIMIT) if waits else (set(), set())
    longest = max((wait.result() for wait in done), default=0.0)
    print(json.dumps({"closed": len(done), "of": len(opened), "longest_s": round(longest, 3)}), flush=True)
    for _, writer in opened:
        writer.close()


asyncio.run(main())
