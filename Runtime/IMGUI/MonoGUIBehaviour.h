#pragma once
// Script behaviours with OnGUI as GUI manager participants, and the start-up of the immediate-mode
// GUI in the player: the manager, the scripting host's hooks and the player loop's GUI slots.

class GUIBehaviour;
class MonoBehaviour;

// Installs the hooks on MonoBehaviour and the GUI manager and puts the GUI on the player loop.
void RegisterIMGUI();
// Removes what RegisterIMGUI installed and destroys the manager and the GUI state.
void CleanupIMGUI();
// The behaviour's participant, made when it has none yet (the behaviour owns it either way).
GUIBehaviour* GetOrMakeGUIParticipant(MonoBehaviour& behaviour);
