"""The sync protocol's frames as a peer that shares no code with ours writes
and reads them (python3-websockets): the message envelope and waiting for a
message of the kinds asked for."""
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
