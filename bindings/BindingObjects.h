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

class AsyncOperation;

// The script class of a System.Type object; null for null or without a scripting manager.
MonoClass* ClassOfSystemType(MonoObject* systemType);

// A request object of the class (made without its constructor) holding the operation's creation
// reference in AsyncOperation's native pointer field, or null (and the operation released) when
// the class is missing.
MonoObject* WrapOperation(MonoClass* klass, AsyncOperation* operation);
