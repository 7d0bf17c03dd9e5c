"""Millbrook Park ("Race_01"): level, three cars. python3 circuit01.py writes ../circuit01.json"""
import math

import layout

segs = layout.close_loop([
    ('S', 40),                      # 0 main straight, before the finish line
    ('S', 110),                     # 1 main straight, after it
    ('R', 40, 90),                  # 2 turn 1, fast
    ('S', 30),                      # 3
    ('L', 25, 35), ('R', 25, 35),   # 4, 5 chicane
    ('S', 25),                      # 6
    ('R', 19, 180),                 # 7 hairpin
    ('S', 20),                      # 8
    ('L', 35, 90),                  # 9
    ('S', 0),                       # 10 closes the loop
    ('L', 60, 45), ('R', 60, 45),   # 11, 12 esses
    ('S', 25),                      # 13
    ('R', 45, 90),                  # 14 final corner, first half
    ('S', 0),                       # 15 closes the loop
    ('R', 45, 90),                  # 16 final corner, second half
], (10, 15))


def height(s, b):
    # Under a metre up towards the hairpin and down along the back of the circuit.
    return 0.8 * math.sin(2 * math.pi * (s - 60) / b[-1])


points, length = layout.control_points(segs, 1, heights=height, banks={7: 4, 16: 3}, line_room=3.2)
layout.save(__file__, {
    'name': 'Race_01', 'title': 'Millbrook Park', 'cars': 3, 'laps': 3, 'checkpoints': 10,
    'road': {'width': 10, 'runoff': 5, 'barrier': 'tyres'},
    'smoothing': {'height': 60, 'bank': 24, 'line': 8},
    'grid': {'rearGap': 6, 'slotSpacing': 7, 'lateral': 2.6, 'poleSide': 'left',
             'playerSlot': 2, 'opponentSlots': [0, 1, 3, 4]},
    'scenery': {'seed': 1101, 'trees': 190, 'billboards': 6, 'cones': 12, 'hills': 14,
                'grandstands': [{'at': -34, 'side': 'left', 'length': 40},
                                {'at': 60, 'side': 'left', 'length': 30}]},
}, points, length)
