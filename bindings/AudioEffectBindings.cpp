// Bodies of VeltoEngine.AudioReverbZone and the six audio filter components: each get reads the
// component's field, each set goes through the component's setter, which clamps (the zone) and
// hands the values to the kit. A null or destroyed component raises NullReferenceException.
#include <mono/metadata/object.h>

#include "Runtime/audio/AudioFilter.h"
#include "Runtime/audio/AudioReverbZone.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Stamps out the script-facing accessors of the reverb zone and the audio filters from a single
// macro. Control takes the same short path in the generated functions: self is resolved to its
// native component, then one Get or Set method is called on it. No pointer is kept between calls,
// so a component destroyed in the meantime is noticed at the next access. Chorus feedback is the
// one property written by hand, because it has no native accessor to forward to. The macro ends
// with the bodies, and the group lines at the bottom then name the classes they belong to.
#define VELTO_AUDIO_PROPERTY(Class, type, name, Name)                                                        \
    type Class##_get_##name(MonoObject* self)                                                                \
    {                                                                                                        \
        return ToNativeOrThrow<Class>(self)->Get##Name();                                                    \
    }                                                                                                        \
    void Class##_set_##name(MonoObject* self, type value)                                                    \
    {                                                                                                        \
        ToNativeOrThrow<Class>(self)->Set##Name(value);                                                      \
    }

// Each line expands to two complete function definitions, so it takes no semicolon. The third
// argument is pasted into the function name and the fourth into the native method:
// (AudioReverbZone, int, room, Room) gives AudioReverbZone_get_room calling GetRoom and
// AudioReverbZone_set_room calling SetRoom. The two spellings are independent, as with
// lowpassResonaceQ and LowpassResonanceQ below, so changing one does not change the other.
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, minDistance, MinDistance)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, maxDistance, MaxDistance)
VELTO_AUDIO_PROPERTY(AudioReverbZone, int, reverbPreset, ReverbPreset)
VELTO_AUDIO_PROPERTY(AudioReverbZone, int, room, Room)
VELTO_AUDIO_PROPERTY(AudioReverbZone, int, roomHF, RoomHF)
VELTO_AUDIO_PROPERTY(AudioReverbZone, int, roomLF, RoomLF)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, decayTime, DecayTime)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, decayHFRatio, DecayHFRatio)
VELTO_AUDIO_PROPERTY(AudioReverbZone, int, reflections, Reflections)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, reflectionsDelay, ReflectionsDelay)
VELTO_AUDIO_PROPERTY(AudioReverbZone, int, reverb, Reverb)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, reverbDelay, ReverbDelay)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, HFReference, HFReference)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, LFReference, LFReference)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, roomRolloffFactor, RoomRolloffFactor)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, diffusion, Diffusion)
VELTO_AUDIO_PROPERTY(AudioReverbZone, float, density, Density)
VELTO_AUDIO_PROPERTY(AudioLowPassFilter, float, cutoffFrequency, CutoffFrequency)
VELTO_AUDIO_PROPERTY(AudioLowPassFilter, float, lowpassResonaceQ, LowpassResonanceQ)
VELTO_AUDIO_PROPERTY(AudioHighPassFilter, float, cutoffFrequency, CutoffFrequency)
VELTO_AUDIO_PROPERTY(AudioHighPassFilter, float, highpassResonaceQ, HighpassResonanceQ)
VELTO_AUDIO_PROPERTY(AudioDistortionFilter, float, distortionLevel, DistortionLevel)
VELTO_AUDIO_PROPERTY(AudioEchoFilter, float, delay, Delay)
VELTO_AUDIO_PROPERTY(AudioEchoFilter, float, decayRatio, DecayRatio)
VELTO_AUDIO_PROPERTY(AudioEchoFilter, float, dryMix, DryMix)
VELTO_AUDIO_PROPERTY(AudioEchoFilter, float, wetMix, WetMix)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, dryMix, DryMix)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, wetMix1, WetMix1)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, wetMix2, WetMix2)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, wetMix3, WetMix3)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, delay, Delay)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, rate, Rate)
VELTO_AUDIO_PROPERTY(AudioChorusFilter, float, depth, Depth)
// Chorus feedback has no field: self is not resolved, reads give 0.
float AudioChorusFilter_get_feedback(MonoObject*)
{
    // Because self is ignored, a null or destroyed component also reads 0 here, where the
    // generated getters would raise.
    return 0.0F;
}
// The value is dropped: setting 0.5 and reading back gives 0. The macro cannot produce this pair,
// since it would need GetFeedback and SetFeedback on the component.
void AudioChorusFilter_set_feedback(MonoObject*, float) {}
// The type argument is both the return type and the parameter type, and it differs between classes
// for the same property name: room is an int on the zone and a float here. A wrong type would
// still compile, and the implicit conversion would cut off fractions.
VELTO_AUDIO_PROPERTY(AudioReverbFilter, int, reverbPreset, ReverbPreset)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, dryLevel, DryLevel)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, room, Room)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, roomHF, RoomHF)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, roomRolloff, RoomRolloff)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, decayTime, DecayTime)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, decayHFRatio, DecayHFRatio)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, reflectionsLevel, ReflectionsLevel)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, reflectionsDelay, ReflectionsDelay)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, reverbLevel, ReverbLevel)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, reverbDelay, ReverbDelay)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, diffusion, Diffusion)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, density, Density)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, hfReference, HFReference)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, roomLF, RoomLF)
VELTO_AUDIO_PROPERTY(AudioReverbFilter, float, lFReference, LFReference)
#undef VELTO_AUDIO_PROPERTY
} // namespace

// The bodies above sit in an unnamed namespace and can be named only from this source file, so
// their groups have to be defined here, after them. The argument is the class name that prefixes
// the functions.
VELTO_DEFINE_ICALL_GROUP(AudioReverbZone)
VELTO_DEFINE_ICALL_GROUP(AudioLowPassFilter)
VELTO_DEFINE_ICALL_GROUP(AudioHighPassFilter)
VELTO_DEFINE_ICALL_GROUP(AudioDistortionFilter)
VELTO_DEFINE_ICALL_GROUP(AudioEchoFilter)
VELTO_DEFINE_ICALL_GROUP(AudioChorusFilter)
VELTO_DEFINE_ICALL_GROUP(AudioReverbFilter)
