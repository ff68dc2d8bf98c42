"""DX Summit over HTTPS, end to end: Spotwright beside the SSTV stand-in, spotting to a TLS host
of the test's own (`DXSummitHost=https://localhost:port`), with certificates the test makes.

A host whose certificate authority this Wine prefix trusts (added for the test only, taken out
after it) gets the spot over TLS; its certificate names where its authority's revocation list is
(a local host serving an empty list), since Spotwright checks revocation and a certificate whose
revocation cannot be checked is not trusted. A host whose authority is not trusted gets nothing: the TLS
handshake fails, the request is never sent (neither over TLS nor in clear), and the spot is not
sent. Windows reports a certificate it does not trust as such ("the host's certificate is not
trusted", not tried again); Wine 8's WinHTTP reports every failed check of the certificate as a
failed TLS handshake (ERROR_WINHTTP_SECURE_CHANNEL_ERROR, no secure-failure notice), so here the
spot waits for another try with that reason.
"""

import tempfile
import unittest

from test_delivery import DxSummitSpottingCase
from test_spot_outcomes import HEARD_CALL, KILOHERTZ, SPOT_DUE_S
from wine_session.local_servers import (RecordingHttpServer, TestCertificates, TlsHttpServer,
                                        unused_port)
from wine_session.prefix import to_windows_path

class HttpsTest(DxSummitSpottingCase):

    def setUp(self):
        super().setUp()
        keys = tempfile.TemporaryDirectory(prefix="spotwright-tls-")
        self.addCleanup(keys.cleanup)
        self.keys = keys.name

    def start_programs(self, dx_summit_host):
        return self.start_spotting_to(dx_summit_host)

    def test_a_host_whose_certificate_is_trusted_gets_the_spot_over_tls(self):
        crl_port = unused_port()
        certificates = TestCertificates(self.keys, "trusted",
                                        crl_url=f"http://127.0.0.1:{crl_port}/test-ca.crl")
        revocation_list = RecordingHttpServer(body=certificates.crl_der.read_bytes(),
                                              port=crl_port)
        self.addCleanup(revocation_list.close)
        self.assertTrue(self.wintool.trust_certificate(to_windows_path(certificates.ca_der)))
        self.addCleanup(self.wintool.distrust_certificate, to_windows_path(certificates.ca_der))
        host = TlsHttpServer(certificates)
        self.addCleanup(host.close)

        process = self.start_programs(f"HTTPS://localhost:{host.port}/")
        self.assertTrue(host.wait_for(lambda h: h.request_lines or h.clear, SPOT_DUE_S + 15),
                        f"no spot came; {host.handshakes_failed} TLS handshakes failed")
        self.assertEqual(host.clear, [], "the request went in clear")
        self.assertEventually(lambda: "Outcome: sent: HTTP 200" in self.dx_tip(), 15)
        self.close_spotwright(process)

        self.assertEqual(len(host.request_lines), 1, host.request_lines)
        self.assertRegex(host.request_lines[0],
                         r"^GET /SendSpot\.aspx\?callSign=DL1ABC&dxCallSign=F4XYZ/P&"
                         r"frequency=14230\.5&info=SSTV HTTP/1\.0$")
        self.assertEqual(host.clear, [])
        self.assertEqual([row[1:] for row in self.dx_rows()],
                         [[HEARD_CALL, KILOHERTZ, "DX Summit", "sent: HTTP 200"]])
        self.assertTrue(revocation_list.request_lines, "the revocation list was not fetched")

    def test_a_host_whose_certificate_is_not_trusted_gets_nothing(self):
        # Made by an authority nobody trusts: the same host as above in every other way.
        host = TlsHttpServer(TestCertificates(self.keys, "untrusted"))
        self.addCleanup(host.close)

        process = self.start_programs(f"https://localhost:{host.port}")
        self.assertTrue(
            host.wait_for(lambda h: h.handshakes_failed or h.clear or h.request_lines,
                          SPOT_DUE_S + 15), "no request came at all")
        self.assertEqual(host.clear, [], "the request went in clear")
        self.assertEqual(host.request_lines, [], "the request went over an untrusted channel")
        self.assertEqual(host.handshakes_failed, 1)
        self.assertEventually(
            lambda: "Outcome: retrying in 30 s: no secure connection could be made (TLS "
                    "handshake failed)" in self.dx_tip(), 15)
        self.close_spotwright(process)

        self.assertEqual(host.request_lines, [], "the request went over an untrusted channel")
        self.assertEqual(host.clear, [], "the request went in clear")
        self.assertEqual(len(self.dx_rows()), 1)
        self.assertRegex(self.dx_rows()[0][4],
                         r"^failed: no final outcome when Spotwright closed \(last known: "
                         r"retrying in \d+ s: no secure connection could be made \(TLS handshake "
                         r"failed\)\); kept in the outbox for the next start$")


if __name__ == "__main__":
    unittest.main()
