/*
 * Gives the audio interface's virtual destructor its one, empty, out-of-line body.
 */
#include "Runtime/audio/IAudio.h"

IAudio::~IAudio() {}
