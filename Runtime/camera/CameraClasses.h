#pragma once
// Attaches the camera library's classes (Camera, GraphicsSettings) to their rows of the class
// table; run once at start-up before the class list registers.
void RegisterCameraClasses();
