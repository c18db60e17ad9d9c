#pragma once
// Gives grab passes the current camera's target through the render-texture pool.
void InstallGrabPassHooks();
