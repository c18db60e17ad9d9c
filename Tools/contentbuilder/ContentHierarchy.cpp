// The Transform hierarchies of a build, checked through all its files as the player's loading and
// its consistency check take them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "Tools/contentbuilder/ContentBuilderInternal.h"

using namespace content_builder_internal;

void ContentBuilder::CheckTransformHierarchies()
{
    // Every record of the build by one number: its file's offset and its index there.
    std::vector<size_t> offset;
    std::vector<std::pair<const File*, size_t>> node;
    for (const std::unique_ptr<File>& file : m_Files)
    {
        offset.push_back(node.size());
        for (size_t i = 0; i < file->document.records.size(); ++i)
            node.emplace_back(file.get(), i);
    }
    const auto fileIndex = [&](const File* file)
    {
        size_t index = 0;
        while (m_Files[index].get() != file)
            ++index;
        return index;
    };
    const auto record = [&](size_t n) -> const ContentRecord&
    { return node[n].first->document.records[node[n].second]; };
    const auto where = [&](int line, size_t n)
    {
        return node[n].first->document.displayPath + ":" + std::to_string(line) + ": record " +
               record(n).className + " " + std::to_string(record(n).localID) + ": ";
    };
    // A record as a message about `from` names it: with its file when that is another one.
    const auto name = [&](size_t from, size_t n)
    {
        std::string text = record(n).className + " " + std::to_string(record(n).localID);
        if (node[n].first != node[from].first)
            text += " of \"" + node[n].first->name + "\"";
        return text;
    };
    // The Transforms whose object was made (the others are reported already).
    std::vector<bool> transform(node.size(), false);
    for (size_t n = 0; n < node.size(); ++n)
    {
        const File& file = *node[n].first;
        const size_t i = node[n].second;
        transform[n] = file.objects[i] != nullptr && file.classIDs[i] >= 0 &&
                       Object::IsDerivedFromClassID(file.classIDs[i], kClassIDTransform);
    }
    // A reference from a record of `file` to a Transform of the build: its number; none for null,
    // an object outside the build (the built-in resources) or one of another class (the encoder
    // reports that one).
    const size_t none = node.size();
    const auto transformOf = [&](const File& file, const ContentValue& value)
    {
        ReferenceValue reference;
        if (!ReadReferenceValue(value, reference) || reference.localID == 0 || reference.fileID < 0 ||
            reference.fileID > int64_t(file.externalFiles.size()) || reference.localID < INT32_MIN ||
            reference.localID > INT32_MAX)
            return none;
        const File* target = reference.fileID == 0 ? &file : file.externalFiles[size_t(reference.fileID - 1)];
        if (target == nullptr)
            return none;
        const auto found = target->recordByLocalID.find(int32_t(reference.localID));
        if (found == target->recordByLocalID.end())
            return none;
        const size_t n = offset[fileIndex(target)] + found->second;
        return transform[n] ? n : none;
    };
    // Each Transform's father, and whether it names one at all (one outside the build is taken on
    // trust).
    std::vector<size_t> father(node.size(), none);
    std::vector<bool> namesFather(node.size(), false);
    std::vector<const ContentField*> fatherField(node.size(), nullptr);
    for (size_t n = 0; n < node.size(); ++n)
    {
        if (!transform[n])
            continue;
        fatherField[n] = FindFieldPath(record(n).fields, "m_Father");
        ReferenceValue reference;
        namesFather[n] = fatherField[n] != nullptr && ReadReferenceValue(fatherField[n]->value, reference) &&
                         reference.localID != 0;
        if (fatherField[n] != nullptr)
            father[n] = transformOf(*node[n].first, fatherField[n]->value);
    }
    // A hierarchy that joins another file's scene: the player makes a scene file's objects only
    // when that scene loads, so the other side would load them out of turn (or find them gone).
    const auto crossesIntoScene = [&](size_t from, size_t to)
    { return node[from].first != node[to].first && IsSceneFileName(node[to].first->name); };
    const std::string sceneCrossing =
        " is in another scene file; a hierarchy stays in its scene (or among assets files)";
    for (size_t n = 0; n < node.size(); ++n)
    {
        if (transform[n] && father[n] != none && crossesIntoScene(n, father[n]))
            m_Errors.push_back(where(fatherField[n]->line, n) + "field m_Father: " + name(n, father[n]) +
                               sceneCrossing);
    }
    // Each father's list against its children's m_Father.
    std::vector<std::vector<size_t>> listedBy(node.size());
    for (size_t n = 0; n < node.size(); ++n)
    {
        if (!transform[n])
            continue;
        const ContentField* children = FindFieldPath(record(n).fields, "m_Children");
        if (children == nullptr || children->value.kind != ContentValue::kList)
            continue;
        std::vector<size_t> seen;
        for (size_t index = 0; index < children->value.items.size(); ++index)
        {
            const ContentValue& entry = children->value.items[index];
            const std::string prefix = where(entry.line != 0 ? entry.line : children->line, n) +
                                       "field m_Children[" + std::to_string(index) + "]: ";
            ReferenceValue reference;
            if (ReadReferenceValue(entry, reference) && reference.localID == 0)
            {
                m_Errors.push_back(prefix + "null is no child; the player would drop it (\"Transform child "
                                            "can't be loaded\")");
                continue;
            }
            const size_t child = transformOf(*node[n].first, entry);
            if (child == none)
                continue;
            if (crossesIntoScene(n, child))
                m_Errors.push_back(prefix + name(n, child) + sceneCrossing);
            if (std::find(seen.begin(), seen.end(), child) != seen.end())
            {
                m_Errors.push_back(prefix + "lists " + name(n, child) +
                                   " again; a father lists each child once");
                continue;
            }
            seen.push_back(child);
            listedBy[child].push_back(n);
            if (child == n)
                m_Errors.push_back(prefix + "lists itself as its child");
            else if (father[child] != n)
                m_Errors.push_back(prefix + name(n, child) +
                                   (namesFather[child] ? " names another father" : " names no father") +
                                   "; a father lists only the children whose m_Father it is");
        }
    }
    for (size_t n = 0; n < node.size(); ++n)
    {
        if (!transform[n] || father[n] == none || father[n] == n)
            continue;
        const std::vector<size_t>& listers = listedBy[n];
        if (std::find(listers.begin(), listers.end(), father[n]) == listers.end())
            m_Errors.push_back(where(fatherField[n]->line, n) + "field m_Father: " + name(n, father[n]) +
                               " does not list this Transform in its m_Children");
    }
    // Chains of fathers, through every file of the build: each Transform is walked once; a walk
    // that meets itself is a loop, named from the member that comes first in the build.
    std::vector<int> state(node.size(), 0); // 0 not seen, 1 on the current walk, 2 done
    for (size_t start = 0; start < node.size(); ++start)
    {
        if (!transform[start] || state[start] != 0)
            continue;
        std::vector<size_t> walk;
        size_t at = start;
        while (at != none && state[at] == 0)
        {
            state[at] = 1;
            walk.push_back(at);
            at = father[at];
        }
        if (at != none && state[at] == 1)
        {
            const size_t begin = size_t(std::find(walk.begin(), walk.end(), at) - walk.begin());
            const size_t first = *std::min_element(walk.begin() + std::ptrdiff_t(begin), walk.end());
            if (father[first] == first)
                m_Errors.push_back(where(fatherField[first]->line, first) +
                                   "field m_Father: names this Transform itself; a hierarchy has a root");
            else
            {
                // A long loop is named by its first members and its length.
                const size_t length = walk.size() - begin;
                std::string loop = name(first, first);
                size_t shown = 1;
                for (size_t member = father[first]; member != first && shown < 8;
                     member = father[member], ++shown)
                    loop += " -> " + name(first, member);
                loop += length > shown ? " -> ... (" + std::to_string(length) + " Transforms)"
                                       : " -> " + name(first, first);
                m_Errors.push_back(where(fatherField[first]->line, first) +
                                   "field m_Father: the fathers go round in a loop (" + loop +
                                   "); a hierarchy has a root");
            }
        }
        for (size_t member : walk)
            state[member] = 2;
    }
}
