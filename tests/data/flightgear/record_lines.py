# Records FlightGear's generic-protocol UDP lines, each with its arrival time
# (monotonic seconds), on 127.0.0.1.
#   python3 record_lines.py PORT OUTPUT
import socket, sys, time
port = int(sys.argv[1]); out = open(sys.argv[2], "w", buffering=1)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", port))
while True:
    d, a = s.recvfrom(2048)
    out.write("%.3f %s\n" % (time.monotonic(), d.decode("ascii", "replace").rstrip("\r\n")))
