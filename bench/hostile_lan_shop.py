#!/usr/bin/python3
"""A shop behind one router against a running sync server, with Debian's
python3-websockets and Python's own TLS (no code of ours): TERMINALS terminals
from the one address ADDRESS each open a session (TLS, hello, sign-in as USER)
and keep it, then each fetches the image PATH REQUESTS times on each of two
HTTPS connections of its own, asking to keep them alive (a new one when the
server ends one), all terminals at once.

Usage: hostile_lan_shop.py PORT USER PASSWORD TERMINALS REQUESTS ADDRESS PATH
Prints one JSON object: "signedIn" of "terminals", "signin_ms" (each
successful sign-in's time from its connect to its answer), "images" (answers
200 with the whole body) of "tries", "connects" (HTTPS connections opened)
"kept" (sessions still open after the fetches) and "errors" (what ended the
others, at most 10).
"""
import asyncio
import json
import logging
import os
import ssl
import sys
import time

import websockets

# The protocol's envelope and sign-in, as the network tests' peers write them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "network", "server",
                                "interop"))
import sync_wire  # noqa: E402

LIMIT = 30


async def sign_in(index, port, user, password, address, context, seen):
    started = time.monotonic()
    try:
        ws = await websockets.connect("wss://127.0.0.1:%d/ws" % port, ssl=context, open_timeout=LIMIT,
                                      close_timeout=1, compression=None, max_size=None, local_addr=(address, 0))
        hello = {"clientId": "shop-%d" % index, "clientName": "Caja %d" % (index + 1), "deviceId": "device-%d" % index,
                 "locale": "es"}
        await sync_wire.sign_in(ws, user, password, hello, LIMIT)
        seen["signin_ms"].append(round((time.monotonic() - started) * 1000, 1))
        seen["signedIn"] += 1
        return ws
    except Exception as error:
        note(seen, "sign-in", error)
        return None


def note(seen, what, error):
    if len(seen["errors"]) < 10:
        seen["errors"].append("%s %s: %s" % (what, type(error).__name__, error))


async def read_answer(reader):
    head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), LIMIT)
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1])
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            key, value = line.split(":", 1)
            headers[key.strip().lower()] = value.strip().lower()
    body = await asyncio.wait_for(reader.readexactly(int(headers.get("content-length", "0"))), LIMIT)
    return status, headers, body


async def image_lane(port, address, path, requests, context, seen):
    request = ("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n" % path).encode()
    reader = writer = None
    for _ in range(requests):
        seen["tries"] += 1
        try:
            if writer is None:
                reader, writer = await asyncio.wait_for(
                    asyncio.open_connection("127.0.0.1", port, ssl=context, server_hostname="tarvex",
                                            local_addr=(address, 0)), LIMIT)
                seen["connects"] += 1
            writer.write(request)
            await writer.drain()
            status, headers, body = await read_answer(reader)
            if status == 200 and body:
                seen["images"] += 1
            else:
                note(seen, "image", RuntimeError("status %d" % status))
            if headers.get("connection") == "close":
                writer.close()
                writer = None
        except Exception as error:
            note(seen, "image", error)
            if writer is not None:
                writer.close()
            writer = None
    if writer is not None:
        writer.close()


async def main():
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    terminals, requests, address, path = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6], sys.argv[7]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    seen = {"signedIn": 0, "terminals": terminals, "signin_ms": [], "images": 0, "tries": 0, "connects": 0,
            "errors": []}
    sessions = []
    for index in range(terminals):
        sessions.append(await sign_in(index, port, user, password, address, context, seen))
    await asyncio.gather(*(image_lane(port, address, path, requests, context, seen)
                           for _ in range(2 * terminals)))
    seen["kept"] = sum(1 for ws in sessions if ws is not None and not ws.closed)
    for ws in sessions:
        if ws is not None:
            try:
                await ws.close()
            except Exception:
                pass
    print(json.dumps(seen), flush=True)


asyncio.run(main())
