// Bodies of VeltoEngine.RectTransform, Canvas, CanvasGroup, CanvasRenderer and
// RectTransformUtility: the script side of the canvas UI. A body raises before it creates anything
// with a destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasBatching.h"
#include "Runtime/gui/canvas/CanvasGroup.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/gui/canvas/RectTransformUtility.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/Texture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/FontBindings.h"

// The script UIVertex is checked against ScriptUIVertex at start-up; the canvas copies the same
// bytes as its own record.
static_assert(sizeof(UIVertex) == sizeof(ScriptUIVertex), "UIVertex and its script mirror differ");
// Equal total size would still let two swapped fields pass, so the offsets of color, uv0 and
// tangent are pinned as well. The two vertex setters below cast script array memory straight to
// UIVertex, and a drift in either record would make them read the wrong bytes.
static_assert(offsetof(UIVertex, color) == offsetof(ScriptUIVertex, color), "UIVertex colour offset");
static_assert(offsetof(UIVertex, uv0) == offsetof(ScriptUIVertex, uv0), "UIVertex texCoord0 offset");
static_assert(offsetof(UIVertex, tangent) == offsetof(ScriptUIVertex, tangent), "UIVertex tangent offset");

namespace
{
// Null maps to id 0 and nothing raises, so an optional argument can be left out. SetMaterial with
// a material but no texture, for example, passes the material's id and 0.
int InstanceIDOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? ScriptingObjectInstanceID(wrapper) : 0;
}

// ---- RectTransform

RectTransform& RectOf(MonoObject* self)
{
    // The dereference needs no null test because the unwrap raises instead of returning when the
    // receiver cannot be resolved. CanvasOf, Group and Renderer below rely on the same rule.
    return *ToNativeOrThrow<RectTransform>(self);
}
// Structs cross by address in the INTERNAL accessors: the getter writes into storage owned by the
// caller, and the setter reads from it. When the unwrap raises, that storage has not been written.
void RectTransform_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = RectOf(self).GetRect();
}
void RectTransform_INTERNAL_get_anchorMin(MonoObject* self, Vector2f* value)
{
    *value = RectOf(self).GetAnchorMin();
}
void RectTransform_INTERNAL_set_anchorMin(MonoObject* self, const Vector2f* value)
{
    RectOf(self).SetAnchorMin(*value);
}
void RectTransform_INTERNAL_get_anchorMax(MonoObject* self, Vector2f* value)
{
    *value = RectOf(self).GetAnchorMax();
}
void RectTransform_INTERNAL_set_anchorMax(MonoObject* self, const Vector2f* value)
{
    RectOf(self).SetAnchorMax(*value);
}
void RectTransform_INTERNAL_get_anchoredPosition(MonoObject* self, Vector2f* value)
{
    *value = RectOf(self).GetAnchoredPosition();
}
void RectTransform_INTERNAL_set_anchoredPosition(MonoObject* self, const Vector2f* value)
{
    RectOf(self).SetAnchoredPosition(*value);
}
void RectTransform_INTERNAL_get_sizeDelta(MonoObject* self, Vector2f* value)
{
    *value = RectOf(self).GetSizeDelta();
}
void RectTransform_INTERNAL_set_sizeDelta(MonoObject* self, const Vector2f* value)
{
    RectOf(self).SetSizeDelta(*value);
}
void RectTransform_INTERNAL_get_pivot(MonoObject* self, Vector2f* value)
{
    *value = RectOf(self).GetPivot();
}
void RectTransform_INTERNAL_set_pivot(MonoObject* self, const Vector2f* value)
{
    RectOf(self).SetPivot(*value);
}
// Nothing drives rect transforms in this engine.
MonoObject* RectTransform_get_drivenByObject(MonoObject* self)
{
    // Called only for its check. The result is dropped, but an unusable receiver still raises
    // here, as it does for the other properties.
    RectOf(self);
    return nullptr;
}
void RectTransform_set_drivenByObject(MonoObject* self, MonoObject*)
{
    // The driver object is ignored after the receiver check, so the getter goes on returning null
    // whatever is assigned.
    RectOf(self);
}
int RectTransform_get_drivenProperties(MonoObject* self)
{
    RectOf(self);
    // Zero means that no property is driven, which agrees with the null driver object above.
    return 0;
}
void RectTransform_set_drivenProperties(MonoObject* self, int)
{
    // The flags are discarded. Setting 5 and reading back gives 0.
    RectOf(self);
}

// ---- Canvas

Canvas& CanvasOf(MonoObject* self)
{
    return *ToNativeOrThrow<Canvas>(self);
}
int Canvas_get_renderMode(MonoObject* self)
{
    // The mode crosses as a plain int in both directions. Nothing is range-checked here, so any
    // limit on the values has to be kept by the canvas.
    return CanvasOf(self).GetRenderMode();
}
void Canvas_set_renderMode(MonoObject* self, int mode)
{
    CanvasOf(self).SetRenderMode(mode);
}
MonoBoolean Canvas_get_isRootCanvas(MonoObject* self)
{
    // MonoBoolean is an integer type, not a C++ bool, so getters spell out 1 or 0, and setters
    // compare with 0 so that any non-zero value counts as true.
    return CanvasOf(self).IsRootCanvas() ? 1 : 0;
}
MonoObject* Canvas_get_worldCamera(MonoObject* self)
{
    return GetScriptingWrapper(CanvasOf(self).GetWorldCamera());
}
void Canvas_set_worldCamera(MonoObject* self, MonoObject* camera)
{
    Canvas& canvas = CanvasOf(self);
    // The camera is an optional argument, so it is resolved without raising, and a null one
    // reaches the canvas as a null pointer. The receiver was unwrapped in the statement before, so
    // its failure is reported first.
    canvas.SetWorldCamera(ScriptingObjectToObjectOf<Camera>(camera));
}
void Canvas_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = CanvasOf(self).GetPixelRect();
}
float Canvas_get_scaleFactor(MonoObject* self)
{
    return CanvasOf(self).GetScaleFactor();
}
void Canvas_set_scaleFactor(MonoObject* self, float value)
{
    CanvasOf(self).SetScaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(MonoObject* self)
{
    return CanvasOf(self).GetReferencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(MonoObject* self, float value)
{
    CanvasOf(self).SetReferencePixelsPerUnit(value);
}
MonoBoolean Canvas_get_overridePixelPerfect(MonoObject* self)
{
    return CanvasOf(self).GetOverridePixelPerfect() ? 1 : 0;
}
void Canvas_set_overridePixelPerfect(MonoObject* self, MonoBoolean value)
{
    CanvasOf(self).SetOverridePixelPerfect(value != 0);
}
MonoBoolean Canvas_get_pixelPerfect(MonoObject* self)
{
    return CanvasOf(self).GetPixelPerfect() ? 1 : 0;
}
void Canvas_set_pixelPerfect(MonoObject* self, MonoBoolean value)
{
    CanvasOf(self).SetPixelPerfect(value != 0);
}
float Canvas_get_planeDistance(MonoObject* self)
{
    return CanvasOf(self).GetPlaneDistance();
}
void Canvas_set_planeDistance(MonoObject* self, float value)
{
    CanvasOf(self).SetPlaneDistance(value);
}
int Canvas_get_renderOrder(MonoObject* self)
{
    return CanvasOf(self).GetRenderOrder();
}
MonoBoolean Canvas_get_overrideSorting(MonoObject* self)
{
    return CanvasOf(self).GetOverrideSorting() ? 1 : 0;
}
void Canvas_set_overrideSorting(MonoObject* self, MonoBoolean value)
{
    CanvasOf(self).SetOverrideSorting(value != 0);
}
int Canvas_get_sortingOrder(MonoObject* self)
{
    return CanvasOf(self).GetSortingOrder();
}
void Canvas_set_sortingOrder(MonoObject* self, int order)
{
    CanvasOf(self).SetSortingOrder(order);
}
int Canvas_get_sortingLayerID(MonoObject* self)
{
    // Script sees the id as a signed int while the setter hands the canvas an unsigned one. The
    // casts keep the 32 bits: -1 goes in as 4294967295, and that value reads back as -1.
    return int(CanvasOf(self).GetSortingLayerID());
}
void Canvas_set_sortingLayerID(MonoObject* self, int id)
{
    CanvasOf(self).SetSortingLayerID(uint32_t(id));
}
MonoString* Canvas_get_sortingLayerName(MonoObject* self)
{
    Canvas& canvas = CanvasOf(self);
    // The receiver is already resolved at this point, so no raise from the unwrap can pass over a
    // string object made while the result is built.
    return ScriptingStringNewFromEngineString(canvas.GetSortingLayerName());
}
void Canvas_set_sortingLayerName(MonoObject* self, MonoString* name)
{
    // Keep the unwrap in its own statement ahead of the string conversion. The converted name is a
    // temporary with a destructor, and a raise after its creation would leave without running that
    // destructor.
    Canvas& canvas = CanvasOf(self);
    canvas.SetSortingLayerName(ScriptingStringToEngineString(name));
}
MonoObject* Canvas_GetDefaultCanvasMaterial()
{
    // The material belongs to the class and not to one canvas, so there is no receiver and nothing
    // to unwrap. The text material below works the same way.
    return GetScriptingWrapper(Canvas::GetDefaultCanvasMaterial());
}
MonoObject* Canvas_GetDefaultCanvasTextMaterial()
{
    return GetScriptingWrapper(Canvas::GetDefaultCanvasTextMaterial());
}

// ---- CanvasGroup

CanvasGroup& Group(MonoObject* self)
{
    return *ToNativeOrThrow<CanvasGroup>(self);
}
float CanvasGroup_get_alpha(MonoObject* self)
{
    return Group(self).GetAlpha();
}
void CanvasGroup_set_alpha(MonoObject* self, float alpha)
{
    Group(self).SetAlpha(alpha);
}
MonoBoolean CanvasGroup_get_interactable(MonoObject* self)
{
    return Group(self).GetInteractable() ? 1 : 0;
}
void CanvasGroup_set_interactable(MonoObject* self, MonoBoolean value)
{
    Group(self).SetInteractable(value != 0);
}
MonoBoolean CanvasGroup_get_blocksRaycasts(MonoObject* self)
{
    return Group(self).GetBlocksRaycasts() ? 1 : 0;
}
void CanvasGroup_set_blocksRaycasts(MonoObject* self, MonoBoolean value)
{
    Group(self).SetBlocksRaycasts(value != 0);
}
MonoBoolean CanvasGroup_get_ignoreParentGroups(MonoObject* self)
{
    return Group(self).GetIgnoreParentGroups() ? 1 : 0;
}
void CanvasGroup_set_ignoreParentGroups(MonoObject* self, MonoBoolean value)
{
    Group(self).SetIgnoreParentGroups(value != 0);
}

// ---- CanvasRenderer

CanvasRenderer& Renderer(MonoObject* self)
{
    return *ToNativeOrThrow<CanvasRenderer>(self);
}
void CanvasRenderer_INTERNAL_CALL_SetColor(MonoObject* self, const ColorRGBAf* color)
{
    // The colour arrives by address, yet GetColor returns its struct by value. The runtime calls
    // these bodies through raw function pointers, so each signature has to keep the exact shape of
    // its managed declaration.
    Renderer(self).SetColor(*color);
}
ColorRGBAf CanvasRenderer_GetColor(MonoObject* self)
{
    return Renderer(self).GetColor();
}
float CanvasRenderer_GetAlpha(MonoObject* self)
{
    return Renderer(self).GetAlpha();
}
void CanvasRenderer_SetAlpha(MonoObject* self, float alpha)
{
    Renderer(self).SetAlpha(alpha);
}
MonoBoolean CanvasRenderer_get_isMask(MonoObject* self)
{
    return Renderer(self).GetIsMask() ? 1 : 0;
}
void CanvasRenderer_set_isMask(MonoObject* self, MonoBoolean value)
{
    Renderer(self).SetIsMask(value != 0);
}
void CanvasRenderer_SetMaterial(MonoObject* self, MonoObject* material, MonoObject* texture)
{
    // The renderer receives instance ids instead of pointers, with 0 standing for a null material
    // or texture. Neither argument is checked for its class here.
    Renderer(self).SetMaterial(InstanceIDOf(material), InstanceIDOf(texture));
}
MonoObject* CanvasRenderer_GetMaterial(MonoObject* self)
{
    return GetScriptingWrapper(Renderer(self).GetMaterial());
}
// The list's storage is read in place: its item array and count, found by name on the list's
// class. A count beyond the array (a list changed under us) is cut to the array's length.
void CanvasRenderer_SetVerticesInternal(MonoObject* self, MonoObject* list)
{
    // Resolved before the list is looked at, so an unusable renderer raises even when the list is
    // null.
    CanvasRenderer& renderer = Renderer(self);
    if (list == nullptr)
    {
        // A null list is a valid request to drop the current vertices, not an error.
        renderer.SetVertices(nullptr, 0);
        return;
    }
    MonoClass* listClass = mono_object_get_class(list);
    // The lookup uses the object's own class because each closed generic list type has its own
    // field records. The two names are private fields of the runtime library's List, so this body
    // depends on them staying as they are.
    MonoClassField* itemsField = mono_class_get_field_from_name(listClass, "_items");
    MonoClassField* sizeField = mono_class_get_field_from_name(listClass, "_size");
    // An object without both fields is not a list this body can read. Only raw pointers are live
    // at this point, so raising skips no destructor.
    if (itemsField == nullptr || sizeField == nullptr)
        RaiseArgumentException("The vertices must be a list of UIVertex");
    MonoArray* items = nullptr;
    mono_field_get_value(list, itemsField, &items);
    int size = 0;
    mono_field_get_value(list, sizeField, &size);
    const int length = items != nullptr ? ScriptingArrayLength(items) : 0;
    // The count ends up between 0 and the array length. With 4 slots, a size of 5 gives 4, a size
    // of -1 gives 0, and a size of 3 stays 3. A null item array has length 0 and so gives 0 too.
    const int count = size < 0 ? 0 : (size > length ? length : size);
    // Element 0 is addressed only when there is one, since an empty or null array has no first
    // element. The pointer refers to script memory, which is why the vertex layouts must match.
    const UIVertex* vertices =
        count > 0 ? static_cast<const UIVertex*>(ScriptingArrayElementAddress(items, 0, sizeof(UIVertex)))
                  : nullptr;
    renderer.SetVertices(vertices, count);
}
// A null array clears the vertices, as a null list does; a negative size gives no vertices.
void CanvasRenderer_SetVerticesInternalArray(MonoObject* self, MonoArray* vertices, int size)
{
    CanvasRenderer& renderer = Renderer(self);
    // Length and size stay separate here. Length is what the array really holds, and size is what
    // the caller asked for.
    const int length = vertices != nullptr ? ScriptingArrayLength(vertices) : 0;
    const UIVertex* first =
        length > 0 ? static_cast<const UIVertex*>(ScriptingArrayElementAddress(vertices, 0, sizeof(UIVertex)))
                   : nullptr;
    // The size is passed on unclamped, unlike in the list version, so SetVerticesFromArray has to
    // weigh it against the length before it reads through the pointer.
    renderer.SetVerticesFromArray(first, length, size);
}
void CanvasRenderer_Clear(MonoObject* self)
{
    Renderer(self).Clear();
}
int CanvasRenderer_get_relativeDepth(MonoObject* self)
{
    return Renderer(self).GetRelativeDepth();
}
int CanvasRenderer_get_absoluteDepth(MonoObject* self)
{
    return Renderer(self).GetAbsoluteDepth();
}

// ---- RectTransformUtility

MonoBoolean RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(MonoObject* rect,
                                                                            const Vector2f* point,
                                                                            MonoObject* camera)
{
    // There is no receiver, so nothing raises in this body: a null rectangle or camera goes to the
    // utility as a null pointer, and the utility decides what that means. The point is read
    // through its address without a test.
    return RectTransformUtility::RectangleContainsScreenPoint(ScriptingObjectToObjectOf<RectTransform>(rect),
                                                              *point,
                                                              ScriptingObjectToObjectOf<Camera>(camera))
               ? 1
               : 0;
}
// The element is resolved as a Transform, where the two neighbouring functions ask for a
// RectTransform. The result goes into the caller's storage.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, MonoObject* element,
                                                         MonoObject* canvas, Vector2f* output)
{
    *output = RectTransformUtility::PixelAdjustPoint(*point, ScriptingObjectToObjectOf<Transform>(element),
                                                     ScriptingObjectToObjectOf<Canvas>(canvas));
}
Rectf RectTransformUtility_PixelAdjustRect(MonoObject* rect, MonoObject* canvas)
{
    // The adjusted rectangle is the return value here, while PixelAdjustPoint uses an output
    // parameter. Changing either one means changing its managed declaration too.
    return RectTransformUtility::PixelAdjustRect(ScriptingObjectToObjectOf<RectTransform>(rect),
                                                 ScriptingObjectToObjectOf<Canvas>(canvas));
}
} // namespace

// The bodies sit in an unnamed namespace and cannot be named from another source file, so their
// group has to be defined in this one, after all of them.
VELTO_DEFINE_ICALL_GROUP(Canvas)
