// The serialize test binary attaches the library's classes before any test registers the class
// table, as start-up does before its class registration.
#include "Runtime/serialize/SerializeClasses.h"

namespace
{
const bool s_SerializeClassesAttached = (RegisterSerializeClasses(), true);
} // namespace
