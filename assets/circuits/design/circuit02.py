"""Kestrel Ridge ("Race_02"): a climb into a corner, a plateau, a long downhill straight;
five cars. python3 circuit02.py writes ../circuit02.json"""
import math

import layout

segs = layout.close_loop([
    ('S', 50),                      # 0 main straight, before the finish line
    ('S', 110),                     # 1 main straight, after it
    ('L', 50, 80),                  # 2 turn 1
    ('S', 0),                       # 3 the climb (closes the loop)
    ('L', 20, 110),                 # 4 the corner at the top
    ('S', 0),                       # 5 plateau (closes the loop)
    ('R', 40, 50), ('L', 40, 50),   # 6, 7 esses on the plateau
    ('L', 60, 40),                  # 8 over the crest
    ('S', 150),                     # 9 the downhill straight
    ('R', 28, 30), ('L', 28, 30),   # 10, 11 chicane at the foot of the hill
    ('S', 10),                      # 12
    ('L', 30, 80),                  # 13 valley corner
    ('S', 20),                      # 14
    ('L', 40, 50),                  # 15
    ('S', 20),                      # 16 onto the main straight
], (3, 5))

b = layout.bounds(segs)
grade = math.tan(math.radians(6.3))
top = (b[4] - 10 - (b[3] + 5)) * grade
height = layout.piecewise([(0, 0.0), (b[3] - 10, 0.0), (b[3] + 5, 0.0), (b[4] - 10, top),
                           (b[8] + 14, top), (b[12], -0.6), (b[14], -1.0), (b[16], 0.0), (b[17], 0.0)])

points, length = layout.control_points(segs, 1, heights=height, banks={4: 5, 13: 4}, line_room=3.6)
layout.save(__file__, {
    'name': 'Race_02', 'title': 'Kestrel Ridge', 'cars': 5, 'laps': 3, 'checkpoints': 12,
    'road': {'width': 11, 'runoff': 5, 'barrier': 'rails'},
    'smoothing': {'height': 40, 'bank': 24, 'line': 8},
    'grid': {'rearGap': 6, 'slotSpacing': 7, 'lateral': 2.8, 'poleSide': 'right',
             'playerSlot': 4, 'opponentSlots': [0, 1, 2, 3]},
    'scenery': {'seed': 2207, 'trees': 200, 'billboards': 8, 'cones': 16, 'hills': 22,
                'grandstands': [{'at': -30, 'side': 'right', 'length': 40},
                                {'at': 45, 'side': 'left', 'length': 30}]},
}, points, length)
