#!/usr/bin/python3
"""A terminal that signs in to a running sync server again and again, with
Debian's python3-websockets in a process of its own (no code of ours, and
none of the server's main loop): each try connects over TLS, says hello,
signs in and closes.

Usage: terminal_sign_ins.py PORT USER PASSWORD TRIES [LOCAL_ADDRESS [EVERY_S]]
LOCAL_ADDRESS is the loopback address it connects from (default 127.0.0.1);
with EVERY_S a try starts every EVERY_S seconds, else each one right after
the last. Prints one JSON object: "signedIn" (tries that got a successful
authResponse), "tries", "ms" (each successful try's time from the connect to
the answer) and "errors" (what ended the others).
"""
import asyncio
import json
import logging
import ssl
import sys
import time

import websockets

from sync_wire import sign_in

LIMIT = 30


async def one_try(port, user, password, local_address, context):
    started = time.monotonic()
    async with websockets.connect("wss://127.0.0.1:%d/ws" % port, ssl=context, open_timeout=LIMIT,
                                  close_timeout=1, compression=None, max_size=None,
                                  local_addr=(local_address, 0)) as ws:
        await sign_in(ws, user, password, {"clientName": "Caja"}, LIMIT)
        return (time.monotonic() - started) * 1000


async def main():
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    port, user, password, tries = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    local_address = sys.argv[5] if len(sys.argv) > 5 else "127.0.0.1"
    every = float(sys.argv[6]) if len(sys.argv) > 6 else 0
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    seen = {"signedIn": 0, "tries": tries, "ms": [], "errors": []}
    start = time.monotonic()
    for attempt in range(tries):
        if every:
            await asyncio.sleep(max(0, start + attempt * every - time.monotonic()))
        try:
            seen["ms"].append(round(await one_try(port, user, password, local_address, context), 1))
            seen["signedIn"] += 1
        except Exception as error:  # what ended the try is the result
            seen["errors"].append("%s: %s" % (type(error).__name__, error))
    print(json.dumps(seen), flush=True)


asyncio.run(main())
