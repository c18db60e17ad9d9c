// ENet's clock in the network tests: the library's own, or the one a test holds (see
// net_test::EnetClock). Defined in the test binary, these take the place of the library's, which
// calls them through its symbol table; the library's own are read when nothing is held.
#include <dlfcn.h>

#include <enet/enet.h>

#include "tests/network/PeerTestTiming.h"

extern "C" enet_uint32 enet_time_get(void)
{
    static enet_uint32 (*const library)() =
        reinterpret_cast<enet_uint32 (*)()>(dlsym(RTLD_NEXT, "enet_time_get"));
    if (net_test::EnetClock::s_Held)
        return net_test::EnetClock::s_At;
    return library() - net_test::EnetClock::s_Lag;
}

extern "C" void enet_time_set(enet_uint32 base)
{
    static void (*const library)(enet_uint32) =
        reinterpret_cast<void (*)(enet_uint32)>(dlsym(RTLD_NEXT, "enet_time_set"));
    net_test::EnetClock::s_Lag = 0;
    library(base);
}

// A wait on a socket: counted, so that a held clock tells a loop that waits on its sockets (and so
// spins on the clock) from a long pass of a test's pumps.
extern "C" int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32 timeout)
{
    static int (*const library)(ENetSocket, enet_uint32*, enet_uint32) =
        reinterpret_cast<int (*)(ENetSocket, enet_uint32*, enet_uint32)>(
            dlsym(RTLD_NEXT, "enet_socket_wait"));
    if (timeout > 0)
        ++net_test::EnetClock::s_Waits;
    return library(socket, condition, timeout);
}
