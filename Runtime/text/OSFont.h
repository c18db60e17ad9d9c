#pragma once
// The system fonts: the built-in catalogue of the faces of each release line's font files, the
// listing of the system font folders, the index of installed faces by (family, style) and the
// search for a face that has a character across a font's names, its fallback fonts and a fixed
// list of fallback families. Main thread only.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/text/Font.h"

struct SystemFontFaceInfo
{
    const char* familyName;
    const char* styleName;
    int32_t styleFlags; // FreeType's: bit 0 italic, bit 1 bold
    int32_t faceFlags;
};

typedef std::map<core::string, std::map<int, SystemFontFaceInfo>> SystemFontCatalogue;

// The release-line flags the shell sets at start (4.2, 4.3, 5.0, 6.0, 7.0, 8.0, 8.1, 8.2).
enum OSVersionFlagBits
{
    kOSVersion42 = 1 << 0,
    kOSVersion43 = 1 << 1,
    kOSVersion50 = 1 << 2,
    kOSVersion60 = 1 << 3,
    kOSVersion70 = 1 << 4,
    kOSVersion80 = 1 << 5,
    kOSVersion81 = 1 << 6,
    kOSVersion82 = 1 << 7,
};
// Flags of every release line at or below a dotted version ("8.1.3" sets 4.2 up to 8.1).
uint32_t OSVersionFlagsForVersion(const char* version);
uint32_t GetOSVersionFlags();
void SetOSVersionFlags(uint32_t flags);

// The folder that holds System/Library/Fonts/{Cache,AppFonts,Core,Extra}; the host sets it (by
// default the application bundle).
void SetSystemFontRoot(const core::string& root);
const core::string& GetSystemFontRoot();
std::vector<core::string> GetSystemFontDirectories();

void FillSystemFontCatalogue(SystemFontCatalogue& catalogue);
void AddSystemFontFace(SystemFontCatalogue& catalogue, const char* fileName, int faceIndex,
                       const char* familyName, const char* styleName, int styleFlags, int faceFlags);

typedef std::map<FontFaceKey, std::pair<core::string, int>> OSFontIndex;

void CreateOSFontContainers();
void DestroyOSFontContainers();
void DestroyOSFontIndex();
// The index, or null before the first build.
const OSFontIndex* GetOSFontIndex();
void BuildOSFontIndex();

void ListSystemFontFiles(std::vector<core::string>& files);
bool LookupSystemFontFace(const core::string& fileKey, core::string& familyName, core::string& styleName,
                          int& styleFlags, int& faceFlags, int faceIndex, int& faceCount, bool& faceFound);
bool GetSystemFontFaceInfo(const core::string& path, core::string& familyName, core::string& styleName,
                           int& styleFlags, int& faceFlags, int faceIndex, int& faceCount);

FT_Face GetFaceForFontName(FontFaceTable& faces, const FontFaceKey& key,
                           const std::vector<PPtr<Font>>& fallbacks);
FT_Face GetFaceWithGlyph(FontFaceTable& faces, const FontFaceKey& key,
                         const std::vector<PPtr<Font>>& fallbacks, unsigned code);
FT_Face GetFaceForCharacter(FontFaceTable& faces, const std::vector<core::string>& names,
                            const std::vector<PPtr<Font>>& fallbacks, int style, unsigned code);
const std::vector<core::string>& GetFallbackFontNames();
void ToLowerInPlace(core::string& text);

// Counts FreeType face opens for system files (tests check that the catalogue spares them).
int GetSystemFontFileOpenCount();
// A hook that sees every (family, style) key the lookup asks the face table and index for.
void SetFontLookupObserver(void (*observer)(const FontFaceKey& key));

// The engine's FreeType library (null before start or after a failed start).
struct FT_LibraryRec_;
FT_LibraryRec_* GetFreeTypeLibrary();
