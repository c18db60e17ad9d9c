#pragma once
// The Game Center bodies' hooks into the player loop's end-of-frame step: the queued signals'
// script calls and the emulated service's completions. Installed with the internal calls.
void InstallGameCenterBindings();
// Forgets the local player's image, the achievement cache and the banner flag (tests).
void ResetGameCenterBindingState();
bool GameCenterShowsCompletionBanner();
