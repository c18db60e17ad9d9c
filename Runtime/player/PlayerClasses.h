#pragma once
// The player library's classes keep their rows in the object model's class table; this attaches
// them. Start-up (and tests) call it once, before the class callbacks are registered.
void RegisterPlayerClasses();
