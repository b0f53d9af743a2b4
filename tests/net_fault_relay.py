#!/usr/bin/env python3
"""A UDP relay between a guest and a host that makes the network worse.

    net_fault_relay.py --listen PORT --to HOST:PORT [--latency MS] [--jitter MS]
        [--loss P] [--duplicate P] [--reorder P] [--garbage P] [--seed N]

The guest sends to the relay's port (0: any free one; the first line printed
says which); the relay forwards each datagram to the host from a socket of
its own, and the host's answers back to the guest. Each datagram, either way,
is delayed by latency +- jitter (uniform), dropped with probability loss,
sent twice with probability duplicate, or held back behind the next one with
probability reorder; with probability garbage a random datagram (1..600
random bytes, or now and then a damaged copy of the real one) goes along too.
On SIGTERM or SIGINT it prints what it did and ends. The same seed makes the
same choices for the same datagrams.
"""
import argparse
import collections
import heapq
import random
import select
import signal
import socket
import sys
import time

HOLD_AT_MOST = 0.5  # a held datagram goes on after this long even if no other comes


def address(text):
    host, _, port = text.rpartition(":")
    return socket.gethostbyname(host or "127.0.0.1"), int(port)


class Relay:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.counts = collections.Counter()
        self.queue = []  # (due, order, socket, datagram, address)
        self.order = 0
        self.held = {}  # direction -> (datagram, socket, address, since)
        self.guest_side = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.guest_side.bind(("0.0.0.0", args.listen))
        self.host_side = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.host_side.bind(("0.0.0.0", 0))
        self.host = address(args.to)
        self.guest = None

    def schedule(self, datagram, out, to, due):
        self.order += 1
        heapq.heappush(self.queue, (due, self.order, out, datagram, to))

    def delay(self):
        return max(0.0, self.args.latency + self.random.uniform(-self.args.jitter, self.args.jitter)) / 1000

    def garbage(self, datagram):
        if self.random.random() < 0.25:
            damaged = bytearray(datagram)
            for _ in range(self.random.randint(1, 4)):
                damaged[self.random.randrange(len(damaged))] ^= self.random.randint(1, 255)
            return bytes(damaged)
        return self.random.randbytes(self.random.randint(1, 600))

    def pass_on(self, direction, datagram, out, to):
        now = time.monotonic()
        self.counts[direction + " received"] += 1
        if self.random.random() < self.args.garbage:
            self.counts[direction + " garbage"] += 1
            self.schedule(self.garbage(datagram), out, to, now + self.delay())
        if self.random.random() < self.args.loss:
            self.counts[direction + " lost"] += 1
            return
        copies = 2 if self.random.random() < self.args.duplicate else 1
        self.counts[direction + " duplicated"] += copies - 1
        if direction not in self.held and self.random.random() < self.args.reorder:
            self.counts[direction + " held back"] += 1
            self.held[direction] = (datagram, out, to, now)
            return
        due = now + self.delay()
        for _ in range(copies):
            self.schedule(datagram, out, to, due)
        if direction in self.held:
            held, out, to, _ = self.held.pop(direction)
            self.schedule(held, out, to, due + 0.001)

    def release_stale(self):
        now = time.monotonic()
        for direction, (datagram, out, to, since) in list(self.held.items()):
            if now - since > HOLD_AT_MOST:
                del self.held[direction]
                self.schedule(datagram, out, to, now)

    def send_due(self):
        now = time.monotonic()
        while self.queue and self.queue[0][0] <= now:
            _, _, out, datagram, to = heapq.heappop(self.queue)
            out.sendto(datagram, to)
            self.counts["sent"] += 1

    def run(self):
        while True:
            wait = min(0.05, max(0.0, self.queue[0][0] - time.monotonic())) if self.queue else 0.05
            readable, _, _ = select.select([self.guest_side, self.host_side], [], [], wait)
            for side in readable:
                datagram, sender = side.recvfrom(65536)
                if side is self.guest_side:
                    self.guest = sender
                    self.pass_on("to host", datagram, self.host_side, self.host)
                elif self.guest is not None:
                    self.pass_on("to guest", datagram, self.guest_side, self.guest)
            self.release_stale()
            self.send_due()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", type=int, required=True)
    parser.add_argument("--to", required=True)
    parser.add_argument("--latency", type=float, default=0)
    parser.add_argument("--jitter", type=float, default=0)
    parser.add_argument("--loss", type=float, default=0)
    parser.add_argument("--duplicate", type=float, default=0)
    parser.add_argument("--reorder", type=float, default=0)
    parser.add_argument("--garbage", type=float, default=0)
    parser.add_argument("--seed", type=int, default=1)
    relay = Relay(parser.parse_args())
    print("listening on", relay.guest_side.getsockname()[1], flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        relay.run()
    except KeyboardInterrupt:
        pass
    finally:
        for name, count in sorted(relay.counts.items()):
            print(f"{name}: {count}", flush=True)


if __name__ == "__main__":
    main()
