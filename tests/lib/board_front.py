#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A front for a board in the tests: passes every request on to a real
# tolvenar-board and its answer back, and can serve over TLS (a certificate
# made by the test) or hold the game's submissions and answer them 503, as
# an overloaded board would. Each request is one line of its log: the
# method, the path, the status and, for a ticket, the ticket.
#
# usage: board_front.py BOARD_URL LOG [--tls CERT KEY] [--hold-submissions SECONDS]
# Prints "front: serving URL" when it is ready; stops on SIGTERM.
import http.server
import json
import signal
import ssl
import sys
import threading
import time
import urllib.error
import urllib.request

board = sys.argv[1].rstrip('/')
log_path = sys.argv[2]
tls = None
hold = None
args = sys.argv[3:]
while args:
    if args[0] == '--tls':
        tls = (args[1], args[2])
        args = args[3:]
    elif args[0] == '--hold-submissions':
        hold = float(args[1])
        args = args[2:]
    else:
        sys.exit(f'board_front.py: unexpected argument {args[0]}')
log_lock = threading.Lock()


def log(line):
    with log_lock, open(log_path, 'a', encoding='utf-8') as f:
        f.write(line + '\n')


class Front(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers):
        self.send_response(status)
        for name, value in headers:
            if name.lower() in ('content-type', 'retry-after'):
                self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)

    def forward(self, data):
        if hold is not None and self.command == 'POST' and self.path == '/api/games':
            log(f'{self.command} {self.path} held')
            time.sleep(hold)
            body = json.dumps({'error': 'every verifier is busy; try again in a moment'}).encode()
            self.answer(503, body, [('Content-Type', 'application/json'), ('Retry-After', '5')])
            return
        request = urllib.request.Request(board + self.path, data=data, method=self.command)
        if data is not None:
            request.add_header('Content-Type', self.headers.get('Content-Type', 'application/json'))
        try:
            with urllib.request.urlopen(request, timeout=60) as r:
                status, body, headers = r.status, r.read(), r.getheaders()
        except urllib.error.HTTPError as e:
            status, body, headers = e.code, e.read(), e.headers.items()
        line = f'{self.command} {self.path} {status}'
        if self.path.startswith('/api/challenge') and status == 200:
            line += ' ' + json.loads(body)['ticket']
        log(line)
        self.answer(status, body, headers)

    def do_GET(self):
        self.forward(None)

    def do_POST(self):
        self.forward(self.rfile.read(int(self.headers.get('Content-Length', '0'))))


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Front)
server.daemon_threads = True
scheme = 'http'
if tls is not None:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(tls[0], tls[1])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    scheme = 'https'
signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
print(f'front: serving {scheme}://127.0.0.1:{server.server_address[1]}/', flush=True)
server.serve_forever()
