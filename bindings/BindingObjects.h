#pragma once
// The engine object behind a script handle, for the internal-call bodies: a null or destroyed
// handle, or one of another class, raises NullReferenceException (the raise never returns).
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

inline Object* ToNativeOrThrow(MonoObject* self)
{
    Object* object = ScriptingObjectToObject(self);
    if (object == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    return object;
}

template <class T> T* ToNativeOrThrow(MonoObject* self)
{
    T* object = ScriptingObjectToObjectOf<T>(self);
    if (object == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    return object;
}

// Internal-call bodies of a property: Class_get_Name and Class_set_Name for a value passed as
// itself, Class_INTERNAL_get_Name and Class_INTERNAL_set_Name for one passed by address.
#define VELTO_BIND_SCALAR(Class, Name, Type, Getter, Setter)                                                 \
    Type Class##_get_##Name(MonoObject* self)                                                                \
    {                                                                                                        \
        return ToNativeOrThrow<Class>(self)->Getter();                                                       \
    }                                                                                                        \
    void Class##_set_##Name(MonoObject* self, Type value)                                                    \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Setter(value);                                                         \
    }

#define VELTO_BIND_BOOL(Class, Name, Getter, Setter)                                                         \
    MonoBoolean Class##_get_##Name(MonoObject* self)                                                         \
    {                                                                                                        \
        return ToNativeOrThrow<Class>(self)->Getter() ? 1 : 0;                                               \
    }                                                                                                        \
    void Class##_set_##Name(MonoObject* self, MonoBoolean value)                                             \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Setter(value != 0);                                                    \
    }

#define VELTO_BIND_VALUE(Class, Name, Type, Getter, Setter)                                                  \
    void Class##_INTERNAL_get_##Name(MonoObject* self, Type* value)                                          \
    {                                                                                                        \
        *value = ToNativeOrThrow<Class>(self)->Getter();                                                     \
    }                                                                                                        \
    void Class##_INTERNAL_set_##Name(MonoObject* self, const Type* value)                                    \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Setter(*value);                                                        \
    }

class AsyncOperation;

// The script class of a System.Type object; null for null or without a scripting manager.
MonoClass* ClassOfSystemType(MonoObject* systemType);

// A request object of the class (made without its constructor) holding the operation's creation
// reference in AsyncOperation's native pointer field, or null (and the operation released) when
// the class is missing.
MonoObject* WrapOperation(MonoClass* klass, AsyncOperation* operation);
