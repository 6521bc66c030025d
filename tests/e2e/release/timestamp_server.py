"""A timestamp server for the release test: answers each RFC 3161 query
posted to it with openssl ts, signed by the test authority's timestamp
certificate. Prints its port, then serves until it is ended.

timestamp_server.py DIR   (DIR holds tsa.cnf, tsa.pem, tsa.key and ca.pem)
"""
import http.server
import os
import subprocess
import sys
import tempfile

DIR = sys.argv[1]


class TimestampServer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as work:
            query_file = os.path.join(work, "query.tsq")
            reply_file = os.path.join(work, "reply.tsr")
            with open(query_file, "wb") as out:
                out.write(query)
            subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", query_file,
                            "-signer", "tsa.pem", "-inkey", "tsa.key", "-chain", "ca.pem",
                            "-out", reply_file], check=True, cwd=DIR, capture_output=True)
            with open(reply_file, "rb") as reply_in:
                reply = reply_in.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimestampServer)
print(server.server_port, flush=True)
server.serve_forever()
