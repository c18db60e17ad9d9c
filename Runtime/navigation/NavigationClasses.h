#pragma once
// Attaches the navigation classes to the class table (before the class callbacks run).
void RegisterNavigationClasses();

// The player loop's navigation step: the manager's update with the frame's delta time.
void NavigationFrameUpdate(float deltaTime);
