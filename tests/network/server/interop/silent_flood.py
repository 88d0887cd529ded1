#!/usr/bin/python3
"""Keeps a running sync server's places taken, with Python's own TLS (no code
of ours): PLAIN lanes that open a TCP connection and say nothing, and TLS
lanes that end their TLS handshake and say nothing, PER_ADDRESS lanes from
each loopback address 127.1.x.y (127.0.0.1 stays free for the test's
terminal). Each lane opens its next connection as soon as the server has
closed the last one, so every place the server frees is taken again at once.

Usage: silent_flood.py PORT PLAIN TLS PER_ADDRESS
Prints {"flooding": n} once every lane has tried its first connection (n of
them opened), then floods until it is killed.
"""
import asyncio
import json
import ssl
import sys


def address(group):
    return "127.1.%d.%d" % (group // 250, group % 250 + 1)


async def hold_one(port, source, context, tried=None):
    """One connection of the lane until the server closes it; `tried` learns whether it opened."""
    try:
        reader, writer = await asyncio.wait_for(
            asyncio.open_connection("127.0.0.1", port, ssl=context, server_hostname="tarvex" if context else None,
                                    local_addr=(source, 0)), 30)
    except (OSError, ssl.SSLError, asyncio.TimeoutError, ConnectionError):
        if tried:
            tried.set_result(False)
        return
    if tried:
        tried.set_result(True)
    try:
        while await reader.read(4096):
            pass
    except (OSError, ssl.SSLError, ConnectionError):
        pass
    writer.close()


async def lane_loop(port, source, context, tried):
    await hold_one(port, source, context, tried)
    while True:
        await hold_one(port, source, context)


async def main():
    port, plain, tls, per_address = (int(value) for value in sys.argv[1:5])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    loop = asyncio.get_running_loop()
    firsts = [loop.create_future() for _ in range(plain + tls)]
    lanes = [asyncio.ensure_future(lane_loop(port, address(lane // per_address), context if lane >= plain else None,
                                             firsts[lane]))
             for lane in range(plain + tls)]
    done, _ = await asyncio.wait(firsts, timeout=30)
    print(json.dumps({"flooding": sum(1 for first in done if first.result())}), flush=True)
    await asyncio.gather(*lanes)


asyncio.run(main())
