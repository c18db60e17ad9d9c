#pragma once
// The reverb preset table shared by the reverb filter and the reverb zones: the kit's published
// presets, rows 0 (off) to 26 (psychotic); any other index means the user's own values.
#include "Host/audiokit/AudioKit.h"

enum
{
    kReverbPresetCount = 27,
    kReverbPresetUser = 27,
};

// The row of a preset index, or null for the user index and anything out of range.
const audiokit::ReverbProperties* GetReverbPreset(int index);
