#pragma once
// Native side of scriptable objects: script behaviours (class 114) without a game object whose
// script kind is 1. Each entry point makes a new behaviour, binds it by script or by class, and
// wakes it (Reset, ResetFromContext, OnLoaded with mode 4, which runs "Awake" and "OnEnable").
// Failures are logged; nothing raises into script code.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/strings/String.h"

class Object;

// By System.Type: the type's class is bound as it is (a class of another kind ends up without an
// instance, with the binding's own messages). Null for a null type or one without a class.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);
// By the class name of a known script: null, with an error, when there is no such script, it is
// no ScriptableObject or its class did not compile.
ScriptingObjectPtr CreateScriptableObjectByName(const core::string& className);
// From the managed constructor: a managed object made with `new` gets a native behaviour that
// takes it as its instance (with a warning); one made by the engine already has an id.
void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr instance);

// The common tail. With a script the behaviour is bound to it, else to the class; the instance,
// when given, becomes the behaviour's managed object. Returns the behaviour's managed instance,
// null when binding failed (the behaviour itself stays alive).
ScriptingObjectPtr CreateAndAwakeScriptBehaviour(Object* script, ScriptingClassPtr klass,
                                                 ScriptingObjectPtr existingInstance);
