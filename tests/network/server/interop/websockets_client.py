#!/usr/bin/python3
"""Drives a running sync server with Debian's python3-websockets, a client
that shares no code with ours: hello, sign-in, one command, a delta request.

Usage: websockets_client.py PORT FINGERPRINT USER PASSWORD
FINGERPRINT is the SHA-256 of the server's certificate (hex, ':' allowed);
the connection is refused unless the server presents exactly that one.
Prints one JSON object with what it saw; exits 0 when every step passed.
"""
import asyncio
import datetime
import hashlib
import json
import ssl
import sys
import uuid

import websockets


def now_text():
    return datetime.datetime.now().isoformat(timespec="milliseconds")


def message(kind, **fields):
    base = {
        "id": "msg_%d_interop%s" % (int(datetime.datetime.now().timestamp() * 1000), uuid.uuid4().hex[:3]),
        "type": kind,
        "protocolVersion": 3,
        "connectionId": None,
        "timestamp": now_text(),
        "payload": None,
        "errorMessage": None,
        "command": None,
        "commandResult": None,
        "seq": None,
        "entityType": None,
        "chunkIndex": None,
        "totalChunks": None,
        "isLastChunk": False,
    }
    base.update(fields)
    return json.dumps(base)


async def receive(ws, kinds):
    while True:
        frame = json.loads(await asyncio.wait_for(ws.recv(), 20))
        if frame["type"] in kinds:
            return frame


async def run(port, fingerprint, user, password):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE  # pinned below instead
    seen = {}
    async with websockets.connect("wss://127.0.0.1:%d/ws" % port, ssl=context, max_size=None) as ws:
        der = ws.transport.get_extra_info("ssl_object").getpeercert(binary_form=True)
        if hashlib.sha256(der).hexdigest() != fingerprint.replace(":", "").lower():
            raise SystemExit("certificate does not match the pinned fingerprint")

        await ws.send(message("hello", payload={"clientId": "interop", "clientName": "Interop",
                                                "deviceId": "interop-device", "locale": "en"}))
        ack = await receive(ws, {"helloAck", "error"})
        seen["helloAck"] = {"connectionId": ack["connectionId"], "payload": ack["payload"]}

        await ws.send(message("authRequest", payload={"username": user, "password": password}))
        auth = await receive(ws, {"authResponse"})
        seen["authResponse"] = auth["payload"]

        command_id = "cmd_" + str(uuid.uuid4())
        command = {"id": command_id, "type": "create", "entityType": "customer", "entityId": None,
                   "data": {"id": "cust-interop", "name": "Interop Café", "phone": None, "email": None,
                            "address": None, "notes": None, "defaultDiscountType": None,
                            "defaultDiscountValue": 0.0, "createdAt": now_text(), "updatedAt": None},
                   "customAction": None, "timestamp": now_text()}
        await ws.send(message("command", command=command))
        order = []
        while True:
            frame = await receive(ws, {"changeEvent", "commandResult", "error"})
            order.append(frame["type"])
            if frame["type"] != "changeEvent":
                seen["commandResult"] = frame["commandResult"] or {"error": frame["errorMessage"]}
                break
            seen.setdefault("changeEvents", []).append({"seq": frame["seq"], "entityType": frame["entityType"],
                                                        "payload": frame["payload"]})
        seen["order"] = order

        await ws.send(message("deltaRequest", seq=0))
        delta = await receive(ws, {"deltaResponse", "error"})
        seen["deltaResponse"] = delta["payload"] if delta["type"] == "deltaResponse" else {"error": delta["errorMessage"]}
    return seen


def main():
    port, fingerprint, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    seen = asyncio.run(run(port, fingerprint, user, password))
    print(json.dumps(seen))


if __name__ == "__main__":
    main()
