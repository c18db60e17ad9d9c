#pragma once
// Attaches the camera library's classes (Camera, GraphicsSettings, SceneSettings, OcclusionPortal,
// OcclusionArea) to their rows of the class table; run once at start-up before the class list
// registers.
void RegisterCameraClasses();
