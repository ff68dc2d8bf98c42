"""Decoder of Spotwright's PSK Reporter datagrams (IPFIX, RFC 7011), and a UDP listener that
collects them on 127.0.0.1.

Standard library only. Decoding is strict: a wrong message or set length, a set not padded to four
bytes, non-zero padding, padding as long as the template's shortest record (RFC 7011 section 3.3.1:
a strict reader takes it for one more record), an options template with a scope field count other
than 0 or 1, a record running past its set, bad UTF-8 or a data set without a known template
raises IpfixError.

    python3 ipfix.py PORT      listens on 127.0.0.1:PORT and prints every datagram as JSON
"""

import json
import socket
import struct
import sys
import threading
import time

PSK_REPORTER_ENTERPRISE = 30351

# (enterprise, element id) -> (name, kind); kind is "text", "unsigned" or "signed".
ELEMENTS = {
    (PSK_REPORTER_ENTERPRISE, 1): ("senderCallsign", "text"),
    (PSK_REPORTER_ENTERPRISE, 2): ("receiverCallsign", "text"),
    (PSK_REPORTER_ENTERPRISE, 3): ("senderLocator", "text"),
    (PSK_REPORTER_ENTERPRISE, 4): ("receiverLocator", "text"),
    (PSK_REPORTER_ENTERPRISE, 5): ("frequency", "unsigned"),
    (PSK_REPORTER_ENTERPRISE, 6): ("sNR", "signed"),
    (PSK_REPORTER_ENTERPRISE, 7): ("iMD", "signed"),
    (PSK_REPORTER_ENTERPRISE, 8): ("decoderSoftware", "text"),
    (PSK_REPORTER_ENTERPRISE, 9): ("antennaInformation", "text"),
    (PSK_REPORTER_ENTERPRISE, 10): ("mode", "text"),
    (PSK_REPORTER_ENTERPRISE, 11): ("informationSource", "unsigned"),
    (PSK_REPORTER_ENTERPRISE, 12): ("persistentIdentifier", "text"),
    (PSK_REPORTER_ENTERPRISE, 13): ("rigInformation", "text"),
    (0, 150): ("flowStartSeconds", "unsigned"),
}

VARIABLE_LENGTH = 0xFFFF
TEMPLATE_SET = 2
OPTIONS_TEMPLATE_SET = 3
HEADER_LENGTH = 16


class IpfixError(ValueError):
    """A datagram that breaks the format."""


class _Reader:
    def __init__(self, data, start, end):
        self.data = data
        self.pos = start
        self.end = end

    def left(self):
        return self.end - self.pos

    def take(self, count):
        if self.pos + count > self.end:
            raise IpfixError("read past the end of a set at byte %d" % self.pos)
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def padding_only(self):
        """Fewer than four bytes left, all zero: what an exporter can only have meant as padding."""
        return self.left() < 4 and not any(self.data[self.pos:self.end])

    def padding(self):
        # What is left of a set is padding: fewer than four bytes, all zero.
        if self.left() >= 4:
            raise IpfixError("%d unread bytes at the end of a set" % self.left())
        if any(self.take(self.left())):
            raise IpfixError("non-zero padding")


class Decoder:
    """Decodes datagrams in arrival order, keeping templates between them as a collector does."""

    def __init__(self):
        self.templates = {}

    def decode(self, data):
        data = bytes(data)
        if len(data) < HEADER_LENGTH:
            raise IpfixError("datagram shorter than the message header")
        version, length, export_time, sequence, domain = struct.unpack(">HHIII", data[:HEADER_LENGTH])
        if version != 10:
            raise IpfixError("version %d, not 10" % version)
        if length != len(data):
            raise IpfixError("header length %d, datagram %d bytes" % (length, len(data)))
        result = {
            "header": {
                "version": version,
                "length": length,
                "exportTime": export_time,
                "sequenceNumber": sequence,
                "observationDomainId": domain,
            },
            "sets": [],
            "templates": [],
            "receivers": [],
            "senders": [],
        }
        pos = HEADER_LENGTH
        while pos < len(data):
            if len(data) - pos < 4:
                raise IpfixError("truncated set header at byte %d" % pos)
            set_id, set_length = struct.unpack(">HH", data[pos:pos + 4])
            if set_length < 4 or pos + set_length > len(data):
                raise IpfixError("set %d length %d does not fit the datagram" % (set_id, set_length))
            if set_length % 4:
                raise IpfixError("set %d length %d is not padded to 4 bytes" % (set_id, set_length))
            result["sets"].append({"setId": set_id, "length": set_length})
            reader = _Reader(data, pos + 4, pos + set_length)
            if set_id in (TEMPLATE_SET, OPTIONS_TEMPLATE_SET):
                self._templates(reader, set_id, result)
            elif set_id >= 256:
                self._data(reader, set_id, result)
            else:
                raise IpfixError("reserved set id %d" % set_id)
            pos += set_length
        return result

    def _templates(self, reader, set_id, result):
        while reader.left() >= 4:
            template_id = reader.u16()
            field_count = reader.u16()
            scope_count = reader.u16() if set_id == OPTIONS_TEMPLATE_SET else 0
            if template_id < 256:
                raise IpfixError("template id %d below 256" % template_id)
            if set_id == OPTIONS_TEMPLATE_SET and (scope_count > 1 or scope_count > field_count):
                raise IpfixError("scope field count %d of %d fields" % (scope_count, field_count))
            fields = []
            for _ in range(field_count):
                raw_id = reader.u16()
                field_length = reader.u16()
                enterprise = reader.u32() if raw_id & 0x8000 else 0
                element = raw_id & 0x7FFF
                name, _kind = ELEMENTS.get((enterprise, element), ("element%d.%d" % (enterprise, element), "raw"))
                fields.append({"name": name, "id": element, "length": field_length, "enterprise": enterprise})
            template = {"setId": set_id, "templateId": template_id, "scopeFieldCount": scope_count, "fields": fields}
            self.templates[template_id] = template
            result["templates"].append(template)
        reader.padding()

    def _data(self, reader, set_id, result):
        template = self.templates.get(set_id)
        if template is None:
            raise IpfixError("data set %d without a known template" % set_id)
        target = result["receivers"] if template["setId"] == OPTIONS_TEMPLATE_SET else result["senders"]
        shortest = sum(1 if f["length"] == VARIABLE_LENGTH else f["length"] for f in template["fields"])
        if shortest == 0:
            raise IpfixError("data set %d of a template without fields" % set_id)
        while reader.left() >= shortest:
            if reader.padding_only():
                raise IpfixError("data set %d: %d bytes of padding, as long as the shortest record (%d bytes), "
                                 "read as one more record" % (set_id, reader.left(), shortest))
            record = {}
            for field in template["fields"]:
                record[field["name"]] = self._value(reader, field)
            target.append(record)
        reader.padding()

    @staticmethod
    def _value(reader, field):
        _name, kind = ELEMENTS.get((field["enterprise"], field["id"]), ("", "raw"))
        size = field["length"]
        if size == VARIABLE_LENGTH:
            size = reader.u8()
            if size == 255:
                size = reader.u16()
        raw = reader.take(size)
        if kind == "text" or (kind == "raw" and field["length"] == VARIABLE_LENGTH):
            try:
                return raw.decode("utf-8")
            except UnicodeDecodeError as error:
                raise IpfixError("bad UTF-8 in %s: %s" % (field["name"], error)) from error
        if kind == "signed":
            return int.from_bytes(raw, "big", signed=True)
        if kind == "unsigned":
            return int.from_bytes(raw, "big")
        return raw.hex()


def decode(data, templates=None):
    """Decodes one datagram. `templates` (a dict, updated in place) carries templates between calls."""
    decoder = Decoder()
    if templates is not None:
        decoder.templates = templates
    return decoder.decode(data)


class UdpListener:
    """Collects datagrams sent to 127.0.0.1:port on a background thread (port 0: any free port)."""

    def __init__(self, port=0):
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._socket.bind(("127.0.0.1", port))
        self._socket.settimeout(0.2)
        self.port = self._socket.getsockname()[1]
        self._lock = threading.Condition()
        self._received = []  # (bytes, (address, port))
        self._running = True
        self._thread = threading.Thread(target=self._run, name="udp-listener-%d" % self.port, daemon=True)
        self._thread.start()

    def _run(self):
        while self._running:
            try:
                data, source = self._socket.recvfrom(65535)
            except socket.timeout:
                continue
            except OSError:
                break
            with self._lock:
                self._received.append((data, source))
                self._lock.notify_all()

    def datagrams(self):
        """The datagrams so far, as (bytes, source address) pairs."""
        with self._lock:
            return list(self._received)

    def wait_for(self, count, timeout=10.0):
        """Waits until `count` datagrams arrived; returns all so far (possibly fewer on timeout)."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while len(self._received) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self._lock.wait(left)
            return list(self._received)

    def decoded(self):
        """Every datagram so far, decoded in arrival order with shared templates."""
        decoder = Decoder()
        return [decoder.decode(data) for data, _source in self.datagrams()]

    def close(self):
        self._running = False
        self._thread.join(timeout=2)
        self._socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.close()


def listen_udp(port=0):
    """Starts a UdpListener on 127.0.0.1:port."""
    return UdpListener(port)


def main(argv):
    if len(argv) != 2:
        print("usage: ipfix.py PORT", file=sys.stderr)
        return 2
    decoder = Decoder()
    with listen_udp(int(argv[1])) as listener:
        print("listening on 127.0.0.1:%d" % listener.port, flush=True)
        seen = 0
        try:
            while True:
                received = listener.wait_for(seen + 1, timeout=1.0)
                for data, source in received[seen:]:
                    try:
                        decoded = decoder.decode(data)
                        decoded["source"] = "%s:%d" % source
                        print(json.dumps(decoded), flush=True)
                    except IpfixError as error:
                        print(json.dumps({"source": "%s:%d" % source, "error": str(error)}), flush=True)
                seen = len(received)
        except KeyboardInterrupt:
            return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
