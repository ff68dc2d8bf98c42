"""Local stand-ins for the web hosts Spotwright talks to, on 127.0.0.1: a DX Summit host that
records request lines, a host that accepts and never answers, one that answers late, and a port
nothing listens on."""

import http.server
import socket
import threading
import time


class RecordingHttpServer:
    """An HTTP server on 127.0.0.1 (any free port, or `port`) that keeps every request line it
    gets and answers 200 with `body`, or `status` with a Location header to `location`; with a
    `label` it also prints each line as "[label] line". With `statuses`, the first requests get
    those statuses instead, in their order; None there reads the request and closes the
    connection without an answer (a request that may have reached the host)."""

    def __init__(self, label=None, body=b"ok", port=0, status=200, location=None, statuses=()):
        lines = self.request_lines = []
        arrived = self.arrived = threading.Condition()
        statuses = list(statuses)

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 (the library's name)
                with arrived:
                    lines.append(self.requestline)
                    answer = statuses.pop(0) if statuses else status
                    arrived.notify_all()
                if label:
                    print(f"[{label}] {self.requestline}", flush=True)
                if answer is None:
                    self.close_connection = True
                    return
                self.send_response(answer)
                if location:
                    self.send_header("Location", location)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.port = self._server.server_address[1]
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def wait_for(self, count, timeout):
        deadline = time.monotonic() + timeout
        with self.arrived:
            while len(self.request_lines) < count and time.monotonic() < deadline:
                self.arrived.wait(max(0.0, deadline - time.monotonic()))
            return list(self.request_lines)

    def close(self):
        self._server.shutdown()
        self._server.server_close()


class AcceptingServer:
    """Listens on 127.0.0.1 (any free port) and hands each accepted connection, on its own
    accepting thread, to on_connection(); subclasses say what happens to it."""

    def __init__(self):
        self._socket = socket.socket()
        self._socket.bind(("127.0.0.1", 0))
        self._socket.listen(8)
        self._socket.settimeout(0.2)
        self.port = self._socket.getsockname()[1]
        self._running = True
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def on_connection(self, connection):
        raise NotImplementedError

    def _accept(self):
        while self._running:
            try:
                connection, _ = self._socket.accept()
            except socket.timeout:
                continue
            except OSError:
                break
            self.on_connection(connection)

    def close(self):
        self._running = False
        self._thread.join(timeout=2)
        self._socket.close()


class SilentServer(AcceptingServer):
    """Accepts connections on 127.0.0.1 and never answers: a request to it hangs."""

    def __init__(self):
        self.connections = []
        super().__init__()

    def on_connection(self, connection):
        self.connections.append(connection)

    def close(self):
        super().close()
        for connection in self.connections:
            connection.close()


class LateServer(AcceptingServer):
    """Accepts connections on 127.0.0.1 and answers each request "200 OK" only once release()
    is called; `answered` counts the answers tried (the client may have gone by then)."""

    def __init__(self):
        self.answered = 0
        self._released = threading.Event()
        self._connections = []
        super().__init__()

    def release(self):
        self._released.set()

    def on_connection(self, connection):
        self._connections.append(connection)
        threading.Thread(target=self._answer_late, args=(connection,), daemon=True).start()

    def _answer_late(self, connection):
        self._released.wait()
        try:
            connection.recv(65536)
            connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")
        except OSError:
            pass  # the client has gone: nobody is left to answer
        finally:
            self.answered += 1
            connection.close()

    def close(self):
        self.release()
        super().close()
        for connection in self._connections:
            connection.close()


def unused_port(kind=socket.SOCK_STREAM):
    """A TCP (or, with SOCK_DGRAM, UDP) port on 127.0.0.1 that nothing listens on (bound once,
    then released)."""
    probe = socket.socket(socket.AF_INET, kind)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port
