// Bodies of VeltoEngine.Font and VeltoEngine.TextGenerator. A TextGenerator owns one native record
// behind its m_Ptr field holding the last layout's vertices, characters and lines; the layout is
// the canvas text generator of the text library. A body raises before it creates anything with a
// destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/TextMeshGenerator.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/FontBindings.h"
#include "bindings/NativePointerField.h"

namespace
{
const char kGeneratorField[] = "m_Ptr";
// Grows by one for each populate call that finds its record, even when no font was given and no
// layout ran.
int s_LayoutCount = 0;

// The native side of one TextGenerator. The vectors are replaced by each populate call and are
// empty after a failed one, while the extents and the best-fit size are written only when a layout
// succeeds.
struct TextGeneratorRecord
{
    std::vector<ScriptUIVertex> vertices;
    std::vector<ScriptUICharInfo> characters;
    std::vector<ScriptUILineInfo> lines;
    bool populated = false;
    float extentsWidth = 0.0F;
    float extentsHeight = 0.0F;
    int fontSizeUsedForBestFit = 0;
};

// Each channel clamped to 0..1 (NaN gives 0), times 255, rounded.
uint8_t ColorByte(float value)
{
    // The comparison is false for NaN, which is how NaN becomes 0. Adding 0.5 before the cast
    // rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    const float positive = value > 0.0F ? value : 0.0F;
    return positive > 1.0F ? uint8_t(255) : uint8_t(positive * 255.0F + 0.5F);
}

// Records the finalizer hands over: the engine's allocator is only used on the main thread.
struct RecordReleaseQueue
{
    // Guards both records and held. The count repeats the size of records as an atomic so that it
    // can be read without taking this lock.
    std::mutex mutex;
    std::vector<TextGeneratorRecord*> records;
    std::atomic<int> count{0};
    // The records that generators hold: their owners live in the collector's heap, where no native
    // reference is seen, and one still alive when the process ends is never finalized.
    std::unordered_set<TextGeneratorRecord*> held;
};

// The queue is allocated once and never deleted, so a finalizer that runs late in shutdown still
// finds a live mutex and set.
RecordReleaseQueue& GetRecordReleaseQueue()
{
    static RecordReleaseQueue* s_Queue = new RecordReleaseQueue();
    return *s_Queue;
}

// The generator's record, no longer held by it; null when it has none.
TextGeneratorRecord* TakeRecord(MonoObject* self)
{
    TextGeneratorRecord* record =
        static_cast<TextGeneratorRecord*>(TakeNativePointerField(self, kGeneratorField));
    if (record != nullptr)
    {
        // The lock covers only the set. It is released before the caller deletes or queues the
        // record, which matters because the queueing path takes the same mutex again.
        RecordReleaseQueue& queue = GetRecordReleaseQueue();
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.held.erase(record);
    }
    return record;
}

Font& FontOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Font>(self);
}

UTF16String TextOf(MonoString* text)
{
    // A null string becomes empty text. The length counts UTF-16 units, so a character outside the
    // basic plane counts as two.
    if (text == nullptr)
        return UTF16String();
    return UTF16String(reinterpret_cast<const uint16_t*>(mono_string_chars(text)), mono_string_length(text));
}

// ---- Font

void Font_Internal_CreateFont(MonoObject* self, MonoString* name)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(kClassIDFont));
    if (font == nullptr)
        return;
    // The new font is reset and named first, then bound to the wrapper, and only then told that it
    // has loaded, so the load step sees a font that already has its name and its script object.
    font->Reset();
    font->SetName(ScriptingStringToStdString(name).c_str());
    BindScriptingWrapper(self, font);
    font->OnLoaded(kLoadModeCreatedFromCode);
}
MonoObject* Font_get_material(MonoObject* self)
{
    return GetScriptingWrapper(FontOrThrow(self).GetMaterial());
}
void Font_set_material(MonoObject* self, MonoObject* material)
{
    Font& font = FontOrThrow(self);
    font.SetMaterial(ScriptingObjectToObjectOf<Velto::Material>(material));
}
MonoBoolean Font_HasCharacter(MonoObject* self, uint16_t character)
{
    return FontOrThrow(self).HasCharacter(character) ? 1 : 0;
}
MonoArray* Font_get_fontNames(MonoObject* self)
{
    // The font is resolved before the managed array is allocated, so an invalid font raises
    // without creating anything.
    const std::vector<core::string>& names = FontOrThrow(self).GetFontNames();
    MonoArray* result = NewScriptingArray(GetCommonScriptingHandles().string, int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayStringElement(result, int(i), ScriptingStringNewFromEngineString(names[i]));
    return result;
}
void Font_set_fontNames(MonoObject* self, MonoArray* names)
{
    // Resolving the font comes before the vector exists, because a raise from here on would skip
    // the vector's destructor.
    Font& font = FontOrThrow(self);
    std::vector<core::string> list;
    const int count = ScriptingArrayLength(names);
    for (int i = 0; i < count; ++i)
        list.push_back(ScriptingStringToEngineString(*ScriptingArrayStringSlot(names, i)));
    // The font receives the complete list in one call, so the new names replace the old ones
    // together.
    font.SetFontNames(list);
}
MonoArray* Font_get_characterInfo(MonoObject* self)
{
    const std::vector<CharacterInfo>& characters = FontOrThrow(self).GetCharacterRects();
    MonoArray* result = NewScriptingArray(GetCommonScriptingHandles().characterInfo, int(characters.size()));
    for (size_t i = 0; i < characters.size(); ++i)
    {
        // Copied field by field because the engine's glyph record and the script's struct have
        // different layouts; a block copy would shift the fields.
        const CharacterInfo& from = characters[i];
        ScriptCharacterInfo& to = GetScriptingArrayElement<ScriptCharacterInfo>(result, int(i));
        to.index = int(from.index);
        to.uv = from.uv;
        to.vert = from.vert;
        to.width = from.width;
        to.size = from.size;
        to.style = from.style;
        to.flipped = from.flipped ? 1 : 0;
    }
    return result;
}
void Font_set_characterInfo(MonoObject* self, MonoArray* infos)
{
    Font& font = FontOrThrow(self);
    // This is the font's own vector, edited in place. Clearing it first makes the assignment a
    // replacement, so an empty array leaves the font with no character rectangles.
    std::vector<CharacterInfo>& characters = font.GetCharacterRects();
    characters.clear();
    const int count = ScriptingArrayLength(infos);
    for (int i = 0; i < count; ++i)
    {
        const ScriptCharacterInfo& from = GetScriptingArrayElement<ScriptCharacterInfo>(infos, i);
        CharacterInfo to;
        to.index = uint32_t(from.index);
        to.uv = from.uv;
        to.vert = from.vert;
        to.width = from.width;
        to.size = from.size;
        to.style = from.style;
        to.flipped = from.flipped != 0;
        characters.push_back(to);
    }
    // The lookup is derived from the rectangles, so it has to be rebuilt after the last one is
    // added; otherwise it would still describe the old list.
    font.RebuildCharacterLookup();
}
void Font_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
{
    Font& font = FontOrThrow(self);
    const UTF16String text = TextOf(characters);
    // The empty run list means that the whole text is requested at the one size and style given.
    font.CacheCharactersForText(text.text, text.length, size, style, std::vector<TextFormatRun>());
}
MonoBoolean Font_GetCharacterInfo(MonoObject* self, uint16_t character, ScriptCharacterInfo* info, int size,
                                  int style)
{
    Font& font = FontOrThrow(self);
    // When the glyph is not available at this size and style, the result is 0 and the caller's
    // struct is left untouched.
    if (!font.HasCharacterInfo(character, size, style))
        return 0;
    Rectf vert;
    Rectf uv;
    bool flipped = false;
    font.GetGlyphRects(character, size, style, vert, uv, flipped);
    // Index, size and style repeat the request; the rectangles, the flip flag and the advance come
    // from the font.
    info->index = character;
    info->size = size;
    info->style = style;
    info->vert = vert;
    info->uv = uv;
    info->flipped = flipped ? 1 : 0;
    info->width = font.GetGlyphAdvance(character, size, style);
    return 1;
}
MonoBoolean Font_get_dynamic(MonoObject* self)
{
    return FontOrThrow(self).IsDynamic() ? 1 : 0;
}
int Font_get_fontSize(MonoObject* self)
{
    return FontOrThrow(self).GetFontSize();
}

// ---- TextGenerator

TextGeneratorRecord& RecordOrThrow(MonoObject* self)
{
    // The field is null before Init and again after Dispose, so using a disposed generator raises
    // a script exception here.
    TextGeneratorRecord* record =
        static_cast<TextGeneratorRecord*>(GetNativePointerField(self, kGeneratorField));
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *record;
}

void TextGenerator_Init(MonoObject* self)
{
    // Creating a generator is also an occasion to free records left by finalized ones, which keeps
    // the queue from growing while scripts make and drop generators.
    ReleaseQueuedTextGenerators();
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    // If Init runs twice on one object, the first record is taken back and freed here. Deleting
    // null is harmless, which covers the usual first call.
    delete TakeRecord(self);
    TextGeneratorRecord* record = new TextGeneratorRecord();
    {
        RecordReleaseQueue& queue = GetRecordReleaseQueue();
        std::lock_guard<std::mutex> lock(queue.mutex);
        // The record is entered in the held set before its address goes into the managed field, so
        // TakeRecord later finds it there to erase.
        queue.held.insert(record);
    }
    SetNativePointerField(self, kGeneratorField, record);
}
// Reached from the finalizer too: there the record is only queued for the main thread.
void TextGenerator_Dispose_cpp(MonoObject* self)
{
    // Taking the record detaches it from the generator, so a second Dispose, or a finalizer after
    // an explicit Dispose, finds null and returns.
    TextGeneratorRecord* record = TakeRecord(self);
    if (record == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        delete record;
        // The main thread also frees what finalizers have queued. No lock is held at this point;
        // the drain takes the mutex itself.
        ReleaseQueuedTextGenerators();
        return;
    }
    RecordReleaseQueue& queue = GetRecordReleaseQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.records.push_back(record);
    // The count is stored while the lock is still held, so it matches the vector whenever the
    // mutex is free.
    queue.count.store(int(queue.records.size()));
}
MonoBoolean TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    MonoObject* self, MonoString* text, MonoObject* font, const ColorRGBAf* color, int fontSize,
    float lineSpacing, int fontStyle, MonoBoolean richText, MonoBoolean bestFit, int bestFitMinSize,
    int bestFitMaxSize, int verticalOverflow, int horizontalOverflow, MonoBoolean updateBounds, int anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, MonoBoolean generateOutOfBounds)
{
    // The record is resolved before the settings and the result are built, since both are alive
    // until the end and a raise would skip their destructors. The drain that follows cannot free
    // this record, because queued records have already been taken from their generators.
    TextGeneratorRecord& record = RecordOrThrow(self);
    ReleaseQueuedTextGenerators();
    TextGeneratorSettings settings;
    settings.text = TextOf(text);
    settings.font = ScriptingObjectToObjectOf<Font>(font);
    settings.color =
        ColorRGBAByte(ColorByte(color->r), ColorByte(color->g), ColorByte(color->b), ColorByte(color->a));
    settings.fontSize = fontSize;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = fontStyle;
    settings.richText = richText != 0;
    settings.bestFit = bestFit != 0;
    settings.bestFitMinSize = bestFitMinSize;
    settings.bestFitMaxSize = bestFitMaxSize;
    // Only the value 1 turns overflow on for either direction; any other mode value counts as no
    // overflow.
    settings.verticalOverflow = verticalOverflow == 1;
    settings.horizontalOverflow = horizontalOverflow == 1;
    settings.updateExtents = updateBounds != 0;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.keepGoingBelowBottom = generateOutOfBounds != 0;

    ++s_LayoutCount;
    TextGeneratorResult result;
    // Without a font no layout runs, and the call continues with a result that was only
    // default-constructed.
    if (settings.font != nullptr)
        PopulateTextGenerator(settings, result);
    record.populated = result.populated;
    // The old contents go before the outcome is tested, so after a failed layout the counts,
    // arrays and lists are empty instead of showing the previous text.
    record.vertices.clear();
    record.characters.clear();
    record.lines.clear();
    if (!result.populated)
        return 0;
    const TextLayout& layout = result.layout;
    for (size_t i = 0; i < layout.vertices.size(); ++i)
    {
        // Zero-initialising gives normal, uv1 and tangent defined values, since the layout
        // supplies none of them.
        ScriptUIVertex vertex = {};
        vertex.position = layout.vertices[i];
        // The vertex list sets the length. Where the colour or uv list is shorter, the remaining
        // vertices get opaque white and uv (0, 0).
        vertex.color = i < layout.colors.size() ? layout.colors[i] : ColorRGBAByte(255, 255, 255, 255);
        vertex.uv0 = i < layout.uvs.size() ? layout.uvs[i] : Vector2f(0.0F, 0.0F);
        record.vertices.push_back(vertex);
    }
    for (size_t i = 0; i < layout.cursorPositions.size(); ++i)
    {
        ScriptUICharInfo character = {};
        character.cursorPos = layout.cursorPositions[i];
        // There is one entry per cursor position. A position without a matching advance, such as
        // one after the last advance, gets width 0.
        character.charWidth = i < layout.advances.size() ? layout.advances[i] : 0.0F;
        record.characters.push_back(character);
    }
    // The height is cast to int for the script struct, so any fraction is cut off and not rounded.
    for (const TextLineInfo& line : layout.lines)
        record.lines.push_back(ScriptUILineInfo{line.startCharIndex, int(line.height)});
    record.extentsWidth = result.rectExtents.width;
    record.extentsHeight = result.rectExtents.height;
    record.fontSizeUsedForBestFit = result.fontSizeUsedForBestFit;
    return 1;
}
Rectf TextGenerator_get_rectExtents(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    // The record keeps only a size, so the rectangle's origin is always (0, 0).
    return Rectf(0.0F, 0.0F, record.extentsWidth, record.extentsHeight);
}
int TextGenerator_get_vertexCount(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    // The count follows the same populated test as the array getters, so script sees equal lengths
    // from both.
    return record.populated ? int(record.vertices.size()) : 0;
}
int TextGenerator_get_characterCount(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    return record.populated ? int(record.characters.size()) : 0;
}
int TextGenerator_get_lineCount(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    return record.populated ? int(record.lines.size()) : 0;
}
int TextGenerator_get_fontSizeUsedForBestFit(MonoObject* self)
{
    return RecordOrThrow(self).fontSizeUsedForBestFit;
}

// Copies the values as one block into a new managed array, so T must match the managed element
// byte for byte. Three 60-byte vertices, for example, take 180 bytes. With nothing populated the
// array has length 0 and the copy is skipped, since there is no element 0 to address.
template <class T> MonoArray* ArrayOf(const std::vector<T>& values, bool populated, MonoClass* elementClass)
{
    const int count = populated ? int(values.size()) : 0;
    MonoArray* result = NewScriptingArray(elementClass, count);
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(result, 0, sizeof(T)), values.data(),
                    sizeof(T) * size_t(count));
    return result;
}

// The list's item array (replaced through the runtime's field setter when too short), its size
// and its version, each found by name on the list's class.
template <class T> void FillList(MonoObject* list, const std::vector<T>& values, MonoClass* elementClass)
{
    MonoClass* listClass = mono_object_get_class(list);
    MonoClassField* itemsField = mono_class_get_field_from_name(listClass, "_items");
    MonoClassField* sizeField = mono_class_get_field_from_name(listClass, "_size");
    MonoClassField* versionField = mono_class_get_field_from_name(listClass, "_version");
    // All fields are checked before anything is written. If one is missing, or the element class
    // is unknown, the list keeps its old contents.
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr || elementClass == nullptr)
        return;
    MonoArray* items = nullptr;
    mono_field_get_value(list, itemsField, &items);
    const int count = int(values.size());
    // A long enough array is reused. With room for 8 and 4 values, the first 4 slots are
    // overwritten, the size becomes 4 and the other slots keep their old data out of the list's
    // view. A new array has exactly the needed length.
    if (items == nullptr || ScriptingArrayLength(items) < count)
    {
        items = NewScriptingArray(elementClass, count);
        mono_field_set_value(list, itemsField, items);
    }
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(items, 0, sizeof(T)), values.data(),
                    sizeof(T) * size_t(count));
    // The size is written after the items are in place, so it never exceeds the array's length.
    // The cast is there because Mono's setter takes a non-const pointer.
    mono_field_set_value(list, sizeField, const_cast<int*>(&count));
    // Raising the version, as the list's own methods do, makes an enumerator that is still running
    // over the list fail on its next step instead of reading mixed contents.
    int version = 0;
    mono_field_get_value(list, versionField, &version);
    ++version;
    mono_field_set_value(list, versionField, &version);
}

// Returns null when no Mono manager exists; FillList then leaves the list as it is.
MonoClass* EngineClass(const char* name)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->GetEngineClass(name, true) : nullptr;
}

// Called before the generator is looked at, so a null list raises the argument exception even when
// the generator has been disposed.
void CheckListArgument(MonoObject* list)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
}
void TextGenerator_GetVerticesInternal(MonoObject* self, MonoObject* list)
{
    CheckListArgument(list);
    // The populated flag needs no test here, because a failed layout leaves the vector empty and
    // the list then gets size 0.
    FillList(list, RecordOrThrow(self).vertices, EngineClass("UIVertex"));
}
void TextGenerator_GetCharactersInternal(MonoObject* self, MonoObject* list)
{
    CheckListArgument(list);
    FillList(list, RecordOrThrow(self).characters, EngineClass("UICharInfo"));
}
void TextGenerator_GetLinesInternal(MonoObject* self, MonoObject* list)
{
    CheckListArgument(list);
    FillList(list, RecordOrThrow(self).lines, EngineClass("UILineInfo"));
}
MonoArray* TextGenerator_GetVerticesArray(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    return ArrayOf(record.vertices, record.populated, EngineClass("UIVertex"));
}
MonoArray* TextGenerator_GetCharactersArray(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    return ArrayOf(record.characters, record.populated, EngineClass("UICharInfo"));
}
MonoArray* TextGenerator_GetLinesArray(MonoObject* self)
{
    const TextGeneratorRecord& record = RecordOrThrow(self);
    return ArrayOf(record.lines, record.populated, EngineClass("UILineInfo"));
}

// A rebuilt font texture: the font's managed handlers run, when it has a wrapper at all.
void InvokeScriptTextureRebuild(Font& font)
{
    // Only an already existing wrapper is used; this path creates none. The method handle can be
    // null as well, and in both cases the rebuild passes without reaching script.
    MonoObject* wrapper = font.GetCachedScriptingObject();
    ScriptingMethod* method = GetCommonScriptingHandles().fontTextureRebuildCallback;
    if (wrapper == nullptr || method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = wrapper;
    invocation.Invoke();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Font)
VELTO_DEFINE_ICALL_GROUP(TextGenerator)

void InstallFontBindingHooks()
{
    // The callback is set on the Font class and not on one font, so a single call at start-up is
    // enough.
    Font::SetTextureRebuildCallback(&InvokeScriptTextureRebuild);
}

int GetTextGeneratorLayoutCount()
{
    return s_LayoutCount;
}

void ReleaseQueuedTextGenerators()
{
    RecordReleaseQueue& queue = GetRecordReleaseQueue();
    // This test without the lock keeps the common empty case cheap, as the drain runs on every
    // Init and populate call. A record queued just after the test waits for the next drain.
    if (queue.count.load() == 0)
        return;
    std::vector<TextGeneratorRecord*> records;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Swapping empties the shared vector in one step, so the records can be deleted after the
        // lock is released and a finalizer is not held up meanwhile.
        records.swap(queue.records);
        queue.count.store(0);
    }
    for (TextGeneratorRecord* record : records)
        delete record;
}

int GetQueuedTextGeneratorCount()
{
    return GetRecordReleaseQueue().count.load();
}
