#pragma once
// The player library's classes, and those of the libraries below it that attach theirs, keep
// their rows in the object model's class table; this attaches them. Start-up (and tests) call it
// once, before the class callbacks are registered.
void RegisterPlayerClasses();
