#!/usr/bin/python3
"""Takes a whole snapshot from a running sync server with Debian's
python3-websockets, a client that shares no code with ours: hello, sign-in,
then a plain snapshotRequest (no payload, no acknowledgement of any page).

Usage: snapshot_client.py PORT FINGERPRINT USER PASSWORD
FINGERPRINT is the SHA-256 of the server's certificate (hex, ':' allowed).
After the first chunk it stops reading, prints {"paused": true} and waits for
a line on its standard input before it takes the rest: meanwhile the server
must hold back what the socket does not take. Its socket's receive buffer is
kept small, so that little waits in it. At the end it prints one JSON object:
{"seq": the snapshotEnd's seq, "chunks": number of chunks, "tables": {key:
[rows of every chunk of that key, in order]}, "order": [keys in the order
their first chunk came]}; exits 0 when the snapshot ended.
"""
import asyncio
import hashlib
import json
import socket
import ssl
import sys

import websockets

sys.dont_write_bytecode = True  # nothing of the run is left beside the scripts
from sync_wire import message, receive


async def run(port, fingerprint, user, password):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE  # pinned below instead
    raw = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    raw.connect(("127.0.0.1", port))
    # max_queue 1: the library itself reads no further than one frame ahead.
    async with websockets.connect("wss://127.0.0.1:%d/ws" % port, sock=raw, ssl=context, max_size=None,
                                  max_queue=1, server_hostname="127.0.0.1") as ws:
        der = ws.transport.get_extra_info("ssl_object").getpeercert(binary_form=True)
        if hashlib.sha256(der).hexdigest() != fingerprint.replace(":", "").lower():
            raise SystemExit("certificate does not match the pinned fingerprint")
        await ws.send(message("hello", client="snapshot", payload={"clientId": "snapshot", "clientName": "Snapshot",
                                                "deviceId": "snapshot-device", "locale": "en"}))
        await receive(ws, {"helloAck"})
        await ws.send(message("authRequest", client="snapshot", payload={"username": user, "password": password}))
        auth = await receive(ws, {"authResponse"})
        if not auth["payload"]["success"]:
            raise SystemExit("not signed in: %s" % auth["payload"])

        await ws.send(message("snapshotRequest", client="snapshot"))
        tables, order, chunks, paused = {}, [], 0, False
        while True:
            frame = await receive(ws, {"snapshotChunk", "snapshotEnd", "error"}, 60)
            if frame["type"] == "error":
                raise SystemExit("server error: %s" % frame["errorMessage"])
            if frame["type"] == "snapshotEnd":
                return {"seq": frame["seq"], "chunks": chunks, "tables": tables, "order": order}
            chunks += 1
            key = frame["entityType"]
            if key not in tables:
                tables[key] = []
                order.append(key)
            tables[key].extend(frame["payload"]["rows"])
            if not paused:
                paused = True
                print(json.dumps({"paused": True}), flush=True)
                await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)


def main():
    port, fingerprint, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    print(json.dumps(asyncio.run(run(port, fingerprint, user, password))), flush=True)


if __name__ == "__main__":
    main()
