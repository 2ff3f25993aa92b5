"""Picture services at their slowest, as a proxy on 127.0.0.1 that every download goes through:
one that never takes the connection, one that takes it and says nothing, and one that answers
and then sends a byte every 10 s. Without an end of the session, a lookup's four downloads wait
on them for about 40 s, 60 s and 240 s."""

import socket
import threading


class SlowService:
    KINDS = ("never accepts", "accepts and stays silent", "trickles a byte every 10 s")

    def __init__(self, kind):
        if kind not in self.KINDS:
            raise ValueError(kind)
        self.kind = kind
        self.stopping = threading.Event()
        self.sockets = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.url = f"http://127.0.0.1:{self.port}"
        if kind == "never accepts":
            # Room for one connection, made to itself: the kernel drops every later SYN.
            self.listener.listen(0)
            filler = socket.create_connection(("127.0.0.1", self.port))
            self.sockets.append(filler)
        else:
            self.listener.listen(8)
            self.listener.settimeout(0.1)
            threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while not self.stopping.is_set():
            try:
                client, _ = self.listener.accept()
            except (socket.timeout, OSError):
                continue
            self.sockets.append(client)
            if self.kind == "trickles a byte every 10 s":
                threading.Thread(target=self.trickle, args=(client,), daemon=True).start()

    def trickle(self, client):
        try:
            client.recv(4096)
            client.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nTransfer-Encoding: chunked\r\n\r\n")
            while not self.stopping.wait(10):
                client.sendall(b"1\r\nG\r\n")
        except OSError:
            pass

    def close(self):
        self.stopping.set()
        for s in self.sockets + [self.listener]:
            s.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
