// The minimal program the Player's exec-to-first-present is set beside: the same headless EGL
// context (OpenGL ES 3 at the device's screen size, with its back buffer), the scripting runtime's
// root domain, one cleared frame presented. At the present it writes one byte to the pipe named by
// VELTO_FIRST_PRESENT_FD, as the Player does, and waits to be ended.
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <stdlib.h>
#include <unistd.h>

#include "Host/gl/GLContext.h"

int main()
{
    GLContextSettings settings;
    GLContext* context = GLContext::Create(settings);
    if (context == nullptr)
        return 2;
    mono_set_dirs("/usr/lib", "/etc");
    char option[] = "-O=-float32";
    char* options[] = {option};
    mono_jit_parse_options(1, options);
    if (mono_jit_init_version("Velto Root Domain", "v4.0.30319") == nullptr)
        return 2;
    GLDispatch& gl = context->GetDispatch();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    context->Present();
    gl.Finish();
    if (const char* fd = getenv("VELTO_FIRST_PRESENT_FD"))
    {
        const char done = 1;
        (void)!write(atoi(fd), &done, 1);
    }
    pause();
    return 0;
}
