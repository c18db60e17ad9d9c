"""The Player on a bundle of its own whose scene plays a tracker clip of the content set to stream
(m_Stream 1): a MOD of about 3 KB whose song lasts 10 min 35 s, past the 5 min 49 s a clip decoded
whole may hold. Its length is the whole song; a script sets it to 400 s and it plays from there,
with sound, into the null device's mix (--audio-out). Beside it, a clip of a module the tracker
library cannot time (its tag damaged: read as an old 15-sample module) reports its length unknown:
infinite seconds and -1 samples, not 0. Then a scene of its own loops a streamed FLAC clip whose
header leaves its length out (unknown too): set past its end it plays on from where it was, and
set back to 1 s it plays from there, with sound.

usage: player_tracker.py APP_DIR CONTENTBUILDER CONTENT_DIR WORK_DIR AUDIOSCRIPTS_DLL
"""
import ctypes
import ctypes.util
import math
import os
import re
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_spatial as spatial  # noqa: E402

RATE = spatial.RATE
SPEED, ORDERS = 31, 16
# Every row SPEED ticks of 20 ms (the default tempo, 125).
SONG_SECONDS = ORDERS * 64 * SPEED * 2.5 / 125


def long_mod(tag=b"M.K."):
    """A four-channel module of one pattern played ORDERS times: a note on every row of channel 0
    (one looping square wave), the speed set on its first row."""
    out = bytearray(b"long".ljust(20, b"\0"))
    words = 32
    for i in range(31):
        header = bytearray(30)
        if i == 0:
            header[22:24] = struct.pack(">H", words)
            header[25] = 64
            header[28:30] = struct.pack(">H", words)
        else:
            header[29] = 1
        out += header
    out += bytes([ORDERS, 127]) + bytes(128) + tag
    periods = [428, 381, 339, 320, 285, 254, 226, 214]
    for row in range(64):
        for channel in range(4):
            period, sample, effect, parameter = 0, 0, 0, 0
            if channel == 0:
                period, sample = periods[row % 8], 1
            elif channel == 3 and row == 0:
                effect, parameter = 0xF, SPEED
            out += bytes([(sample & 0xF0) | (period >> 8), period & 0xFF, ((sample & 0x0F) << 4) | effect,
                          parameter])
    out += bytes([100] * words + [156] * words)
    return bytes(out)


def clip_record(local_id, name, module):
    lines = [", ".join(str(b) for b in module[i:i + 32]) for i in range(0, len(module), 32)]
    return """
AudioClip %d {
    m_Name = "%s"
    m_Type = 12
    m_3D = false
    m_Stream = 1
    m_AudioData = [%s]
}
""" % (local_id, name, ",\n        ".join(lines))


def tracker_scene():
    scene = spatial.game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + spatial.listener(902, 900)
    scene += spatial.game_object(910, "Song", [(82, 912), (114, 914)], (0, 0, 0))
    scene += spatial.source(912, 910, 913) + clip_record(913, "long song", long_mod())
    scene += spatial.behaviour(914, 910, 915, "TrackerProbe")
    scene += spatial.game_object(920, "Untimed", [(82, 922)], (0, 0, 0))
    untimed = spatial.source(922, 920, 923).replace("m_PlayOnAwake = true", "m_PlayOnAwake = false")
    scene += untimed + clip_record(923, "untimed song", long_mod(b"M.K+"))
    return scene


def unstated_flac(seconds=3):
    """A FLAC file of a 441 Hz tone (stereo, 48 kHz) whose header leaves its length out, written by
    the libsndfile the kit reads with."""
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")

    class Info(ctypes.Structure):
        _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                    ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]

    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    frames = seconds * RATE
    samples = (ctypes.c_float * (2 * frames))(
        *[0.5 * math.sin(2 * math.pi * 441 * (i // 2) / RATE) for i in range(2 * frames)])
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "tone.flac")
        info = Info(0, RATE, 2, 0x170000 | 0x0002, 0, 0)  # FLAC, 16-bit
        handle = lib.sf_open(path.encode(), 0x20, ctypes.byref(info))  # SFM_WRITE
        assert handle, "libsndfile could not write FLAC"
        assert lib.sf_writef_float(handle, samples, frames) == frames
        lib.sf_close(handle)
        with open(path, "rb") as f:
            data = bytearray(f.read())
    # STREAMINFO's total samples (36 bits from byte 21) left out.
    data[21] &= 0xF0
    data[22:26] = bytes(4)
    return bytes(data)


def unstated_scene():
    scene = spatial.game_object(900, "Ears", [(81, 902)], (0, 0, 0)) + spatial.listener(902, 900)
    scene += spatial.game_object(930, "Flac", [(82, 932), (114, 934)], (0, 0, 0))
    scene += spatial.source(932, 930, 933)
    scene += clip_record(933, "unstated tone", unstated_flac()).replace("m_Type = 12", "m_Type = 7")
    scene += spatial.behaviour(934, 930, 935, "UnstatedStreamProbe")
    return scene


def check_unstated(app, builder, content, work, dll):
    log, left, right = spatial.run_scene(app, builder, content, work, dll, "unstated", unstated_scene(), 50)
    print("\n".join(line for line in log.splitlines() if line.startswith("unstated:")))
    assert "could not be loaded" not in log, log
    assert "unstated: length Infinity samples -1" in log, log
    past = re.search(r"unstated: set past the end, time ([0-9.eE+-]+)", log)
    back = re.search(r"unstated: set back, time ([0-9.eE+-]+) at clock ([0-9.eE+-]+)", log)
    later = re.search(r"unstated: time ([0-9.eE+-]+) playing (\w+)", log)
    assert past and back and later, log
    # Refused past the end: it is where it played, well within its 3 s.
    assert float(past.group(1)) < 1.0, past.group(1)
    assert abs(float(back.group(1)) - 1.0) < 0.001, back.group(1)
    assert later.group(2) == "True" and float(later.group(1)) > 1.0, later.groups()
    start = int(float(back.group(2)) * RATE) + RATE // 20
    window = left[start:start + RATE // 10]
    level = spatial.rms(window)
    print("unstated: the mix after the set back at %.4f" % level)
    assert len(window) == RATE // 10 and level > 0.05, (len(window), level)


def main():
    app, builder, content, work, dll = sys.argv[1:6]
    log, left, right = spatial.run_scene(app, builder, content, work, dll, "tracker", tracker_scene(), 160)
    print("\n".join(line for line in log.splitlines() if line.startswith("tracker:")))
    assert "could not be loaded" not in log and "too long to decode whole" not in log, log
    song = re.search(r"tracker: song length ([0-9.eE+-]+) samples (-?[0-9]+)", log)
    assert song, log
    assert abs(float(song.group(1)) - SONG_SECONDS) <= 0.5, (song.group(1), SONG_SECONDS)
    assert abs(int(song.group(2)) - SONG_SECONDS * RATE) <= 0.5 * RATE, song.group(2)
    # The library gives no length for the untimed song: unknown, not 0.
    assert "tracker: untimed length Infinity samples -1" in log, log
    # Set to 400 s, past the 5 min 49 s a clip decoded whole keeps: it plays on from there.
    set_at = re.search(r"tracker: set at clock ([0-9.eE+-]+)", log)
    played = re.search(r"tracker: time ([0-9.eE+-]+) at clock ([0-9.eE+-]+)", log)
    assert set_at and played, log
    elapsed = float(played.group(2)) - float(set_at.group(1))
    assert 400.0 <= float(played.group(1)) <= 400.0 + elapsed + 0.5, (played.group(1), elapsed)
    # And with sound: the mix after the set carries the song.
    start = int(float(set_at.group(1)) * RATE) + RATE // 20
    window = left[start:start + RATE // 10]
    level = spatial.rms(window)
    print("tracker: the mix after the set at %.4f" % level)
    assert len(window) == RATE // 10 and level > 0.02, (len(window), level)
    check_unstated(app, builder, content, work, dll)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
