#pragma once
// A rendering host with a stopped clock whose quality values the test sets.

#include "Runtime/camera/RenderingHost.h"

namespace rendertest
{
inline RenderQualityValues& TestQualityValues()
{
    static RenderQualityValues s_Values;
    return s_Values;
}

inline const RenderingHost& StoppedClockQualityHost()
{
    static const RenderingHost s_Host = {[] { return 0.0; }, [] { return 0.0F; }, [] { return 0.0F; },
                                         [](RenderQualityValues& out) { out = TestQualityValues(); }};
    return s_Host;
}
} // namespace rendertest
