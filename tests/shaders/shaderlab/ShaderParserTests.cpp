/*
 * Runs shader texts through the parser and checks what comes back: the tree, the messages and the
 * parser's global state. A tree and an error do not exclude each other, so the tests look at both.
 * Messages pile up in `errors` from one parse to the next, and a test that compares them after an
 * earlier failure clears them first. Two switches make allocations fail, and each is put back
 * before the results are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ParseTreeStateStack.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Runtime/shaders/shaderlab/ShaderScanner.h"
#include "tests/shaders/shaderlab/ShaderCorpus.h"

using namespace ShaderLab;

namespace
{
class ShaderParser : public ShaderParseFixture
{
protected:
    // The parser works through globals, so a leftover pointer or state would reach the next parse.
    // CurrentShaderName is not checked here because it outlives the parse.
    void ExpectParserVariablesEmpty()
    {
        EXPECT_EQ(nullptr, g_ParsedShader);
        EXPECT_EQ(nullptr, g_ShaderParseErrors);
        EXPECT_EQ(nullptr, g_ShaderTempStringAllocator);
        EXPECT_TRUE(GetShaderStateStack().empty());
    }
};
} // namespace

TEST_F(ShaderParser, ByteOrderMarkIsSkipped)
{
    const std::string withMark = ReadShaderCorpus("byte_order_mark.shader");
    // Makes sure the file still has its mark; otherwise substr(3) would cut three characters of
    // real text.
    ASSERT_EQ('\xEF', withMark[0]);
    ParsedShader marked = Parse(withMark);
    ParsedShader plain = Parse(withMark.substr(3));
    ASSERT_TRUE(marked);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, marked->name);
    EXPECT_EQ("Test/ByteOrderMark", marked->name);
    EXPECT_EQ(plain->subShaders.size(), marked->subShaders.size());
    EXPECT_TRUE(errors.empty());

    // Two bytes of a mark are no mark: they reach the grammar, which stops at them.
    EXPECT_FALSE(Parse("\xEF\xBB"));
    EXPECT_EQ((std::vector<std::string>{"Parse error: syntax error @1"}), Messages());
}

TEST_F(ShaderParser, VariablesAreEmptyAfterEveryParse)
{
    const char* const files[] = {"programs.shader", "error_empty_subshader.shader",
                                 "error_unclosed_comment.shader"};
    for (const char* file : files)
    {
        ParseCorpus(file);
        ExpectParserVariablesEmpty();
    }
    EXPECT_EQ("Test/UnclosedComment", CurrentShaderName);
    // A parse stopped inside open blocks leaves nothing behind either.
    EXPECT_FALSE(Parse("Shader \"Open\" { Category { SubShader { Pass { Material { Diffuse (1,"));
    ExpectParserVariablesEmpty();
    EXPECT_EQ("Open", CurrentShaderName);
    // A text without a name empties the last one.
    EXPECT_FALSE(Parse("Pass"));
    EXPECT_TRUE(CurrentShaderName.empty());
}

TEST_F(ShaderParser, ScannerMessagesKeepTheTree)
{
    // The open comment ends the tokens after the shader's "}": the tree comes back with the error.
    ParsedShader shader = ParseCorpus("error_unclosed_comment.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ((std::vector<std::string>{"Parse error: Block comment not closed (EOF in comment) @3"}),
              Messages());
    // A returned tree does not mean success: callers have to ask HasErrors as well.
    EXPECT_TRUE(errors.HasErrors());

    errors.Clear();
    shader = ParseCorpus("error_directive.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ((std::vector<std::string>{"this shader is broken @2"}), Messages());

    errors.Clear();
    shader = ParseCorpus("directives.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ((std::vector<std::string>{"watch this (warning) @100"}), Messages());
    // A warning appears among the messages but does not count as an error.
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ(1u, shader->subShaders.size());
}

TEST_F(ShaderParser, OversizedTextIsRejected)
{
    std::string text = "Shader \"Big\" { }";
    // Trailing spaces keep the grammar satisfied, so only the length, one past the limit, can
    // cause the rejection.
    text.resize(size_t(kMaxShaderTextLength) + 1, ' ');
    EXPECT_FALSE(Parse(text));
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors.begin()->message.find("Parse error: shader text too long"));
    ExpectParserVariablesEmpty();

    // At the limit the text parses; a mark in front does not count.
    errors.Clear();
    text.resize(size_t(kMaxShaderTextLength));
    EXPECT_TRUE(Parse(text));
    // With its three-byte mark this text is limit + 3 bytes long and still passes.
    EXPECT_TRUE(Parse("\xEF\xBB\xBF" + text));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ShaderParser, FaultsOfTheScannerRejectTheParse)
{
    SetShaderScanBufferAllocationFailsForTests(true);
    EXPECT_FALSE(ParseCorpus("minimal.shader"));
    SetShaderScanBufferAllocationFailsForTests(false);
    EXPECT_EQ((std::vector<std::string>{"Parse error: out of memory for the scan buffer @1"}), Messages());
    ExpectParserVariablesEmpty();

    // A text token past the limit, even where the grammar could stop.
    errors.Clear();
    // The shader is complete at its "}", yet this fault discards the tree, unlike the unclosed
    // comment above, which keeps it.
    EXPECT_FALSE(Parse("Shader \"X\" { } [" + std::string(kMaxShaderTokenLength + 1, 'a') + "]"));
    EXPECT_EQ((std::vector<std::string>{"Parse error: token too long @1"}), Messages());
    errors.Clear();
    EXPECT_FALSE(Parse("Shader \"" + std::string(kMaxShaderTokenLength + 1, 'n') + "\" { }"));
    EXPECT_EQ((std::vector<std::string>{"Parse error: token too long @1"}), Messages());
}

TEST_F(ShaderParser, WithoutTheTemporaryAllocatorTextsComeFromTheHeap)
{
    SetShaderTempAllocatorFailsForTests(true);
    ParsedShader shader = ParseCorpus("programs.shader");
    ParsedShader rejected = ParseCorpus("error_texture_then_color.shader");
    // Put back before the assertions: a failing ASSERT leaves the test at once and would keep the
    // switch on for later tests.
    SetShaderTempAllocatorFailsForTests(false);
    ASSERT_TRUE(shader);
    EXPECT_FALSE(rejected);
    EXPECT_EQ("Test/Programs", shader->name);
    // at() throws on a missing entry, which the test framework reports as a failure, where []
    // would read out of bounds.
    const ParserPass& pass = static_cast<const ParserPass&>(*shader->subShaders.at(0)->passes.at(0));
    ASSERT_NE(nullptr, pass.programs[kParserProgramFragment]);
    EXPECT_EQ("!!GLES", pass.programs[kParserProgramFragment]->subPrograms.at(0)->source);
    ExpectParserVariablesEmpty();
}

TEST(ShouldSkipSubProgram, MatchesTheRendererName)
{
    struct Case
    {
        int renderer;
        const char* platform;
        bool skip;
    };
    // For renderer 8 the trailing space is part of the match: "gles " is found in "d3d9 gles
    // opengl", but neither in "glesdesktop " nor in a bare "gles".
    const Case cases[] = {
        {8, "d3d9 opengl ", true}, {8, "gles ", false},    {8, "d3d9 gles opengl", false},
        {8, "glesdesktop ", true}, {8, "gles", true},      {10, "glesdesktop ", false},
        {10, "gles ", true},       {0, "opengl", false},   {1, "d3d11 ", true}, // "d3d9" is not in "d3d11"
        {2, "d3d9 ", true},        {14, "xboxone", false}, {11, "d3d9", false},
        {4, "anything", false},    {5, "", false},         {7, "", false},
        {15, "", false},           {-1, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.skip, ShouldSkipSubProgram(c.renderer, c.platform)) << c.renderer << " " << c.platform;
    // A null platform skips nothing, even for renderer 8, which skips a text that lacks its name.
    EXPECT_FALSE(ShouldSkipSubProgram(8, nullptr));
    EXPECT_FALSE(ShouldSkipSubProgram(11, nullptr));
}
