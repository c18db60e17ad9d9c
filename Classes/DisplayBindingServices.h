#pragma once
// The display list's answers to the script Display bodies (bindings/DisplayBindings.h): each
// handle is the screen of a display connection (DisplayManager.h).

// Installs them; without the scripting runtime there is nothing to install.
void InstallDisplayBindingServices();
