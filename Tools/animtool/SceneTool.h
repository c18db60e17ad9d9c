#pragma once
#include <string>
// animtool's commands that run an Animator on game objects headless: play a controller with its
// recorder, list an override controller's clips, and optimize and rebuild a character's hierarchy.
int PlayCommand(int argc, char** argv, std::string& why);
int OverrideCommand(int argc, char** argv, std::string& why);
int OptimizeCommand(int argc, char** argv, std::string& why);
