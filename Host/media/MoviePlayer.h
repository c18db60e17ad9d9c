#pragma once
// The full-screen movie player. The engine pauses (pause state 2) while a movie is presented and
// resumes once its view has gone. This host decodes no video: a presented movie ends on the run
// loop's next turn after it starts, through the same finish path as a movie that played to its
// end (a file that does not exist ends the same way), so the engine never stays paused. One movie
// at a time. Main thread only.
#include <cstdint>
#include <string>

// What the shell lends the player: the engine's pause state and the keyboard.
struct MovieHostHooks
{
    void (*setPaused)(int state) = nullptr;
    void (*hideKeyboard)() = nullptr;
};
MovieHostHooks& GetMovieHostHooks();

struct MovieOptions
{
    std::string url; // a URL, or the file URL of the bundle path
    bool isFile = false;
    std::string filePath; // the file's path for a file URL
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int controlStyle = 2; // the system control style
    int scalingMode = 1;
    bool cancelOnTouch = false;
};

// Control modes 0 full, 1 minimal, 2 cancel on touch, 3 hidden; scaling modes 0 to 3 pass through.
// False (and nothing happens) while a movie plays or for an empty path. Paths without "://" that
// do not begin with "/" are under the bundle's "Data/Raw/".
bool PlayFullScreenMovie(const std::string& path, const uint8_t color[4], int controlMode, int scalingMode);
void StopFullScreenMovie();
bool IsMoviePlaying();
// The current presentation's options; null when none plays.
const MovieOptions* GetPlayingMovie();
// The path a request resolves to (the same rules), for tests and the player's log.
std::string ResolveMoviePath(const std::string& path, bool& isURL);
// The movie's view went away: the engine resumes.
void MovieViewDidDisappear();
