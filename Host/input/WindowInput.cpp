// The SDL2 window's mouse as touch 0, its keyboard as named keys and its text input as text. Only
// mouse, keyboard and text events are taken from SDL's queue; the window's own events stay for the
// application host.
#include "Host/input/HostInput.h"

#include "Host/app/Letterbox.h"
#include "Host/app/Views.h"

#if VELTO_HAVE_SDL2
#include <SDL.h>

namespace
{
// The engine's name of an SDL key; empty for keys the engine has no name for.
std::string KeyName(SDL_Keycode key)
{
    // Printable keys are their own characters, as the engine names them (letters lower case).
    if (key > ' ' && key < 127 && !(key >= 'A' && key <= 'Z'))
        return std::string(1, char(key));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return "f" + std::to_string(int(key - SDLK_F1) + 1);
    switch (key)
    {
    case SDLK_SPACE:
        return "space";
    case SDLK_RETURN:
        return "return";
    case SDLK_ESCAPE:
        return "escape";
    case SDLK_BACKSPACE:
        return "backspace";
    case SDLK_TAB:
        return "tab";
    case SDLK_DELETE:
        return "delete";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    case SDLK_LEFT:
        return "left";
    case SDLK_RIGHT:
        return "right";
    case SDLK_LSHIFT:
        return "left shift";
    case SDLK_RSHIFT:
        return "right shift";
    case SDLK_LCTRL:
        return "left ctrl";
    case SDLK_RCTRL:
        return "right ctrl";
    case SDLK_LALT:
        return "left alt";
    case SDLK_RALT:
        return "right alt";
    case SDLK_LGUI:
        return "left cmd";
    case SDLK_RGUI:
        return "right cmd";
    case SDLK_KP_ENTER:
        return "enter";
    default:
        return std::string();
    }
}

// Window pixels to the view's points, through the part of the window that shows the view at its
// aspect.
void ToViewPoints(Uint32 windowID, int x, int y, View* view, float& px, float& py)
{
    int width = 0;
    int height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowID))
        SDL_GetWindowSize(window, &width, &height);
    const Rect bounds = view != nullptr ? view->GetBounds() : Rect();
    int left = 0, top = 0;
    LetterboxRect(bounds.width, bounds.height, width, height, left, top, width, height);
    x -= left;
    y -= top;
    px = width > 0 && bounds.width > 0.0f ? float(x) * bounds.width / float(width) : float(x);
    py = height > 0 && bounds.height > 0.0f ? float(y) * bounds.height / float(height) : float(y);
}
} // namespace

void HostInput::PollWindow()
{
    if (!m_WindowEvents || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL) > 0)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
        {
            ToViewPoints(event.button.windowID, event.button.x, event.button.y, m_DefaultView, x, y);
            m_WindowButtonDown = true;
            TouchBegan(0, x, y, event.button.clicks);
        }
        else if (event.type == SDL_MOUSEMOTION && m_WindowButtonDown)
        {
            ToViewPoints(event.motion.windowID, event.motion.x, event.motion.y, m_DefaultView, x, y);
            TouchMoved(0, x, y);
        }
        else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
                 m_WindowButtonDown)
        {
            ToViewPoints(event.button.windowID, event.button.x, event.button.y, m_DefaultView, x, y);
            m_WindowButtonDown = false;
            TouchEnded(0, x, y);
        }
    }
    // Keys and the window's text input in their order. A printable key's character comes again as
    // text (in the keyboard layout, beyond ASCII), so the key itself types nothing. A held key's
    // repeats come as further presses; the input manager keeps it held, not pressed again.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) > 0)
    {
        if (event.type == SDL_TEXTINPUT)
        {
            Text(event.text.text);
        }
        else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        {
            const std::string name = KeyName(event.key.keysym.sym);
            const bool printable = name.size() == 1 || name == "space";
            Key(name, event.type == SDL_KEYDOWN, !(printable && SDL_IsTextInputActive()));
        }
    }
}
#else
void HostInput::PollWindow() {}
#endif
