// Dynamic font rasterization: the engine's one FreeType library (its memory under the "Font"
// label), the faces of a font's embedded data and the rendering of one glyph into 8-bit coverage.
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/OSFont.h"

namespace
{
FT_Library s_Library = nullptr;
FT_Memory s_LibraryMemory = nullptr;
bool s_FreeTypeReady = false;
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapCreated = false;
const size_t kFreeTypeAlignment = 16;

void* FreeTypeAlloc(FT_Memory, long size)
{
    return MallocWithLabel(size_t(size), kFreeTypeAlignment, kMemFont, 0, __FILE__, __LINE__);
}

void FreeTypeFree(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}

void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    return ReallocWithLabel(block, size_t(newSize), kFreeTypeAlignment, kMemFont, 0, __FILE__, __LINE__);
}

// The two sets of bits are not interchangeable: FreeType uses 1 for italic and 2 for bold, the
// reverse of FontStyleBits.
int FontStyleFromFaceFlags(FT_Long styleFlags)
{
    return ((styleFlags & FT_STYLE_FLAG_BOLD) != 0 ? kFontStyleBold : 0) |
           ((styleFlags & FT_STYLE_FLAG_ITALIC) != 0 ? kFontStyleItalic : 0);
}
} // namespace

// The record is copied to the heap because the library keeps a pointer to it, while the caller's
// is a local. On failure the copy is released and library becomes null. s_LibraryMemory has room
// for one record, so only one library may exist at a time.
int CreateFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& record)
{
    FT_Memory memory = static_cast<FT_Memory>(
        MallocWithLabel(sizeof(FT_MemoryRec_), kFreeTypeAlignment, kMemFont, 0, __FILE__, __LINE__));
    if (memory == nullptr)
    {
        VELTO_LOG_ERROR("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Unimplemented_Feature;
    }
    *memory = record;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        FreeWithLabel(memory, kMemFont);
        library = nullptr;
        return error;
    }
    // FT_New_Library registers no modules; without this call no font format or rasterizer would be
    // available.
    FT_Add_Default_Modules(library);
    s_LibraryMemory = memory;
    return 0;
}

int DestroyFreeTypeLibrary(FT_Library library)
{
    if (library != nullptr)
    {
        // FT_Done_Library frees its blocks through this record, so the record itself goes last.
        FT_Memory memory = s_LibraryMemory;
        FT_Done_Library(library);
        FreeWithLabel(memory, kMemFont);
        s_LibraryMemory = nullptr;
    }
    return 0;
}

FT_LibraryRec_* GetFreeTypeLibrary()
{
    return s_Library;
}

// The load target also carries the render mode in bits 16 to 19, which RenderGlyph extracts: mode
// 2 gives monochrome, the others normal.
int FontRenderingModeToLoadFlags(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        VELTO_LOG_ERROR("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

void Font::InitializeClass()
{
    CreateOSFontContainers();
    FT_MemoryRec_ record;
    record.user = nullptr;
    record.alloc = &FreeTypeAlloc;
    record.free = &FreeTypeFree;
    record.realloc = &FreeTypeRealloc;
    if (CreateFreeTypeLibrary(s_Library, record) != 0)
        VELTO_LOG_ERROR("Could not initialize FreeType");
    s_FreeTypeReady = true;
}

void Font::CleanupClass()
{
    // The bitmap's buffer comes from the library's allocator, so it has to be released while the
    // library exists.
    if (s_ConversionBitmapCreated)
    {
        FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
        s_ConversionBitmapCreated = false;
    }
    if (s_FreeTypeReady)
    {
        DestroyFreeTypeLibrary(s_Library);
        // Null tells CloseFaces to skip faces that the library has already destroyed along with
        // itself.
        s_Library = nullptr;
        s_FreeTypeReady = false;
    }
    DestroyOSFontIndex();
    DestroyOSFontContainers();
}

void Font::CloseFaces()
{
    for (FontFaceTable::value_type& entry : m_FaceTable)
    {
        if (entry.second != nullptr && s_Library != nullptr)
            FT_Done_Face(entry.second);
    }
    m_FaceTable.clear();
}

// FreeType does not copy a memory font, so m_FontData must stay alive and unchanged while a face
// is open on it.
void Font::LoadFacesFromFontData()
{
    if (m_FontData.empty() || s_Library == nullptr)
    {
        if (!m_FontData.empty())
            VELTO_LOG_ERROR("Failed to load font from memory");
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(s_Library, m_FontData.data(), FT_Long(m_FontData.size()), 0, &face) != 0 ||
        face == nullptr)
    {
        VELTO_LOG_ERROR("Failed to load font from memory");
        return;
    }
    const core::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    // Comparing with the front name keeps a second load from adding the family again.
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = FontStyleFromFaceFlags(face->style_flags);
    const FontFaceKey key(family, style);
    FontFaceTable::iterator old = m_FaceTable.find(key);
    if (old != m_FaceTable.end() && old->second != nullptr && old->second != face)
        FT_Done_Face(old->second);
    m_FaceTable[key] = face;
    // A bold or italic face is opened a second time under style 0, so that the family has a
    // regular entry too. Separate faces let CloseFaces close each entry exactly once.
    if (style != 0)
    {
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(s_Library, m_FontData.data(), FT_Long(m_FontData.size()), 0, &regular) == 0 &&
            regular != nullptr)
        {
            const FontFaceKey regularKey(family, 0);
            FontFaceTable::iterator previous = m_FaceTable.find(regularKey);
            if (previous != m_FaceTable.end() && previous->second != nullptr)
                FT_Done_Face(previous->second);
            m_FaceTable[regularKey] = regular;
        }
    }
}

const uint8_t* Font::RenderGlyph(unsigned& width, unsigned& rows, int& pitch, Rectf& vert, float& advance,
                                 int codeUnit, int size, int style)
{
    // A negative size from a script request renders at the font's size, like size 0.
    if (size <= 0)
        size = m_FontSize;
    FT_Face face = GetFaceForCharacter(m_FaceTable, m_FontNames, m_FallbackFonts, style, unsigned(codeUnit));
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinFont();
        if (builtin != nullptr && builtin != this)
            face = GetFaceForCharacter(builtin->GetFaceTable(), m_FontNames, builtin->GetFallbackFonts(),
                                       style, unsigned(codeUnit));
        if (face == nullptr)
            return nullptr;
    }
    FT_Matrix matrix;
    const bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // Styles the face lacks are imitated in 16.16 fixed point: bold stretches x by 1.25 (81920),
    // italic moves a point 20 units up by 5 to the right.
    matrix.xx = (style & kFontStyleBold) != 0 && !faceBold ? FT_Fixed(1.25 * 65536) : FT_Fixed(0x10000);
    matrix.xy = (style & kFontStyleItalic) != 0 && !faceItalic ? FT_Fixed(0.25 * 65536) : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays on the face, so the identity has to be set as well; otherwise a plain
    // glyph would inherit an earlier slant.
    FT_Set_Transform(face, &matrix, nullptr);
    // A size FreeType refuses would leave the previous size in place: the glyph counts as missing.
    if (size <= 0 || FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * 64.0F), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(codeUnit));
    // Index 0 is FreeType's missing glyph, which would otherwise be drawn as a placeholder shape.
    if (glyph == 0)
        return nullptr;
    const int loadFlags = FontRenderingModeToLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return nullptr;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapCreated)
        {
            FT_Bitmap_New(&s_ConversionBitmap);
            s_ConversionBitmapCreated = true;
        }
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConversionBitmap, 4) != 0)
            return nullptr;
        // Monochrome pixels leave the conversion as 0 and 1 with num_grays 2, so the scale is 255
        // and they become 0 and 255. Requiring more than one level avoids dividing by zero.
        if (s_ConversionBitmap.num_grays != 256 && s_ConversionBitmap.num_grays > 1)
        {
            const float scale = (1.0F / float(s_ConversionBitmap.num_grays - 1)) * 255.0F;
            const size_t bytes = size_t(s_ConversionBitmap.rows) * size_t(std::abs(s_ConversionBitmap.pitch));
            for (size_t i = 0; i < bytes; ++i)
                s_ConversionBitmap.buffer[i] = uint8_t(int(scale * float(s_ConversionBitmap.buffer[i])));
        }
        bitmap = &s_ConversionBitmap;
    }
    width = bitmap->width;
    rows = bitmap->rows;
    pitch = bitmap->pitch;
    // With ascent 14, bitmap_top 12 and 12 rows, y is -2 and the height -12, so the rectangle
    // reaches down to -14.
    vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(width), -float(rows));
    // Rounds 26.6 units to whole pixels: 605 gives 9, 608 gives 10.
    advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    if (rows * width == 0)
        return nullptr;
    return bitmap->buffer;
}
