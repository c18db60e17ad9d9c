#pragma once
// Registers the screen-space GUI classes, puts the GUI layer on the camera hooks and the
// text-mesh cache on the font flush; the canvas UI classes come with them.
void RegisterGUIClasses();
