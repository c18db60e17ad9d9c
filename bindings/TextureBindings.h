#pragma once
// What other bindings share with the texture bodies.

// Depth-buffer bits to a render texture's depth format: 0 or less none (0), up to 16 the 16-bit
// buffer (1), above that the 24-bit one with stencil (2).
int DepthFormatFromBits(int bits);

// Whether scripts may read pixels back from the screen (Texture2D.ReadPixels). Cleared for good by
// a downloaded texture without cross-domain permission.
bool IsScreenReadAllowed();
void SetScreenReadAllowed(bool allowed);
