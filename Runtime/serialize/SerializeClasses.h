#pragma once
// Attaches the serialization library's classes to their rows of the class table. Start-up calls
// it before the class registration, as it does for the player's classes.
void RegisterSerializeClasses();
