// Bodies of VeltoEngine.QualitySettings: the quality-settings manager's levels and the current
// level's values, and the graphics device's queued-frame limit. Without a manager the getters
// answer the values of a new level and the setters do nothing.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Level values are read through CurrentLevel, which answers either the manager's current level or
// one shared level with default values, so the getters need no branch of their own. Every call
// that changes the level ends in SelectLevel, where a missing manager or an empty level list stops
// it. Two templates turn a field or setter of the level into a plain function, and the bodies
// written by hand are those that convert a value or talk to another object, such as the graphics
// device or the player settings.
const QualitySetting& CurrentLevel()
{
    // Static, because the function returns a reference: a local level would be gone before the
    // caller read its field.
    static const QualitySetting kNewLevel;
    QualitySettings* settings = GetQualitySettingsOrNull();
    return settings != nullptr ? settings->GetCurrent() : kNewLevel;
}

// With no level configured there is nothing to select: clamping into an empty list would give -1.
void SelectLevel(int index, bool applyExpensiveChanges)
{
    QualitySettings* settings = GetQualitySettingsOrNull();
    if (settings == nullptr || settings->GetLevelCount() == 0)
        return;
    settings->SelectLevel(index, applyExpensiveChanges);
}

// Without a manager the list stays empty and the script gets an array of length 0, not null.
MonoArray* QualitySettings_get_names()
{
    std::vector<core::string> names;
    if (QualitySettings* settings = GetQualitySettingsOrNull())
        names = settings->GetLevelNames();
    MonoArray* array = NewScriptingArray(mono_get_string_class(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayStringElement(array, int(i), ScriptingStringNewFromEngineString(names[i]));
    return array;
}

int QualitySettings_GetQualityLevel()
{
    QualitySettings* settings = GetQualitySettingsOrNull();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings_SetQualityLevel(int index, MonoBoolean applyExpensiveChanges)
{
    SelectLevel(index, applyExpensiveChanges != 0);
}

// The property has no flag to pass on, so expensive changes are always applied here.
void QualitySettings_set_currentLevel(int index)
{
    SelectLevel(index, true);
}

void QualitySettings_IncreaseLevel(MonoBoolean applyExpensiveChanges)
{
    // No bound is checked here: at index 2 of 3 levels this asks for level 3, and the manager has
    // to deal with it.
    SelectLevel(QualitySettings_GetQualityLevel() + 1, applyExpensiveChanges != 0);
}

void QualitySettings_DecreaseLevel(MonoBoolean applyExpensiveChanges)
{
    SelectLevel(QualitySettings_GetQualityLevel() - 1, applyExpensiveChanges != 0);
}

template <class> struct LevelField;
// Takes a pointer to a field apart: for a bool field of QualitySetting, Type is bool. The primary
// template has no body, so other arguments fail to compile.
template <class T> struct LevelField<T QualitySetting::*>
{
    typedef T Type;
};
template <class> struct LevelSetter;
template <class T> struct LevelSetter<void (QualitySettings::*)(T)>
{
    typedef T Argument;
};

// Each field given as template argument yields its own function without parameters, whose result
// type follows the field.
template <auto Field> typename LevelField<decltype(Field)>::Type GetLevelValue()
{
    return CurrentLevel().*Field;
}

// The parameter type is taken from the setter itself, so the two cannot drift apart when a
// setter's signature changes.
template <auto Setter> void SetLevelValue(typename LevelSetter<decltype(Setter)>::Argument value)
{
    if (QualitySettings* settings = GetQualitySettingsOrNull())
        (settings->*Setter)(value);
}

// Written by hand because the script side uses MonoBoolean, which is not the field's own type.
MonoBoolean QualitySettings_get_softVegetation()
{
    return CurrentLevel().softVegetation ? 1 : 0;
}

void QualitySettings_set_softVegetation(MonoBoolean value)
{
    if (QualitySettings* settings = GetQualitySettingsOrNull())
        settings->SetSoftVegetation(value != 0);
}

int QualitySettings_get_maxQueuedFrames()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    return device != nullptr ? device->GetMaxQueuedFrames() : -1;
}

void QualitySettings_set_maxQueuedFrames(int frames)
{
    // Limits the request to -1 through 10: -5 becomes -1, 25 becomes 10 and 3 stays 3. The getter
    // also answers -1 when there is no device.
    const int clamped = frames < -1 ? -1 : (frames > 10 ? 10 : frames);
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->SetMaxQueuedFrames(clamped);
}

int QualitySettings_get_desiredColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsOrNull();
    // The stored setting, whereas activeColorSpace asks for the one that holds for the device.
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

int QualitySettings_get_activeColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr ? settings->GetColorSpaceForDevice() : 0;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(QualitySettings)
