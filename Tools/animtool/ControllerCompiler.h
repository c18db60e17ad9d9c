#pragma once
// Compiles the text description of an animator controller into an AnimatorController: its
// constant built in the asset's allocator, the names behind the ids in m_TOS, one clip slot per
// blend-tree leaf. The device never compiles controllers; this tool does it at build time.
//
// One statement per line; '#' starts a comment; names are single words.
//   controller NAME
//   parameter NAME float|int|bool|trigger [DEFAULT]
//   machine NAME [motionsets N]               following states and transitions belong to it
//   state NAME [speed S] [cycleoffset C] [tag T] [loop] [mirror] [noikonfeet] MOTION
//     MOTION:  clip CLIP [duration D]                      one leaf
//              blend1d PARAM (child CLIP THRESHOLD)...      a line of leaves
//              blend2d PARAM PARAM (child CLIP X Y)...      directions around the origin
//              freeform2d PARAM PARAM (child CLIP X Y)...   freeform by direction and speed
//              cartesian2d PARAM PARAM (child CLIP X Y)...  freeform in the plane
//   default STATE
//   transition FROM|any TO [duration D] [offset O] [interruptible] [self] [when CONDITION]...
//     CONDITION: PARAM if|ifnot|greater V|less V|equals V|notequal V, or exittime T
//   layer NAME machine MACHINE [weight W] [additive] [motionset M] [noik] [synced] [mask PATH]...
//     the whole human body; with masks, only the transforms at those paths (and every float)
#include <string>

class AnimatorController;

// False with a message naming the line on a description it cannot compile.
bool CompileController(const std::string& text, AnimatorController& controller, std::string& error);
