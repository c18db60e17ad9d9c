#pragma once
// Registers the screen-space GUI classes, puts the GUI layer on the camera hooks and the
// text-mesh cache on the font flush.
void RegisterGUIClasses();
