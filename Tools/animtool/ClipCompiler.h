#pragma once
// Compiles text descriptions of animator clips into AnimationClips with their compiled curves:
// animated curves go into the keyframe stream as straight segments between keys, curves whose
// keys all hold one value go into the constant part.
//
// One statement per line; '#' starts a comment; a word with spaces is written in double quotes.
//   clip NAME [start S] [stop T] [loop] [loopblend] [mirror]   following curves belong to it
//   position PATH (at T X Y Z)...                 local position of the transform at PATH
//   rotation PATH (at T X Y Z)...                 local rotation in degrees: about z, then x, then y
//   scale PATH (at T X Y Z)...
//   float PATH CLASS ATTRIBUTE (at T V)...        CLASS: a class name (Animator, ...) or its id
//   muscle NAME (at T V)...                       a humanoid curve (a muscle, RootT.x, MotionQ.w, ...)
// PATH "" is the animated object itself. A clip's stop time is its last key unless given.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AnimationClip;

struct CompiledClips
{
    std::vector<AnimationClip*> clips;
    std::map<uint32_t, std::string> paths;      // path hash -> path
    std::map<uint32_t, std::string> attributes; // float attribute hash -> name
};

// False with a message naming the line on a description it cannot compile; clips made before
// the fault are kept in `out` for the caller to destroy.
bool CompileClips(const std::string& text, CompiledClips& out, std::string& error);
