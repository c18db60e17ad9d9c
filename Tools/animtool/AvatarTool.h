#pragma once
// Avatars from text: a transform hierarchy ("NAME PARENT x y z [qx qy qz qw [sx sy sz]]", parent
// "-" for the root, parents first) and a human description ("bone <human bone>: <transform>",
// "skeleton scene" to take the reference pose from the hierarchy, and the seven limb parameters
// armTwist, foreArmTwist, upperLegTwist, legTwist, armStretch, legStretch, feetSpacing).
#include <string>

#include "Runtime/animator/assets/AvatarBuilder.h"

// False with "<path>: line N: ..." in error.
bool ParseHierarchy(const std::string& text, const std::string& path, tarvel::Hierarchy& hierarchy,
                    std::string& error);
bool ParseHumanDescription(const std::string& text, const std::string& path,
                           const tarvel::Hierarchy& hierarchy, tarvel::HumanDescription& description,
                           std::string& error);
