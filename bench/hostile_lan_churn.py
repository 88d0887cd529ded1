#!/usr/bin/python3
"""Hello churn against a running sync server, with Debian's python3-websockets
(no code of ours): LOOPS loops, each from a loopback address of its own
(127.3.0.n), connect over TLS, say hello, drop the connection HOLD_S seconds
later and start again, for SECONDS seconds. None ever signs in.

Usage: hostile_lan_churn.py PORT LOOPS HOLD_S SECONDS
Prints {"hellos": n, "acked": m, "refused": k} at the end: hellos sent, those
answered with a helloAck, and connections or hellos the server turned away.
"""
import asyncio
import json
import logging
import ssl
import sys
import time

import websockets

HELLO = json.dumps({"id": "msg_churn", "type": "hello", "protocolVersion": 3, "connectionId": None,
                    "timestamp": "2024-01-01T00:00:00.000",
                    "payload": {"clientId": None, "clientName": None, "deviceId": None, "locale": "es"}})


async def loop(index, port, hold, until, context, seen):
    address = "127.3.0.%d" % (index + 1)
    while time.monotonic() < until:
        try:
            async with websockets.connect("wss://127.0.0.1:%d/ws" % port, ssl=context, open_timeout=10,
                                          close_timeout=0.1, compression=None, local_addr=(address, 0)) as ws:
                await ws.send(HELLO)
                said = time.monotonic()
                seen["hellos"] += 1
                try:
                    answer = json.loads(await asyncio.wait_for(ws.recv(), hold))
                    seen["acked" if answer.get("type") == "helloAck" else "refused"] += 1
                except asyncio.TimeoutError:
                    pass
                await asyncio.sleep(max(0.0, said + hold - time.monotonic()))
        except Exception:  # a connection the server turned away; the loop goes on
            seen["refused"] += 1
            await asyncio.sleep(0.05)


async def main():
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    port, loops, hold, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    seen = {"hellos": 0, "acked": 0, "refused": 0}
    print(json.dumps({"started": loops}), flush=True)
    until = time.monotonic() + seconds
    await asyncio.gather(*(loop(i, port, hold, until, context, seen) for i in range(loops)))
    print(json.dumps(seen), flush=True)


asyncio.run(main())
