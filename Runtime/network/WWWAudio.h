#pragma once
// Audio clips from web requests. The clip reads its bytes from a download record that it keeps;
// the request's bytes reach that record at once when the request is finished, else at each web
// step until it is (the request is retained meanwhile).
class AudioClip;
class WWW;

// A clip of the audio type (0: from the URL's extension), streamed while it arrives or decoded
// once complete. Null, with the reason logged, when no clip can be made.
AudioClip* CreateAudioClipFromWWW(WWW& request, bool is3D, bool stream, int audioType);
// A clip from a complete Ogg Vorbis download, named after the URL's last path component. Null
// while no data is available or when the bytes do not decode.
AudioClip* CreateAudioClipOGGFromWWW(WWW& request);

// The web step: feeds the downloads still arriving; drops those whose requests finished.
void UpdateWWWAudioDownloads();
// How many downloads are still fed (tests).
int GetFedWWWAudioDownloadCount();
