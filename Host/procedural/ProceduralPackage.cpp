/*
 * Turns the VPKG text form into Package structures and back. ParsePackage walks the bytes line by
 * line, splits a line into fields, and hands input and output lines to ParseInput and ParseOutput
 * while a pointer tracks the graph being filled. The number helpers accept a field only if the
 * whole of it converts to an acceptable value, and the first failure ends the parse with a line
 * number and a reason. WritePackage emits the field order that the parser reads, so a change to
 * one has to be matched in the other.
 */
#include "Host/procedural/ProceduralPackage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace procedural
{
namespace
{
// Indexed by OutputFunction, so the order here must follow the enum values: "shuffle" sits at 4
// and "image" at 5.
const char* const kFunctionNames[] = {"solid", "gradient", "noise", "pulse", "shuffle", "image"};
// Parallel to kFunctionNames. The 0 for shuffle is not consulted, because ParseOutput handles that
// function before it looks at this table.
const int kFunctionArgumentCounts[] = {1, 2, 1, 1, 0, 1};
const int kFunctionCount = 6;
const size_t kMaxLineLength = 512;
// The longest valid line is a shuffle output with 17 fields, so this leaves a little room while
// bounding the token vector.
const size_t kMaxTokens = 20;

bool Fail(std::string* error, int line, const char* what)
{
    if (error != nullptr)
    {
        char text[128];
        snprintf(text, sizeof(text), "line %d: %s", line, what);
        *error = text;
    }
    return false;
}

bool ParseUnsigned(const std::string& token, uint32_t& out)
{
    // strtoul accepts a minus sign and wraps the value around, so "-1" would come back as a huge
    // number; signs are refused up front.
    if (token.empty() || token[0] == '-' || token[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long value = strtoul(token.c_str(), &end, 10);
    // The explicit limit matters where unsigned long has 64 bits: 4294967296 converts without an
    // error there but does not fit a uint32_t.
    if (errno != 0 || *end != '\0' || value > 0xffffffffUL)
        return false;
    out = uint32_t(value);
    return true;
}

bool ParseInt(const std::string& token, int minimum, int maximum, int& out)
{
    errno = 0;
    char* end = nullptr;
    long value = strtol(token.c_str(), &end, 10);
    // An empty token leaves end on the terminator and errno at 0, so it would pass as 0 without
    // its own test. The value is compared as a long, before it is narrowed to int.
    if (token.empty() || errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return false;
    out = int(value);
    return true;
}

bool ParseFloat(const std::string& token, float& out)
{
    errno = 0;
    char* end = nullptr;
    float value = strtof(token.c_str(), &end);
    // strtof reads "inf" and "nan" without setting errno, hence the separate finiteness test.
    if (token.empty() || errno != 0 || *end != '\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    // Bytes above 0x7e fail whether char is signed or not: they are either negative, and so below
    // the space, or greater than '~'. Refusing spaces keeps a name to one field when it is written
    // out again.
    for (char c : name)
        if (c <= ' ' || c > '~' || c == '"' || c == ',')
            return false;
    return true;
}

bool ParseInput(const std::vector<std::string>& t, PackageInput& input)
{
    // The size test comes first because the later operands index up to t[5]. A failure can leave
    // input partly filled, so the caller stores it only on success.
    if (t.size() < 6 || !ParseUnsigned(t[1], input.uid) || !ValidName(t[2]) ||
        !ParseInt(t[3], 0, 5, input.type) || !ParseFloat(t[4], input.minimum) ||
        !ParseFloat(t[5], input.maximum))
        return false;
    input.name = t[2];
    // The type fixes the exact field count: type 1 has two components and needs 8 fields, while an
    // image (type 5) has none and needs 6.
    size_t count = size_t(InputComponentCount(input.type));
    if (t.size() != 6 + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseFloat(t[6 + i], input.value[i]))
            return false;
    return true;
}

bool ParseOutput(const std::vector<std::string>& t, PackageOutput& output)
{
    // Eight fields are common to all functions, the last being the function name; what follows
    // depends on that name.
    if (t.size() < 8 || !ParseUnsigned(t[1], output.uid) || !ValidName(t[2]) ||
        !ParseInt(t[3], 0, 255, output.kind) || !ParseInt(t[4], 0, 255, output.format) ||
        !ParseInt(t[5], 1, kMaxOutputSize, output.width) || !ParseInt(t[6], 1, kMaxOutputSize, output.height))
        return false;
    output.name = t[2];
    output.function = -1;
    for (int f = 0; f < kFunctionCount; ++f)
        if (t[7] == kFunctionNames[f])
            output.function = f;
    if (output.function < 0)
        return false;
    // A shuffle line has its own layout and returns from this branch, leaving arguments empty.
    if (output.function == kFunctionShuffle)
    {
        // shuffle <mips> then four (source uid, channel) pairs.
        if (t.size() != 17 || !ParseInt(t[8], 1, 16, output.mipCount))
            return false;
        // Pair c occupies fields 9 + 2c and 10 + 2c, so the last pair (c = 3) reads fields 15 and
        // 16, the end of the 17.
        for (int c = 0; c < 4; ++c)
        {
            int channel = 0;
            if (!ParseUnsigned(t[9 + 2 * c], output.channels[c].sourceUID) ||
                !ParseInt(t[10 + 2 * c], 0, 3, channel))
                return false;
            output.channels[c].sourceChannel = uint32_t(channel);
            // The text has no fields for low and high, so a parsed channel gets the full 0 to 1
            // range.
            output.channels[c].low = 0.0f;
            output.channels[c].high = 1.0f;
        }
        return true;
    }
    // A gradient takes two arguments and so needs exactly 10 fields. The uids are kept as written;
    // they are not looked up among the graph's inputs here.
    if (t.size() != 8 + size_t(kFunctionArgumentCounts[output.function]))
        return false;
    for (size_t i = 8; i < t.size(); ++i)
    {
        uint32_t uid = 0;
        if (!ParseUnsigned(t[i], uid))
            return false;
        output.arguments.push_back(uid);
    }
    return true;
}
} // namespace

// ParseInput uses this count to size a line and WritePackage uses it to emit the values, so both
// agree on what a type carries.
int InputComponentCount(int type)
{
    switch (type)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 1;
    default:
        return 0;
    }
}

// Clears the graphs first and appends as it reads. After a failure the package may still hold the
// graphs read so far, so its contents count only when the result is true.
bool ParsePackage(const void* data, size_t size, Package& package, std::string* error)
{
    package.graphs.clear();
    if (data == nullptr || size == 0)
        return Fail(error, 0, "empty package");
    if (size > kMaxPackageBytes)
        return Fail(error, 0, "package too large");
    const char* text = static_cast<const char*>(data);
    size_t position = 0;
    int lineNumber = 0;
    bool sawHeader = false;
    PackageGraph* graph = nullptr;
    while (position < size)
    {
        size_t end = position;
        while (end < size && text[end] != '\n')
            ++end;
        ++lineNumber;
        // Checked before the line is copied into a string. The length excludes the newline but
        // includes a carriage return.
        if (end - position > kMaxLineLength)
            return Fail(error, lineNumber, "line too long");
        std::string line(text + position, end - position);
        position = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The number helpers work on C strings, where a NUL would end the text early and hide
        // whatever follows it in the field.
        for (char c : line)
            if (c == '\0')
                return Fail(error, lineNumber, "NUL byte");

        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < line.size())
        {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            if (i > start)
            {
                if (tokens.size() == kMaxTokens)
                    return Fail(error, lineNumber, "too many fields");
                tokens.push_back(line.substr(start, i - start));
            }
        }
        // Blank lines and comments are skipped before the header test, so they may precede the
        // header; they still count towards the line number.
        if (tokens.empty() || tokens[0][0] == '#')
            continue;
        if (!sawHeader)
        {
            if (tokens.size() != 2 || tokens[0] != "VPKG" || tokens[1] != "1")
                return Fail(error, lineNumber, "not a package (VPKG 1)");
            sawHeader = true;
            continue;
        }
        const std::string& key = tokens[0];
        if (key == "graph")
        {
            if (graph != nullptr)
                return Fail(error, lineNumber, "graph inside graph");
            if (tokens.size() != 2 || !ValidName(tokens[1]))
                return Fail(error, lineNumber, "bad graph line");
            if (package.graphs.size() == kMaxGraphs)
                return Fail(error, lineNumber, "too many graphs");
            package.graphs.emplace_back();
            // The pointer stays valid because another graph is refused until "end" clears it, so
            // the vector cannot grow while it is in use.
            graph = &package.graphs.back();
            graph->prototype = tokens[1];
        }
        else if (key == "input" || key == "output")
        {
            if (graph == nullptr)
                return Fail(error, lineNumber, "field outside a graph");
            if (key == "input")
            {
                PackageInput input;
                if (graph->inputs.size() == kMaxInputsPerGraph || !ParseInput(tokens, input))
                    return Fail(error, lineNumber, "bad input");
                graph->inputs.push_back(input);
            }
            else
            {
                PackageOutput output;
                if (graph->outputs.size() == kMaxOutputsPerGraph || !ParseOutput(tokens, output))
                    return Fail(error, lineNumber, "bad output");
                graph->outputs.push_back(output);
            }
        }
        else if (key == "end")
        {
            if (graph == nullptr || tokens.size() != 1)
                return Fail(error, lineNumber, "unexpected end");
            graph = nullptr;
        }
        else
            return Fail(error, lineNumber, "unknown line");
    }
    // Reached without a header when the data holds nothing but blank lines and comments.
    if (!sawHeader)
        return Fail(error, lineNumber, "not a package (VPKG 1)");
    if (graph != nullptr)
        return Fail(error, lineNumber, "graph without end");
    if (package.graphs.empty())
        return Fail(error, lineNumber, "no graphs");
    return true;
}

// Checks nothing itself: each output's function must be a valid index into kFunctionNames, and
// names should satisfy ValidName, which also keeps the formatted pieces within the buffer.
std::string WritePackage(const Package& package)
{
    std::string out = "VPKG 1\n";
    char buffer[256];
    for (const PackageGraph& graph : package.graphs)
    {
        out += "graph " + graph.prototype + "\n";
        for (const PackageInput& input : graph.inputs)
        {
            // Nine significant digits are enough to restore a 32-bit float exactly; 0.1f is
            // written as 0.100000001.
            snprintf(buffer, sizeof(buffer), "input %u %s %d %.9g %.9g", input.uid, input.name.c_str(),
                     input.type, input.minimum, input.maximum);
            out += buffer;
            for (int c = 0; c < InputComponentCount(input.type); ++c)
            {
                snprintf(buffer, sizeof(buffer), " %.9g", input.value[c]);
                out += buffer;
            }
            out += "\n";
        }
        for (const PackageOutput& output : graph.outputs)
        {
            snprintf(buffer, sizeof(buffer), "output %u %s %d %d %d %d %s", output.uid, output.name.c_str(),
                     output.kind, output.format, output.width, output.height,
                     kFunctionNames[output.function]);
            out += buffer;
            if (output.function == kFunctionShuffle)
            {
                snprintf(buffer, sizeof(buffer), " %d", output.mipCount);
                out += buffer;
                for (const ChannelRecord& channel : output.channels)
                {
                    snprintf(buffer, sizeof(buffer), " %u %u", channel.sourceUID, channel.sourceChannel);
                    out += buffer;
                }
            }
            else
                for (uint32_t argument : output.arguments)
                {
                    snprintf(buffer, sizeof(buffer), " %u", argument);
                    out += buffer;
                }
            out += "\n";
        }
        out += "end\n";
    }
    return out;
}
} // namespace procedural
