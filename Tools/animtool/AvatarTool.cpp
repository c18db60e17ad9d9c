/*
 * Turns two line-based text formats into the inputs of the avatar builder. The hierarchy is parsed
 * first, because a human description can copy its reference pose from the parsed nodes. Both
 * parsers trim each line, skip blank lines and lines starting with '#', and stop at the first
 * error with a message that carries the path and line number. ParseHierarchy replaces its result
 * only on success, while ParseHumanDescription clears its result at the start and fills it as it
 * reads.
 */
#include "Tools/animtool/AvatarTool.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

using namespace tarvel;

namespace
{
std::string Fail(const std::string& path, int line, const std::string& what)
{
    return path + ": line " + std::to_string(line) + ": " + what;
}

// Stops at the first value that cannot be read, leaving the earlier ones written and the stream in
// a failed state. The callers give up on false, so a partly filled array is not used.
bool ParseFloats(std::istringstream& in, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(in >> values[i]))
            return false;
    return true;
}

// Also strips '\r', so text with CRLF line ends parses the same. Text of nothing but blanks gives
// an empty string.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

bool ParseHierarchy(const std::string& text, const std::string& path, Hierarchy& hierarchy,
                    std::string& error)
{
    struct Line
    {
        HierarchyNode node;
        int fileParent;
    };
    // Entries stay in file order, and byName maps a name to its index here. Entry 0 is the root,
    // and the others have a fileParent smaller than their own index.
    std::vector<Line> lines;
    std::map<std::string, int> byName;
    std::istringstream stream(text);
    std::string raw;
    // number advances for skipped lines too, so messages match the line in the text.
    for (int number = 1; std::getline(stream, raw); ++number)
    {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string name, parent;
        // Rotation and scale start as identity because a line may leave them out; the position is
        // required.
        float t[3], q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
        if (!(in >> name >> parent) || !ParseFloats(in, t, 3))
        {
            error = Fail(path, number, "expected NAME PARENT x y z");
            return false;
        }
        std::string rest;
        // Skipping blanks and then testing for the end tells whether more fields follow. After the
        // name and parent a line may hold 3, 7 or 10 numbers: a scale needs a rotation before it,
        // and nothing may follow the scale.
        if (in >> std::ws, !in.eof())
        {
            if (!ParseFloats(in, q, 4) || ((in >> std::ws, !in.eof()) && !ParseFloats(in, s, 3)) ||
                (in >> std::ws, !in.eof()))
            {
                error =
                    Fail(path, number, "expected a rotation x y z w and a scale x y z after the position");
                return false;
            }
        }
        if (byName.count(name) != 0)
        {
            error = Fail(path, number, "transform '" + name + "' is listed twice");
            return false;
        }
        int fileParent = -1;
        if (parent != "-")
        {
            // Only transforms already read can be found, and the name of this line is added later,
            // so a transform cannot be its own parent and cycles cannot form.
            const auto found = byName.find(parent);
            if (found == byName.end())
            {
                error = Fail(path, number, "unknown parent '" + parent + "'");
                return false;
            }
            fileParent = found->second;
        }
        else if (!lines.empty())
        {
            error = Fail(path, number, "only the first transform is the root");
            return false;
        }
        Line entry;
        entry.node.m_Name = name;
        entry.node.m_Local.t = math::float4{t[0], t[1], t[2], 0.0F};
        entry.node.m_Local.q = math::float4{q[0], q[1], q[2], q[3]};
        entry.node.m_Local.s = math::float4{s[0], s[1], s[2], 1.0F};
        entry.fileParent = fileParent;
        byName[name] = int(lines.size());
        lines.push_back(entry);
    }
    if (lines.empty())
    {
        error = path + ": no transform";
        return false;
    }
    // Depth first, children in file order.
    std::vector<std::vector<int>> children(lines.size());
    // Starts at 1 because entry 0 is the root, whose fileParent of -1 must not be used as an
    // index.
    for (size_t i = 1; i < lines.size(); ++i)
        children[size_t(lines[i].fileParent)].push_back(int(i));
    hierarchy = Hierarchy();
    // Each stack item is an index into lines and the parent's index in the output. A file listing
    // root, A under root, B under root and C under A comes out as root, A, C, B with parents -1,
    // 0, 1, 0.
    std::vector<std::pair<int, int>> stack{{0, -1}};
    while (!stack.empty())
    {
        const std::pair<int, int> top = stack.back();
        stack.pop_back();
        HierarchyNode node = lines[size_t(top.first)].node;
        node.m_Parent = top.second;
        const int index = int(hierarchy.m_Nodes.size());
        hierarchy.m_Nodes.push_back(node);
        const std::vector<int>& kids = children[size_t(top.first)];
        // Pushed in reverse so that the first child is popped first, keeping file order among
        // siblings.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back({*it, index});
    }
    return true;
}

bool ParseHumanDescription(const std::string& text, const std::string& path, const Hierarchy& hierarchy,
                           HumanDescription& description, std::string& error)
{
    description = HumanDescription();
    // parameters and names are parallel: entry p of one belongs to entry p of the other, so change
    // both together, along with the count of 7 in the loop below.
    float* const parameters[7] = {&description.m_ArmTwist,      &description.m_ForeArmTwist,
                                  &description.m_UpperLegTwist, &description.m_LegTwist,
                                  &description.m_ArmStretch,    &description.m_LegStretch,
                                  &description.m_FeetSpacing};
    const char* const names[7] = {"armTwist",   "foreArmTwist", "upperLegTwist", "legTwist",
                                  "armStretch", "legStretch",   "feetSpacing"};
    std::istringstream stream(text);
    std::string raw;
    for (int number = 1; std::getline(stream, raw); ++number)
    {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "bone")
        {
            // The line is split at its first colon rather than at blanks, so both names may
            // contain spaces. For "bone Left Hand: Hand_L" the colon is at 14, and the 10
            // characters from 4 trim to "Left Hand". Neither name is checked against the hierarchy
            // here.
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
            {
                error = Fail(path, number, "expected bone <human bone>: <transform>");
                return false;
            }
            HumanBone bone;
            bone.m_HumanBoneName = Trim(line.substr(4, colon - 4));
            bone.m_TransformName = Trim(line.substr(colon + 1));
            description.m_HumanBones.push_back(bone);
            continue;
        }
        if (word == "skeleton")
        {
            std::string source;
            if (!(in >> source) || source != "scene")
            {
                error = Fail(path, number, "expected skeleton scene");
                return false;
            }
            // Copies the local pose of each node in hierarchy order, which is why the hierarchy
            // must be filled before this call.
            for (const HierarchyNode& node : hierarchy.m_Nodes)
            {
                SkeletonBone bone;
                bone.m_TransformName = node.m_Name;
                bone.m_X = node.m_Local;
                description.m_SkeletonBones.push_back(bone);
            }
            continue;
        }
        bool known = false;
        for (int p = 0; p < 7 && !known; ++p)
        {
            if (word != names[p])
                continue;
            known = true;
            if (!(in >> *parameters[p]))
            {
                error = Fail(path, number, "expected a number after " + word);
                return false;
            }
        }
        if (!known)
        {
            error = Fail(path, number, "unknown statement '" + word + "'");
            return false;
        }
    }
    return true;
}
