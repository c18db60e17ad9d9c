#pragma once
// Attaches the camera library's classes (Camera, GraphicsSettings, SceneSettings, OcclusionPortal,
// OcclusionArea, LODGroup) to their rows of the class table; run once at start-up before the class list
// registers.
void RegisterCameraClasses();
