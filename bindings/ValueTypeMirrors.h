#pragma once
// The managed records that bodies copy whole or read in place, checked against their native
// twins from the runtime's own layout: value sizes (mono_class_value_size) and field offsets, and
// pointer-sized handle fields. A mismatch means a body would read the wrong bytes.
#include <string>

// True when every mirror agrees; otherwise false with one line per mismatch in the report.
bool CheckValueTypeMirrors(std::string& report);
// The same, each mismatch logged as an error.
bool CheckValueTypeMirrorsLogged();
