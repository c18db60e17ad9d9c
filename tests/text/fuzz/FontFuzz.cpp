// A dynamic font's embedded file from outside bytes (a downloaded bundle's font): its faces are
// opened and glyphs rendered at several sizes, styles and rendering modes. A glyph that renders
// must have a bitmap whose rows are all there; every byte of it is read.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/OSFont.h"
#include "Runtime/text/TextClasses.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void SetUp()
{
    static const bool s_Ready = []
    {
        SetConsolePrintCallback(&QuietConsole);
        RegisterTextClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        // No system fonts: a glyph comes from the input or from nowhere.
        SetSystemFontRoot("/nonexistent/velto-font-fuzz");
        Font::InitializeClass();
        return true;
    }();
    (void)s_Ready;
}

void Render(Font& font, int code, int size, int style)
{
    unsigned width = 0, rows = 0;
    int pitch = 0;
    Rectf vert;
    float advance = 0.0F;
    const uint8_t* bitmap = font.RenderGlyph(width, rows, pitch, vert, advance, code, size, style);
    if (bitmap == nullptr)
        return;
    const size_t stride = size_t(pitch < 0 ? -pitch : pitch);
    if (width == 0 || rows == 0 || stride < width)
    {
        std::fprintf(stderr, "glyph %d: a %ux%u bitmap with pitch %d\n", code, width, rows, pitch);
        std::abort();
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size_t(rows) * stride; ++i)
        sum += bitmap[i];
    volatile unsigned sink = sum;
    (void)sink;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUp();
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(16);
    font->GetFontData().assign(data, data + size);
    font->LoadFacesFromFontData();

    std::vector<int> codes = {'A', 'g', ' ', 0xE9, 0x4E2D};
    if (!font->GetFaceTable().empty() && font->GetFaceTable().begin()->second != nullptr)
    {
        // The first characters the face maps, whatever its script.
        FT_Face face = font->GetFaceTable().begin()->second;
        FT_UInt glyph = 0;
        FT_ULong code = FT_Get_First_Char(face, &glyph);
        for (int i = 0; i < 3 && glyph != 0; ++i, code = FT_Get_Next_Char(face, code, &glyph))
            codes.push_back(int(code & 0xFFFF));
    }
    const struct
    {
        int mode, size, style;
    } passes[] = {{0, 0, kFontStyleNormal},
                  {1, 7, kFontStyleBoldAndItalic},
                  {2, 40, kFontStyleBold},
                  {3, 16, kFontStyleItalic}};
    for (const auto& pass : passes)
    {
        font->SetFontRenderingMode(pass.mode);
        for (int code : codes)
            Render(*font, code, pass.size, pass.style);
    }
    DeleteObject(font);
    return 0;
}
