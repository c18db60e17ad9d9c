#pragma once
// Calls from native code into managed methods: an invocation object that checks its target and
// arguments, invokes and logs; static calls by class and name; and the delayed calls by method
// name behind the script API's Invoke family.
#include <cstdint>

class Object;
struct ScriptingMethod;
typedef struct _MonoObject MonoObject;
typedef struct _MonoException MonoException;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;

// Up to ten arguments. Booleans, ints and floats live in the inline words and are passed by
// address; strings, objects and arrays are passed as themselves.
struct ScriptingArguments
{
    enum
    {
        kMaxArguments = 10
    };
    enum ArgumentKind
    {
        kArgumentBoolean = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentString = 3,
        kArgumentObject = 4,
        kArgumentArray = 6,
    };

    union Word
    {
        int32_t intValue;
        float floatValue;
    };

    Word values[kMaxArguments];
    void* arguments[kMaxArguments];
    int kinds[kMaxArguments];
    int count;

    ScriptingArguments();

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    // An empty managed string when the text cannot be converted.
    void AddString(const char* text);
    void AddObject(MonoObject* object);
    void AddArray(MonoArray* array);

    // The pointer array the runtime's invoke expects.
    void** InArgs();
    // Drops arguments beyond the method's parameter count.
    void AdjustArgumentCount(const ScriptingMethod* method);
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethod* method);
    virtual ~ScriptingInvocationNoArgs() = default;

    // Clears the exception out, calls, keeps and (by default) logs a raised exception; null then.
    virtual MonoObject* Invoke(MonoException** exception);
    virtual bool Check();

    MonoObject* Invoke();
    // Check, then Invoke; null without a call when the check fails.
    MonoObject* InvokeChecked();
    // False when an exception was raised.
    bool InvokeBool(MonoException** exception);

    ScriptingMethod* method;
    MonoObject* object;
    int logContext;
    bool logException;
    MonoException* exception;

protected:
    MonoObject* InvokeWithArguments(void** arguments, MonoException** exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethod* method);
    // The method through the method registry, flags 0.
    ScriptingInvocation(MonoClass* klass, const char* methodName);

    MonoObject* Invoke(MonoException** exception) override;
    using ScriptingInvocationNoArgs::Invoke;
    // Parameter count and object argument classes must match the method.
    bool Check() override;
    void AdjustArgumentCount();

    ScriptingArguments arguments;
};

// Static calls. The exception out may be null; a raised exception is logged either way.
MonoObject* CallStaticMethod(MonoClass* klass, const char* methodName, void** arguments,
                             MonoException** exception = nullptr);
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoException** exception = nullptr);
MonoObject* InvokeStaticRuntimeMethod(MonoMethod* method, void** arguments, MonoException** exception);

// Delayed calls by method name on a script behaviour (its managed instance is the behaviour's
// cached scripting object). InvokeDelayed raises the engine's exception for a bad repeat rate.
void InvokeDelayed(Object* behaviour, MonoString* methodName, float delay, float repeatRate);
void CancelInvoke(Object* behaviour, MonoString* methodName);
void CancelAllInvokes(Object* behaviour);
bool IsInvoking(Object* behaviour, MonoString* methodName);
bool IsInvokingAny(Object* behaviour);
