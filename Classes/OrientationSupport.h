#pragma once
// Orientation helpers the shell shares: the system's interface orientation as the engine's
// orientation and mask bit, rotation transforms per orientation, and re-orienting a view.
#include "Host/app/Views.h"

// Interface orientations 1 to 4 give engine orientations 1 to 4; anything else 1.
int EngineOrientationOf(int interfaceOrientation);
// The same, with the mask bit 1, 2, 4 or 8 (anything else 1) when mask is given.
int EngineOrientationAndMaskOf(int interfaceOrientation, int* mask);

// 2: a turn by pi; 3: pi/2; 4: -pi/2; anything else the identity.
AffineTransform RotationForOrientation(int orientation);
// The inverse of the first orientation's rotation, followed by the second's.
AffineTransform RotationBetweenOrientations(int from, int to);
// Gives the view the transform of orientation o (relative to the controller's interface from
// iOS 8.0 on) and the bounds the change turns its old bounds into.
void RotateViewTo(const ViewController* controller, View* view, int orientation);
