#include "Runtime/Mono/Serialization/ScriptFieldRenames.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <string>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/serialize/FieldRenameRegistry.h"

namespace
{
// The name an attribute object carries; empty when reading it fails.
std::string PreviousNameOf(MonoObject* attribute, MonoMethod* getter)
{
    MonoObject* exception = nullptr;
    MonoObject* name = mono_runtime_invoke(getter, attribute, nullptr, &exception);
    if (exception != nullptr || name == nullptr)
        return std::string();
    return ScriptingStringToStdString(reinterpret_cast<MonoString*>(name));
}

bool BehaviourFieldRenamedFrom(const Object& object, const char* newName, const char* oldName)
{
    const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
    return behaviour != nullptr && ScriptFieldHasPreviousName(behaviour->GetClass(), newName, oldName);
}
} // namespace

bool ScriptFieldHasPreviousName(ScriptingClassPtr klass, const char* fieldName, const char* previousName)
{
    MonoClass* attributeClass = GetCommonScriptingHandles().formerlySerializedAsAttribute;
    if (klass == nullptr || attributeClass == nullptr || fieldName == nullptr || previousName == nullptr ||
        previousName[0] == '\0')
        return false;
    MonoMethod* getter = mono_class_get_method_from_name(attributeClass, "get_previousName", 0);
    // Looks through the base classes too.
    MonoClassField* field = mono_class_get_field_from_name(klass, fieldName);
    if (getter == nullptr || field == nullptr)
        return false;
    // Reading the attributes loads their classes, which takes the runtime's loader lock, and
    // constructing them allocates; the runtime leaves the GC-safe state for neither itself: a lock
    // contended there, or a collection starting there, from engine code outside a script call would
    // abort the process.
    MonoArray* constructed = nullptr;
    RunInGCUnsafeState(
        [&]
        {
            MonoCustomAttrInfo* attributes =
                mono_custom_attrs_from_field(mono_field_get_parent(field), field);
            if (attributes == nullptr)
                return;
            constructed = mono_custom_attrs_construct(attributes);
            mono_custom_attrs_free(attributes);
        });
    if (constructed == nullptr)
        return false;
    const uintptr_t count = mono_array_length(constructed);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* attribute = mono_array_get(constructed, MonoObject*, i);
        if (attribute != nullptr && mono_object_isinst(attribute, attributeClass) != nullptr &&
            PreviousNameOf(attribute, getter) == previousName)
            return true;
    }
    return false;
}

void InstallScriptFieldRenames()
{
    SetObjectFieldRenameQuery(&BehaviourFieldRenamedFrom);
}
