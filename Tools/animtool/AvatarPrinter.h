#pragma once
// Text forms of the humanoid model and of an avatar, for the tool and the tests that run it.
#include <cstdio>

class Avatar;

// The 54 bones (parent, required, muscles per axis) and the 92 muscles (bone, default limits).
void PrintHumanTraits(FILE* out);
// Validity, human or not, human scale, feet heights, node counts and the axes of each mapped bone.
void PrintAvatar(const Avatar& avatar, FILE* out);
// The collider volume of each body bone that has one.
void PrintAvatarColliders(const Avatar& avatar, FILE* out);
