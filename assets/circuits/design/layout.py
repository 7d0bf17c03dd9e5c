"""Lays out a circuit as straights and arcs and writes it as a circuit file.

A layout is a list of segments driven in order: ('S', length) for a straight and
('L' or 'R', radius, degrees) for a left or right arc. Two straights named by `closing`
get whatever lengths close the loop. The path is sampled into control points (close
together on arcs, a few metres from each end of every straight so that the spline does not
overshoot into a corner), the racing line is the smoothest line within `line_room` metres
of the centre (least summed squared curvature), and heights come from a function of the
distance along the lap.

Used to make circuit01.json and circuit02.json; the JSON files are what the game reads.
"""
import bisect
import json
import math
import os


def _run(segs, step_straight, step_angle, arc_step=None):
    x = z = th = s = 0.0
    pts = [(0.0, x, z, th)]
    for seg in segs:
        if seg[0] == 'S':
            length = seg[1]
            n = max(1, int(math.ceil(length / step_straight)))
            ts = [length * i / n for i in range(1, n + 1)]
            if arc_step is None and length > 10:
                ts = sorted(set(round(t, 6) for t in ts + [3.0, length - 3.0]))
            for t in ts:
                pts.append((s + t, x + math.cos(th) * t, z + math.sin(th) * t, th))
            x += math.cos(th) * length
            z += math.sin(th) * length
            s += length
        else:
            side, r, deg = seg
            sgn = -1.0 if side == 'R' else 1.0  # a right turn is clockwise seen from above
            a = math.radians(deg)
            n = max(1, int(math.ceil(deg / step_angle)))
            if arc_step:
                n = max(1, int(math.ceil(r * a / arc_step)))
            cx, cz = x - sgn * r * math.sin(th), z + sgn * r * math.cos(th)
            for i in range(1, n + 1):
                t = a * i / n
                th2 = th + sgn * t
                pts.append((s + r * t, cx + sgn * r * math.sin(th2), cz - sgn * r * math.cos(th2), th2))
            th += sgn * a
            x, z = cx + sgn * r * math.sin(th), cz - sgn * r * math.cos(th)
            s += r * a
    return pts, x, z, s


def close_loop(segs, closing):
    """The layout with the two closing straights set so the path ends where it began."""
    segs = list(segs)
    i, j = closing

    def end(a, b):
        segs[i], segs[j] = ('S', a), ('S', b)
        _, x, z, _ = _run(segs, 1e9, 360)
        return x, z

    x0, z0 = end(0, 0)
    x1, z1 = end(1, 0)
    x2, z2 = end(0, 1)
    m = [[x1 - x0, x2 - x0], [z1 - z0, z2 - z0]]
    det = m[0][0] * m[1][1] - m[0][1] * m[1][0]
    a = (-x0 * m[1][1] + z0 * m[0][1]) / det
    b = (-z0 * m[0][0] + x0 * m[1][0]) / det
    if a <= 0 or b <= 0:
        raise ValueError('the closing straights come out at %.1f and %.1f m' % (a, b))
    segs[i], segs[j] = ('S', a), ('S', b)
    return segs


def bounds(segs):
    """Distance along the lap at the start of each segment, and the lap length last."""
    out = [0.0]
    for seg in segs:
        out.append(out[-1] + (seg[1] if seg[0] == 'S' else seg[1] * math.radians(seg[2])))
    return out


def racing_line(segs, room, iterations=2000, k=6):
    """Offsets (positive right) of the least-curvature line, one per metre of the lap."""
    pts, _, _, _ = _run(segs, 1.0, 1.0, arc_step=1.0)
    pts = pts[:-1]
    n = len(pts)
    px = [p[1] for p in pts]
    pz = [p[2] for p in pts]
    rx = [math.sin(p[3]) for p in pts]  # right of the heading (cos, sin) is (sin, -cos)
    rz = [-math.cos(p[3]) for p in pts]
    d = [0.0] * n
    for _ in range(iterations):
        qx = [px[i] + rx[i] * d[i] for i in range(n)]
        qz = [pz[i] + rz[i] * d[i] for i in range(n)]
        nd = d[:]
        for i in range(n):
            a2, a1, b1, b2 = (i - 2 * k) % n, (i - k) % n, (i + k) % n, (i + 2 * k) % n
            # The step that lowers the summed squared second differences.
            mx = (-qx[a2] + 4 * qx[a1] + 4 * qx[b1] - qx[b2]) / 6.0
            mz = (-qz[a2] + 4 * qz[a1] + 4 * qz[b1] - qz[b2]) / 6.0
            t = (mx - px[i]) * rx[i] + (mz - pz[i]) * rz[i]
            nd[i] = max(-room, min(room, d[i] + 0.5 * (t - d[i])))
        d = nd
    return [p[0] for p in pts], d


def control_points(segs, finish_segment, heights=None, banks=None, line_room=3.0,
                   step_straight=20.0, step_angle=12.0):
    """Control points, the first at the start of segment `finish_segment` (the finish line)."""
    pts, _, _, length = _run(segs, step_straight, step_angle)
    pts = pts[:-1]  # the last one is the first again
    b = bounds(segs)
    ls, lo = racing_line(segs, line_room)
    out = []
    for s, x, z, _ in pts:
        q = {'x': round(x, 2), 'z': round(z, 2)}
        if heights:
            q['height'] = round(heights(s, b), 2)
        for seg_index, degrees in (banks or {}).items():
            if b[seg_index] + 1e-3 < s < b[seg_index + 1] - 1e-3:
                q['bank'] = degrees if segs[seg_index][0] == 'R' else -degrees
        i = min(range(len(ls)), key=lambda j: abs(ls[j] - s))
        q['line'] = round(lo[i], 1)
        q['_s'] = s
        out.append(q)
    k = min(range(len(out)), key=lambda i: abs(out[i]['_s'] - b[finish_segment]))
    out = out[k:] + out[:k]
    for q in out:
        del q['_s']
    return out, length


def piecewise(keys):
    """A height function through (distance, height) keys, straight between them."""
    def h(s, _bounds):
        ks = [k for k, _ in keys]
        vs = [v for _, v in keys]
        i = bisect.bisect_right(ks, s)
        if i >= len(ks):
            return vs[-1]
        return vs[i - 1] + (vs[i] - vs[i - 1]) * (s - ks[i - 1]) / (ks[i] - ks[i - 1])
    return h


def _value(v):
    """A value as the circuit files write it: an object on one line, anything else as JSON."""
    if isinstance(v, dict):
        return '{ ' + _fields(v) + ' }'
    return json.dumps(v)


def _fields(d):
    return ', '.join('"%s": %s' % (k, _value(v)) for k, v in d.items())


def save(script, circuit, points, length):
    """Writes the circuit file named after `script` one folder up: `circuit` holds its fields
    but the centre line, by their names in the file."""
    head = ['{'] + ['  "%s": %s,' % (k, _value(circuit[k]))
                    for k in ('name', 'title', 'cars', 'laps', 'checkpoints', 'road', 'smoothing')]
    grid = list(circuit['grid'].items())
    scenery = dict(circuit['scenery'])
    stands = scenery.pop('grandstands')
    footer = ('  "grid": { ' + _fields(dict(grid[:4])) + ',\n            ' + _fields(dict(grid[4:])) + ' },\n'
              '  "scenery": {\n    ' + _fields(scenery) + ',\n'
              '    "grandstands": [ ' + ',\n                     '.join(_value(g) for g in stands) + ' ]\n'
              '  }\n}\n')
    here = os.path.dirname(os.path.abspath(script))
    name = os.path.splitext(os.path.basename(script))[0] + '.json'
    write(os.path.join(here, '..', name), '\n'.join(head), points, footer)
    print('%s: %.1f m' % (name, length))


def write(path, header, points, footer):
    lines = []
    for q in points:
        parts = ['"x": %7.2f' % q['x'], '"z": %7.2f' % q['z']]
        if 'height' in q:
            parts.append('"height": %5.2f' % q['height'])
        if 'bank' in q:
            parts.append('"bank": %g' % q['bank'])
        parts.append('"line": %4.1f' % q['line'])
        lines.append('    { ' + ', '.join(parts) + ' }')
    text = header.rstrip() + '\n  "centreLine": [\n' + ',\n'.join(lines) + '\n  ],\n' + footer.lstrip()
    json.loads(text)  # still JSON
    with open(path, 'w') as f:
        f.write(text)
