#pragma once
// The platform code scripts read from Application.platform: 8 (the iPhone player) unless a test
// sets another, so that code written for other platforms can run on this host.
void SetReportedPlatform(int platform);
