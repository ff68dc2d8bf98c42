"""A local DX cluster node on 127.0.0.1 for the tests and the demo: a small asyncio telnet host
with a DX Spider-like dialect ("login: " without a line end, the prompt "CALL de NODE ... dxspider
>", the prompt again when idle) and an AR-Cluster-like one ("Please enter your call:", NULs when
idle). It takes a password when given one, refuses calls holding "/", drops an older login of the
same call, and answers each DX command as told: the echo (with BELs), a duplicate, not in band,
invalid, not allowed, not registered, or silence. It can drop a line during the login or after
it, send telnet option bytes, and flood. It records every line it gets.

    python3 -m wine_session.local_node [--dialect spider|ar] [--port N] [--password PW]
"""

import argparse
import asyncio
import threading
import time

REFUSALS = {
    "duplicate": "Sorry, this is a duplicate",
    "not_in_band": "Frequency {freq} not in band [usage: DX freq call comments]",
    "invalid": "The callsign or frequency is invalid",
    "not_allowed": "Not Allowed",
    "not_registered": "Sorry, you need to be registered",
}
IAC_WILL_ECHO_DO_SGA = b"\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x01\xff\xf0"


class LocalNode:
    """The node, served on its own thread's event loop until close().

    dialect        "spider" or "ar"
    answers        what the first DX commands get, in order ("echo", a key of REFUSALS, "silent")
    answer         what every later one gets
    password       asked for after the call when set
    drop_logins    the first N logins are dropped right after the call is read
    register_only  every login is refused with "Sorry, you need to be registered"
    iac            telnet option bytes before the login prompt
    flood_lines    this many other spots sent right after each login
    idle_seconds   the prompt (spider) or NULs (ar) after this many idle seconds
    """

    def __init__(self, dialect="spider", node_call="GB7TST", answers=(), answer="echo", password=None,
                 drop_logins=0, register_only=False, iac=True, flood_lines=0, idle_seconds=0, port=0,
                 label=None):
        self.dialect = dialect
        self.node_call = node_call
        self.answers = list(answers)
        self.answer = answer
        self.password = password
        self.drop_logins = drop_logins
        self.register_only = register_only
        self.iac = iac
        self.flood_lines = flood_lines
        self.idle_seconds = idle_seconds
        self.label = label
        self.logins = []        # every call that reached the prompt, in order
        self.lines = []         # every line received, as (connection number, text)
        self.commands = []      # the DX command lines, as received
        self.connections = 0
        self.changed = threading.Condition()
        self._writers = {}      # call -> writer of its logged-in session
        self._loop = asyncio.new_event_loop()
        self._server = None
        self._thread = threading.Thread(target=self._loop.run_forever, daemon=True)
        self._thread.start()
        self.port = port
        self.start()

    # --- driven from the test's thread ---

    def start(self):
        """Listens (again) on the node's port."""
        self._server = self._call(asyncio.start_server(self._serve, "127.0.0.1", self.port))
        self.port = self._server.sockets[0].getsockname()[1]

    def stop(self):
        """Stops listening and drops every connection: the node is down."""
        self._call(self._stop())

    def drop_all(self):
        """Drops every connection, keeps listening."""
        self._call(self._drop_all())

    def close(self):
        self.stop()
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(5)

    def wait_for(self, predicate, timeout):
        """Waits until predicate(node) holds; gives whether it did."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while not predicate(self):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.changed.wait(left)
            return True

    def received(self, text):
        return [line for _, line in self.lines if line == text]

    def _call(self, coroutine):
        return asyncio.run_coroutine_threadsafe(coroutine, self._loop).result(10)

    # --- on the node's loop ---

    async def _stop(self):
        if self._server:
            self._server.close()
            await self._server.wait_closed()
            self._server = None
        await self._drop_all()

    async def _drop_all(self):
        for writer in list(self._writers.values()):
            writer.close()
        self._writers.clear()

    def _note(self, **changes):
        with self.changed:
            for name, value in changes.items():
                getattr(self, name).append(value)
            self.changed.notify_all()
        if self.label:
            print(f"[{self.label}] {changes}", flush=True)

    async def _read_line(self, reader, number):
        raw = await reader.readline()
        if not raw:
            raise ConnectionError("closed")
        text = raw.replace(b"\r", b"").replace(b"\n", b"").decode("latin-1")
        self._note(lines=(number, text))
        return text

    async def _serve(self, reader, writer):
        with self.changed:
            self.connections += 1
            number = self.connections
            self.changed.notify_all()
        call = None
        try:
            call = await self._log_in(reader, writer, number)
            if call:
                await self._session(reader, writer, number, call)
        except (ConnectionError, asyncio.IncompleteReadError, OSError):
            pass
        finally:
            if call and self._writers.get(call) is writer:
                del self._writers[call]
            writer.close()

    async def _log_in(self, reader, writer, number):
        if self.iac:
            writer.write(IAC_WILL_ECHO_DO_SGA)
        if self.dialect == "spider":
            writer.write(b"\r\nWelcome to the local test node\r\nlogin: ")
        else:
            writer.write(b"AR-Cluster test node\r\nPlease enter your call:\r\n")
        await writer.drain()
        call = (await self._read_line(reader, number)).strip().upper()
        if "/" in call or not call:
            writer.write(f"Sorry {call} is an invalid callsign\r\n".encode())
            await writer.drain()
            return None
        if self.drop_logins > 0:
            self.drop_logins -= 1
            return None
        if self.register_only:
            writer.write(b"Sorry, you need to be registered\r\n")
            await writer.drain()
            return None
        if self.password is not None:
            writer.write(b"password: ")
            await writer.drain()
            if (await self._read_line(reader, number)) != self.password:
                writer.write(b"Sorry, that password is incorrect\r\n")
                await writer.drain()
                return None
        older = self._writers.get(call)
        if older:
            older.close()
        self._writers[call] = writer
        writer.write(f"\r\nHello {call}, this is {self.node_call} in Testland\r\n".encode())
        for i in range(self.flood_lines):
            writer.write(f"DX de X{i % 10}XX:     14{i % 1000:03d}.0  Y{i % 10}YY   flood\a\r\n".encode())
        writer.write(self._prompt(call))
        await writer.drain()
        self._note(logins=call)
        return call

    def _prompt(self, call):
        if self.dialect == "spider":
            return f"{call} de {self.node_call}  3-Jan-2027 1500Z dxspider >\r\n".encode()
        return f"{call} de {self.node_call} 03-Jan 1500Z >\r\n".encode()

    async def _session(self, reader, writer, number, call):
        while True:
            try:
                timeout = self.idle_seconds or None
                line = await asyncio.wait_for(self._read_line(reader, number), timeout)
            except asyncio.TimeoutError:
                writer.write(self._prompt(call) if self.dialect == "spider" else b"\0\0")
                await writer.drain()
                continue
            words = line.split()
            if not words:
                continue
            if words[0].lower() == "bye":
                writer.write(f"73 de {self.node_call}\r\n".encode())
                await writer.drain()
                return
            if words[0].upper() == "DX" and len(words) >= 3:
                self._note(commands=line)
                answer = self.answers.pop(0) if self.answers else self.answer
                writer.write(self._reply(answer, call, words))
            else:
                writer.write(b"command not understood\r\n")
            writer.write(self._prompt(call))
            await writer.drain()

    def _reply(self, answer, call, words):
        freq, station, comment = words[1], words[2], " ".join(words[3:])
        if answer == "silent":
            return b""
        if answer == "echo":
            base = call.split("-")[0]
            hhmm = time.strftime("%H%M", time.gmtime())
            line = f"DX de {base + ':':<10}{float(freq):>8.1f}  {station:<13}{comment:<30} {hhmm}Z"
            return line.encode() + b"\a\a\r\n"
        return REFUSALS[answer].format(freq=freq).encode() + b"\r\n"


def main():
    parser = argparse.ArgumentParser(description="A local DX cluster node on 127.0.0.1.")
    parser.add_argument("--dialect", choices=("spider", "ar"), default="spider")
    parser.add_argument("--port", type=int, default=7300)
    parser.add_argument("--password")
    parser.add_argument("--answer", default="echo", choices=["echo", "silent", *REFUSALS])
    options = parser.parse_args()
    node = LocalNode(options.dialect, port=options.port, password=options.password,
                     answer=options.answer, label="node")
    print(f"local {options.dialect} node on 127.0.0.1:{node.port}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        node.close()


if __name__ == "__main__":
    main()
