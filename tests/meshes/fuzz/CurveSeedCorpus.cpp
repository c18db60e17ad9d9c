// Writes the seed corpus of the compressed-curve fuzz target with the record's own write transfer:
// an empty curve, one key, keys with equal slopes and keys with differing slopes.
#include <cstdio>
#include <string>

#include "tests/meshes/fuzz/CurveFuzzSupport.h"

namespace
{
void WriteSeed(const std::string& folder, const std::string& name, int keys, bool equalSlopes)
{
    QuaternionCurve source;
    source.path = "Root/Spine";
    for (int i = 0; i < keys; ++i)
    {
        KeyframeTpl<Quaternionf> key(float(i) * 0.37F - 0.5F, Quaternionf(0.0F, 0.6F, 0.0F, 0.8F));
        key.inSlope = Quaternionf(float(i), -0.5F, 0.25F, 1.0F);
        key.outSlope = equalSlopes ? key.inSlope : Quaternionf(-float(i), 0.5F, 0.0F, 2.0F);
        source.curve.GetKeys().push_back(key);
    }
    CompressedAnimationCurve compressed;
    EncodeRotationCurve(compressed, source);
    const DynamicArray<uint8_t> bytes = WriteCurveBytes(compressed);
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.Data(), 1, bytes.Size(), file);
    std::fclose(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    WriteSeed(folder, "empty", 0, true);
    WriteSeed(folder, "one-key", 1, true);
    WriteSeed(folder, "compact", 5, true);
    WriteSeed(folder, "separate", 7, false);
    return 0;
}
