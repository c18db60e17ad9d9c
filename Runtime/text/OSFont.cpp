/*
 * Finds and opens the system font face for a (family, style) key or for a character. Files listed
 * from the font folders are described by the built-in catalogue or, if it does not know them, by
 * opening them with FreeType; BuildOSFontIndex turns those descriptions into a map from key to
 * path and face number. GetFaceForCharacter works through candidate names, and each key goes to
 * GetFaceForFontName, which builds the index on first need. Version flags and font root must be
 * set before that, because a filled catalogue and a built index do not follow later changes.
 */
#include "Runtime/text/OSFont.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
#include "Runtime/text/SystemFontCatalogueData.inc"

const int kCatalogueBlockCount = 7;

// Made on first use and dropped together by DestroyOSFontContainers; the next use starts empty and
// fills the catalogue and names again.
struct OSFontContainers
{
    std::vector<core::string> folders;
    SystemFontCatalogue catalogue;
    std::vector<core::string> fallbackNames;
};

OSFontContainers* s_Containers = nullptr;
OSFontIndex* s_Index = nullptr;
uint32_t s_OSVersionFlags = 0;
// A static inside the function is constructed at the first call, so the root can be used from
// other static initialisers whatever their order.
core::string& FontRoot()
{
    static core::string s_Root;
    return s_Root;
}
// Raised before each attempt, so failed opens count as well.
int s_SystemFileOpens = 0;
void (*s_LookupObserver)(const FontFaceKey&) = nullptr;

OSFontContainers& Containers()
{
    if (s_Containers == nullptr)
        s_Containers = new OSFontContainers();
    return *s_Containers;
}

// Names of the faces the table does not spell out: the file key read as words, with the release
// prefixes taken off. They live as long as the process, like the table's own strings.
const char* DerivedFamilyName(const char* key)
{
    // Callers keep the returned pointer, and appending to a deque leaves existing elements where
    // they are. A vector would move its strings when it grows and leave those pointers dangling.
    static std::deque<std::string> s_Names;
    // The first match wins and only one prefix is removed, so the combined "_H__PO_" must come
    // before "_H_". Otherwise "_PO_" would remain, and the loop below, which stops at an
    // underscore, would return an empty name.
    const char* prefixes[] = {"_H__PO_", "_UH_", "_PO_", "_H_"};
    for (const char* prefix : prefixes)
    {
        if (strncmp(key, prefix, strlen(prefix)) == 0)
        {
            key += strlen(prefix);
            break;
        }
    }
    std::string name;
    // A space goes between a lower-case letter and a following capital, and the first '-', '_' or
    // '@' ends the name: "_H_AppleMyungjo-Bold" gives "Apple Myungjo".
    for (const char* c = key; *c != '\0'; ++c)
    {
        if (*c == '-' || *c == '_' || *c == '@')
            break;
        if (c != key && *c >= 'A' && *c <= 'Z' && c[-1] >= 'a' && c[-1] <= 'z')
            name += ' ';
        name += *c;
    }
    s_Names.push_back(name);
    return s_Names.back().c_str();
}

// Flags accumulate from old to new, so the newest is tested first: 8.2 gives block 6 and 5.0 gives
// block 1. Version 4.3 also carries the 4.2 flag and shares block 0. Without a usable flag the
// result is -1.
int ChooseCatalogueBlock(uint32_t flags)
{
    const uint32_t order[] = {kOSVersion82, kOSVersion81, kOSVersion80,
                              kOSVersion70, kOSVersion60, kOSVersion50};
    for (int i = 0; i < 6; ++i)
    {
        if ((flags & order[i]) != 0)
            return 6 - i;
    }
    return (flags & kOSVersion42) != 0 ? 0 : -1;
}
} // namespace

uint32_t OSVersionFlagsForVersion(const char* version)
{
    if (version == nullptr)
        return 0;
    char* end = nullptr;
    const long major = strtol(version, &end, 10);
    long minor = 0;
    if (end != nullptr && *end == '.')
        minor = strtol(end + 1, nullptr, 10);
    // "8.1.3" gives 8 * 100 + 1 = 801, as the second strtol stops at the next dot, and sets the
    // flags up to kOSVersion81. A bare "8" counts as 800, and text without a leading number sets
    // none.
    const long v = major * 100 + minor;
    const struct
    {
        long version;
        uint32_t flag;
    } lines[] = {{402, kOSVersion42}, {403, kOSVersion43}, {500, kOSVersion50}, {600, kOSVersion60},
                 {700, kOSVersion70}, {800, kOSVersion80}, {801, kOSVersion81}, {802, kOSVersion82}};
    uint32_t flags = 0;
    for (const auto& line : lines)
    {
        if (v >= line.version)
            flags |= line.flag;
    }
    return flags;
}

uint32_t GetOSVersionFlags()
{
    return s_OSVersionFlags;
}

// Affects the next filling of the catalogue; one that already has entries is not chosen again.
void SetOSVersionFlags(uint32_t flags)
{
    s_OSVersionFlags = flags;
}

void SetSystemFontRoot(const core::string& root)
{
    FontRoot() = root;
}

const core::string& GetSystemFontRoot()
{
    return FontRoot();
}

// The order matters: BuildOSFontIndex keeps the first face it meets for a key unless a later one
// has the canonical style name.
std::vector<core::string> GetSystemFontDirectories()
{
    std::vector<core::string> folders;
    const char* names[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                           "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra"};
    for (const char* name : names)
        folders.push_back(FontRoot() + name);
    return folders;
}

// Only the name pointers are stored, so the strings must outlive the catalogue. Adding the same
// file and face again overwrites the earlier entry.
void AddSystemFontFace(SystemFontCatalogue& catalogue, const char* fileName, int faceIndex,
                       const char* familyName, const char* styleName, int styleFlags, int faceFlags)
{
    SystemFontFaceInfo& info = catalogue[core::string(fileName)][faceIndex];
    info.familyName = familyName;
    info.styleName = styleName;
    info.styleFlags = styleFlags;
    info.faceFlags = faceFlags;
}

// Does nothing when entries exist. With no block for the current flags the catalogue stays empty;
// every lookup then misses and files are opened with FreeType instead.
void FillSystemFontCatalogue(SystemFontCatalogue& catalogue)
{
    if (!catalogue.empty())
        return;
    const int block = ChooseCatalogueBlock(s_OSVersionFlags);
    if (block < 0 || block >= kCatalogueBlockCount)
        return;
    for (const CatalogueFile& file : kCatalogueFiles)
    {
        // A count of zero leaves the file out of the catalogue, so a lookup treats it as unknown.
        const int count = file.faceCounts[block];
        for (int face = 0; face < count; ++face)
        {
            const CatalogueFace* known = nullptr;
            for (const CatalogueFace& row : kCatalogueFaces)
            {
                if (row.block == block && row.face == face && strcmp(row.key, file.key) == 0)
                {
                    known = &row;
                    break;
                }
            }
            // Faces without a row of their own get derived values. "Other" is not a canonical
            // style name, so such a face cannot displace one already in the index. The flag value
            // has its lowest bit set, which BuildOSFontIndex requires.
            if (known != nullptr)
                AddSystemFontFace(catalogue, file.key, face, known->family, known->style, known->styleFlags,
                                  known->faceFlags);
            else
                AddSystemFontFace(catalogue, file.key, face, DerivedFamilyName(file.key),
                                  face == 0 ? "Regular" : "Other", 0, 2073);
        }
    }
}

void CreateOSFontContainers()
{
    if (s_Containers == nullptr)
        s_Containers = new OSFontContainers();
}

void DestroyOSFontContainers()
{
    delete s_Containers;
    s_Containers = nullptr;
}

void DestroyOSFontIndex()
{
    delete s_Index;
    s_Index = nullptr;
}

const OSFontIndex* GetOSFontIndex()
{
    return s_Index;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass unchanged.
void ToLowerInPlace(core::string& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
}

// Folders that cannot be listed are skipped. The extension is lowered in a copy, so "A.TTF" is
// accepted and its path keeps its case.
void ListSystemFontFiles(std::vector<core::string>& files)
{
    files.clear();
    OSFontContainers& containers = Containers();
    containers.folders = GetSystemFontDirectories();
    for (const core::string& folder : containers.folders)
    {
        FolderContents contents;
        if (!ListFolderContents(folder, contents))
            continue;
        for (const core::string& path : contents)
        {
            core::string extension = GetPathExtension(path);
            ToLowerInPlace(extension);
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                files.push_back(path);
        }
    }
}

// The return value says whether the file is known, faceFound whether that face is. The two are
// separate so that the caller can reject a missing face of a known file without opening it. For an
// unknown file the outputs stay untouched.
bool LookupSystemFontFace(const core::string& fileKey, core::string& familyName, core::string& styleName,
                          int& styleFlags, int& faceFlags, int faceIndex, int& faceCount, bool& faceFound)
{
    SystemFontCatalogue& catalogue = Containers().catalogue;
    FillSystemFontCatalogue(catalogue);
    SystemFontCatalogue::const_iterator file = catalogue.find(fileKey);
    if (file == catalogue.end() || file->second.empty())
        return false;
    // The map is ordered by face number, so the last key plus one is the count: faces 0 to 3 give
    // 4.
    faceCount = file->second.rbegin()->first + 1;
    std::map<int, SystemFontFaceInfo>::const_iterator face = file->second.find(faceIndex);
    if (face == file->second.end())
    {
        faceFound = false;
        return true;
    }
    familyName = face->second.familyName;
    styleName = face->second.styleName;
    styleFlags = face->second.styleFlags;
    faceFlags = face->second.faceFlags;
    faceFound = true;
    return true;
}

// The catalogue is asked by file name without folder and extension, so ".../Core/Arial.ttf" is
// looked up as "Arial". FreeType opens the file only when that name is unknown.
bool GetSystemFontFaceInfo(const core::string& path, core::string& familyName, core::string& styleName,
                           int& styleFlags, int& faceFlags, int faceIndex, int& faceCount)
{
    const core::string key = RemovePathExtension(GetLastPathComponent(path));
    bool found = false;
    if (LookupSystemFontFace(key, familyName, styleName, styleFlags, faceFlags, faceIndex, faceCount, found))
        return found;
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr)
        return false;
    FT_Face face = nullptr;
    ++s_SystemFileOpens;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0 || face == nullptr)
        return false;
    // Set even when the face turns out to have no family name, so the caller's loop still reaches
    // the other faces of the file.
    faceCount = int(face->num_faces);
    bool result = false;
    if (face->family_name != nullptr)
    {
        familyName = face->family_name;
        // A missing style name is read as empty, which is never canonical.
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = int(face->style_flags);
        faceFlags = int(face->face_flags);
        result = true;
    }
    // The name strings belong to the face, so they are read before it is released.
    FT_Done_Face(face);
    return result;
}

void BuildOSFontIndex()
{
    delete s_Index;
    s_Index = new OSFontIndex();
    std::vector<core::string> files;
    ListSystemFontFiles(files);
    const char* canonical[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    for (const core::string& path : files)
    {
        // Starts at 1 so that face 0 is asked for; that call writes the real count into the loop's
        // bound. A collection of four faces is thus walked from 0 to 3.
        int faceCount = 1;
        for (int i = 0; i < faceCount; ++i)
        {
            core::string family, style;
            int styleFlags = 0, faceFlags = 0;
            // Bit 0 of FreeType's face flags marks a scalable face; others are left out.
            if (!GetSystemFontFaceInfo(path, family, style, styleFlags, faceFlags, i, faceCount) ||
                (faceFlags & 1) == 0)
                continue;
            // FreeType has italic in bit 0 and bold in bit 1, so the bits are translated to the
            // engine's. The result also indexes canonical, whose order must follow the values of
            // those constants.
            const int bits =
                ((styleFlags & 2) != 0 ? kFontStyleBold : 0) | ((styleFlags & 1) != 0 ? kFontStyleItalic : 0);
            const FontFaceKey key(family, bits);
            OSFontIndex::iterator it = s_Index->find(key);
            // The first face takes the key, and a later one replaces it only with the exact
            // canonical style name. With no style bits set, "Light" gives way to a later
            // "Regular", and a "Medium" after that changes nothing.
            if (it == s_Index->end())
                s_Index->insert(std::make_pair(key, std::make_pair(path, i)));
            else if (it->second.first == path && it->second.second == i)
                continue;
            else if (style == canonical[bits])
                it->second = std::make_pair(path, i);
        }
    }
}

int GetSystemFontFileOpenCount()
{
    return s_SystemFileOpens;
}

void SetFontLookupObserver(void (*observer)(const FontFaceKey& key))
{
    s_LookupObserver = observer;
}

// Looks in the font's own table, then in those of its fallback fonts, then in the system index. A
// face opened here goes into the asking font's table, so the next call finds it at the first step.
FT_Face GetFaceForFontName(FontFaceTable& faces, const FontFaceKey& key,
                           const std::vector<PPtr<Font>>& fallbacks)
{
    if (s_LookupObserver != nullptr)
        s_LookupObserver(key);
    // An entry counts even when it is null: it records an open that failed, which is not tried
    // again.
    FontFaceTable::iterator own = faces.find(key);
    if (own != faces.end())
        return own->second;
    // Only faces already in a fallback's table are used; nothing is opened on its behalf.
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = reference;
        if (fallback == nullptr)
            continue;
        FontFaceTable::iterator it = fallback->GetFaceTable().find(key);
        if (it != fallback->GetFaceTable().end())
            return it->second;
    }
    if (s_Index == nullptr)
        BuildOSFontIndex();
    OSFontIndex::const_iterator entry = s_Index->find(key);
    if (entry == s_Index->end())
        return nullptr;
    // The entry is made before the open, so a failure leaves null in the table. A key missing from
    // the index returned earlier and leaves no entry.
    FT_Face& face = faces[key];
    face = nullptr;
    FT_Library library = GetFreeTypeLibrary();
    ++s_SystemFileOpens;
    if (library == nullptr ||
        FT_New_Face(library, entry->second.first.c_str(), entry->second.second, &face) != 0)
        face = nullptr;
    return face;
}

// FreeType returns glyph index 0 for a character the face lacks. A styled face without the
// character gives way to the plain face of the same family; with style 0 that face was the one
// just tried.
FT_Face GetFaceWithGlyph(FontFaceTable& faces, const FontFaceKey& key,
                         const std::vector<PPtr<Font>>& fallbacks, unsigned code)
{
    FT_Face face = GetFaceForFontName(faces, key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.second == 0)
        return nullptr;
    face = GetFaceForFontName(faces, FontFaceKey(key.first, 0), fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    return nullptr;
}

// Each name is tried as written, then with its style words moved into the style bits. The fixed
// fallback families come after all the font's names, so a listed name that has the character wins.
FT_Face GetFaceForCharacter(FontFaceTable& faces, const std::vector<core::string>& names,
                            const std::vector<PPtr<Font>>& fallbacks, int style, unsigned code)
{
    for (const core::string& name : names)
    {
        if (FT_Face face = GetFaceWithGlyph(faces, FontFaceKey(name, style), fallbacks, code))
            return face;
        // "Arial Bold Italic" loses " Bold", then " Italic", and is asked for as "Arial" with both
        // style bits added to the requested ones.
        core::string stripped = name;
        int strippedStyle = style;
        size_t at = stripped.find(" Bold");
        if (at != core::string::npos)
        {
            stripped.erase(at, 5);
            strippedStyle |= kFontStyleBold;
        }
        at = stripped.find(" Italic");
        if (at != core::string::npos)
        {
            stripped.erase(at, 7);
            strippedStyle |= kFontStyleItalic;
        }
        if (FT_Face face = GetFaceWithGlyph(faces, FontFaceKey(stripped, strippedStyle), fallbacks, code))
            return face;
    }
    for (const core::string& name : GetFallbackFontNames())
    {
        if (FT_Face face = GetFaceWithGlyph(faces, FontFaceKey(name, style), fallbacks, code))
            return face;
    }
    return nullptr;
}

// Filled at the first call and searched in this order. The returned reference is valid until
// DestroyOSFontContainers.
const std::vector<core::string>& GetFallbackFontNames()
{
    std::vector<core::string>& names = Containers().fallbackNames;
    if (names.empty())
    {
        const char* fixed[] = {"Arial",
                               "Arial Unicode MS",
                               "Microsoft Sans Serif",
                               "Microsoft YaHei",
                               "Gulim",
                               "MS Gothic",
                               "Hiragino Kaku Gothic ProN",
                               "Heiti TC",
                               "AppleGothic",
                               ".LastResort",
                               "LastResort"};
        for (const char* name : fixed)
            names.push_back(name);
    }
    return names;
}
