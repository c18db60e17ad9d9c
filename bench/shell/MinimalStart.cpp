// The least a player start does before its first frame: the same headless EGL context (ES 3 at the
// device's screen size, with its back buffer) and the scripting runtime's root domain. One frame is
// cleared and presented, then the process ends.
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>

#include <cstdio>

#include "Host/gl/GLContext.h"

int main()
{
    GLContextSettings settings;
    GLContext* context = GLContext::Create(settings);
    if (context == nullptr)
    {
        fprintf(stderr, "no context: %s\n", GetLastGLContextError().c_str());
        return 1;
    }
    mono_set_dirs("/usr/lib", "/etc");
    char option[] = "-O=-float32";
    char* options[] = {option};
    mono_jit_parse_options(1, options);
    if (mono_jit_init_version("Velto Root Domain", "v4.0.30319") == nullptr)
        return 1;

    GLDispatch& gl = context->GetDispatch();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    context->Present();
    gl.Finish();
    return 0;
}
