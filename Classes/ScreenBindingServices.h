#pragma once
// Answers the script screen calls from the shell's screen manager.
void InstallScreenBindingServices();
