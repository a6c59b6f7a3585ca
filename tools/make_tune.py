"""Writes a MultiSynth tune (.zms) from its note form.

    make_tune.py source.tune.txt out.zms

The note form (docs/formats.md), one statement a line, '#' starts a comment:

    tempo 150                       beats per minute
    channel 0 volume 12 duty 1      a channel that plays (0-3), its volume
                                    (0-15) and pulse duty (0-3)
    end 16                          the beat at which the tune ends
    loop 4                          optional: at the end, jump back to beat 4
    0: C5/1 E5/0.5 -/0.5 G5/2@90    notes of a channel, in order: NAME/BEATS,
                                    '-' a rest, '@' a velocity (0-127, else 100);
                                    lines of one channel follow each other

A note name is a letter A-G, an optional '#' or 'b' and an octave (C4 is
MIDI note 60). On channel 3 "d36" plays MIDI drum key 36 (35-81) and "n60"
pitched noise of note 60. Anything the format cannot hold is refused with
the line that asks for it."""
import struct
import sys

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


class Refused(Exception):
    pass


def parse_number(text, what, line):
    try:
        return float(text)
    except ValueError:
        raise Refused("line %d: %s '%s' is not a number" % (line, what, text))


def parse_note(name, channel, line):
    """(command, note) for a note name on a channel."""
    if name[0] in "dn":
        if channel != 3:
            raise Refused("line %d: drums and pitched noise play on channel 3 only" % line)
        key = int(parse_number(name[1:], "key", line))
        if name[0] == "d":
            if not 35 <= key <= 81:
                raise Refused("line %d: drum key %d is outside 35-81" % (line, key))
            return 0x83, key
        if not 0 <= key <= 127:
            raise Refused("line %d: note %d is outside 0-127" % (line, key))
        return 0xC3, key
    letter = name[0].upper()
    if letter not in NOTE_STEPS:
        raise Refused("line %d: '%s' is not a note" % (line, name))
    rest = name[1:]
    step = NOTE_STEPS[letter]
    if rest[:1] == "#":
        step, rest = step + 1, rest[1:]
    elif rest[:1] == "b":
        step, rest = step - 1, rest[1:]
    octave = int(parse_number(rest, "octave", line))
    note = (octave + 1) * 12 + step
    if not 0 <= note <= 127:
        raise Refused("line %d: note %s is outside MIDI 0-127" % (line, name))
    return 0x80 + channel, note


def parse(text):
    tempo = None
    end = None
    loop = None
    channels = {}
    cursor = {}
    events = []  # (time in beats, order, command, note, velocity, end marker)
    for number, raw in enumerate(text.splitlines(), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        head = words[0]
        if head == "tempo" and len(words) == 2:
            tempo = parse_number(words[1], "tempo", number)
            if tempo <= 0:
                raise Refused("line %d: the tempo must be above 0" % number)
        elif head == "end" and len(words) == 2:
            end = parse_number(words[1], "end", number)
        elif head == "loop" and len(words) == 2:
            loop = parse_number(words[1], "loop", number)
        elif head == "channel" and len(words) >= 2:
            c = int(parse_number(words[1], "channel", number))
            if not 0 <= c <= 3:
                raise Refused("line %d: channel %d is not 0-3" % (number, c))
            settings = {"volume": 15, "duty": 2}
            pairs = words[2:]
            if len(pairs) % 2:
                raise Refused("line %d: expected 'volume V' and 'duty D'" % number)
            for key, value in zip(pairs[::2], pairs[1::2]):
                if key not in settings:
                    raise Refused("line %d: unknown channel setting '%s'" % (number, key))
                settings[key] = int(parse_number(value, key, number))
            if not 0 <= settings["volume"] <= 15:
                raise Refused("line %d: volume %d is outside 0-15" % (number, settings["volume"]))
            if not 0 <= settings["duty"] <= 3:
                raise Refused("line %d: duty %d is outside 0-3" % (number, settings["duty"]))
            channels[c] = settings
        elif head.endswith(":") and head[:-1].isdigit():
            c = int(head[:-1])
            if c not in channels:
                raise Refused("line %d: channel %d is not declared" % (number, c))
            at = cursor.get(c, 0.0)
            for token in words[1:]:
                name, _, length = token.partition("/")
                if not length:
                    raise Refused("line %d: '%s' has no length (NAME/BEATS)" % (number, token))
                length, _, velocity = length.partition("@")
                beats = parse_number(length, "length", number)
                if beats <= 0:
                    raise Refused("line %d: '%s' has no length" % (number, token))
                if name != "-":
                    vel = int(parse_number(velocity, "velocity", number)) if velocity else 100
                    if not 0 <= vel <= 127:
                        raise Refused("line %d: velocity %d is outside 0-127" % (number, vel))
                    command, note = parse_note(name, c, number)
                    events.append((at, 1, command, note, vel, None))
                    events.append((at + beats, 0, command, note, 0, None))
                at += beats
            cursor[c] = at
        else:
            raise Refused("line %d: cannot read '%s'" % (number, raw.strip()))
    if tempo is None:
        raise Refused("the tune has no tempo")
    if end is None:
        raise Refused("the tune has no end")
    last = max(cursor.values(), default=0.0)
    if last > end + 1e-9:
        raise Refused("the notes run to beat %g, past the end at beat %g" % (last, end))
    if loop is not None and not 0 <= loop < end:
        raise Refused("the loop beat %g is not before the end" % loop)
    events.append((end, 2, 0x80, 0, 0, 0x81 if loop is not None else 0x80))
    events.sort(key=lambda e: (e[0], e[1]))
    loop_index = -1
    if loop is not None:
        loop_index = next(i for i, e in enumerate(events) if e[0] >= loop - 1e-9)
    return tempo, channels, events, loop_index


def write(path, tempo, channels, events, loop_index):
    out = bytearray(struct.pack("<III", 0, 1, 1))
    for c in range(4):
        s = channels.get(c, {"volume": 15, "duty": 2})
        out += struct.pack("<IIB", s["volume"], s["duty"], 1 if c in channels else 0)
    out += struct.pack("<i", len(events))
    seconds = 60.0 / tempo
    for at, _, command, note, velocity, marker in events:
        if marker is not None:
            out += struct.pack("<fBBBBB3x", at * seconds, command, 0, 0, 0, marker)
        else:
            out += struct.pack("<fBBBBB3x", at * seconds, command, 0x80 | note, 0x80 | velocity, 0, 0)
    out += struct.pack("<i", loop_index)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        tempo, channels, events, loop_index = parse(text)
    except Refused as refusal:
        sys.exit("%s: %s" % (source, refusal))
    write(target, tempo, channels, events, loop_index)


if __name__ == "__main__":
    main()
