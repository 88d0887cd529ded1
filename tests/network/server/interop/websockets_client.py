#!/usr/bin/python3
"""Drives a running sync server with Debian's python3-websockets, a client
that shares no code with ours: hello, sign-in, one command, a delta request,
the checkout of the cart "Mesa 1" that the test has laid out (cart "c1" with
two of product "p1", pre-sale "ps1", working turn "t1"), then a live query of
the products, a new product, and the update of the query that follows.

Usage: websockets_client.py PORT FINGERPRINT USER PASSWORD
FINGERPRINT is the SHA-256 of the server's certificate (hex, ':' allowed);
the connection is refused unless the server presents exactly that one.
Prints {"awaiting": "queryUpdate"} once the new product's command has been
answered (the test then lets the server's debounce run out), and at the end
one JSON object with what it saw; exits 0 when every step passed.
"""
import asyncio
import hashlib
import json
import ssl
import sys
import uuid

import websockets

sys.dont_write_bytecode = True  # nothing of the run is left beside the scripts
from sync_wire import message, now_text, receive


async def command_answer(ws, command):
    """Sends the command; gives its change events and its result, in order of arrival."""
    await ws.send(message("command", command=command))
    events, order = [], []
    while True:
        frame = await receive(ws, {"changeEvent", "commandResult", "error"})
        order.append(frame["type"])
        if frame["type"] != "changeEvent":
            return events, order, frame["commandResult"] or {"error": frame["errorMessage"]}
        events.append({"seq": frame["seq"], "entityType": frame["entityType"], "payload": frame["payload"]})


def custom_command(entity_type, action, data, entity_id=None):
    return {"id": "cmd_" + str(uuid.uuid4()), "type": "custom", "entityType": entity_type, "entityId": entity_id,
            "data": data, "customAction": action, "timestamp": now_text()}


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

        command = {"id": "cmd_" + str(uuid.uuid4()), "type": "create", "entityType": "customer", "entityId": None,
                   "data": {"id": "cust-interop", "name": "Interop Café", "phone": None, "email": None,
                            "address": None, "notes": None, "defaultDiscountType": None,
                            "defaultDiscountValue": 0.0, "createdAt": now_text(), "updatedAt": None},
                   "customAction": None, "timestamp": now_text()}
        seen["changeEvents"], seen["order"], seen["commandResult"] = await command_answer(ws, command)

        await ws.send(message("deltaRequest", seq=0))
        delta = await receive(ws, {"deltaResponse", "error"})
        seen["deltaResponse"] = delta["payload"] if delta["type"] == "deltaResponse" else {"error": delta["errorMessage"]}

        checkout = custom_command("sale", "checkout", {
            "items": [{"productId": "p1", "quantity": 2, "price": 2.5, "total": 5.0}],
            "subtotal": 5.0, "discount": 1.0, "taxAmount": 0.0, "total": 4.0, "paymentMethod": "cash",
            "amountPaid": 5.0, "change": 1.0, "workingTurnId": "t1", "servedByUserId": "u-ana",
            "preSaleId": "ps1", "cartInstanceId": "c1"})
        events, order, result = await command_answer(ws, checkout)
        seen["checkout"] = {"events": events, "order": order, "result": result}

        await ws.send(message("watchQueryRequest", payload={"queryId": "interop-products", "queryType": "products.all",
                                                            "params": {}}))
        first = await receive(ws, {"queryUpdate", "error"})
        seen["watch"] = {"first": first["payload"] if first["type"] == "queryUpdate" else {"error": first["errorMessage"]}}
        product = {"id": "cmd_" + str(uuid.uuid4()), "type": "create", "entityType": "product", "entityId": "p-interop",
                   "data": {"id": "p-interop", "name": "Té interop", "unitaryPriceSell": 1.5, "stock": 3},
                   "customAction": None, "timestamp": now_text()}
        _, _, seen["watch"]["productResult"] = await command_answer(ws, product)
        print(json.dumps({"awaiting": "queryUpdate"}), flush=True)
        update = await receive(ws, {"queryUpdate", "queryDeltaUpdate", "error"})
        seen["watch"]["update"] = {"type": update["type"], "payload": update["payload"]}
    return seen


def main():
    port, fingerprint, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    seen = asyncio.run(run(port, fingerprint, user, password))
    print(json.dumps(seen))


if __name__ == "__main__":
    main()
