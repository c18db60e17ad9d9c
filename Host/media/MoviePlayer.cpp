/*
 * Runs a full-screen movie as a sequence of run-loop turns without showing a picture.
 * PlayFullScreenMovie fills s_Current, pauses the engine and queues ActuallyStartTheMovie, which
 * queues MoviePlaybackDidFinish, which resumes the engine. StopFullScreenMovie can take the same
 * Finish path earlier, so the queued functions check s_Current before they act.
 */
#include "Host/media/MoviePlayer.h"

#include <memory>

#include "Host/app/Bundle.h"
#include "Host/app/RunLoop.h"

namespace
{
struct MoviePlayerContext
{
    MovieOptions options;
    // Stopping and replaying within one turn leaves two start calls queued; this lets only the
    // first of them queue a finish.
    bool started = false;
};

std::unique_ptr<MoviePlayerContext> s_Current;
bool s_Playing = false;

// Control mode → system control style: 0 full-screen controls (2), 1 embedded (1), 2 and 3 none.
int ControlStyleFor(int controlMode)
{
    switch (controlMode)
    {
    case 0:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

void SetEnginePaused(int state)
{
    if (GetMovieHostHooks().setPaused != nullptr)
        GetMovieHostHooks().setPaused(state);
}

void Finish()
{
    // Cleared before the engine resumes, so the pause hook already sees no movie playing. Pointers
    // from GetPlayingMovie end here.
    s_Current.reset();
    s_Playing = false;
    // Dismissing the controller takes its view away.
    MovieViewDidDisappear();
}

void MoviePlaybackDidFinish()
{
    if (s_Current != nullptr)
        Finish();
}

void ActuallyStartTheMovie()
{
    if (s_Current == nullptr || s_Current->started)
        return;
    s_Current->started = true;
    // No decoder here: the movie is over as soon as it has been presented, or at once when its
    // file is missing; either way through the finish path on the next turn.
    RunLoop::Main().PerformAfterDelay(0.0, &MoviePlaybackDidFinish);
}
} // namespace

MovieHostHooks& GetMovieHostHooks()
{
    static MovieHostHooks s_Hooks;
    return s_Hooks;
}

std::string ResolveMoviePath(const std::string& path, bool& isURL)
{
    // With the bundle at "/app", "clip.mp4" becomes "/app/Data/Raw/clip.mp4"; a path with "://" is
    // returned unchanged.
    isURL = path.find("://") != std::string::npos;
    if (isURL)
        return path;
    const std::string relative = !path.empty() && path[0] == '/' ? path : "Data/Raw/" + path;
    const std::string& bundle = Bundle::Main().GetPath();
    return bundle.empty() || bundle.back() == '/' ? bundle + relative : bundle + "/" + relative;
}

bool PlayFullScreenMovie(const std::string& path, const uint8_t color[4], int controlMode, int scalingMode)
{
    if (s_Playing || path.empty())
        return false;
    bool isURL = false;
    const std::string resolved = ResolveMoviePath(path, isURL);
    if (MovieHostHooks& hooks = GetMovieHostHooks(); hooks.hideKeyboard != nullptr)
        hooks.hideKeyboard();

    s_Current.reset(new MoviePlayerContext());
    MovieOptions& options = s_Current->options;
    options.isFile = !isURL;
    options.filePath = isURL ? "" : resolved;
    options.url = isURL ? resolved : "file://" + resolved;
    // Bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
    for (int i = 0; i < 4; ++i)
        options.backgroundColor[i] = color[i] / 255.0f;
    options.controlStyle = ControlStyleFor(controlMode);
    options.scalingMode = scalingMode;
    options.cancelOnTouch = controlMode == 2;

    // Set before the pause hook runs, so a request made from inside it is refused.
    s_Playing = true;
    SetEnginePaused(2);
    RunLoop::Main().PerformAfterDelay(0.0, &ActuallyStartTheMovie);
    return true;
}

void StopFullScreenMovie()
{
    if (s_Current != nullptr)
        Finish();
}

bool IsMoviePlaying()
{
    return s_Playing;
}

const MovieOptions* GetPlayingMovie()
{
    return s_Current != nullptr ? &s_Current->options : nullptr;
}

void MovieViewDidDisappear()
{
    SetEnginePaused(0);
}
