#include "Runtime/core/log/ConsoleLogPath.h"

core::string GetConsoleLogPath()
{
    // Function-local so that a caller during static initialisation finds it built.
    static const core::string s_ConsoleLogPath;
    return s_ConsoleLogPath;
}
