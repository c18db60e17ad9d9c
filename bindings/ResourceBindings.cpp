// Bodies of VeltoEngine.Resources: loads by path through the resource manager, the built-in
// resources, the asynchronous load and the unused-asset collection. The request objects are made
// without running a constructor; the operation goes into AsyncOperation's native pointer field
// with its creation reference, which the request's finalizer drops. A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/serialize/ResourceManager.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The asset's wrapper when it is of the class (or derives from it); null otherwise.
MonoObject* WrapperOfClass(Object* asset, MonoClass* klass)
{
    MonoObject* wrapper = GetOrCreateScriptingWrapper(asset);
    if (wrapper == nullptr || klass == nullptr ||
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

// The asset itself when it is of the type, else a game object's first component of the type.
MonoObject* AssetOrComponentOfType(Object* asset, MonoClass* klass, MonoObject* systemType)
{
    if (MonoObject* wrapper = WrapperOfClass(asset, klass))
        return wrapper;
    Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(asset);
    return gameObject != nullptr ? GetComponentOfSystemType(*gameObject, systemType) : nullptr;
}

// Resolves the entry (loading it), then what it depends on.
Object* LoadResourceEntry(ResourceManager& manager, int instanceID)
{
    Object* asset = ResolveInstanceID(instanceID);
    if (asset != nullptr)
        manager.PreloadDependencies(instanceID);
    return asset;
}

void SetFieldValue(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (object != nullptr && field != nullptr)
        mono_field_set_value(object, field, value);
}

MonoObject* Resources_Load(MonoString* path, MonoObject* systemType)
{
    if (systemType == nullptr)
        RaiseNullReferenceException("(null)");
    ResourceManager* manager = GetResourceManagerPtr();
    MonoClass* klass = ClassOfSystemType(systemType);
    if (manager == nullptr || path == nullptr || klass == nullptr)
        return nullptr;
    std::string lowered = ScriptingStringToStdString(path);
    ConvertBackslashesToSlashes(lowered);
    const ResourceManager::Range range = manager->FindResources(lowered.c_str());
    // The ids first: a load may read the manager's table again.
    std::vector<int> ids;
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    for (int instanceID : ids)
    {
        if (MonoObject* found =
                AssetOrComponentOfType(LoadResourceEntry(*manager, instanceID), klass, systemType))
            return found;
    }
    return nullptr;
}

MonoArray* Resources_LoadAll(MonoString* path, MonoObject* systemType)
{
    if (systemType == nullptr)
        RaiseNullReferenceException("(null)");
    ResourceManager* manager = GetResourceManagerPtr();
    MonoClass* klass = ClassOfSystemType(systemType);
    MonoClass* elementClass = klass != nullptr ? klass : GetCommonScriptingHandles().engineObject;
    std::vector<MonoObject*> found;
    if (manager != nullptr && path != nullptr && klass != nullptr)
    {
        std::string folder = ToLowerCopy(ScriptingStringToEngineString(path)).c_str();
        ConvertBackslashesToSlashes(folder);
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        const std::string prefix = folder.empty() ? std::string() : folder + "/";
        std::vector<int> ids;
        for (ResourceManager::Container::const_iterator it = manager->AllResources().first;
             it != manager->AllResources().second; ++it)
        {
            const std::string key = it->first.c_str();
            if (key == folder || key.compare(0, prefix.size(), prefix) == 0)
                ids.push_back(it->second.GetInstanceID());
        }
        for (int instanceID : ids)
        {
            if (MonoObject* wrapper =
                    AssetOrComponentOfType(LoadResourceEntry(*manager, instanceID), klass, systemType))
                found.push_back(wrapper);
        }
    }
    MonoArray* result = NewScriptingArray(elementClass, int(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), found[i]);
    return result;
}

MonoObject* Resources_LoadAsync(MonoString* path, MonoObject* systemType)
{
    const core::string text = path != nullptr ? ScriptingStringToEngineString(path) : core::string();
    PreloadLevelOperation* operation = LoadResourcesAsync(text);
    MonoClass* requestClass = GetCommonScriptingHandles().resourceRequest;
    MonoObject* request = WrapOperation(requestClass, operation);
    SetFieldValue(request, requestClass, "m_Path", path);
    SetFieldValue(request, requestClass, "m_Type", systemType);
    return request;
}

MonoObject* Resources_GetBuiltinResource(MonoObject* systemType, MonoString* path)
{
    if (systemType == nullptr)
        RaiseNullReferenceException("(null)");
    if (path == nullptr || ScriptingStringLength(path) == 0)
        RaiseArgumentException("Invalid path");
    MonoClass* klass = ClassOfSystemType(systemType);
    const int classID = klass != nullptr ? ScriptingClassToNativeClassID(klass) : -1;
    if (classID < 0)
        return nullptr;
    const std::string name = ScriptingStringToStdString(path);
    return WrapperOfClass(GetBuiltinResourceTable().GetResource(classID, name.c_str()), klass);
}

MonoObject* Resources_UnloadUnusedAssets()
{
    return WrapOperation(GetCommonScriptingHandles().asyncOperation, UnloadUnusedAssetsAsync());
}

// There are no loose asset paths in the player.
MonoObject* Resources_LoadAssetAtPath(MonoString*, MonoObject*)
{
    return nullptr;
}

MonoString* LayerMask_LayerToName(int layer)
{
    return ScriptingStringNewFromEngineString(LayerToName(layer));
}

int LayerMask_NameToLayer(MonoString* name)
{
    return NameToLayer(ScriptingStringToEngineString(name));
}

// Editor undo hooks: nothing to record in the player.
void RuntimeUndo_SetTransformParent(MonoObject*, MonoObject*, MonoString*) {}
void RuntimeUndo_RecordObject(MonoObject*, MonoString*) {}
void RuntimeUndo_RecordObjects(MonoArray*, MonoString*) {}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Resource)
