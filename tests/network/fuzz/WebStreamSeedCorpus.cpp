// Seeds of the web-stream fuzz target: plain streams with a few files, a cut one, and a compressed
// stream around the LZMA data that xz made at build time (argv[2]).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/network/WebStreamTestSupport.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    const std::string folder = argv[1];
    using namespace webtest;
    const std::vector<File> files = {{"CAB-a", "first file"}, {"CAB-b", ""}, {"CAB-c", Noise(300, 1)}};
    const Bytes raw = MakeRawStream(files);
    WriteFile(folder + "/raw", raw);
    WriteFile(folder + "/raw-cut", Bytes(raw.begin(), raw.begin() + long(raw.size() / 2)));
    HeaderOptions v1;
    v1.formatVersion = 1;
    WriteFile(folder + "/raw-v1", MakeRawStream(files, v1));
    Bytes lzma = ReadFile(argv[2]);
    if (lzma.size() < 13)
        return 1;
    // The same directory and files as the data xz compressed.
    const Bytes data = MakeData({{"CAB-a", "first file"}, {"CAB-b", ""}, {"CAB-c", "tail"}});
    for (int i = 0; i < 8; ++i)
        lzma[size_t(5 + i)] = uint8_t(uint64_t(data.size()) >> (8 * i));
    WriteFile(folder + "/web", MakeStream(lzma, uint32_t(data.size())));
    return 0;
}
