#!/usr/bin/python3
"""Loopback servers for the transfer tests and the benchmark.

One process serves one kind of server on 127.0.0.1:
  ftp       plain FTP (pyftpdlib)
  ftpes     FTP with explicit TLS (AUTH TLS), data protection optional
  ftps      FTP with implicit TLS (TLS from the first byte)
  sftp      SFTP over SSH with password login (paramiko)
  silent    accepts connections and never says a word
  drop      plain FTP whose data connections are cut after --drop-after bytes
  proxy     a proxy speaking SOCKS4, SOCKS4a, SOCKS5 and HTTP CONNECT, which
            only reaches 127.0.0.1 and prints "CONNECT host:port" per tunnel

It prints "PORT <n>", for TLS and SSH "FINGERPRINT <text>", then "READY", and
serves until its standard input closes, so it never outlives the test that
started it. Certificates and host keys are made fresh at every start.
"""

import argparse
import base64
import datetime
import hashlib
import os
import socket
import sys
import tempfile
import threading


def watch_stdin():
    def run():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        finally:
            os._exit(0)
    threading.Thread(target=run, daemon=True).start()


def announce(port, fingerprint=None):
    print("PORT %d" % port)
    if fingerprint:
        print("FINGERPRINT %s" % fingerprint)
    print("READY")
    sys.stdout.flush()


def make_certificate(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID
    import ipaddress

    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "rivu test server")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder()
            .subject_name(name).issuer_name(name)
            .public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.SubjectAlternativeName(
                [x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), False)
            .sign(key, hashes.SHA256()))
    path = os.path.join(folder, "server.pem")
    with open(path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    der = cert.public_bytes(serialization.Encoding.DER)
    digest = hashlib.sha256(der).hexdigest().upper()
    return path, ":".join(digest[i:i + 2] for i in range(0, len(digest), 2))


def serve_ftp(args):
    import logging
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, DTPHandler, ThrottledDTPHandler, TLS_FTPHandler, TLS_DTPHandler
    from pyftpdlib.servers import FTPServer

    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    fingerprint = None
    if args.mode in ("ftpes", "ftps"):
        certfile, fingerprint = make_certificate(tempfile.mkdtemp())

        class DTP(TLS_DTPHandler):
            # The library only reads a data connection once a transfer
            # command has come, but clients start the TLS handshake on the
            # data connection first: read it at once.
            def __init__(self, sock, cmd_channel):
                super().__init__(sock, cmd_channel)
                if self._ssl_accepting:
                    self._ssl_want_read = True
                    self.modify_ioloop_events(self.ioloop.READ)

        class Handler(TLS_FTPHandler):
            dtp_handler = DTP
        Handler.certfile = certfile
        # Clients resume the control connection's TLS session on the data
        # connection; that needs a session id context on the server side.
        Handler.get_ssl_context().set_session_id(b"rivu-test")
        # The server library's data channel does not cope with TLS 1.3
        # session tickets; 1.2 is what most hosting servers speak anyway.
        Handler.get_ssl_context().set_options(0x20000000)  # SSL_OP_NO_TLSv1_3
        if args.mode == "ftps":
            # Implicit TLS: the handshake comes first, the greeting after it.
            def handle(self):
                self.secure_connection(self.ssl_context)

            def handle_ssl_established(self):
                if not getattr(self, "_greeted", False):
                    self._greeted = True
                    TLS_FTPHandler.handle(self)
            Handler.handle = handle
            Handler.handle_ssl_established = handle_ssl_established
    else:
        class Handler(FTPHandler):
            pass
        if args.mode == "drop":
            limit = args.drop_after

            class CuttingDTP(DTPHandler):
                def handle_read(self):
                    super().handle_read()
                    if self.tot_bytes_received >= limit:
                        # Cut both connections hard, as a failing network would.
                        for ch in (self, self.cmd_channel):
                            try:
                                ch.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                                     b"\x01\x00\x00\x00\x00\x00\x00\x00")
                            except OSError:
                                pass
                        self.cmd_channel.close()
                        self.close()

                handle_read_event = handle_read  # the library reads through this name
            Handler.dtp_handler = CuttingDTP
        elif args.mode == "strict":
            # A host that keeps users out of the server's root folder and has
            # drop folders ("drop...") that take files but refuse to be listed.
            def ftp_CWD(self, path):
                if os.path.realpath(path) == os.path.realpath(self.fs.root):
                    self.respond("550 No access to the root folder.")
                    return
                return FTPHandler.ftp_CWD(self, path)

            def ftp_LIST(self, path):
                if os.path.basename(os.path.normpath(path)).startswith("drop"):
                    self.respond("550 Listing of this folder is not allowed.")
                    return
                return FTPHandler.ftp_LIST(self, path)
            Handler.ftp_CWD = ftp_CWD
            Handler.ftp_LIST = ftp_LIST
        elif args.read_limit:
            class SlowDTP(ThrottledDTPHandler):
                read_limit = args.read_limit
            Handler.dtp_handler = SlowDTP

    if args.report_files:
        # Says what became of each file sent and when a client went away, so
        # a test can wait for that instead of a while.
        def report(text):
            print(text)
            sys.stdout.flush()

        base = Handler
        class Reporting(base):
            def on_file_received(self, file):
                report("RECEIVED %s" % os.path.basename(file))

            def on_incomplete_file_received(self, file):
                report("INCOMPLETE %s" % os.path.basename(file))

            def on_disconnect(self):
                report("DISCONNECTED")
        Handler = Reporting

    Handler.authorizer = authorizer
    Handler.banner = "rivu test server ready."
    Handler.permit_foreign_addresses = True
    server = FTPServer(("127.0.0.1", args.port), Handler)
    announce(server.socket.getsockname()[1], fingerprint)
    server.serve_forever(timeout=0.5, handle_exit=False)


def serve_silent(args):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    announce(listener.getsockname()[1])
    kept = []
    while True:
        conn, _ = listener.accept()
        kept.append(conn)  # held open, never answered


def serve_sftp(args):
    import paramiko

    root = os.path.realpath(args.root)
    host_key = paramiko.ECDSAKey.generate()
    digest = hashlib.sha256(host_key.asbytes()).digest()
    fingerprint = "SHA256:" + base64.b64encode(digest).decode().rstrip("=")

    def local(path):
        path = os.path.normpath("/" + path).lstrip("/")
        return os.path.join(root, path)

    def attributes(path, name=None):
        attr = paramiko.SFTPAttributes.from_stat(os.lstat(path), name or os.path.basename(path))
        return attr

    class Handle(paramiko.SFTPHandle):
        def stat(self):
            try:
                return paramiko.SFTPAttributes.from_stat(os.fstat(self.filehandle.fileno()))
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)

        def chattr(self, attr):
            return paramiko.SFTP_OK

    class Files(paramiko.SFTPServerInterface):
        def canonicalize(self, path):
            return os.path.normpath("/" + path) if not path.startswith("/") else os.path.normpath(path)

        def list_folder(self, path):
            try:
                folder = local(path)
                return [attributes(os.path.join(folder, n), n) for n in sorted(os.listdir(folder))]
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)

        def stat(self, path):
            try:
                return paramiko.SFTPAttributes.from_stat(os.stat(local(path)))
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)

        lstat = stat

        def open(self, path, flags, attr):
            try:
                fd = os.open(local(path), flags | getattr(os, "O_BINARY", 0), 0o644)
                if flags & os.O_WRONLY:
                    mode = "ab" if flags & os.O_APPEND else "wb"
                elif flags & os.O_RDWR:
                    mode = "a+b" if flags & os.O_APPEND else "r+b"
                else:
                    mode = "rb"
                f = os.fdopen(fd, mode)
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)
            handle = Handle(flags)
            handle.filename = local(path)
            handle.readfile = f
            handle.writefile = f
            return handle

        def remove(self, path):
            try:
                os.remove(local(path))
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)
            return paramiko.SFTP_OK

        def rename(self, old, new):
            try:
                os.rename(local(old), local(new))
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)
            return paramiko.SFTP_OK

        def mkdir(self, path, attr):
            try:
                os.mkdir(local(path))
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)
            return paramiko.SFTP_OK

        def rmdir(self, path):
            try:
                os.rmdir(local(path))
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)
            return paramiko.SFTP_OK

        def chattr(self, path, attr):
            try:
                if attr.st_mode is not None:
                    os.chmod(local(path), attr.st_mode & 0o7777)
            except OSError as e:
                return paramiko.SFTPServer.convert_errno(e.errno)
            return paramiko.SFTP_OK

    class Server(paramiko.ServerInterface):
        def check_auth_password(self, username, password):
            if username == args.user and password == args.password:
                return paramiko.AUTH_SUCCESSFUL
            return paramiko.AUTH_FAILED

        def get_allowed_auths(self, username):
            return "password"

        def check_channel_request(self, kind, chanid):
            if kind == "session":
                return paramiko.OPEN_SUCCEEDED
            return paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED

    def session(conn):
        transport = paramiko.Transport(conn)
        transport.add_server_key(host_key)
        transport.set_subsystem_handler("sftp", paramiko.SFTPServer, Files)
        try:
            transport.start_server(server=Server())
        except Exception:
            return
        while transport.is_active():
            transport.join(1)

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    announce(listener.getsockname()[1], fingerprint)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=session, args=(conn,), daemon=True).start()


def serve_proxy(args):
    import struct

    def exact(conn, n):
        data = b""
        while len(data) < n:
            chunk = conn.recv(n - len(data))
            if not chunk:
                raise EOFError()
            data += chunk
        return data

    def until(conn, end):
        data = b""
        while not data.endswith(end):
            data += exact(conn, 1)
        return data

    def pump(src, dst):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def relay(client, request):
        # An HTTP request for an ftp:// address, as a relay proxy gets it: the
        # proxy itself logs in to the FTP server and carries the request out.
        import ftplib
        import io
        import urllib.parse
        try:
            lines = request.split("\r\n")
            method, url = lines[0].split()[:2]
            headers = {}
            for line in lines[1:]:
                if ":" in line:
                    name, value = line.split(":", 1)
                    headers[name.strip().lower()] = value.strip()
            parts = urllib.parse.urlsplit(url)
            user = urllib.parse.unquote(parts.username or "anonymous")
            password = urllib.parse.unquote(parts.password or "")
            auth = headers.get("authorization", "")
            if auth.lower().startswith("basic "):
                user, password = base64.b64decode(auth[6:]).decode().split(":", 1)
            path = "/" + urllib.parse.unquote(parts.path).lstrip("/")
            body = b""
            if "content-length" in headers:
                if headers.get("expect", "").lower() == "100-continue":
                    client.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
                body = exact(client, int(headers["content-length"]))
            print("RELAY %s %s" % (method, path))
            sys.stdout.flush()
            answer, status = b"", "200 OK"
            ftp = ftplib.FTP()
            try:
                ftp.connect(parts.hostname, parts.port or 21, timeout=10)
                ftp.login(user, password)
                if method == "GET" and path.endswith("/"):
                    listing = []
                    ftp.retrlines("LIST " + path, listing.append)
                    answer = ("".join(l + "\r\n" for l in listing)).encode()
                elif method == "GET":
                    chunks = []
                    ftp.retrbinary("RETR " + path, chunks.append)
                    answer = b"".join(chunks)
                elif method == "PUT":
                    ftp.storbinary("STOR " + path, io.BytesIO(body))
                    status = "201 Created"
                ftp.quit()
            except ftplib.error_perm as e:
                status = "401 Unauthorized" if str(e).startswith("530") else "404 Not Found"
            except (ftplib.Error, OSError):
                status = "502 Bad Gateway"
            head = "HTTP/1.1 %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (status, len(answer))
            client.sendall(head.encode() + (b"" if method == "HEAD" else answer))
        except (OSError, EOFError, ValueError, IndexError):
            pass
        client.close()

    def tunnel(client):
        try:
            first = exact(client, 1)
            if first == b"\x05":
                methods = exact(client, exact(client, 1)[0])
                client.sendall(b"\x05\x00")
                _, cmd, _, atyp = exact(client, 4)
                if atyp == 1:
                    host = socket.inet_ntoa(exact(client, 4))
                elif atyp == 3:
                    host = exact(client, exact(client, 1)[0]).decode()
                else:
                    host = socket.inet_ntop(socket.AF_INET6, exact(client, 16))
                port = struct.unpack(">H", exact(client, 2))[0]
                ok, fail = b"\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", b"\x05\x05\x00\x01" + b"\x00" * 6
            elif first == b"\x04":
                _, port = struct.unpack(">BH", exact(client, 3))
                ip = exact(client, 4)
                until(client, b"\x00")  # user id
                if ip[:3] == b"\x00\x00\x00" and ip[3] != 0:
                    host = until(client, b"\x00")[:-1].decode()  # SOCKS4a: the proxy resolves
                else:
                    host = socket.inet_ntoa(ip)
                ok, fail = b"\x00\x5a" + b"\x00" * 6, b"\x00\x5b" + b"\x00" * 6
            else:
                request = (first + until(client, b"\r\n\r\n")).decode("latin-1")
                if request.split()[0].upper() != "CONNECT":
                    relay(client, request)
                    return
                target = request.split()[1]
                host, port = target.rsplit(":", 1)
                port = int(port)
                ok = b"HTTP/1.1 200 Connection established\r\n\r\n"
                fail = b"HTTP/1.1 502 Bad Gateway\r\n\r\n"
            if host not in ("127.0.0.1", "localhost"):
                client.sendall(fail)
                client.close()
                return
            remote = socket.create_connection(("127.0.0.1", port))
            print("CONNECT %s:%d" % (host, port))
            sys.stdout.flush()
            client.sendall(ok)
        except (OSError, EOFError, ValueError, IndexError):
            client.close()
            return
        threading.Thread(target=pump, args=(client, remote), daemon=True).start()
        pump(remote, client)

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    announce(listener.getsockname()[1])
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=tunnel, args=(conn,), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True,
                        choices=["ftp", "ftpes", "ftps", "sftp", "silent", "drop", "proxy", "strict"])
    parser.add_argument("--root", default=".")
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--drop-after", type=int, default=256 * 1024)
    parser.add_argument("--read-limit", type=int, default=0, help="upload bytes per second (plain FTP)")
    parser.add_argument("--report-files", action="store_true",
                        help="print RECEIVED/INCOMPLETE <name> per file and DISCONNECTED per client")
    args = parser.parse_args()
    watch_stdin()
    if args.mode == "sftp":
        serve_sftp(args)
    elif args.mode == "silent":
        serve_silent(args)
    elif args.mode == "proxy":
        serve_proxy(args)
    else:
        serve_ftp(args)


if __name__ == "__main__":
    main()
