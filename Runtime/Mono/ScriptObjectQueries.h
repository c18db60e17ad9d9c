#pragma once
// What the object model asks about script behaviours (names in messages, the removal check, the
// destroy-in-progress flag, execution order), answered by the scripting host. Installed into the
// object model's ScriptObjectQueries.

void InstallScriptObjectQueries();
