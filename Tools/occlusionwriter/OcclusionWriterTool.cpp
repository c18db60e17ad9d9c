// occlusionwriter: scene occlusion data in the occlusion runtime's format.
//   occlusionwriter --objects U:G,... --gates U,... -o FILE   writes the data file
//   occlusionwriter --objects U:G,... --gates U,... --record  prints the "m_PVSData" record value
//   occlusionwriter --print FILE                             prints what the runtime reads
// U is a user index (static objects: an entry of m_PVSObjectsArray; gates: the object count plus
// an entry of m_PVSPortalsArray), G the gate a static object sits behind (-1: none).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Host/app/AtomicFile.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"
#include "Tools/ToolUsage.h"

namespace
{
const char kUsage[] = "usage: occlusionwriter --objects U:G,... --gates U,... (-o FILE | --record)\n"
                      "       occlusionwriter --print FILE\n";
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    std::string objects, gates, output, print;
    bool record = false;
    tool_usage::Arguments args(kUsage, argc, argv, 1);
    while (args.Next())
    {
        const char* value = nullptr;
        // A scene has objects, and a file is named by a path: an empty value is a wrong command line.
        if (args.Is("--objects") && args.Text(value, "U:G,...") && (value[0] != '\0' || args.Bad("U:G,...")))
            objects = value;
        else if (args.Is("--gates") && args.Text(value, "U,..."))
            gates = value;
        else if (args.Is("-o") && args.Path(value))
            output = value;
        else if (args.Is("--print") && args.Path(value))
            print = value;
        else if (args.Is("--record"))
            record = true;
        else
            return args.Wrong();
    }
    if (!print.empty())
    {
        std::string text;
        std::string reason;
        if (!ReadWholeFile(print, &text, &reason))
        {
            std::fprintf(stderr, "occlusionwriter: %s\n", reason.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        const std::string described = DescribeOcclusionBytes(bytes);
        if (described == "invalid\n" || described == "deprecated\n")
        {
            std::fprintf(stderr, "occlusionwriter: '%s' holds no occlusion data the runtime reads (%s)\n",
                         print.c_str(), described.substr(0, described.size() - 1).c_str());
            return 1;
        }
        std::fputs(described.c_str(), stdout);
        return 0;
    }
    if (objects.empty())
        return args.Wrong(tool_usage::Missing("--objects"));
    if (output.empty() == !record)
        return args.Wrong(record ? "-o and --record go alone, not together"
                                 : tool_usage::Missing("-o FILE or --record"));
    OcclusionDescription description;
    std::string error;
    // The description is the command line's: a bad one is a wrong command line.
    if (!ParseOcclusionDescription(objects, gates, description, error))
    {
        return args.Wrong(error);
    }
    const std::vector<uint8_t> bytes = WriteOcclusionBytes(description);
    if (record)
    {
        std::printf("%s\n", FormatOcclusionRecordValue(bytes).c_str());
        return 0;
    }
    if (!WriteOcclusionFile(output, bytes, error))
    {
        std::fprintf(stderr, "occlusionwriter: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
