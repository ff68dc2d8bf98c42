"""Local stand-ins for the web hosts Spotwright talks to, on 127.0.0.1: a DX Summit host that
records request lines, the same over TLS (with test certificates made here), a host that accepts
and never answers, one that answers late, and a port nothing listens on."""

import http.server
import secrets
import socket
import ssl
import subprocess
import threading
import time
from pathlib import Path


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


class TestCertificates:
    """A certificate authority of the test's own, made afresh with openssl in `folder`, and a
    host certificate it signed for "localhost" (and 127.0.0.1). `ca_der` is the authority's
    certificate as DER, for a Wine prefix to trust; `host_pem` and `host_key` serve TLS. With a
    `crl_url`, the host certificate names it as where its authority's revocation list is, and
    `crl_der` is that list (empty: nothing revoked), for a local host to serve there."""

    def __init__(self, folder, name, crl_url=None):
        folder = Path(folder)
        self.ca_pem = folder / f"{name}-ca.pem"
        self.ca_der = folder / f"{name}-ca.der"
        ca_key = folder / f"{name}-ca.key"
        self.host_pem = folder / f"{name}-host.pem"
        self.host_key = folder / f"{name}-host.key"
        request = folder / f"{name}-host.csr"
        extensions = folder / f"{name}-host.ext"
        extensions.write_text("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                              "basicConstraints=CA:FALSE\n"
                              "keyUsage=critical,digitalSignature,keyEncipherment\n"
                              "extendedKeyUsage=serverAuth\n" +
                              (f"crlDistributionPoints=URI:{crl_url}\n" if crl_url else ""))

        def openssl(*arguments):
            subprocess.run(["openssl", *map(str, arguments)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-keyout", ca_key, "-out", self.ca_pem, "-subj", f"/CN=Spotwright test CA {name}",
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", self.host_key,
                "-out", request, "-subj", "/CN=localhost")
        # A serial of its own: Wine caches what it learnt of a certificate's revocation by its
        # serial number alone (in the prefix's CryptnetUrlCache), so a reused one would not be
        # checked again.
        serial = str(secrets.randbits(63) | 1 << 62)
        openssl("x509", "-req", "-in", request, "-CA", self.ca_pem, "-CAkey", ca_key,
                "-set_serial", serial, "-days", "2", "-extfile", extensions, "-out", self.host_pem)
        openssl("x509", "-in", self.ca_pem, "-outform", "DER", "-out", self.ca_der)
        self.crl_der = None
        if crl_url:
            self.crl_der = folder / f"{name}-ca.crl"
            (folder / f"{name}-index.txt").write_text("")
            (folder / f"{name}-crlnumber").write_text("01\n")
            config = folder / f"{name}-ca.cnf"
            config.write_text(f"[ca]\ndefault_ca = test\n[test]\n"
                              f"database = {folder / (name + '-index.txt')}\n"
                              f"crlnumber = {folder / (name + '-crlnumber')}\n"
                              "default_md = sha256\ndefault_crl_days = 2\n")
            crl_pem = folder / f"{name}-ca.crl.pem"
            openssl("ca", "-gencrl", "-config", config, "-keyfile", ca_key, "-cert", self.ca_pem,
                    "-out", crl_pem)
            openssl("crl", "-in", crl_pem, "-outform", "DER", "-out", self.crl_der)
        ca_key.unlink()  # nothing more is to be signed with it


class TlsHttpServer(AcceptingServer):
    """An HTTPS host on 127.0.0.1 (any free port) with the host certificate of `certificates`:
    keeps every request line that comes over TLS (`request_lines`) and answers 200; a
    connection whose first bytes are no TLS handshake (a request in clear) is kept in `clear`
    and closed; `handshakes_failed` counts the TLS connections that ended before a request came
    over them (a client that did not trust the certificate)."""

    def __init__(self, certificates):
        self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._context.load_cert_chain(certificates.host_pem, certificates.host_key)
        self.request_lines = []
        self.clear = []
        self.handshakes_failed = 0
        self.arrived = threading.Condition()
        super().__init__()

    def on_connection(self, connection):
        threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        connection.settimeout(10)
        tls = None
        request = b""
        in_clear = False
        try:
            first = connection.recv(5, socket.MSG_PEEK)
            if first[:1] != b"\x16":  # a TLS record of the handshake starts so
                in_clear = True
                with self.arrived:
                    self.clear.append(connection.recv(65536))
                    self.arrived.notify_all()
                return
            # With TLS 1.3 the handshake ends here before the client has checked the
            # certificate: a client that does not trust it drops the connection just after.
            tls = self._context.wrap_socket(connection, server_side=True)
            while b"\r\n\r\n" not in request:
                part = tls.recv(4096)
                if not part:
                    break
                request += part
            if b"\r\n\r\n" in request:
                tls.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
                            b"Content-Length: 2\r\n\r\nok")
        except OSError:  # ssl.SSLError among them: the client's alert
            pass
        finally:
            with self.arrived:
                if b"\r\n\r\n" in request:
                    self.request_lines.append(request.split(b"\r\n", 1)[0].decode("latin-1"))
                elif not in_clear:
                    self.handshakes_failed += 1
                self.arrived.notify_all()
            (tls or connection).close()

    def wait_for(self, predicate, timeout):
        """Waits until predicate(self) holds, or the time is up; returns what it last said."""
        deadline = time.monotonic() + timeout
        with self.arrived:
            while not predicate(self) and time.monotonic() < deadline:
                self.arrived.wait(max(0.0, deadline - time.monotonic()))
            return predicate(self)


def unused_port(kind=socket.SOCK_STREAM):
    """A TCP (or, with SOCK_DGRAM, UDP) port on 127.0.0.1 that nothing listens on (bound once,
    then released)."""
    probe = socket.socket(socket.AF_INET, kind)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port
