/*
 * Turns GL calls into text that can be compared, while still executing them. Constructing a log
 * replaces entries in the recorder's dispatch table with functions that add a line and then call
 * the forward table, so code that calls through the table needs no change. The recorder has to
 * exist first, because the log writes into its table and keeps a pointer to its forward table. The
 * fixture supplies a device whose targets are already bound, and tests hold its state mirror
 * against the logged calls.
 */
#pragma once
// Helpers of the render-state tests: a device fixture on both API levels and a log of the state
// calls (with their arguments) made while a recorder is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

// Every state call of the engine as text, "glCullFace(0x0405)", in call order; the calls go on to
// GL. Enums are printed in hex, counts and references in decimal, floats with %g.
class StateCallLog
{
public:
    explicit StateCallLog(GLCallRecorder& recorder)
    {
        // The lambdas below capture nothing, as a plain function pointer requires, and find their
        // log through this static pointer. One log is active at a time.
        s_Active = this;
        m_Forward = &recorder.Forward();
        GLDispatch& t = recorder.Table();
        t.Enable = [](GLenum cap)
        {
            Log("glEnable(%s)", Hex(cap));
            s_Active->m_Forward->Enable(cap);
        };
        t.Disable = [](GLenum cap)
        {
            Log("glDisable(%s)", Hex(cap));
            s_Active->m_Forward->Disable(cap);
        };
        t.ColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a)
        {
            Log("glColorMask(%d, %d, %d, %d)", r, g, b, a);
            s_Active->m_Forward->ColorMask(r, g, b, a);
        };
        t.BlendFuncSeparate = [](GLenum sc, GLenum dc, GLenum sa, GLenum da)
        {
            Log("glBlendFuncSeparate(%s, %s, %s, %s)", Hex(sc), Hex(dc), Hex(sa), Hex(da));
            s_Active->m_Forward->BlendFuncSeparate(sc, dc, sa, da);
        };
        t.BlendEquationSeparate = [](GLenum c, GLenum a)
        {
            Log("glBlendEquationSeparate(%s, %s)", Hex(c), Hex(a));
            s_Active->m_Forward->BlendEquationSeparate(c, a);
        };
        t.AlphaFuncQCOM = [](GLenum func, GLclampf ref)
        {
            Log("glAlphaFuncQCOM(%s, %s)", Hex(func), Float(ref));
            s_Active->m_Forward->AlphaFuncQCOM(func, ref);
        };
        t.CullFace = [](GLenum mode)
        {
            Log("glCullFace(%s)", Hex(mode));
            s_Active->m_Forward->CullFace(mode);
        };
        t.PolygonOffset = [](GLfloat factor, GLfloat units)
        {
            Log("glPolygonOffset(%s, %s)", Float(factor), Float(units));
            s_Active->m_Forward->PolygonOffset(factor, units);
        };
        t.DepthFunc = [](GLenum f)
        {
            Log("glDepthFunc(%s)", Hex(f));
            s_Active->m_Forward->DepthFunc(f);
        };
        t.DepthMask = [](GLboolean m)
        {
            Log("glDepthMask(%d)", m);
            s_Active->m_Forward->DepthMask(m);
        };
        t.StencilFunc = [](GLenum f, GLint ref, GLuint mask)
        {
            Log("glStencilFunc(%s, %d, %u)", Hex(f), ref, mask);
            s_Active->m_Forward->StencilFunc(f, ref, mask);
        };
        t.StencilFuncSeparate = [](GLenum face, GLenum f, GLint ref, GLuint mask)
        {
            Log("glStencilFuncSeparate(%s, %s, %d, %u)", Hex(face), Hex(f), ref, mask);
            s_Active->m_Forward->StencilFuncSeparate(face, f, ref, mask);
        };
        t.StencilOp = [](GLenum fail, GLenum zfail, GLenum pass)
        {
            Log("glStencilOp(%s, %s, %s)", Hex(fail), Hex(zfail), Hex(pass));
            s_Active->m_Forward->StencilOp(fail, zfail, pass);
        };
        t.StencilOpSeparate = [](GLenum face, GLenum fail, GLenum zfail, GLenum pass)
        {
            Log("glStencilOpSeparate(%s, %s, %s, %s)", Hex(face), Hex(fail), Hex(zfail), Hex(pass));
            s_Active->m_Forward->StencilOpSeparate(face, fail, zfail, pass);
        };
        t.StencilMask = [](GLuint mask)
        {
            Log("glStencilMask(%u)", mask);
            s_Active->m_Forward->StencilMask(mask);
        };
        t.FrontFace = [](GLenum mode)
        {
            Log("glFrontFace(%s)", Hex(mode));
            s_Active->m_Forward->FrontFace(mode);
        };
        t.ActiveTexture = [](GLenum unit)
        {
            Log("glActiveTexture(%s)", Hex(unit));
            s_Active->m_Forward->ActiveTexture(unit);
        };
        t.BindTexture = [](GLenum target, GLuint name)
        {
            Log("glBindTexture(%s, %u)", Hex(target), name);
            s_Active->m_Forward->BindTexture(target, name);
        };
        t.TexParameteri = [](GLenum target, GLenum pname, GLint value)
        {
            // The value is printed in hex whatever the parameter is, so a plain 1 reads 0x0001.
            Log("glTexParameteri(%s, %s, %s)", Hex(target), Hex(pname), Hex(static_cast<GLenum>(value)));
            s_Active->m_Forward->TexParameteri(target, pname, value);
        };
        t.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h)
        {
            Log("glViewport(%d, %d, %d, %d)", x, y, w, h);
            s_Active->m_Forward->Viewport(x, y, w, h);
        };
        t.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h)
        {
            Log("glScissor(%d, %d, %d, %d)", x, y, w, h);
            s_Active->m_Forward->Scissor(x, y, w, h);
        };
    }
    // The functions installed above use s_Active, so no GL call may go through them once the log
    // is gone. Declaring the log after the recorder destroys it first.
    ~StateCallLog() { s_Active = nullptr; }
    // A copy would not be the object s_Active points to and would receive no calls.
    StateCallLog(const StateCallLog&) = delete;
    StateCallLog& operator=(const StateCallLog&) = delete;

    // Returns the live list, not a snapshot: later GL calls and Clear() change what the reference
    // shows.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Clear() { m_Calls.clear(); }
    // Calls whose text starts with the prefix ("glTexParameteri(").
    std::vector<std::string> Matching(const char* prefix) const
    {
        // The opening bracket belongs in the prefix: "glStencilFunc(" leaves out
        // glStencilFuncSeparate, "glStencilFunc" would not.
        std::vector<std::string> out;
        for (const std::string& call : m_Calls)
            if (call.compare(0, std::string(prefix).size(), prefix) == 0)
                out.push_back(call);
        return out;
    }

    // Pads to at least four digits, so GL_ONE reads 0x0001. Tests build their expected text with
    // this function too, which keeps both sides in one format.
    static std::string Hex(GLenum value)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%04X", value);
        return text;
    }
    // %g drops trailing zeros: 0.25 stays 0.25 and -2.0f becomes -2.
    static std::string Float(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

private:
    template <class... Args> static void Log(const char* format, const Args&... args)
    {
        char text[160];
        // A std::string cannot pass through snprintf's variable arguments, so Arg hands over its
        // character pointer. The temporaries from Hex and Float live until the caller's statement
        // ends, which covers this use.
        std::snprintf(text, sizeof(text), format, Arg(args)...);
        s_Active->m_Calls.push_back(text);
    }
    static const char* Arg(const std::string& s) { return s.c_str(); }
    // Takes the numeric arguments; for a std::string the overload above wins because it is not a
    // template.
    template <class T> static T Arg(T value) { return value; }

    static inline StateCallLog* s_Active = nullptr;
    // Belongs to the recorder, which must outlive the log.
    const GLDispatch* m_Forward = nullptr;
    std::vector<std::string> m_Calls;
};

// The device of each API level, with the pending targets bound so that counting starts clean.
class GLESStateTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the commit would run on a device that may not exist.
        if (HasFatalFailure())
            return;
        CommitPendingTargets();
    }

    // A reference to the device's own mirror, so each read shows the state after the latest
    // setter.
    DeviceStateGLES& State() { return m_Device->GetDeviceState(); }

    static std::string Hex(GLenum value) { return StateCallLog::Hex(value); }
};
