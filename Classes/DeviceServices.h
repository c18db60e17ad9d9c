#pragma once
// The shell's answers to the device bodies: the keyboard, location updates, the screen manager,
// the engine view and the pause entry; and the clock that fires scheduled local notifications.
// Installed with the shell's engine services.
void InstallDeviceBindingServices();
