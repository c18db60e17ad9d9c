#pragma once
// The audio module: registers the subsystem's classes and the IAudio implementation. The player
// hands it the registry setter, since the module registry lives above this layer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/IAudio.h"

class AudioClip;
struct AudioDownload;

struct AudioHost
{
    // Registers (or, with null, clears) the process's IAudio.
    void (*setInterface)(IAudio* audio);
    IAudio* (*getInterface)();
    // What the audio layer asks of the layers above it (time step, bodies, permissions).
    AudioEngineHooks engine;
};

// Attaches the built audio classes to the class table and registers the module's IAudio, unless
// an audio interface is registered already (a test's recording one).
void RegisterAudioModule(const AudioHost& host);
// The module object (never destroyed).
IAudio& GetAudioModule();

// The video texture registry's walks (per frame, on level loads, at quit). The player installs
// them; null or an unset entry walks nothing.
struct VideoTextureWalks
{
    void (*update)();
    void (*pause)();
    void (*stop)();
};
void SetVideoTextureWalks(const VideoTextureWalks* walks);

// The module's clip from a web download: a new clip, reset, made 2D or 3D, then initialised from
// the download. A clip that fails is deleted and none returned.
AudioClip* CreateClipFromDownload(AudioDownload& download, bool is3D, bool realtime, int type);
// The same, for a download the clip then keeps alive.
AudioClip* CreateClipFromDownload(const std::shared_ptr<AudioDownload>& download, bool is3D, bool realtime,
                                  int type);
// A clip from a whole Ogg Vorbis file in memory, named `name` (decoded as a stream, 2D). Null, with
// the clip deleted, when the bytes do not decode.
AudioClip* CreateClipFromOggBytes(const uint8_t* bytes, size_t count, const char* name);
