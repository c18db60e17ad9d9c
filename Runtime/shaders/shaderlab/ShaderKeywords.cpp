/*
 * Hands out keyword indices in first-come order from one table, which the first lookup builds and
 * fills with the built-in names before it looks at the caller's own. Nothing here locks, so
 * lookups and cleanup must not overlap.
 */
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"

#include <map>

#include "Runtime/gfx/ParseTreeMemory.h"

ShaderKeywordSet GlobalShaderKeywords;

namespace
{
// Render loops keep the indices of these, so they always take 0 to 18.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};

// Transparent order: a lookup by C string needs no string of its own.
typedef std::map<core::string, int, std::less<>,
                 ShaderLab::ParserAllocator<std::pair<const core::string, int>>>
    ShaderKeywordTable;

ShaderKeywordTable* s_KeywordTable = nullptr;

int LookUpOrAdd(ShaderKeywordTable& table, const char* keyword)
{
    ShaderKeywordTable::const_iterator it = table.find(keyword);
    if (it != table.end())
        return it->second;
    // Tested after the search, so a full table still answers for the keywords it knows.
    if (table.size() >= kMaxShaderKeywords)
        return kMaxShaderKeywords;
    // Entries are never removed singly, so the size is the next free index: the first name after
    // the built-ins gets 19.
    int index = int(table.size());
    table.insert(std::make_pair(core::string(keyword), index));
    return index;
}
} // namespace

int GetShaderKeywordIndex(const char* keyword)
{
    if (s_KeywordTable == nullptr)
    {
        s_KeywordTable = ShaderLab::NewParserRecord<ShaderKeywordTable>();
        for (const char* builtin : kBuiltinKeywords)
            LookUpOrAdd(*s_KeywordTable, builtin);
    }
    if (keyword == nullptr)
        return kMaxShaderKeywords;
    return LookUpOrAdd(*s_KeywordTable, keyword);
}

// Names beyond the built-ins may get other indices afterwards, so masks kept from before can stand
// for different keywords.
void CleanupShaderKeywordTable()
{
    ShaderLab::DeleteParserRecord(s_KeywordTable);
    s_KeywordTable = nullptr;
}
