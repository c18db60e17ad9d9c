// Bodies of VeltoEngine.GUIStyleState, the measuring part of RectOffset and the properties, state
// records, drawing and measuring of GUIStyle. The records are made by the Init bodies of
// ScriptValueBindings.cpp; every address that comes in from script is checked against the records
// those made, because reflection reaches these bodies with any value.
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIScriptContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ManagedHeapWalk.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/BindingRegistration.h"
#include "bindings/GUIStyleBindings.h"
#include "bindings/ScriptValueBindings.h"

namespace
{
// Null means no hook. Of the draw bodies, just GUIStyle_Internal_Draw consults it, so control-ID,
// prefix-label, cursor and text-selection draws pass unrecorded.
StyleDrawRecorder s_StyleDrawRecorder = nullptr;

// Mirrors the start of a script object whose first instance field is the native pointer. The
// script classes served here must keep that field first: NativeOf reads the word straight after
// the header without asking the runtime for a field offset.
struct RecordHandle
{
    MonoObject header;
    void* native;
};

// Two cases give null: no script object at all, and an object whose pointer field is empty.
// RecordOrThrow turns both into the same script exception.
void* NativeOf(MonoObject* self)
{
    return self != nullptr ? reinterpret_cast<RecordHandle*>(self)->native : nullptr;
}

// The stored pointer carries no type, so T has to be the record type of the script class whose
// body makes the call. The reference returned points into the live native record, so writes
// through it take effect at once.
template <class T> T& RecordOrThrow(MonoObject* self)
{
    T* record = static_cast<T*>(NativeOf(self));
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *record;
}

// Shorthand for the instance bodies. The bodies that take a bare address go through StyleArgument
// instead, where null is allowed.
GUIStyle& StyleOrThrow(MonoObject* self)
{
    return RecordOrThrow<GUIStyle>(self);
}

// Fixes the index order for both GetRectOffsetPtr and AssignRectOffset, so an offset is read and
// written under the same number. Any other index, negative ones included, gives null, and the
// callers turn that into an ArgumentException.
RectOffset* OffsetAt(GUIStyle& style, int index)
{
    switch (index)
    {
    case 0:
        return &style.border;
    case 1:
        return &style.margin;
    case 2:
        return &style.padding;
    case 3:
        return &style.overflow;
    default:
        return nullptr;
    }
}

// A state record from script: one a GUIStyleState made, or one inside a live style.
const GUIStyleState* CheckedState(void* address)
{
    // Both kinds have to pass, because GUIStyle_GetStyleStatePtr hands script addresses that lie
    // inside a style and were never made as records of their own. The size goes along so that the
    // whole state, not just its first byte, is looked up within one style.
    if (address != nullptr && (IsOwnedScriptRecord(address, kScriptRecordStyleState) ||
                               FindScriptStyleHolding(address, sizeof(GUIStyleState)) != nullptr))
        return static_cast<const GUIStyleState*>(address);
    RaiseArgumentException("The style state record is not valid");
}

// The counterpart of CheckedState for the four offsets: it accepts a record of its own or an
// address inside a live style, such as GUIStyle_GetRectOffsetPtr returns. Null is refused here
// too, so callers can dereference the result directly.
const RectOffset* CheckedOffset(void* address)
{
    if (address != nullptr && (IsOwnedScriptRecord(address, kScriptRecordRectOffset) ||
                               FindScriptStyleHolding(address, sizeof(RectOffset)) != nullptr))
        return static_cast<const RectOffset*>(address);
    RaiseArgumentException("The rect offset record is not valid");
}

// ---- GUIStyleState

void ReleaseState(void* native)
{
    // The record travels as void*, and deleting through void* would be undefined. The cast
    // restores the type that GUIStyleState_Init allocated.
    delete static_cast<GUIStyleState*>(native);
}

// The background of a state record: marked for the style that holds it, or for a stand-alone
// state that owns its record.
void MarkStateReferences(const GUIStyleState& state, void (*mark)(int instanceID, void* userData),
                         void* userData)
{
    // The ID is passed on without a test, so mark is called with 0 for a state that has no
    // background.
    mark(state.background.instanceID, userData);
}

// A view into a style marks nothing here: the view keeps its style, whose marker covers it.
void MarkStateRecordReferences(void* record, void (*mark)(int instanceID, void* userData), void* userData)
{
    if (IsOwnedScriptRecord(record, kScriptRecordStyleState))
        MarkStateReferences(*static_cast<const GUIStyleState*>(record), mark, userData);
}

void GUIStyleState_Init(MonoObject* self)
{
    // The record is adopted before the object is registered, because the marker looks the address
    // up among the adopted records and would mark nothing for an unknown one.
    AdoptScriptRecord(self, new GUIStyleState(), kScriptRecordStyleState);
    // The background sits in the native record, where the managed walk cannot see it.
    RegisterObjectForAssetCollection(self, &MarkStateRecordReferences);
}

void GUIStyleState_Cleanup(MonoObject* self)
{
    // The kind must be the one given at adoption in GUIStyleState_Init, since it says which sort
    // of record this release is about.
    ReleaseScriptRecord(self, kScriptRecordStyleState, &ReleaseState);
}

void GUIStyleState_SetBackgroundInternal(MonoObject* self, MonoObject* texture)
{
    GUIStyleState& state = RecordOrThrow<GUIStyleState>(self);
    Texture2D* native = ScriptingObjectToObjectOf<Texture2D>(texture);
    // The record keeps an instance ID rather than a pointer, so a texture destroyed later leaves
    // no dangling address behind. Assigning null from script stores 0, which the getter reads as
    // no background.
    state.background.instanceID = native != nullptr ? native->GetInstanceID() : 0;
}

MonoObject* GUIStyleState_GetBackgroundInternal(MonoObject* self)
{
    GUIStyleState& state = RecordOrThrow<GUIStyleState>(self);
    Object* object =
        state.background.instanceID != 0 ? Object::IDToPointer(state.background.instanceID) : nullptr;
    // The ID may no longer resolve, or may resolve to an object of another class. Script sees null
    // in both cases instead of a wrapper of the wrong type.
    if (object == nullptr || !object->IsDerivedFrom(Texture2D::GetClassIDStatic()))
        return nullptr;
    return GetOrCreateScriptingWrapper(object);
}

void GUIStyleState_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* value)
{
    *value = RecordOrThrow<GUIStyleState>(self).textColor;
}

void GUIStyleState_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    // The colour is written into the record itself. When self is a view into a style, the style's
    // own state changes with it.
    RecordOrThrow<GUIStyleState>(self).textColor = *value;
}

// ---- RectOffset

int RectOffset_get_horizontal(MonoObject* self)
{
    // The sum is taken from the record at each call, so it follows later edits of either side.
    // With left 4 and right 6 the result is 10.
    const RectOffset& offset = RecordOrThrow<RectOffset>(self);
    return offset.left + offset.right;
}

int RectOffset_get_vertical(MonoObject* self)
{
    const RectOffset& offset = RecordOrThrow<RectOffset>(self);
    return offset.top + offset.bottom;
}

// Grows the rectangle outwards: the origin moves by left and top, while the size gains both sides.
// With left 4, right 6, top 1 and bottom 2, the rectangle (10, 10, 100, 20) becomes (6, 9, 110,
// 23).
Rectf RectOffset_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    const RectOffset& o = RecordOrThrow<RectOffset>(self);
    return Rectf(rect->x - float(o.left), rect->y - float(o.top),
                 rect->width + float(o.left) + float(o.right), rect->height + float(o.top) + float(o.bottom));
}

// Shrinks the rectangle by the same amounts, undoing Add up to float rounding: with left 4, right
// 6, top 1 and bottom 2, (6, 9, 110, 23) gives (10, 10, 100, 20) again. The size is not clamped,
// so offsets larger than the rectangle produce a negative width or height.
Rectf RectOffset_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    const RectOffset& o = RecordOrThrow<RectOffset>(self);
    return Rectf(rect->x + float(o.left), rect->y + float(o.top),
                 rect->width - float(o.left) - float(o.right), rect->height - float(o.top) - float(o.bottom));
}

// ---- GUIStyle records

// The backgrounds and the font sit in the native record, where the managed walk cannot see
// them: a live script style keeps them through its record. An address that is not one of the
// style records (reflection can write any) marks nothing.
void MarkStyleRecordReferences(void* record, void (*mark)(int instanceID, void* userData), void* userData)
{
    // This test must come before the cast below, as the loop would otherwise read states from
    // memory that need not be a style.
    if (!IsOwnedScriptRecord(record, kScriptRecordStyle))
        return;
    const GUIStyle& style = *static_cast<const GUIStyle*>(record);
    // Walks the whole states array, so a background set on any state keeps its texture, whether or
    // not that state is ever drawn.
    for (const GUIStyleState& state : style.states)
        MarkStateReferences(state, mark, userData);
    mark(style.font.instanceID, userData);
}

void GUIStyle_RegisterObjectForAssetGarbageCollection(MonoObject* self)
{
    // Kept apart from making the record: GUIStyle_InitCopy adopts its copy without registering the
    // object. A style that is never registered here does not have its textures and font marked
    // through this marker.
    RegisterObjectForAssetCollection(self, &MarkStyleRecordReferences);
}

void GUIStyle_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved before anything is allocated, so a null other raises without leaving
    // an unowned native style behind.
    const GUIStyle& source = StyleOrThrow(other);
    GUIStyle* copy = NewNativeScriptGUIStyle();
    *copy = source;
    // From here on the record belongs to self. The copy was made by value, so later changes to
    // either style do not show in the other.
    AdoptScriptRecord(self, copy, kScriptRecordStyle);
}

// Returns an address inside the style, not a copy, so edits through it change the style directly.
// The address is good only as long as the style record lives, and the script view therefore has to
// keep its style. CheckedState accepts it again when it comes back as a source.
void* GUIStyle_GetStyleStatePtr(MonoObject* self, int index)
{
    GUIStyle& style = StyleOrThrow(self);
    if (index < 0 || index >= GUIStyle::kStateCount)
        RaiseArgumentException("Style state index %d is out of range 0 to 7", index);
    return &style.states[index];
}

void GUIStyle_AssignStyleState(MonoObject* self, int index, void* source)
{
    GUIStyle& style = StyleOrThrow(self);
    if (index < 0 || index >= GUIStyle::kStateCount)
        RaiseArgumentException("Style state index %d is out of range 0 to 7", index);
    // The source is checked before the assignment touches the style, so a refused address leaves
    // the old state in place. The state is copied by value, and the source record stays with its
    // owner.
    style.states[index] = *CheckedState(source);
}

// Hands out an interior address with the same lifetime rule as GUIStyle_GetStyleStatePtr: it dies
// with the style and must never be released as a record of its own.
void* GUIStyle_GetRectOffsetPtr(MonoObject* self, int index)
{
    GUIStyle& style = StyleOrThrow(self);
    RectOffset* offset = OffsetAt(style, index);
    if (offset == nullptr)
        RaiseArgumentException("Rect offset index %d is out of range 0 to 3", index);
    return offset;
}

void GUIStyle_AssignRectOffset(MonoObject* self, int index, void* source)
{
    GUIStyle& style = StyleOrThrow(self);
    // The index is judged before the source address, so a call that is wrong in both reports the
    // index. The style is written only after both have passed.
    RectOffset* offset = OffsetAt(style, index);
    if (offset == nullptr)
        RaiseArgumentException("Rect offset index %d is out of range 0 to 3", index);
    *offset = *CheckedOffset(source);
}

// ---- GUIStyle properties

#define VELTO_STYLE_INT(Name, member)                                                                        \
    int GUIStyle_get_##Name(MonoObject* self)                                                                \
    {                                                                                                        \
        return StyleOrThrow(self).member;                                                                    \
    }                                                                                                        \
    void GUIStyle_set_##Name(MonoObject* self, int value)                                                    \
    {                                                                                                        \
        StyleOrThrow(self).member = value;                                                                   \
    }
// The same getter and setter pair for float fields. The value is stored exactly as script sends
// it, with no clamping.
#define VELTO_STYLE_FLOAT(Name, member)                                                                      \
    float GUIStyle_get_##Name(MonoObject* self)                                                              \
    {                                                                                                        \
        return StyleOrThrow(self).member;                                                                    \
    }                                                                                                        \
    void GUIStyle_set_##Name(MonoObject* self, float value)                                                  \
    {                                                                                                        \
        StyleOrThrow(self).member = value;                                                                   \
    }
// The runtime passes booleans as small integers. The getter normalises to 1 or 0, and the setter
// takes any non-zero value as true.
#define VELTO_STYLE_BOOL(Name, member)                                                                       \
    MonoBoolean GUIStyle_get_##Name(MonoObject* self)                                                        \
    {                                                                                                        \
        return StyleOrThrow(self).member ? 1 : 0;                                                            \
    }                                                                                                        \
    void GUIStyle_set_##Name(MonoObject* self, MonoBoolean value)                                            \
    {                                                                                                        \
        StyleOrThrow(self).member = value != 0;                                                              \
    }
// Vectors cross by address instead of by value: the getter fills the caller's variable and the
// setter reads from it during the call. Hence the INTERNAL_ form of the function names.
#define VELTO_STYLE_VECTOR(Name, member)                                                                     \
    void GUIStyle_INTERNAL_get_##Name(MonoObject* self, Vector2f* value)                                     \
    {                                                                                                        \
        *value = StyleOrThrow(self).member;                                                                  \
    }                                                                                                        \
    void GUIStyle_INTERNAL_set_##Name(MonoObject* self, const Vector2f* value)                               \
    {                                                                                                        \
        StyleOrThrow(self).member = *value;                                                                  \
    }
// The first argument becomes part of the function name and the second names the GUIStyle field.
// They differ for clipping, stored in textClipping, and for Internal_clipOffset, stored in
// clipOffset, so a renamed field needs a change in the second argument alone.
VELTO_STYLE_INT(imagePosition, imagePosition)
VELTO_STYLE_INT(alignment, alignment)
VELTO_STYLE_BOOL(wordWrap, wordWrap)
VELTO_STYLE_INT(clipping, textClipping)
VELTO_STYLE_VECTOR(contentOffset, contentOffset)
VELTO_STYLE_VECTOR(Internal_clipOffset, clipOffset)
VELTO_STYLE_FLOAT(fixedWidth, fixedWidth)
VELTO_STYLE_FLOAT(fixedHeight, fixedHeight)
VELTO_STYLE_BOOL(stretchWidth, stretchWidth)
VELTO_STYLE_BOOL(stretchHeight, stretchHeight)
VELTO_STYLE_INT(fontSize, fontSize)
VELTO_STYLE_INT(fontStyle, fontStyle)
VELTO_STYLE_BOOL(richText, richText)
#undef VELTO_STYLE_INT
#undef VELTO_STYLE_FLOAT
#undef VELTO_STYLE_BOOL
#undef VELTO_STYLE_VECTOR

void GUIStyle_SetFontInternal(MonoObject* self, MonoObject* font)
{
    GUIStyle& style = StyleOrThrow(self);
    Font* native = ScriptingObjectToObjectOf<Font>(font);
    // Stored as an ID for the same reason as a state's background. 0 stands for no font of the
    // style's own, and MarkStyleRecordReferences reads this ID to keep the font loaded.
    style.font.instanceID = native != nullptr ? native->GetInstanceID() : 0;
}

MonoObject* GUIStyle_GetFontInternal(MonoObject* self)
{
    GUIStyle& style = StyleOrThrow(self);
    Object* object = style.font.instanceID != 0 ? Object::IDToPointer(style.font.instanceID) : nullptr;
    // The class test guards against an ID that now belongs to something other than a font; script
    // then gets null, as it does for an unset font.
    if (object == nullptr || !object->IsDerivedFrom(Font::GetClassIDStatic()))
        return nullptr;
    return GetOrCreateScriptingWrapper(object);
}

// ---- GUIStyle drawing and measuring

GUIContent& PrefixLabelContent()
{
    // Allocated once and never deleted, so no destructor runs at exit. Every prefix label refills
    // this one object, which means the content of one label lasts only until the next is
    // converted.
    static GUIContent* s_Content = new GUIContent();
    return *s_Content;
}

// Lets the static-style calls take a null style: they then draw or measure with a
// default-constructed GUIStyle that all such calls share and none can change. A non-null address
// that is not a style record raises in CheckedScriptStyle, so the line after it sees a real style
// or null.
const GUIStyle& StyleArgument(void* style)
{
    static const GUIStyle s_Default;
    const GUIStyle* checkedStyle = CheckedScriptStyle(style);
    return checkedStyle != nullptr ? *checkedStyle : s_Default;
}

float GUIStyle_Internal_GetLineHeight(void* style)
{
    return IMGUI::GetLineHeight(StyleArgument(style));
}

void GUIStyle_Internal_Draw(MonoObject* content, const ScriptStyleDrawArguments* arguments)
{
    // The style is checked first, so a call with a bad target raises before the hook hears of it
    // and before any native content is built.
    const GUIStyle& style = StyleArgument(arguments->target);
    if (s_StyleDrawRecorder != nullptr)
        s_StyleDrawRecorder(*arguments);
    // The hook has already seen the raw arguments at this point. The content is converted into a
    // local, so nested or repeated draws do not share it.
    GUIContent native;
    GUIContentFromScript(content, native);
    // The flags arrive as 32-bit integers, and any non-zero value counts as set.
    IMGUI::Draw(style, arguments->position, native, arguments->hoverFlag != 0, arguments->activeFlag != 0,
                arguments->onFlag != 0, arguments->focusFlag != 0);
}

// Passes a control ID where GUIStyle_Internal_Draw passes ready-made hover, active and focus
// flags; only the on state still comes from script.
void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, MonoObject* content,
                                           int controlID, MonoBoolean on)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    IMGUI::DrawWithControlID(checkedStyle, *position, native, controlID, on != 0);
}

// Converts into its own content so that the labelled control's converted content stays intact.
void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(void* style, const Rectf* position, MonoObject* content,
                                                     int controlID, MonoBoolean on)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    // Taken after the style check, so a refused style leaves the previous label's content
    // untouched.
    GUIContent& label = PrefixLabelContent();
    GUIContentFromScript(content, label);
    IMGUI::DrawWithControlID(checkedStyle, *position, label, controlID, on != 0);
}

// The blink phase counts from the last key or mouse press, so the cursor shows while typing.
float GUIStyle_Internal_GetCursorFlashOffset()
{
    return float(GetGUIManager().GetLastInputTime());
}

// The colour comes from the caller rather than from the style, and index names the cursor's place
// in the text of content.
void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* style, const Rectf* position, MonoObject* content,
                                                int index, const ColorRGBAf* color)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    IMGUI::DrawCursor(checkedStyle, *position, native, index, *color);
}

void GUIStyle_Internal_DrawWithTextSelection(MonoObject* content,
                                             const ScriptStyleDrawWithTextSelectionArguments* arguments)
{
    const GUIStyle& style = StyleArgument(arguments->target);
    GUIContent native;
    GUIContentFromScript(content, native);
    // Gathers the selection fields into the engine's own structure, so the layout shared with
    // script does not reach into IMGUI. The two positions are passed in the order given, without
    // sorting, so first may be greater than last.
    IMGUI::GUITextSelection selection;
    selection.first = arguments->firstPosition;
    selection.last = arguments->lastPosition;
    selection.cursorColor = arguments->cursorColor;
    selection.selectionColor = arguments->selectionColor;
    selection.composition = arguments->compositionFlag != 0;
    IMGUI::DrawWithTextSelection(style, arguments->position, native, arguments->hoverFlag != 0,
                                 arguments->activeFlag != 0, arguments->onFlag != 0,
                                 arguments->focusFlag != 0, selection);
}

void GUIStyle_SetDefaultFont(MonoObject* font)
{
    // This resolves to the engine's global SetDefaultFont, not to the body itself. The setting
    // belongs to no style, which is why no style argument appears.
    SetDefaultFont(ScriptingObjectToObjectOf<Font>(font));
}

// Turns a text index into a point; GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex goes the
// other way. Both need the same style, position and content for their answers to agree.
void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, const Rectf* position,
                                                            MonoObject* content, int index, Vector2f* result)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    *result = IMGUI::GetCursorPixelPosition(checkedStyle, *position, native, index);
}

int GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, const Rectf* position,
                                                         MonoObject* content, const Vector2f* point)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    // The point is handed on together with the full position rectangle, so both must be in the
    // same coordinate space.
    return IMGUI::GetCursorStringIndex(checkedStyle, *position, native, *point);
}

int GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(void* style, MonoString* text, float width)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    std::string utf8;
    ScriptStringToNative(text, utf8);
    // Script strings count in UTF-16 units while the engine string is UTF-8, so the text is
    // converted back before measuring. For text beyond ASCII a count over UTF-8 bytes would not
    // match script indexes: one accented letter is two bytes but a single UTF-16 unit.
    const UTF16String utf16(utf8.c_str());
    return IMGUI::GetNumCharactersThatFitWithinWidth(checkedStyle, utf16, width);
}

void GUIStyle_Internal_CalcSize(void* style, MonoObject* content, Vector2f* result)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    *result = IMGUI::CalcSize(checkedStyle, native);
}

// The height depends on the width the caller offers, unlike GUIStyle_Internal_CalcSize, which
// measures the content without a given width.
float GUIStyle_Internal_CalcHeight(void* style, MonoObject* content, float width)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    return IMGUI::CalcHeight(checkedStyle, native, width);
}

void GUIStyle_Internal_CalcMinMaxWidth(void* style, MonoObject* content, float* minWidth, float* maxWidth)
{
    const GUIStyle& checkedStyle = StyleArgument(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    // The pair comes back packed in a vector, the minimum in x and the maximum in y; swapping them
    // would compile without complaint.
    const Vector2f widths = IMGUI::CalcMinMaxWidth(checkedStyle, native);
    *minWidth = widths.x;
    *maxWidth = widths.y;
}
} // namespace

// Defined outside the unnamed namespace because other bindings may call it through the header. It
// asks for a record of the style kind and does not use the lookup for addresses inside a style, as
// the state and offset checks do.
const GUIStyle* CheckedScriptStyle(void* style)
{
    if (style == nullptr)
        return nullptr;
    if (!IsOwnedScriptRecord(style, kScriptRecordStyle))
        RaiseArgumentException("The style record is not valid");
    return static_cast<const GUIStyle*>(style);
}

VELTO_DEFINE_ICALL_GROUP(GUIStyle)

void SetStyleDrawRecorder(StyleDrawRecorder recorder)
{
    // A single slot: a new recorder replaces the former one and does not chain to it.
    s_StyleDrawRecorder = recorder;
}
