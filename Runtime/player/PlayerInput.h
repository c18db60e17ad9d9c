#pragma once
// The player loop's input steps over the input manager and the input event queue.
class IFrameInput;

// The implementation that PlayerInitEngineNoGraphics installs with SetFrameInput.
IFrameInput& GetPlayerFrameInput();
