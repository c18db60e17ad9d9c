/*
 * Keeps two process-wide maps that translate key codes to names and names back to codes.
 * CreateKeyNameTables allocates both and has them filled: fixed names come from an array, numbered
 * families such as function keys and joystick buttons are generated, and the reverse map is then
 * derived from the finished forward map. Lookups also work before creation and after destruction,
 * when they give code 0 or the empty string.
 */
#include "Runtime/input/KeyCodes.h"

#include <cstdio>
#include <map>

namespace
{
typedef std::map<int, core::string> KeyToName;
typedef std::map<core::string, int> NameToKey; // byte-wise order: case-sensitive

KeyToName* s_KeyToName = nullptr;
NameToKey* s_NameToKey = nullptr;
// Set once the maps are filled, so a repeated CreateKeyNameTables does not build them again.
bool s_TablesBuilt = false;

struct NamedKey
{
    int code;
    const char* name;
};

// The named keys from 8 to 329 in ascending order; 274 is entered twice, as the table always had.
const NamedKey kNamedKeys[] = {
    {8, "backspace"},
    {9, "tab"},
    {12, "clear"},
    {13, "return"},
    {19, "pause"},
    {27, "escape"},
    {32, "space"},
    {33, "!"},
    {34, "\""},
    {35, "#"},
    {36, "$"},
    {38, "&"},
    {39, "'"},
    {40, "("},
    {41, ")"},
    {42, "*"},
    {43, "+"},
    {44, ","},
    {45, "-"},
    {46, "."},
    {47, "/"},
    {48, "0"},
    {49, "1"},
    {50, "2"},
    {51, "3"},
    {52, "4"},
    {53, "5"},
    {54, "6"},
    {55, "7"},
    {56, "8"},
    {57, "9"},
    {58, ":"},
    {59, ";"},
    {60, "<"},
    {61, "="},
    {62, ">"},
    {63, "?"},
    {64, "@"},
    {91, "["},
    {92, "\\"},
    {93, "]"},
    {94, "^"},
    {95, "_"},
    {96, "`"},
    {127, "delete"},
    {266, "[.]"},
    {267, "[/]"},
    {268, "[*]"},
    {269, "[-]"},
    {270, "[+]"},
    {271, "enter"},
    {272, "equals"},
    {273, "up"},
    {274, "down"},
    {274, "down"},
    {275, "right"},
    {276, "left"},
    {277, "insert"},
    {278, "home"},
    {279, "end"},
    {280, "page up"},
    {281, "page down"},
    {300, "numlock"},
    {301, "caps lock"},
    {302, "scroll lock"},
    {303, "right shift"},
    {304, "left shift"},
    {305, "right ctrl"},
    {306, "left ctrl"},
    {307, "right alt"},
    {308, "left alt"},
    {309, "right cmd"},
    {310, "left cmd"},
    {311, "left super"},
    {312, "right super"},
    {313, "alt gr"},
    {314, "compose"},
    {315, "help"},
    {316, "print screen"},
    {317, "sys req"},
    {318, "break"},
    {319, "menu"},
    {320, "power"},
    {321, "euro"},
    {322, "undo"},
};

// The function-local static gives KeyCodeToName a reference to return that does not depend on the
// maps existing.
const core::string& EmptyName()
{
    static const core::string s_Empty;
    return s_Empty;
}

// Dereferences both map pointers, so they must be allocated first. A code entered twice just
// overwrites its own entry.
void BuildKeyNameTables()
{
    if (s_TablesBuilt)
        return;
    s_TablesBuilt = true;
    KeyToName& keys = *s_KeyToName;
    char name[48];
    for (const NamedKey& key : kNamedKeys)
        keys[key.code] = key.name;
    for (int letter = 'a'; letter <= 'z'; ++letter)
        keys[letter] = core::string(1, char(letter));
    // Codes 160 to 255 become "world 0" to "world 95".
    for (int n = 0; n <= 95; ++n)
    {
        snprintf(name, sizeof(name), "world %d", n);
        keys[160 + n] = name;
    }
    for (int digit = 0; digit <= 9; ++digit)
    {
        snprintf(name, sizeof(name), "[%d]", digit);
        keys[256 + digit] = name;
    }
    // f1 is 282, directly after page down at 281, and f15 is 296.
    for (int f = 1; f <= 15; ++f)
    {
        snprintf(name, sizeof(name), "f%d", f);
        keys[281 + f] = name;
    }
    for (int button = 0; button <= 6; ++button)
    {
        snprintf(name, sizeof(name), "mouse %d", button);
        keys[kKeyCodeMouse0 + button] = name;
    }
    // Joystick 0 means any joystick, so its names carry no joystick number. Joystick 3 button 4 is
    // 330 + 20 * 3 + 4 = 394, and joystick 11 button 19 is 569, the last code below kKeyCodeCount.
    for (int joystick = 0; joystick <= kMaxJoystickNumber; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        {
            if (joystick == 0)
                snprintf(name, sizeof(name), "joystick button %d", button);
            else
                snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
            keys[kKeyCodeJoystickButton0 + kJoystickButtonsPerJoystick * joystick + button] = name;
        }
    }
    // Ascending code order: should two codes share a name, the higher one wins.
    s_NameToKey->clear();
    for (const KeyToName::value_type& entry : keys)
        (*s_NameToKey)[entry.second] = entry.first;
}
} // namespace

int KeyCodeFromName(const char* name)
{
    if (s_NameToKey == nullptr || name == nullptr)
        return kKeyCodeNone;
    NameToKey::const_iterator found = s_NameToKey->find(core::string(name));
    return found != s_NameToKey->end() ? found->second : kKeyCodeNone;
}

int KeyCodeFromName(const core::string& name)
{
    if (s_NameToKey == nullptr)
        return kKeyCodeNone;
    NameToKey::const_iterator found = s_NameToKey->find(name);
    return found != s_NameToKey->end() ? found->second : kKeyCodeNone;
}

// A found name is a reference into the map, so a caller that needs it past DestroyKeyNameTables
// must copy it.
const core::string& KeyCodeToName(int code)
{
    if (s_KeyToName == nullptr)
        return EmptyName();
    KeyToName::const_iterator found = s_KeyToName->find(code);
    return found != s_KeyToName->end() ? found->second : EmptyName();
}

// Allocates just the maps that are missing, then fills them; the fill needs both. Calling it again
// before a destroy changes nothing.
void CreateKeyNameTables()
{
    if (s_KeyToName == nullptr)
        s_KeyToName = new KeyToName();
    if (s_NameToKey == nullptr)
        s_NameToKey = new NameToKey();
    BuildKeyNameTables();
}

void DestroyKeyNameTables()
{
    // Deleting null does nothing, so this may run before creation or twice in a row.
    delete s_KeyToName;
    delete s_NameToKey;
    s_KeyToName = nullptr;
    s_NameToKey = nullptr;
    // New maps after a clean-up are filled again rather than left empty.
    s_TablesBuilt = false;
}

bool KeyNameTablesExist()
{
    // One pointer answers for both maps, as they are created and destroyed together.
    return s_NameToKey != nullptr;
}
