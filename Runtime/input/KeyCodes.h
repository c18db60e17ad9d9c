#pragma once
// Key codes 0 to 569 and their names. 0 is no key; named keys are 8 to 322, mouse button n is
// 323 + n, button B of any joystick 330 + B and button B of joystick N 330 + 20 * N + B. The two
// process-wide maps between codes and names live from the input manager class's start-up to its
// clean-up. Lookups are exact and case-sensitive. Main thread.
#include "Runtime/core/strings/String.h"

enum
{
    kKeyCodeNone = 0,
    kKeyCodeCount = 570,
    kKeyCodeMouse0 = 323,
    kKeyCodeJoystickButton0 = 330,
    kJoystickButtonsPerJoystick = 20,
    kMaxJoystickNumber = 11,
};

// 0 for a name the table does not know (also the empty name, and before the tables exist).
int KeyCodeFromName(const char* name);
int KeyCodeFromName(const core::string& name);
// The empty string for a code without a name (also 0).
const core::string& KeyCodeToName(int code);

// Creates the two empty maps and fills them (the fill runs once until the maps are destroyed).
void CreateKeyNameTables();
void DestroyKeyNameTables();
bool KeyNameTablesExist();
