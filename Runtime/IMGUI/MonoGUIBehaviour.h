#pragma once
// Script behaviours with OnGUI as GUI manager participants, and the start-up of the immediate-mode
// GUI in the player: the manager, the scripting host's hooks and the player loop's GUI slots.

// Installs the hooks on MonoBehaviour and the GUI manager and puts the GUI on the player loop.
void RegisterIMGUI();
// Removes what RegisterIMGUI installed and destroys the manager and the GUI state.
void CleanupIMGUI();
