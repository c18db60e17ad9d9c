#pragma once
// Attaches the text library's classes (Font, TextMesh) to their rows of the class table; run once
// at start-up before the class list registers.
void RegisterTextClasses();
