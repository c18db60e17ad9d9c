// Bodies of VeltoEngine.AssetBundle, AssetBundleCreateRequest, AssetBundleRequest's operation and the
// AsyncOperation members the requests use. The managed requests are made without running a
// constructor; the native operation pointer goes into AsyncOperation's first field, and an
// AsyncOperation's finalizer drops the reference the managed side holds. A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
const int kLogModeErrorEntry = 1;

// Assets whose wrapper is of the script type or derives from it; a game object's first component
// of the type.
class ScriptTypeFilter : public AssetTypeFilter
{
public:
    ScriptTypeFilter(MonoObject* systemType, MonoClass* klass) : m_SystemType(systemType), m_Class(klass) {}

    bool IsOfType(Object& asset) const override
    {
        MonoObject* wrapper = GetOrCreateScriptingWrapper(&asset);
        return wrapper != nullptr && m_Class != nullptr &&
               ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), m_Class);
    }
    Object* FindComponentOfType(Object& gameObject) const override
    {
        Velto::GameObject* go = DynamicObjectCast<Velto::GameObject>(&gameObject);
        if (go == nullptr || m_Class == nullptr)
            return nullptr;
        return ScriptingObjectToObject(GetComponentOfSystemType(*go, m_SystemType));
    }

private:
    MonoObject* m_SystemType;
    MonoClass* m_Class;
};

AssetBundle& BundleOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<AssetBundle>(self);
}

MonoClassField* Field(MonoClass* klass, const char* name)
{
    return klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
}

// AsyncOperation's native operation field.
AsyncOperation* GetOperation(MonoObject* request)
{
    MonoClassField* field = Field(GetCommonScriptingHandles().asyncOperation, "m_Ptr");
    void* pointer = nullptr;
    if (request != nullptr && field != nullptr)
        mono_field_get_value(request, field, &pointer);
    return static_cast<AsyncOperation*>(pointer);
}

void SetOperation(MonoObject* request, AsyncOperation* operation)
{
    MonoClassField* field = Field(GetCommonScriptingHandles().asyncOperation, "m_Ptr");
    void* pointer = operation;
    if (request != nullptr && field != nullptr)
        mono_field_set_value(request, field, &pointer);
}

AsyncOperation& OperationOrThrow(MonoObject* self)
{
    AsyncOperation* operation = GetOperation(self);
    // An operation a script made with new holds none.
    if (operation == nullptr)
        RaiseNullReferenceException("GetRef");
    return *operation;
}

MonoArray* BytesOf(MonoArray* bytes, const void*& data)
{
    data = ScriptingArrayLength(bytes) > 0 ? ScriptingArrayElementAddress(bytes, 0, 1) : nullptr;
    return bytes;
}
} // namespace

MonoClass* ClassOfSystemType(MonoObject* systemType)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? manager->GetTypeRegistry().ClassFromSystemType(systemType) : nullptr;
}

MonoObject* WrapOperation(MonoClass* klass, AsyncOperation* operation)
{
    MonoObject* request = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (request == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetOperation(request, operation);
    return request;
}

namespace
{
// AssetBundle

MonoObject* AssetBundle_CreateFromMemory(MonoArray* binary)
{
    if (binary == nullptr)
        return nullptr;
    const void* data = nullptr;
    BytesOf(binary, data);
    AssetBundleCreateRequest* request =
        new AssetBundleCreateRequest(data, size_t(ScriptingArrayLength(binary)));
    return WrapOperation(GetCommonScriptingHandles().assetBundleCreateRequest, request);
}

MonoObject* AssetBundle_CreateFromMemoryImmediate(MonoArray* binary)
{
    if (binary == nullptr)
        return nullptr;
    const void* data = nullptr;
    BytesOf(binary, data);
    return GetOrCreateScriptingWrapper(
        CreateAssetBundleFromMemoryImmediate(data, size_t(ScriptingArrayLength(binary)), true));
}

MonoObject* AssetBundle_CreateFromFile(MonoString* path)
{
    if (path == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(CreateAssetBundleFromFile(ScriptingStringToEngineString(path)));
}

MonoObject* AssetBundle_get_mainAsset(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(BundleOrThrow(self).GetMainAsset());
}

MonoBoolean AssetBundle_Contains(MonoObject* self, MonoString* name)
{
    AssetBundle& bundle = BundleOrThrow(self);
    return bundle.Contains(ScriptingStringToEngineString(name)) ? 1 : 0;
}

MonoObject* AssetBundle_Load(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = BundleOrThrow(self);
    if (type == nullptr)
        RaiseNullReferenceException("(null)");
    const ScriptTypeFilter filter(type, ClassOfSystemType(type));
    return GetOrCreateScriptingWrapper(bundle.LoadAsset(ScriptingStringToEngineString(name), filter));
}

MonoObject* AssetBundle_LoadAsync(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = BundleOrThrow(self);
    PreloadLevelOperation* operation = bundle.LoadAssetAsync(ScriptingStringToEngineString(name));
    MonoClass* requestClass = GetCommonScriptingHandles().assetBundleRequest;
    MonoObject* request = WrapOperation(requestClass, operation);
    if (request != nullptr)
    {
        mono_field_set_value(request, Field(requestClass, "m_AssetBundle"), self);
        mono_field_set_value(request, Field(requestClass, "m_Path"), name);
        mono_field_set_value(request, Field(requestClass, "m_Type"), type);
    }
    return request;
}

MonoArray* AssetBundle_LoadAll(MonoObject* self, MonoObject* type)
{
    AssetBundle& bundle = BundleOrThrow(self);
    if (type == nullptr)
        RaiseNullReferenceException("(null)");
    const ScriptTypeFilter filter(type, ClassOfSystemType(type));
    DynamicArray<Object*> found(kMemTempAlloc);
    bundle.LoadAllAssets(filter, found);
    // The wrappers are held by their objects' handles while they wait here.
    DynamicArray<MonoObject*> wrappers(kMemTempAlloc);
    for (Object* object : found)
    {
        if (MonoObject* wrapper = GetOrCreateScriptingWrapper(object))
            wrappers.PushBack(wrapper);
    }
    MonoArray* result = NewScriptingArray(GetCommonScriptingHandles().engineObject, int(wrappers.Size()));
    for (uint32_t i = 0; i < wrappers.Size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), wrappers[i]);
    return result;
}

void AssetBundle_Unload(MonoObject* self, MonoBoolean unloadAllLoadedObjects)
{
    UnloadAssetBundle(&BundleOrThrow(self), unloadAllLoadedObjects != 0);
}

// AssetBundleCreateRequest

MonoObject* AssetBundleCreateRequest_get_assetBundle(MonoObject* self)
{
    AssetBundleCreateRequest& request = static_cast<AssetBundleCreateRequest&>(OperationOrThrow(self));
    return GetOrCreateScriptingWrapper(
        ResolveInstanceIDOfClass(request.GetBundleInstanceID(), kClassIDAssetBundle));
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(MonoObject* self)
{
    static_cast<AssetBundleCreateRequest&>(OperationOrThrow(self)).DisableCompatibilityChecks();
}

// AsyncOperation

void AsyncOperation_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = GetOperation(self);
    if (operation == nullptr)
        return;
    SetOperation(self, nullptr);
    operation->Release();
}

MonoBoolean AsyncOperation_get_isDone(MonoObject* self)
{
    return OperationOrThrow(self).IsDone() ? 1 : 0;
}

float AsyncOperation_get_progress(MonoObject* self)
{
    return OperationOrThrow(self).GetProgress();
}

int AsyncOperation_get_priority(MonoObject* self)
{
    return OperationOrThrow(self).GetPriority();
}

void AsyncOperation_set_priority(MonoObject* self, int priority)
{
    AsyncOperation& operation = OperationOrThrow(self);
    if (priority < 0)
    {
        LogMessage("Priority can't be set to negative value", 0, "", __LINE__, kLogModeErrorEntry);
        priority = 0;
    }
    operation.SetPriority(priority);
}

MonoBoolean AsyncOperation_get_allowSceneActivation(MonoObject* self)
{
    return OperationOrThrow(self).GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_set_allowSceneActivation(MonoObject* self, MonoBoolean allow)
{
    OperationOrThrow(self).SetAllowSceneActivation(allow != 0);
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(AssetBundle)
