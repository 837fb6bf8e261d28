#!/usr/bin/env python3
"""A print server's raw port on 127.0.0.1 for the end-to-end tests.

Usage: raw_port.py MODE FOLDER
  reads: each connection is one job; its bytes go to FOLDER/job-N.bin once it closes.
  full:  the port's queue is full, so a new connection is never answered.
  resets: each connection's bytes are all taken, then the connection is reset, as a print
          server does that has taken a job into its buffer and then cannot print it.
The port number is written to FOLDER/port once the port listens. Runs until it is ended.
"""
import os
import socket
import struct
import sys
import time


def publish(path, data):
    # Whole or not at all, so that a reader never sees half a job.
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.rename(path + ".part", path)


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    if mode == "full":
        server.listen(0)
        # Takes the only place in the queue; nothing is ever accepted.
        filler = socket.create_connection(server.getsockname())
        publish(os.path.join(folder, "port"), str(server.getsockname()[1]).encode())
        while True:
            filler.recv(1)  # blocks: nothing is ever sent
    server.listen(8)
    publish(os.path.join(folder, "port"), str(server.getsockname()[1]).encode())
    job = 0
    while True:
        conn, _ = server.accept()
        data = b""
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        job += 1
        if mode == "resets":
            # A moment after the end of the data, when its side has acknowledged all of it.
            time.sleep(0.3)
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            conn.close()
            publish(os.path.join(folder, "reset-%d.bin" % job), data)
            continue
        conn.close()
        publish(os.path.join(folder, "job-%d.bin" % job), data)


if __name__ == "__main__":
    main()
