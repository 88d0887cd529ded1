#!/usr/bin/python3
"""Floods a running sync server with connections that never finish a
request, with Python's own TLS (no code of ours): SILENT connections that end
their TLS handshake and then say nothing, and HALF that send half of an HTTP
request. They come from the loopback addresses 127.1.x.y, PER_ADDRESS of them
from each, so 127.0.0.1 stays free for the test's real client.

Usage: connection_flood.py PORT SILENT HALF PER_ADDRESS
Prints {"opened": n, "refused": m} once every connection was tried (opened:
its handshake ended; refused: the server closed it before), then waits up to
LIMIT seconds of real time for the server to close every opened one and
prints {"closed": k, "of": n}.
"""
import asyncio
import json
import ssl
import sys

LIMIT = 60
HALF_REQUEST = b"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */"


def address(index, per_address):
    group = index // per_address
    return "127.1.%d.%d" % (group // 250, group % 250 + 1)


async def open_one(index, port, per_address, half, context, gate):
    async with gate:
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", port, ssl=context, server_hostname="tarvex",
                                        local_addr=(address(index, per_address), 0)), 30)
        except (OSError, ssl.SSLError, asyncio.TimeoutError, ConnectionError):
            return None
    if half:
        writer.write(HALF_REQUEST)
        try:
            await writer.drain()
        except (OSError, ConnectionError):
            return None
    return reader, writer


async def closed(reader):
    try:
        while await reader.read(4096):
            pass
    except (OSError, ssl.SSLError, ConnectionError):
        pass
    return True


async def main():
    port, silent, half, per_address = (int(value) for value in sys.argv[1:5])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    gate = asyncio.Semaphore(50)
    total = silent + half
    results = await asyncio.gather(*(open_one(i, port, per_address, i >= silent, context, gate)
                                     for i in range(total)))
    opened = [result for result in results if result is not None]
    print(json.dumps({"opened": len(opened), "refused": total - len(opened)}), flush=True)

    waits = [asyncio.ensure_future(closed(reader)) for reader, _ in opened]
    done, _ = await asyncio.wait(waits, timeout=LIMIT) if waits else (set(), set())
    print(json.dumps({"closed": len(done), "of": len(opened)}), flush=True)
    for _, writer in opened:
        writer.close()


asyncio.run(main())
