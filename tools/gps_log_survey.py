#!/usr/bin/env python3
"""Survey of recorded NMEA logs of real receivers through the instrument.

Each log is replayed headless (--gps-file) on the heading page with the HSI
layout, and the tool decides from what the instrument prints (the status
line's "GPS: position") and shows (the TRK, GS, WPT, DIST, BRG and XTE boxes
of the display against a run fed nothing) whether the GPS works, and whether
data the receiver marked void is shown as valid:

  works       a replay of the log without its void-marked sentences (those
              below, and the empty ones of the same kinds) prints
              or shows every kind of value the receiver sent as valid
              (position, track, ground speed) at some time
  trk+gs      that replay shows a track and a ground speed at some time
  void shown  a replay of only the log's void-marked sentences (RMC or GLL
              status V or mode N, GGA quality 0 or 6 to 8, VTG mode N or,
              without a mode, after one of those, RMB status V) prints a
              position or shows a value

What the receiver sent is read from the log by this tool itself, not by the
instrument: sentences with a correct checksum (or none) from the GNSS talkers
GP GN GL GA GB BD GQ QZ GI and the integrated-navigation IN. A log without
such position sentences (a binary protocol, a depth sounder, AIS) is left out.

usage: tools/gps_log_survey.py [--jobs N] [--verbose] [--csv FILE] ZR40SIM LOG...
Needs ImageMagick's convert (./dev's test packages) to read the display shots.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

W, H = 320, 240
# Value boxes of the heading page's HSI layout (x0, y0, x1, y1), exclusive.
BOXES = {
    'TRK': (12, 148, 44, 170),
    'GS': (24, 188, 58, 210),
    'WPT': (98, 76, 138, 96),
    'DIST': (194, 70, 232, 96),
    'BRG': (282, 148, 316, 170),
    'XTE': (264, 188, 312, 210),
}
NAV_BOXES = ('WPT', 'DIST', 'BRG', 'XTE')
POSITION_FIELD = {'RMC': 3, 'GGA': 2, 'GLL': 1}  # where a sentence's latitude is
GNSS_TALKERS = {'GP', 'GN', 'GL', 'GA', 'GB', 'BD', 'GQ', 'QZ', 'GI', 'IN'}
SAMPLES = 30


def sentence_fields(line):
    """The fields of a '$' sentence with a correct (or no) checksum, else None."""
    line = line.rstrip('\r\n').rstrip()
    if not line.startswith('$'):
        return None
    body = line[1:]
    star = body.find('*')
    if star >= 0:
        given = body[star + 1:]
        body = body[:star]
        total = 0
        for c in body:
            total ^= ord(c)
        if len(given) != 2 or given.upper() != '%02X' % total:
            return None
    return body.split(',')


def field(f, i):
    return f[i] if i < len(f) else ''


def sentence_void(kind, f, fix_now):
    """Whether the receiver marked a sentence void, whatever it carries."""
    if kind == 'RMC':
        return field(f, 2) != 'A' or field(f, 12) == 'N'
    if kind == 'GGA':
        # Quality 0 no fix, 6 dead reckoning, 7 entered by hand, 8 a simulator.
        return field(f, 6) in ('', '0', '6', '7', '8')
    if kind == 'GLL':
        return field(f, 6) != 'A' or field(f, 7) == 'N'
    if kind == 'VTG':
        # Without the mode indicator a VTG stands with the fix the receiver
        # last reported.
        return field(f, 9) == 'N' or (field(f, 9) == '' and fix_now is False)
    if kind == 'RMB':
        return field(f, 1) == 'V'
    return False


def read_log(path):
    """What the receiver sent, in this tool's own reading of the log."""
    r = {'name': os.path.basename(path), 'gnss': False, 'fix': False, 'speed': False,
         'track': False, 'void_lines': [], 'void_marked': []}
    with open(path, 'r', encoding='latin-1') as f:
        lines = f.read().splitlines()
    for line in lines:
        m = re.match(r'#\s*Name:\s*(.*)', line)
        if m and r['name'] == os.path.basename(path):
            r['name'] = m.group(1).strip()[:40]
    has_fix = False
    fix_now = None  # the receiver's last word on its fix, in the order of the log
    vtg = []  # (speed present, track present) of VTG sentences not marked void
    for line in lines:
        f = sentence_fields(line)
        if f is None or len(f[0]) != 5:
            continue
        talker, kind = f[0][:2], f[0][2:]
        if talker not in GNSS_TALKERS or kind not in ('RMC', 'GGA', 'GLL', 'VTG', 'RMB'):
            continue
        if kind in ('RMC', 'GGA', 'GLL'):
            r['gnss'] = True
        void = sentence_void(kind, f, fix_now)
        if void:
            r['void_marked'].append(line)
        if kind in ('RMC', 'GGA', 'GLL'):
            fix_now = not void
        # What the sentence carries: its position, or its speed and track.
        position = field(f, POSITION_FIELD[kind]) if kind in POSITION_FIELD else ''
        if kind == 'RMC':
            data = position or field(f, 7) or field(f, 8)
        elif kind == 'VTG':
            data = field(f, 1) or field(f, 5)
        elif kind == 'RMB':
            data = field(f, 2) or field(f, 5) or field(f, 10)
        else:
            data = position
        if void:
            if data:
                r['void_lines'].append(line)
        elif kind == 'VTG':
            vtg.append((bool(field(f, 5)), bool(field(f, 1))))
        elif position:
            has_fix = True
            if kind == 'RMC':
                r['speed'] |= bool(field(f, 7))
                r['track'] |= bool(field(f, 8))
    r['fix'] = has_fix
    if has_fix:
        # A VTG not marked void counts as valid in a log with a fix.
        r['speed'] |= any(s for s, _ in vtg)
        r['track'] |= any(t for _, t in vtg)
    return r


FREE_PORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'free_ports.sh')


def free_udp_ports(n):
    out = subprocess.run(['bash', '-c', '. "$0" && free_udp_ports %d' % n, FREE_PORTS],
                         stdout=subprocess.PIPE, check=True).stdout
    return int(out)


def run(sim, log, seconds, shot, knob):
    """A headless run on the heading page's HSI layout, the start-up screen
    ended by a knob push at 0.5 s; returns what it printed on stderr."""
    port = free_udp_ports(2)
    cmd = [sim, '--headless', '--fast', '--no-dialogs', '--link-port', str(port),
           '--link-peer', '127.0.0.1:%d' % (port + 1), '--seconds', str(seconds),
           '--param', '12=1', '--param', '2=1', '--input', knob, '--gps-file', log]
    if shot:
        cmd += ['--display-shot', shot]
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
    return p.stderr.decode('utf-8', 'replace')


def pixels(shot):
    raw = subprocess.run(['convert', shot, 'RGBA:-'], stdout=subprocess.PIPE, check=True).stdout
    os.unlink(shot)
    if len(raw) != W * H * 4:
        raise RuntimeError('%s: not a %dx%d picture' % (shot, W, H))
    return raw


def box_bytes(raw, box):
    x0, y0, x1, y1 = box
    return b''.join(raw[(y * W + x0) * 4:(y * W + x1) * 4] for y in range(y0, y1))


def duration_s(stderr):
    """The replay's length as the instrument reports it."""
    m = re.search(r'over (?:(\d+) min )?(\d+) s', stderr)
    if not m:
        return 0
    return int(m.group(1) or 0) * 60 + int(m.group(2))


def sample_times(duration):
    last = duration + 3
    step = max(1, -(-last // SAMPLES))
    return list(range(2, last + 1, step)) or [2]


class Survey:
    """Every run of the survey, spread over a pool of jobs."""

    def __init__(self, sim, work, jobs):
        self.sim = sim
        self.work = work
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.empty = os.path.join(work, 'nothing.nmea')
        with open(self.empty, 'w') as f:
            f.write('# nothing\n')
        self.knob = os.path.join(work, 'knob.txt')
        with open(self.knob, 'w') as f:
            f.write('0.50 down 232 422\n0.60 up 232 422\n')

    def shot(self, log, t):
        """The boxes of the display at t seconds into a replay of log, and what it printed."""
        name = os.path.join(self.work, '%s-%d.png' % (os.path.basename(log), t))
        err = run(self.sim, log, t, name, self.knob)
        raw = pixels(name)
        return err, {k: box_bytes(raw, b) for k, b in BOXES.items()}

    def replay_all(self, logs):
        """For each log: whether it printed a position, and the boxes that ever showed a value."""
        durations = list(self.pool.map(lambda log: duration_s(run(self.sim, log, 1, None, self.knob)), logs))
        times = {log: sample_times(d) for log, d in zip(logs, durations)}
        needed = sorted({t for ts in times.values() for t in ts})
        refs = dict(zip(needed, (boxes for _, boxes in self.pool.map(lambda t: self.shot(self.empty, t), needed))))
        tasks = [(log, t) for log in logs for t in times[log]]
        out = {log: [False, set()] for log in logs}
        for (log, t), (err, boxes) in zip(tasks, self.pool.map(lambda lt: self.shot(*lt), tasks)):
            out[log][0] |= 'GPS: position' in err
            out[log][1] |= {k for k, b in boxes.items() if b != refs[t][k]}
        return out

    def excerpt(self, log, kind, lines):
        path = os.path.join(self.work, '%s-%s' % (kind, os.path.basename(log)))
        with open(path, 'w', encoding='latin-1') as f:
            f.write('\n'.join(lines) + '\n')
        return path

    def survey(self, paths):
        results = [read_log(p) for p in paths]
        used = [(p, r) for p, r in zip(paths, results) if r['gnss']]
        valids, voids = {}, {}
        for p, r in used:
            valids[p] = p
            if r['void_lines']:
                with open(p, 'r', encoding='latin-1') as f:
                    lines = f.read().splitlines()
                void = set(r['void_marked'])
                valids[p] = self.excerpt(p, 'valid', [line for line in lines if line not in void])
                voids[p] = self.excerpt(p, 'void', r['void_lines'])
        seen = self.replay_all(list(valids.values()) + list(voids.values()))
        for p, r in used:
            position, shown = seen[valids[p]]
            r['shown_position'] = position
            r['shown'] = shown
            r['works'] = r['fix'] and position and (not r['track'] or 'TRK' in shown) and \
                (not r['speed'] or 'GS' in shown)
            r['trk_gs'] = 'TRK' in shown and 'GS' in shown
            r['void_shown'] = False
            if p in voids:
                vpos, vshown = seen[voids[p]]
                r['void_shown'] = vpos or bool(vshown)
                r['void_what'] = (['position'] if vpos else []) + sorted(vshown)
        return results


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--jobs', type=int, default=int(os.environ.get('ZR_JOBS', '4')))
    ap.add_argument('--verbose', action='store_true', help='one line per log')
    ap.add_argument('--csv', help='write one row per log to this file')
    ap.add_argument('sim')
    ap.add_argument('logs', nargs='+')
    a = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix='gps-survey-') as work:
        results = Survey(a.sim, work, a.jobs).survey(sorted(a.logs))
    used = [r for r in results if r['gnss']]
    rows = []
    for r in results:
        if not r['gnss']:
            rows.append((r['name'], 'left out: no GNSS position sentences'))
            continue
        rows.append((r['name'], 'fix=%s works=%s trk+gs=%s void=%s shown=%s%s' % (
            'y' if r['fix'] else 'n', 'y' if r['works'] else 'n', 'y' if r['trk_gs'] else 'n',
            len(r['void_lines']), ','.join(sorted(r['shown'])) or '-',
            ' VOID SHOWN: ' + ','.join(r['void_what']) if r['void_shown'] else '')))
    if a.verbose:
        for name, text in rows:
            print('%-40s %s' % (name, text))
    if a.csv:
        with open(a.csv, 'w') as f:
            for name, text in rows:
                f.write('"%s",%s\n' % (name.replace('"', "'"), text))
    fixed = [r for r in used if r['fix']]
    print('logs: %d surveyed (%d left out)' % (len(used), len(results) - len(used)))
    print('receiver had a valid fix: %d' % len(fixed))
    print('works (everything the receiver sent valid is shown): %d of %d with a fix' %
          (sum(r['works'] for r in fixed), len(fixed)))
    print('a track and a ground speed shown: %d of %d' % (sum(r['trk_gs'] for r in used), len(used)))
    print('void data shown as valid: %d of %d (%d of them never have a valid fix)' % (
        sum(r['void_shown'] for r in used), len(used), sum(r['void_shown'] and not r['fix'] for r in used)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
