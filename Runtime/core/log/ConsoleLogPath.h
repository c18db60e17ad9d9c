#pragma once
#include "Runtime/core/strings/String.h"

// Where console text is also written; empty unless set, and nothing sets it.
core::string GetConsoleLogPath();
