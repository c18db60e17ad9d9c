#pragma once
// The shader and vertex channels of the last material pass a script set (Material.SetPass), read
// by the immediate drawing calls (Graphics.DrawMeshNow, Renderer.Render). Process-wide, main thread.
class VertexChannelBindings;

struct ScriptSetPassState
{
    int shaderInstanceID = 0;
    const VertexChannelBindings* channels = nullptr;
};

ScriptSetPassState& GetScriptSetPassState();
// Back to no pass set (start-up and tests).
void ResetScriptSetPassState();
