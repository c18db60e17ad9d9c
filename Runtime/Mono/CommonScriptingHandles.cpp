#include "Runtime/Mono/CommonScriptingHandles.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"

void CommonScriptingHandles::Clear()
{
#define VELTO_CLEAR_COMMON_CLASS(name, kind, assembly, nameSpace, className) name = nullptr;
#define VELTO_CLEAR_COMMON_METHOD(name, kind, assembly, nameSpace, className, methodName) name = nullptr;
    VELTO_COMMON_SCRIPTING_HANDLES(VELTO_CLEAR_COMMON_CLASS, VELTO_CLEAR_COMMON_METHOD)
#undef VELTO_CLEAR_COMMON_CLASS
#undef VELTO_CLEAR_COMMON_METHOD
}

CommonScriptingHandles& GetCommonScriptingHandles()
{
    return GetScriptingManager().commonHandles;
}

namespace
{
enum CommonHandleKind
{
    REQUIRED_CLASS,
    OPTIONAL_CLASS,
    REQUIRED_METHOD,
    OPTIONAL_METHOD,
    ENGINE_CLASS,
    IMAGES_CLASS,
    ENUM_CLASS,
    SINGLE_ARRAY_CLASS,
    RESERVED,
};
} // namespace

void ScriptingManager::FillCommonHandles()
{
    // Class and method lookups take the runtime's loader locks, which it expects taken GC-unsafe.
    RunInGCUnsafeState([](void* self) { static_cast<ScriptingManager*>(self)->FillCommonHandlesUnsafe(); },
                       this);
}

void ScriptingManager::FillCommonHandlesUnsafe()
{
    MonoManager& manager = static_cast<MonoManager&>(*this);
    CommonScriptingHandles& handles = commonHandles;

    auto findClass = [&](int kind, const char* assembly, const char* nameSpace,
                         const char* className) -> ScriptingClassPtr
    {
        switch (kind)
        {
        case REQUIRED_CLASS:
        case OPTIONAL_CLASS:
        {
            ScriptingClassPtr klass = typeRegistry->GetType(assembly, nameSpace, className);
            if (klass == nullptr && kind == REQUIRED_CLASS)
            {
                std::string message =
                    FormatString("Unable to find type [%s]%s.%s", assembly, nameSpace, className);
                LogMessage(message.c_str(), 0, "", 0, 1);
            }
            return klass;
        }
        case ENGINE_CLASS:
            return manager.GetEngineClassInNamespace(className, nameSpace);
        case IMAGES_CLASS:
            return manager.FindClassInImages(nameSpace, className);
        case ENUM_CLASS:
            return mono_get_enum_class();
        case SINGLE_ARRAY_CLASS:
            return handles.single != nullptr ? mono_array_class_get(handles.single, 1) : nullptr;
        default:
            return nullptr;
        }
    };
    auto findMethod = [&](int kind, const char* assembly, const char* nameSpace, const char* className,
                          const char* methodName) -> ScriptingMethodPtr
    {
        ScriptingMethodPtr method = methodRegistry->GetMethod(assembly, nameSpace, className, methodName, 0);
        if (method == nullptr && kind == REQUIRED_METHOD)
        {
            std::string message = FormatString("Unable to find method %s in [%s]%s.%s", methodName, assembly,
                                               nameSpace, className);
            LogMessage(message.c_str(), 0, "", 0, 1);
        }
        return method;
    };

#define VELTO_FILL_COMMON_CLASS(name, kind, assembly, nameSpace, className)                                  \
    handles.name = findClass(kind, assembly, nameSpace, className);
#define VELTO_FILL_COMMON_METHOD(name, kind, assembly, nameSpace, className, methodName)                     \
    handles.name = findMethod(kind, assembly, nameSpace, className, methodName);
    VELTO_COMMON_SCRIPTING_HANDLES(VELTO_FILL_COMMON_CLASS, VELTO_FILL_COMMON_METHOD)
#undef VELTO_FILL_COMMON_CLASS
#undef VELTO_FILL_COMMON_METHOD
}
