#pragma once
// Busy tracker modules written byte by byte: every row of every channel carries an effect whose
// state runs on from row to row (arpeggio, vibrato, tone portamento, pitch and volume slides), so
// a row sounds right only with the state the rows before it left.
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test
{
inline void Put16LE(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

inline void Put32LE(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    Put16LE(out, at, v & 0xFFFF);
    Put16LE(out, at + 2, v >> 16);
}

// A four-channel "M.K." module of two 64-row patterns played `orders` times in turn; its first row
// sets the speed (ticks a row) and the tempo. One looping square-wave sample of 64 bytes.
inline std::vector<uint8_t> BusyMod(int orders = 2, int speed = 6, int tempo = 125)
{
    std::vector<uint8_t> out(20, 0);
    const std::string title = "busy";
    std::copy(title.begin(), title.end(), out.begin());
    const int sampleWords = 32;
    for (int i = 0; i < 31; ++i)
    {
        std::vector<uint8_t> header(30, 0);
        if (i == 0)
        {
            header[22] = uint8_t(sampleWords >> 8);
            header[23] = uint8_t(sampleWords);
            header[25] = 64;
            header[28] = uint8_t(sampleWords >> 8);
            header[29] = uint8_t(sampleWords);
        }
        else
            header[29] = 1;
        out.insert(out.end(), header.begin(), header.end());
    }
    out.push_back(uint8_t(orders));
    out.push_back(127);
    std::vector<uint8_t> order(128, 0);
    for (int i = 0; i < orders; ++i)
        order[size_t(i)] = uint8_t(i % 2);
    out.insert(out.end(), order.begin(), order.end());
    const std::string tag = "M.K.";
    out.insert(out.end(), tag.begin(), tag.end());
    const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
    for (int p = 0; p < 2; ++p)
    {
        for (int row = 0; row < 64; ++row)
            for (int channel = 0; channel < 4; ++channel)
            {
                int period = 0;
                int effect = 0;
                int parameter = 0;
                switch (channel)
                {
                case 0: // a note every 8 rows, arpeggio between
                    period = row % 8 == 0 ? periods[(row / 8 + p) % 8] : 0;
                    effect = 0x0;
                    parameter = 0x37;
                    break;
                case 1: // one note held under a deep vibrato
                    period = row == 0 ? periods[p] : 0;
                    effect = 0x4;
                    parameter = row == 0 ? 0x4C : 0x00;
                    break;
                case 2: // notes every 4 rows, reached by a slow tone portamento
                    period = row % 4 == 0 ? periods[(row / 4 + 3 * p) % 8] : 0;
                    effect = row == 0 ? 0x0 : 0x3;
                    parameter = row == 0 ? 0x00 : 0x03;
                    break;
                default: // pitch slides up and down and a volume slide; row 0 sets speed and tempo
                    period = row % 16 == 0 ? periods[(row / 16 + p) % 8] : 0;
                    effect = row == 0 ? 0xF
                                      : (row == 1             ? 0xF
                                         : (row / 4) % 3 == 0 ? 0x1
                                         : (row / 4) % 3 == 1 ? 0x2
                                                              : 0xA);
                    parameter = row == 0 ? speed : (row == 1 ? tempo : effect == 0xA ? 0x02 : 0x03);
                    break;
                }
                const int sample = period != 0 ? 1 : 0;
                out.push_back(uint8_t((sample & 0xF0) | (period >> 8)));
                out.push_back(uint8_t(period));
                out.push_back(uint8_t((sample & 0x0F) << 4 | effect));
                out.push_back(uint8_t(parameter));
            }
    }
    for (int i = 0; i < sampleWords * 2; ++i)
        out.push_back(uint8_t(i < sampleWords ? 100 : -100));
    return out;
}

// A four-channel S3M of one 64-row pattern played `orders` times, at the given speed and tempo,
// with the same kinds of effects as BusyMod and one looping square-wave sample.
inline std::vector<uint8_t> BusyS3M(int orders = 2, int speed = 6, int tempo = 125)
{
    std::vector<uint8_t> out(96, 0);
    const std::string title = "busy";
    std::copy(title.begin(), title.end(), out.begin());
    out[28] = 0x1A;
    out[29] = 16;
    Put16LE(out, 32, uint32_t(orders + orders % 2)); // an even count, 255 ending an odd one
    Put16LE(out, 34, 1);                             // instruments
    Put16LE(out, 36, 1);                             // patterns
    Put16LE(out, 40, 0x1320);
    Put16LE(out, 42, 2); // unsigned samples
    const std::string scrm = "SCRM";
    std::copy(scrm.begin(), scrm.end(), out.begin() + 44);
    out[48] = 64;
    out[49] = uint8_t(speed);
    out[50] = uint8_t(tempo);
    out[51] = 0xB0; // stereo
    for (int c = 0; c < 32; ++c)
        out[64 + size_t(c)] = c < 4 ? uint8_t(c % 2 == 0 ? c : 8 + c) : 255;
    for (int i = 0; i < orders; ++i)
        out.push_back(0);
    if (orders % 2 != 0)
        out.push_back(255);
    // Parapointers (16-byte units) to the instrument and the pattern, placed at 16-byte bounds.
    const size_t pointers = out.size();
    out.resize(out.size() + 4, 0);
    out.resize((out.size() + 15) / 16 * 16, 0);
    const size_t instrument = out.size();
    out.resize(instrument + 80, 0);
    out[instrument] = 1;
    const int length = 64;
    Put32LE(out, instrument + 16, length);
    Put32LE(out, instrument + 20, 0);
    Put32LE(out, instrument + 24, length);
    out[instrument + 28] = 64;
    out[instrument + 31] = 1; // loops
    Put32LE(out, instrument + 32, 8363);
    const std::string scrs = "SCRS";
    std::copy(scrs.begin(), scrs.end(), out.begin() + long(instrument) + 76);
    out.resize((out.size() + 15) / 16 * 16, 0);
    const size_t pattern = out.size();
    Put16LE(out, pointers, uint32_t(instrument / 16));
    Put16LE(out, pointers + 2, uint32_t(pattern / 16));
    out.resize(pattern + 2, 0);
    const int notes[] = {0x40, 0x42, 0x44, 0x45, 0x47, 0x49, 0x4B, 0x50};
    for (int row = 0; row < 64; ++row)
    {
        for (int channel = 0; channel < 4; ++channel)
        {
            int note = 255;
            int command = 0;
            int info = 0;
            switch (channel)
            {
            case 0: // arpeggio (J)
                note = row % 8 == 0 ? notes[(row / 8) % 8] : 255;
                command = 10;
                info = 0x37;
                break;
            case 1: // vibrato (H)
                note = row == 0 ? notes[0] : 255;
                command = 8;
                info = row == 0 ? 0x4C : 0x00;
                break;
            case 2: // tone portamento (G)
                note = row % 4 == 0 ? notes[(row / 4 + 3) % 8] : 255;
                command = row == 0 ? 0 : 7;
                info = row == 0 ? 0 : 0x03;
                break;
            default: // slides down (E), up (F) and of volume (D)
                note = row % 16 == 0 ? notes[(row / 16) % 8] : 255;
                command = (row / 4) % 3 == 0 ? 5 : (row / 4) % 3 == 1 ? 6 : 4;
                info = command == 4 ? 0x02 : 0x03;
                break;
            }
            uint8_t what = uint8_t(channel) | 0x80;
            if (note != 255)
                what |= 0x20;
            if (command == 0)
                what &= uint8_t(~0x80);
            out.push_back(what);
            if (what & 0x20)
            {
                out.push_back(uint8_t(note));
                out.push_back(1);
            }
            if (what & 0x80)
            {
                out.push_back(uint8_t(command));
                out.push_back(uint8_t(info));
            }
        }
        out.push_back(0);
    }
    Put16LE(out, pattern, uint32_t(out.size() - pattern));
    out.resize((out.size() + 15) / 16 * 16, 0);
    const size_t sample = out.size();
    out[instrument + 13] = uint8_t((sample / 16) >> 16);
    Put16LE(out, instrument + 14, uint32_t((sample / 16) & 0xFFFF));
    for (int i = 0; i < length; ++i)
        out.push_back(uint8_t(i < length / 2 ? 128 + 100 : 128 - 100));
    return out;
}
// A four-channel XM of the same kinds of effects as BusyMod (arpeggio, vibrato, tone portamento,
// pitch and volume slides, a volume-column slide) over `orders` orders of three 32-row patterns.
// With `jumps` its rows also loop (E6x), break (Dxx), jump forward (Bxx) and change the speed and
// tempo (Fxx) mid-song, so that a frame of the song is not a fixed count of rows from its start.
inline std::vector<uint8_t> BusyXm(int orders = 6, bool jumps = false, int speed = 6, int tempo = 125)
{
    const int channels = 4;
    const int patterns = 3;
    const int rows = 32;
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto text = [&out](const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    };
    text("Extended Module: ", 17);
    text("busy", 20);
    out.push_back(0x1A);
    text("t", 20);
    put(0x104, 2);
    put(276, 4);
    put(uint32_t(orders), 2);
    put(0, 2); // restart
    put(channels, 2);
    put(patterns, 2);
    put(1, 2); // instruments
    put(1, 2); // linear frequencies
    put(uint32_t(speed), 2);
    put(uint32_t(tempo), 2);
    for (int i = 0; i < 256; ++i)
        out.push_back(i < orders ? uint8_t(i % patterns) : 0);
    for (int p = 0; p < patterns; ++p)
    {
        std::vector<uint8_t> cells;
        for (int row = 0; row < rows; ++row)
            for (int channel = 0; channel < channels; ++channel)
            {
                int note = 0;
                int volume = 0;
                int effect = 0;
                int parameter = 0;
                switch (channel)
                {
                case 0: // a note every 8 rows, arpeggio between
                    note = row % 8 == 0 ? 49 + (row / 8 + p) % 8 : 0;
                    effect = 0x0;
                    parameter = 0x37;
                    break;
                case 1: // one note held under a deep vibrato, its volume sliding down (column)
                    note = row == 0 ? 37 + p : 0;
                    effect = 0x4;
                    parameter = row == 0 ? 0x4C : 0x00;
                    volume = row == 0 ? 0x50 : 0x61;
                    break;
                case 2: // notes every 4 rows, reached by a slow tone portamento
                    note = row % 4 == 0 ? 45 + (row / 4 + 3 * p) % 8 : 0;
                    effect = row == 0 ? 0x0 : 0x3;
                    parameter = row == 0 ? 0x00 : 0x08;
                    break;
                default: // pitch slides up and down and a volume slide
                    note = row % 16 == 0 ? 49 + (row / 16 + p) % 8 : 0;
                    effect = (row / 4) % 3 == 0 ? 0x1 : (row / 4) % 3 == 1 ? 0x2 : 0xA;
                    parameter = effect == 0xA ? 0x02 : 0x06;
                    break;
                }
                if (jumps && channel == 3)
                {
                    // Pattern 0 sets the speed and tempo again and loops rows 8 to 11 three
                    // times; pattern 1 breaks to row 4 of the
                    // next at row 20; pattern 2 sets speed 3 at row 4 and tempo 90 at row 12 and,
                    // in a song of six orders, jumps to the fifth order at row 24: over the fourth,
                    // and from the sixth back to the fifth, which ends the song.
                    const struct
                    {
                        int pattern, row, effect, parameter;
                    } changes[] = {{0, 0, 0xF, speed}, {0, 1, 0xF, tempo},
                                   {0, 8, 0xE, 0x60},  {0, 11, 0xE, 0x63},
                                   {1, 20, 0xD, 0x04}, {2, 4, 0xF, 0x03},
                                   {2, 12, 0xF, 90},   {2, 24, 0xB, orders == 6 ? 4 : -1}};
                    for (const auto& change : changes)
                        if (change.pattern == p && change.row == row && change.parameter >= 0)
                        {
                            effect = change.effect;
                            parameter = change.parameter;
                        }
                }
                cells.push_back(0x80 | (note != 0 ? 0x03 : 0) | (volume != 0 ? 0x04 : 0) | 0x18);
                if (note != 0)
                {
                    cells.push_back(uint8_t(note));
                    cells.push_back(1);
                }
                if (volume != 0)
                    cells.push_back(uint8_t(volume));
                cells.push_back(uint8_t(effect));
                cells.push_back(uint8_t(parameter));
            }
        put(9, 4);
        out.push_back(0);
        put(rows, 2);
        put(uint32_t(cells.size()), 2);
        out.insert(out.end(), cells.begin(), cells.end());
    }
    // One instrument of one looping square-wave sample.
    put(263, 4);
    text("sq", 22);
    out.push_back(0);
    put(1, 2);
    put(40, 4);
    out.resize(out.size() + 96 + 48 + 48 + 14, 0);
    put(0, 2); // fadeout
    out.resize(out.size() + 22, 0);
    const int length = 32;
    put(length, 4);
    put(0, 4);
    put(length, 4);
    out.push_back(64);
    out.push_back(0);
    out.push_back(1); // forward loop
    out.push_back(128);
    out.push_back(0);
    out.push_back(0);
    text("s", 22);
    int previous = 0;
    for (int i = 0; i < length; ++i)
    {
        const int v = i < length / 2 ? 100 : -100;
        out.push_back(uint8_t((v - previous) & 0xFF));
        previous = v;
    }
    return out;
}
// A four-channel IT of one instrument (a note fading out under the next that cuts it: new note
// action "fade") over `orders` orders of two 32-row patterns, with the same kinds of effects as
// BusyXm; in its second pattern rows 8 to 11 loop three times (SBx), the speed and tempo change at
// rows 4 and 12 (A, T) and row 24 breaks to row 4 of the next order (C).
inline std::vector<uint8_t> BusyIt(int orders = 6, int speed = 6, int tempo = 125)
{
    const int channels = 4;
    const int patterns = 2;
    const int rows = 32;
    const int length = 64;
    std::vector<uint8_t> out(192, 0);
    const std::string impm = "IMPM";
    std::copy(impm.begin(), impm.end(), out.begin());
    out[4] = 'b';
    Put16LE(out, 32, uint32_t(orders + 1));
    Put16LE(out, 34, 1); // instruments
    Put16LE(out, 36, 1); // samples
    Put16LE(out, 38, patterns);
    Put16LE(out, 40, 0x0214);
    Put16LE(out, 42, 0x0214);
    Put16LE(out, 44, 0x000D); // stereo, instruments, linear slides
    out[48] = 128;
    out[49] = 48;
    out[50] = uint8_t(speed);
    out[51] = uint8_t(tempo);
    out[52] = 128;
    for (int c = 0; c < 64; ++c)
    {
        out[64 + size_t(c)] = c < channels ? uint8_t(c % 2 == 0 ? 16 : 48) : 160;
        out[128 + size_t(c)] = 64;
    }
    for (int i = 0; i < orders; ++i)
        out.push_back(uint8_t(i % patterns));
    out.push_back(255);
    const size_t pointers = out.size();
    out.resize(pointers + 4 * (2 + patterns), 0);
    // The instrument: every note plays sample 1; no envelopes.
    const size_t instrument = out.size();
    out.resize(instrument + 554, 0);
    const std::string impi = "IMPI";
    std::copy(impi.begin(), impi.end(), out.begin() + long(instrument));
    out[instrument + 17] = 3;          // new note action: fade
    Put16LE(out, instrument + 20, 96); // fade out
    out[instrument + 24] = 128;        // global volume
    out[instrument + 25] = 128;        // no default pan
    Put16LE(out, instrument + 28, 0x0214);
    out[instrument + 30] = 1;
    for (int note = 0; note < 120; ++note)
    {
        out[instrument + 64 + size_t(note) * 2] = uint8_t(note);
        out[instrument + 65 + size_t(note) * 2] = 1;
    }
    const size_t sample = out.size();
    out.resize(sample + 80, 0);
    const std::string imps = "IMPS";
    std::copy(imps.begin(), imps.end(), out.begin() + long(sample));
    out[sample + 17] = 64;
    out[sample + 18] = 0x11; // has data, loops
    out[sample + 19] = 64;
    out[sample + 46] = 1; // signed
    Put32LE(out, sample + 48, length);
    Put32LE(out, sample + 52, 0);
    Put32LE(out, sample + 56, length);
    Put32LE(out, sample + 60, 8363);
    Put32LE(out, pointers, uint32_t(instrument));
    Put32LE(out, pointers + 4, uint32_t(sample));
    for (int p = 0; p < patterns; ++p)
    {
        const size_t pattern = out.size();
        Put32LE(out, pointers + 8 + 4 * size_t(p), uint32_t(pattern));
        out.resize(pattern + 8, 0);
        Put16LE(out, pattern + 2, rows);
        for (int row = 0; row < rows; ++row)
        {
            for (int channel = 0; channel < channels; ++channel)
            {
                int note = -1;
                int command = 0;
                int parameter = 0;
                switch (channel)
                {
                case 0: // arpeggio (J)
                    note = row % 8 == 0 ? 60 + (row / 8 + p) % 8 : -1;
                    command = 10;
                    parameter = 0x37;
                    break;
                case 1: // vibrato (H)
                    note = row == 0 ? 48 + p : -1;
                    command = 8;
                    parameter = row == 0 ? 0x4C : 0x00;
                    break;
                case 2: // tone portamento (G)
                    note = row % 4 == 0 ? 55 + (row / 4 + 3 * p) % 8 : -1;
                    command = row == 0 ? 0 : 7;
                    parameter = row == 0 ? 0 : 0x08;
                    break;
                default: // slides down (E), up (F) and of volume (D); the second pattern's jumps
                    note = row % 16 == 0 ? 60 + (row / 16 + p) % 8 : -1;
                    command = (row / 4) % 3 == 0 ? 5 : (row / 4) % 3 == 1 ? 6 : 4;
                    parameter = command == 4 ? 0x02 : 0x06;
                    if (p == 1)
                    {
                        const int changes[][3] = {
                            {8, 19, 0xB0}, {11, 19, 0xB3}, {4, 1, 3}, {12, 20, 90}, {24, 3, 4}};
                        for (const auto& change : changes)
                            if (change[0] == row)
                            {
                                command = change[1];
                                parameter = change[2];
                            }
                    }
                    else if (row == 0 || row == 1)
                    {
                        command = row == 0 ? 1 : 20;
                        parameter = row == 0 ? speed : tempo;
                    }
                    break;
                }
                const uint8_t mask = uint8_t((note >= 0 ? 0x03 : 0) | (command != 0 ? 0x08 : 0));
                if (mask == 0)
                    continue;
                out.push_back(uint8_t(0x80 | (channel + 1)));
                out.push_back(mask);
                if (note >= 0)
                {
                    out.push_back(uint8_t(note));
                    out.push_back(1);
                }
                if (command != 0)
                {
                    out.push_back(uint8_t(command));
                    out.push_back(uint8_t(parameter));
                }
            }
            out.push_back(0);
        }
        Put16LE(out, pattern, uint32_t(out.size() - pattern - 8));
    }
    const size_t data = out.size();
    Put32LE(out, sample + 72, uint32_t(data));
    for (int i = 0; i < length; ++i)
        out.push_back(uint8_t(i < length / 2 ? 100 : -100));
    return out;
}
} // namespace audio_test
