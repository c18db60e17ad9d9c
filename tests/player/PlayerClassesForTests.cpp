// The player test binary attaches the player's classes before any test registers the class
// table, as start-up does before its class registration.
#include "Runtime/player/PlayerClasses.h"

namespace
{
const bool s_PlayerClassesAttached = (RegisterPlayerClasses(), true);
} // namespace
