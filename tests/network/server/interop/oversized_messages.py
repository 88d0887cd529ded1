#!/usr/bin/python3
"""Sends a running sync server large messages with Debian's python3-websockets
(which offers compressed frames, as any browser does), each on a connection of
its own: before the hello, between the hello and the sign-in, and signed in;
as one frame or in fragments of 16 KiB. A message is a ping padded to the
size given (the whole text, in bytes).

Usage: oversized_messages.py PORT USER PASSWORD
Prints one JSON object: "extensions" (what the server agreed to in its
upgrade answer, null for nothing) and "cases", a list of
{"stage", "bytes", "fragmented", "outcome", "sentWhole"}: outcome is the type
of the server's first answer, or "closed" when it closed the connection
without one; sentWhole tells whether the whole message left before the close.
"""
import asyncio
import json
import logging
import ssl
import sys

import websockets

STAGES = ("beforeHello", "beforeSignIn", "signedIn")
FRAGMENT = 16 * 1024


def message(kind, payload=None):
    return json.dumps({"id": "msg_1_big", "type": kind, "protocolVersion": 3, "connectionId": None,
                       "timestamp": "2024-01-01T00:00:00.000", "payload": payload})


def padded_ping(size):
    """The ping's text in pieces of at most FRAGMENT bytes, made as they are sent."""
    text = message("ping", {"pad": ""})
    head, tail = text.split('"pad": "')
    head += '"pad": "'
    yield head
    left = size - len(text)
    while left > 0:
        yield "x" * min(left, FRAGMENT)
        left -= FRAGMENT
    yield tail


async def pieces_in_turn(pieces):
    """The pieces, letting the connection see what came between two: a close
    from the server ends the sending (a plain generator would fill a buffer
    without ever looking)."""
    for piece in pieces:
        await asyncio.sleep(0)
        yield piece


async def first_answer(ws):
    try:
        return json.loads(await asyncio.wait_for(ws.recv(), 30))["type"]
    except websockets.ConnectionClosed:
        return "closed"


async def one_case(port, user, password, stage, size, fragmented, seen):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    async with websockets.connect("wss://127.0.0.1:%d/ws" % port, ssl=context, max_size=None) as ws:
        seen["extensions"] = ws.response_headers.get("Sec-WebSocket-Extensions")
        if stage != "beforeHello":
            await ws.send(message("hello", {}))
            await first_answer(ws)
        if stage == "signedIn":
            await ws.send(message("authRequest", {"username": user, "password": password}))
            await first_answer(ws)
        try:
            if fragmented:
                await ws.send(pieces_in_turn(padded_ping(size)))
            else:
                await ws.send("".join(padded_ping(size)))
        except websockets.ConnectionClosed:
            return "closed", False
        return await first_answer(ws), True


async def main():
    logging.getLogger("asyncio").setLevel(logging.ERROR)  # writes after the server's close are expected
    port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    seen = {"extensions": None, "cases": []}
    cases = [(stage, size, fragmented) for stage in STAGES[:2] for size in (65537, 1 << 20, 10_000_000)
             for fragmented in (False, True)]
    cases += [("beforeHello", 65536, True), ("beforeSignIn", 65536, True), ("beforeHello", 200_000_000, True),
              ("signedIn", 1 << 20, True), ("signedIn", 10_000_000, False)]
    for stage, size, fragmented in cases:
        outcome, sent = await one_case(port, user, password, stage, size, fragmented, seen)
        seen["cases"].append({"stage": stage, "bytes": size, "fragmented": fragmented, "outcome": outcome,
                              "sentWhole": sent})
    print(json.dumps(seen), flush=True)


asyncio.run(main())
