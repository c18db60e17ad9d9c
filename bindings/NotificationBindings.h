#pragma once
// The converters between script collections and property-list values, for tests and tools.
// False on a key or value that cannot cross ("Invalid key/value type." in the bodies).
#include "Host/services/PropertyListValue.h"

typedef struct _MonoObject MonoObject;

bool ConvertScriptDictionary(MonoObject* dictionary, PropertyListValue& value);
