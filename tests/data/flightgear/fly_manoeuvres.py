# Flies FlightGear's c172p through its property interface (telnet, on
# loopback): level, a bank each way, a skid each way, a climb and a
# power-off stall. Writes each phase's start (monotonic seconds, the clock
# record_lines.py stamps with) to phases.txt, and a screenshot of the X
# display ($DISPLAY) 8 s into each skid.
#   python3 fly_manoeuvres.py TELNET_PORT
import socket, time, sys, subprocess
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
f = s.makefile("rw", newline="\r\n")
f.write("data\r\n"); f.flush()
def get(p):
    f.write("get " + p + "\r\n"); f.flush()
    return float(f.readline().strip() or 0)
def put(p, v):
    f.write("set %s %f\r\n" % (p, v)); f.flush()
log = open("phases.txt", "w", buffering=1)
# phase: (name, seconds, roll target, pitch target or None, rudder, throttle, elevator override)
phases = [
    ("level", 20, 0, 3, 0, 0.8, None),
    ("bank-left", 20, -30, 4, 0, 0.8, None),
    ("level", 10, 0, 3, 0, 0.8, None),
    ("bank-right", 20, 30, 4, 0, 0.8, None),
    ("level", 10, 0, 3, 0, 0.8, None),
    ("skid-right-rudder", 12, 0, 3, 0.7, 0.8, None),
    ("level", 8, 0, 3, 0, 0.8, None),
    ("skid-left-rudder", 12, 0, 3, -0.7, 0.8, None),
    ("level", 8, 0, 3, 0, 0.8, None),
    ("climb", 20, 0, 10, 0, 1.0, None),
    ("stall-entry", 15, 0, 14, 0, 0.0, None),
    ("stall", 15, 0, None, 0, 0.0, 1.0),
    ("recover", 20, 0, -3, 0, 1.0, None),
    ("level", 10, 0, 3, 0, 0.8, None),
]
last_roll = get("/orientation/roll-deg"); last_pitch = get("/orientation/pitch-deg"); last_t = time.monotonic()
integ = 0.0
for name, dur, roll_t, pitch_t, rudder, thr, elev in phases:
    t_start = time.monotonic()
    log.write("%.3f %s\n" % (t_start, name))
    shot = False
    while time.monotonic() - t_start < dur:
        now = time.monotonic()
        roll = get("/orientation/roll-deg"); pitch = get("/orientation/pitch-deg")
        dt = max(now - last_t, 0.02)
        rr = (roll - last_roll) / dt; pr = (pitch - last_pitch) / dt
        last_roll, last_pitch, last_t = roll, pitch, now
        # Gentle PD on roll, PI plus damping on pitch (FlightGear: positive
        # aileron rolls right, negative elevator pitches up).
        ail = max(-0.6, min(0.6, 0.015 * (roll_t - roll) - 0.006 * rr))
        if elev is None:
            err = pitch_t - pitch
            integ = max(-0.3, min(0.3, integ + 0.003 * err * dt))
            e = max(-0.7, min(0.7, -(0.025 * err - 0.01 * pr) - integ))
        else:
            e = -elev
        put("/controls/flight/aileron", ail)
        put("/controls/flight/elevator", e)
        put("/controls/flight/rudder", rudder)
        put("/controls/engines/engine/throttle", thr)
        if name.startswith("skid") and not shot and now - t_start > 8:
            shot = True
            ball = get("/instrumentation/slip-skid-ball/indicated-slip-skid")
            log.write("%.3f shot %s ball %.3f\n" % (now, name, ball))
            subprocess.run("xwd -root -silent | convert xwd:- %s.png" % name, shell=True)
        time.sleep(0.1)
log.write("%.3f end\n" % time.monotonic())
