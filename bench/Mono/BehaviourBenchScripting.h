#pragma once
// The scripting runtime of the behaviour benchmarks, started as the player starts it.

typedef struct _MonoMethod MonoMethod;
typedef struct _MonoObject MonoObject;
class MonoBehaviour;
class MonoManager;
class MonoScript;

// The engine's classes registered, the runtime started and a MonoManager that loaded the
// benchmark Data folder's Managed/ (the engine module and BehaviourBench.dll). A benchmark of
// this binary that ran earlier may have loaded one already: that one is returned, since a second
// manager would drop its class tables. Null when any step fails.
MonoManager* LoadBehaviourBenchMonoManager();

// An active game object `name` with a Transform and one behaviour of `script`, woken up.
MonoBehaviour* NewScriptedGameObject(const char* name, MonoScript* script);

// A method of NAMESPACE.CLASS in the benchmark assembly at dllPath, opened once beside the engine
// module of LoadBehaviourBenchMonoManager. Null when any step fails.
MonoMethod* FindBenchMethod(const char* dllPath, const char* nameSpace, const char* className,
                            const char* name, int parameterCount);

// Runs a static method with the arguments; false when it raised. `result`, when given, receives
// what it returned (null when it raised).
bool InvokeBenchMethod(MonoMethod* method, void** arguments, MonoObject** result = nullptr);

// Runs a static method that returns a float sum; true when it did not raise and the sum is above
// zero (a ray loop that hit something).
bool InvokeForPositiveSum(MonoMethod* method, void** arguments);

// A static method of ScriptApiBench.CLASS in the script API benchmark assembly: what it returned,
// or null when it is missing or raised.
MonoObject* CallScriptApiLoop(const char* className, const char* name, void** arguments, int parameterCount);
