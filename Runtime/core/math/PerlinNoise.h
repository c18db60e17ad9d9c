#pragma once

// Two-dimensional improved gradient noise in the plane z = 0, roughly in [-1, 1]; 0 at every
// integer lattice point, mirrored at both axes, period 256 in x and y.
float PerlinNoise2D(float x, float y);
