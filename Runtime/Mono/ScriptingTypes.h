#pragma once
// Handles of the scripting runtime as the engine holds them. They are the runtime's own pointers;
// engine headers name them without including the runtime's headers.
typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoImage MonoImage;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoType MonoType;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoException MonoException;
typedef struct _MonoThread MonoThread;
typedef struct MonoVTable MonoVTable;

typedef MonoClass* ScriptingClassPtr;
typedef MonoObject* ScriptingObjectPtr;
typedef MonoMethod* ScriptingRuntimeMethodPtr;
typedef MonoDomain* ScriptingDomainPtr;
typedef MonoImage* ScriptingImagePtr;
typedef MonoString* ScriptingStringPtr;
typedef MonoArray* ScriptingArrayPtr;
typedef MonoType* ScriptingTypePtr;
typedef MonoClassField* ScriptingFieldPtr;
typedef MonoException* ScriptingExceptionPtr;
typedef MonoVTable* ScriptingVTablePtr;
// What the type provider hands out for a look-up; for this runtime the class pointer itself.
typedef MonoClass* ScriptingNativeTypePtr;

struct ScriptingMethod;
typedef ScriptingMethod* ScriptingMethodPtr;
