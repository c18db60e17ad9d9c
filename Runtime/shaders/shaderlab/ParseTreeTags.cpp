/*
 * Turns tag names into small integer ids and back, through one map that ignores letter case.
 * GetShaderTagID creates the map on first use, and GetShaderTagName only reads it. The clean-up
 * function goes into the start-up table through a static registration object, and after it runs
 * the next lookup starts an empty map.
 */
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"

#include <map>

#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/ParseTreeMemory.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"

namespace
{
struct NoCaseLess
{
    // Lets find take a plain C string through the mixed overloads below, so looking up a known tag
    // builds no temporary string.
    typedef void is_transparent;
    bool operator()(const core::string& a, const core::string& b) const
    {
        return CompareStringNoCase(a.c_str(), b.c_str()) < 0;
    }
    bool operator()(const core::string& a, const char* b) const
    {
        return CompareStringNoCase(a.c_str(), b) < 0;
    }
    bool operator()(const char* a, const core::string& b) const
    {
        return CompareStringNoCase(a, b.c_str()) < 0;
    }
};

typedef std::map<core::string, int, NoCaseLess,
                 ShaderLab::ParserAllocator<std::pair<const core::string, int>>>
    ShaderTagMap;

ShaderTagMap* s_Tags = nullptr;

ShaderTagMap& Tags()
{
    if (s_Tags == nullptr)
        s_Tags = ShaderLab::NewParserRecord<ShaderTagMap>();
    return *s_Tags;
}

void InitShaderParserRegistries() {}

StartupCleanupRegistration s_ShaderParserRegistration(InitShaderParserRegistries,
                                                      CleanupShaderParserRegistries, 0);
} // namespace

int GetShaderTagID(const char* name)
{
    if (name == nullptr)
        return -1;
    ShaderTagMap& tags = Tags();
    ShaderTagMap::const_iterator it = tags.find(name);
    if (it != tags.end())
        return it->second;
    // The map size serves as the next id because names are never removed singly: with "Queue" and
    // "RenderType" stored, a third name gets 2.
    int id = int(tags.size());
    tags.insert(std::make_pair(core::string(name), id));
    return id;
}

core::string GetShaderTagName(int id)
{
    if (s_Tags != nullptr)
    {
        // The map is ordered by name, so finding an id means a linear scan.
        for (ShaderTagMap::const_iterator it = s_Tags->begin(); it != s_Tags->end(); ++it)
        {
            if (it->second == id)
                return it->first;
        }
    }
    return core::string("<unknown tag>");
}

void CleanupShaderTagRegistry()
{
    ShaderLab::DeleteParserRecord(s_Tags);
    s_Tags = nullptr;
}

void CleanupShaderParserRegistries()
{
    ShaderLab::CleanupFastPropertyNames();
    CleanupShaderTagRegistry();
    CleanupShaderKeywordTable();
}
