#pragma once
// animtool's commands that run an Animator on game objects headless: play a controller with its
// recorder, list an override controller's clips, and optimize and rebuild a character's hierarchy.
int PlayCommand(int argc, char** argv);
int OverrideCommand(int argc, char** argv);
int OptimizeCommand(int argc, char** argv);
