"""The sync protocol's frames as a peer that shares no code with ours writes
and reads them (python3-websockets): the message envelope, waiting for a
message of the kinds asked for, and a terminal's hello and sign-in."""
import asyncio
import datetime
import json
import uuid


def now_text():
    return datetime.datetime.now().isoformat(timespec="milliseconds")


def message(kind, client="interop", **fields):
    """One message as JSON text: every envelope key, the given ones filled in."""
    base = {
        "id": "msg_%d_%s%s" % (int(datetime.datetime.now().timestamp() * 1000), client, uuid.uuid4().hex[:3]),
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


async def receive(ws, kinds, timeout=20):
    """The next message of one of the kinds; the others are passed over."""
    while True:
        frame = json.loads(await asyncio.wait_for(ws.recv(), timeout))
        if frame["type"] in kinds:
            return frame


async def answer(ws, kind, timeout=20):
    """The next message of the kind; an error frame before it raises RuntimeError."""
    while True:
        frame = json.loads(await asyncio.wait_for(ws.recv(), timeout))
        if frame["type"] == kind:
            return frame
        if frame["type"] == "error":
            raise RuntimeError("error: %s" % frame.get("errorMessage"))


async def sign_in(ws, user, password, hello_payload, timeout=20):
    """Says hello and signs in; RuntimeError when the server says no."""
    await ws.send(message("hello", client="terminal", payload=hello_payload))
    await answer(ws, "helloAck", timeout)
    await ws.send(message("authRequest", client="terminal", payload={"username": user, "password": password}))
    response = await answer(ws, "authResponse", timeout)
    if not response["payload"]["success"]:
        raise RuntimeError("refused: %s" % response["payload"]["errorMessage"])
