# Writes the seed corpus of the wave fuzz target (fuzz/corpus/wav/).
import struct, math, os
d=os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'wav')
def wave(samples, ch=1, rate=22050, bits=16, extra=b'', chunks_before_fmt=b'', chunks_before_data=b''):
    fmt = struct.pack('<HHIIHH', 1, ch, rate, rate*ch*bits//8, ch*bits//8, bits) + extra
    data = samples
    body = b'WAVE' + chunks_before_fmt + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + chunks_before_data + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', len(body)) + body
s16 = b''.join(struct.pack('<h', int(8000*math.sin(i/5))) for i in range(200))
s8 = bytes(128 + int(60*math.sin(i/3)) for i in range(150))
seeds = {
 'mono16.wav': wave(s16),
 'stereo16.wav': wave(s16, ch=2),
 'mono8.wav': wave(s8, bits=8),
 'extformat.wav': wave(s16, extra=struct.pack('<H', 0)),
 'extformat22.wav': wave(s16, extra=struct.pack('<H', 22) + b'\0'*22),
 'listchunks.wav': wave(s16, chunks_before_fmt=b'JUNK'+struct.pack('<I',5)+b'abcde\0', chunks_before_data=b'LIST'+struct.pack('<I',4)+b'INFO'),
 'truncated.wav': wave(s16)[:60],
 'shortdata.wav': wave(s16)[:-100],
}
for name, b in seeds.items():
    open(os.path.join(d, name), 'wb').write(b)
