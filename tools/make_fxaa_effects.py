#!/usr/bin/env python3
"""Makes the game's five pre-HUD effects, "Ostrel_FXAA_None.fxo" to
"Ostrel_FXAA_Ultra.fxo", from the one source content/effects/Ostrel_FXAA.fx
by filling in each level's preset: whether to antialias at all, the edge
thresholds (absolute and relative to the local maximum), the strength of
the sub-pixel blend and the search steps along an edge.

Usage: make_fxaa_effects.py <template> <output folder>"""
import os
import sys

# level name: (antialias, edge threshold min, edge threshold, sub-pixel, steps)
PRESETS = [
    ("None", False, 0.0833, 0.166, 0.0, [1.0]),
    ("Low", True, 0.0833, 0.25, 0.5, [1.0, 1.5, 4.0]),
    ("Medium", True, 0.0833, 0.166, 0.75, [1.0, 1.5, 2.0, 4.0, 12.0]),
    ("High", True, 0.0625, 0.125, 0.75, [1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 8.0]),
    ("Ultra", True, 0.0312, 0.063, 1.0, [1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0]),
]


def preset_text(antialias, threshold_min, threshold, subpix, steps):
    values = ", ".join("%.1f" % s for s in steps)
    return "\n".join([
        "const bool kAntialias = %s;" % ("true" if antialias else "false"),
        "const float kEdgeThresholdMin = %s;" % threshold_min,
        "const float kEdgeThreshold = %s;" % threshold,
        "const float kSubpix = %s;" % subpix,
        "const int kStepCount = %d;" % len(steps),
        "const float kSteps[%d] = float[%d](%s);" % (len(steps), len(steps), values),
    ])


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    template = open(sys.argv[1]).read()
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, *preset in PRESETS:
        text = template.replace("@LEVEL@", name).replace("@PRESET@", preset_text(*preset))
        with open(os.path.join(out, "Ostrel_FXAA_%s.fxo" % name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
