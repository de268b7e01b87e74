#!/usr/bin/env python3
"""Draws the samples of soak_counter (its --csv file) as a small SVG: resident
memory, heap (both in MiB) and QObjects, descriptors and timers (each as a
share of its first value), three charts over the orders sold.

usage: soak_plot.py SAMPLES.csv OUT.svg [TITLE]
"""
import csv
import sys

WIDTH, HEIGHT, MARGIN = 640, 200, 48


def polyline(points, colour):
    path = ' '.join(f'{x:.1f},{y:.1f}' for x, y in points)
    return f'<polyline fill="none" stroke="{colour}" stroke-width="1.5" points="{path}"/>'


def panel(top, rows, series, y_label, y_range):
    """One chart: series is [(label, key, colour, scale)], drawn over orders."""
    x_max = max(r['orders'] for r in rows) or 1
    y_min, y_max = y_range
    def at(x, y):
        return (MARGIN + (WIDTH - 2 * MARGIN) * x / x_max,
                top + HEIGHT - MARGIN / 2 - (HEIGHT - MARGIN) * (y - y_min) / (y_max - y_min))
    out = [f'<rect x="{MARGIN}" y="{top + MARGIN / 2}" width="{WIDTH - 2 * MARGIN}" '
           f'height="{HEIGHT - MARGIN}" fill="none" stroke="#999"/>',
           f'<text x="4" y="{top + MARGIN / 2 - 6}" font-size="11">{y_label}</text>']
    for tick in range(5):
        value = y_min + (y_max - y_min) * tick / 4
        _, y = at(0, value)
        out.append(f'<text x="{MARGIN - 4}" y="{y + 4:.1f}" font-size="10" text-anchor="end">{value:.4g}</text>')
    for index, (label, key, colour, scale) in enumerate(series):
        out.append(polyline([at(r['orders'], scale(r[key], rows)) for r in rows], colour))
        out.append(f'<text x="{MARGIN + 8 + 130 * index}" y="{top + MARGIN / 2 + 14}" font-size="11" '
                   f'fill="{colour}">{label}</text>')
    return out


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with open(sys.argv[1], newline='') as f:
        rows = [{k: float(v) for k, v in r.items()} for r in csv.DictReader(f)]
    title = sys.argv[3] if len(sys.argv) > 3 else 'soak_counter'
    same = lambda v, rows: v
    share = lambda key: (lambda v, rows: v / rows[0][key])
    rss = [r['rss_mib'] for r in rows]
    heap = [r['heap_mib'] for r in rows]
    shares = [r[k] / rows[0][k] for r in rows for k in ('qobjects', 'fds', 'timers') if rows[0][k]]
    body = [f'<text x="{MARGIN}" y="14" font-size="12">{title}</text>']
    body += panel(20, rows, [('resident MiB', 'rss_mib', '#c0392b', same)], 'MiB',
                  (int(min(rss)) - 1, int(max(rss)) + 2))
    body += panel(20 + HEIGHT, rows, [('heap MiB', 'heap_mib', '#2471a3', same)], 'MiB', (0, int(max(heap)) + 1))
    body += panel(20 + 2 * HEIGHT, rows, [('QObjects', 'qobjects', '#1e8449', share('qobjects')),
                                          ('descriptors', 'fds', '#7d3c98', share('fds')),
                                          ('timers', 'timers', '#b9770e', share('timers'))],
                  'share of the first sample', (min(shares + [0.9]), max(shares + [1.1])))
    body.append(f'<text x="{WIDTH / 2}" y="{20 + 3 * HEIGHT + 6}" font-size="11" text-anchor="middle">'
                f'orders sold</text>')
    total = 3 * HEIGHT + 30
    with open(sys.argv[2], 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{total}" '
                f'font-family="sans-serif">\n' + '\n'.join(body) + '\n</svg>\n')


if __name__ == '__main__':
    main()
