/*
 * Feeds short shader texts to the scanner and checks the token codes, values, line numbers and
 * messages that come back. The fixture's Scan drives one complete pass, from ShaderScannerBegin
 * through ScanShaderToken to ShaderScannerEnd, and copies each token out of the global
 * ShaderTokenValue before the next call. Codes reduces a pass to its token codes, and Messages
 * reads what the passes left in the error sink. The scanner keeps its state in globals, so passes
 * run one after another, and a word's token can depend on the words before it in the same text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderGrammar.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Runtime/shaders/shaderlab/ShaderScanner.h"
#include "tests/shaders/shaderlab/ShaderCorpus.h"

namespace
{
// One token copied out of the scanner's globals, so it stays valid after the scan has ended. Only
// the member that fits the code is filled: text for the three codes in HasTextValue, floatValue
// for TOK_NUMBER, intValue for the rest. Punctuation and plain keywords get an intValue too, so
// compare it only for codes known to carry one.
struct Token
{
    int code;
    int intValue;
    float floatValue;
    std::string text;
    int line; // ShaderScanLine right after the token was scanned
};

// For these codes the caller has to release ShaderTokenValue.text with FreeShaderTokenText; a text
// code missing here would be read as an integer and its text never released.
bool HasTextValue(int code)
{
    return code == TOK_ID || code == TOK_STRING || code == TOK_BRACKET;
}

// Scans the whole text the way the grammar pulls tokens, with a sink for the scanner's messages.
class ScannerFixture : public ::testing::Test
{
protected:
    // Messages pile up in errors from scan to scan, while failed is overwritten each time. A test
    // that scans twice and compares messages has to call errors.Clear() in between.
    std::vector<Token> Scan(const std::string& text)
    {
        // The sink is set before the scanner begins and cleared after it ends, so a message from
        // any step of the scan lands in errors.
        g_ShaderParseErrors = &errors;
        ShaderScannerBegin(text.data(), int(text.size()));
        std::vector<Token> tokens;
        // Zero ends the scan. Negative codes are real tokens, since a byte such as 0x80 comes back
        // as -128, so they continue the loop, but just until 10000 tokens are held; that keeps an
        // endless run of negative codes from hanging the test.
        for (int code = ScanShaderToken(); code > 0 || (code < 0 && tokens.size() < 10000);
             code = ScanShaderToken())
        {
            Token token = {code, 0, 0.0f, std::string(), ShaderScanLine};
            if (HasTextValue(code))
            {
                token.text = ShaderTokenValue.text;
                FreeShaderTokenText(ShaderTokenValue.text);
            }
            else if (code == TOK_NUMBER)
                token.floatValue = ShaderTokenValue.floatValue;
            else
                token.intValue = ShaderTokenValue.intValue;
            tokens.push_back(token);
        }
        // Read while the scan is still open, before ShaderScannerEnd closes it.
        failed = ShaderScannerFailed();
        ShaderScannerEnd();
        g_ShaderParseErrors = nullptr;
        return tokens;
    }

    std::vector<int> Codes(const std::string& text)
    {
        std::vector<int> codes;
        for (const Token& token : Scan(text))
            codes.push_back(token.code);
        return codes;
    }

    std::vector<std::string> Messages() const { return ShaderErrorMessages(errors); }

    // Google Test builds a new fixture for each test, so this starts empty there and collects the
    // scans of one test.
    ShaderErrors errors;
    bool failed = false;
};

// TEST_F takes the suite name from the fixture name, so the alias makes these tests report as
// ShaderScanner.
typedef ScannerFixture ShaderScanner;
} // namespace

TEST_F(ShaderScanner, KeywordsMatchInAnyCaseAndLongestMatchWins)
{
    EXPECT_EQ((std::vector<int>{TOK_SUBSHADER, TOK_SUBSHADER, TOK_SUBSHADER, TOK_ID}),
              Codes("SubShader SUBSHADER subshader SubShaders"));
    // "passes" is an identifier, not "pass" and a suffix; "2d" is a dimension, "2" a number.
    std::vector<Token> tokens = Scan("passes 2d 2 Shader");
    ASSERT_EQ(4u, tokens.size());
    EXPECT_EQ(TOK_ID, tokens[0].code);
    EXPECT_EQ("passes", tokens[0].text);
    EXPECT_EQ(TOK_TEXDIM, tokens[1].code);
    EXPECT_EQ(2, tokens[1].intValue);
    // "2d" left the scanner in the texture-stage state, where "Shader" is no keyword.
    EXPECT_EQ(TOK_NUMBER, tokens[2].code);
    EXPECT_EQ(TOK_ID, tokens[3].code);
    // Identifiers and strings keep their letter case.
    tokens = Scan("_MyName#2 \"Mixed Case\"");
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ("_MyName#2", tokens[0].text);
    EXPECT_EQ(TOK_STRING, tokens[1].code);
    EXPECT_EQ("Mixed Case", tokens[1].text);
}

// A minus belongs to a number only when the number follows it directly, as in -.5; the lone one
// becomes a character token. With no exponent form, 1e3 splits into the number 1 and the
// identifier e3, which is why six words give seven tokens.
TEST_F(ShaderScanner, NumbersHaveNoExponentAndTakeTheirMinus)
{
    std::vector<Token> tokens = Scan("-.5 - 1e3 7. 0.125 -12");
    ASSERT_EQ(7u, tokens.size());
    EXPECT_EQ(TOK_NUMBER, tokens[0].code);
    EXPECT_FLOAT_EQ(-0.5f, tokens[0].floatValue);
    EXPECT_EQ('-', tokens[1].code);
    EXPECT_EQ(TOK_NUMBER, tokens[2].code);
    EXPECT_FLOAT_EQ(1.0f, tokens[2].floatValue);
    EXPECT_EQ(TOK_ID, tokens[3].code);
    EXPECT_EQ("e3", tokens[3].text);
    EXPECT_FLOAT_EQ(7.0f, tokens[4].floatValue);
    EXPECT_FLOAT_EQ(0.125f, tokens[5].floatValue);
    EXPECT_FLOAT_EQ(-12.0f, tokens[6].floatValue);
}

// Each word is scanned alone, from the scanner's starting state, so none of them needs a leading
// keyword. Values repeat between token kinds: 2 is back, RevSub and RECT alike, so code and value
// are checked together.
TEST_F(ShaderScanner, KeywordValues)
{
    struct Case
    {
        const char* text;
        int code;
        int value;
    };
    const Case cases[] = {
        {"Front", TOK_CULLMODE, 1},
        {"back", TOK_CULLMODE, 2},
        {"SrcAlpha", TOK_BLENDFACTOR, 5},
        {"OneMinusSrcAlpha", TOK_BLENDFACTOR, 10},
        {"SrcAlphaSaturate", TOK_BLENDFACTOR, 9},
        {"ConstantColor", TOK_BLENDFACTOR, 1},
        {"OneMinusConstantAlpha", TOK_BLENDFACTOR, 0},
        {"RevSub", TOK_BLENDOPVALUE, 2},
        {"LogicalOrInverted", TOK_BLENDOPVALUE, 20},
        {"Cube", TOK_TEXDIM, 4},
        {"RECT", TOK_TEXDIM, 2},
        {"Any", TOK_TEXDIM, 5},
    };
    for (const Case& c : cases)
    {
        std::vector<Token> tokens = Scan(c.text);
        ASSERT_EQ(1u, tokens.size()) << c.text;
        EXPECT_EQ(c.code, tokens[0].code) << c.text;
        EXPECT_EQ(c.value, tokens[0].intValue) << c.text;
    }
    // true shares its token with On, False with OFF, and Int with float.
    EXPECT_EQ((std::vector<int>{TOK_ON, TOK_ON, TOK_OFF, TOK_OFF, TOK_FLOAT, TOK_FLOAT}),
              Codes("On true OFF False float Int"));
}

TEST_F(ShaderScanner, ColorMaskTakesMaskLettersAndDigitZero)
{
    struct Case
    {
        const char* text;
        int mask;
    };
    // Each letter adds its own bit: A is 1 and GA is 5, so G is 4; RGB is 14, which leaves 10 for
    // R and B together, and rgba comes to 15. The digit 0 gives the empty mask.
    const Case cases[] = {{"ColorMask RGB", 14},
                          {"ColorMask 0", 0},
                          {"colormask A", 1},
                          {"ColorMask rgba", 15},
                          {"ColorMask GA", 5}};
    for (const Case& c : cases)
    {
        std::vector<Token> tokens = Scan(c.text);
        ASSERT_EQ(2u, tokens.size()) << c.text;
        EXPECT_EQ(TOK_COLORMASK, tokens[0].code);
        EXPECT_EQ(TOK_MASKBITS, tokens[1].code) << c.text;
        EXPECT_EQ(c.mask, tokens[1].intValue) << c.text;
    }
    // The mask returns to the main state: "a" is an identifier again.
    EXPECT_EQ((std::vector<int>{TOK_COLORMASK, TOK_MASKBITS, TOK_ID}), Codes("ColorMask B a"));
    // A bracketed name keeps the mask state.
    EXPECT_EQ((std::vector<int>{TOK_COLORMASK, TOK_BRACKET, TOK_MASKBITS}), Codes("ColorMask [_M] r"));
}

// The same word gets a different code depending on the scanner's state, which earlier words and
// braces switch. Several texts repeat a word after the closing brace or the operand to show that
// the state has been left again.
TEST_F(ShaderScanner, StatesGiveWordsTheirBlockMeaning)
{
    // "pass" is a stencil slot inside Stencil and the block keyword after its "}".
    EXPECT_EQ((std::vector<int>{TOK_STENCIL, '{', TOK_SPASS, TOK_STENCILOP, TOK_SZFAIL, TOK_CMPFUNC, '}',
                                TOK_PASS}),
              Codes("Stencil { Pass Replace ZFail Greater } Pass"));
    // "color" after bind and its source is a channel; in Fog the fog colour; after "2D" an identifier.
    std::vector<Token> tokens = Scan("Bind \"Color\", color");
    // The tokens are Bind, the string, the comma and the channel. Neither the string nor the comma
    // ends the channel state, and the quoted "Color" stays a plain string.
    ASSERT_EQ(4u, tokens.size());
    EXPECT_EQ(TOK_CHANNEL, tokens[3].code);
    EXPECT_EQ(2, tokens[3].intValue);
    EXPECT_EQ((std::vector<int>{TOK_FOG, '{', TOK_COLOR, TOK_MODE, TOK_FOGMODE, '}', TOK_COLOR}),
              Codes("Fog { Color Mode Exp2 } Color"));
    EXPECT_EQ((std::vector<int>{TOK_TEXDIM, TOK_ID, '}', TOK_COLOR}), Codes("2D Color } Color"));
    // Compare functions are words only after ZTest and AlphaTest.
    EXPECT_EQ((std::vector<int>{TOK_ID, TOK_ZTEST, TOK_CMPFUNC, TOK_ID}), Codes("Less ZTest LEqual Less"));
    // Texture stage: combiner sources, "one", texgen and back.
    tokens = Scan("SetTexture [_T] { combine previous alpha * one - texture texgen CubeNormal }");
    std::vector<int> codes;
    for (const Token& t : tokens)
        codes.push_back(t.code);
    EXPECT_EQ((std::vector<int>{TOK_SETTEXTURE, TOK_BRACKET, '{', TOK_COMBINE, TOK_COMBSRC, '*', TOK_ONE, '-',
                                TOK_COMBSRC, TOK_TEXGEN, TOK_TEXGENMODE, '}'}),
              codes);
    // "previous alpha" arrives as one combined source with value 4; index 10 is CubeNormal, whose
    // mode value is 5.
    EXPECT_EQ(4, tokens[4].intValue);
    EXPECT_EQ(5, tokens[10].intValue);
    // Two blanks between the words are no combined source.
    EXPECT_EQ((std::vector<int>{TOK_SETTEXTURE, TOK_COMBSRC, TOK_ID}), Codes("SetTexture texture  alpha"));
    // Inside a texture stage "bind" does not enter the channel state.
    EXPECT_EQ(
        (std::vector<int>{TOK_SETTEXTURE, TOK_NUMBER, TOK_BRACKET, TOK_TEXDIM, TOK_BIND, TOK_STRING, TOK_ID}),
        Codes("SetTexture 0 [_MainTex] 2D Bind \"vertex\" vertex"));
}

TEST_F(ShaderScanner, ChannelNames)
{
    struct Case
    {
        const char* name;
        int channel;
    };
    // Numbered names count up from their first: texcoord0 is 5, so texcoord7 is 5 + 7 = 12, and
    // attr15 is 13 + 15 = 28. Plain texcoord has a value of its own, 4, apart from texcoord0.
    const Case cases[] = {{"vertex", 1},     {"color0", 2}, {"normal", 3}, {"texcoord", 4}, {"TexCoord0", 5},
                          {"texcoord7", 12}, {"attr0", 13}, {"attr9", 22}, {"ATTR10", 23},  {"attr15", 28}};
    for (const Case& c : cases)
    {
        std::vector<Token> tokens = Scan(std::string("bind ") + c.name);
        ASSERT_EQ(2u, tokens.size()) << c.name;
        EXPECT_EQ(TOK_CHANNEL, tokens[1].code) << c.name;
        EXPECT_EQ(c.channel, tokens[1].intValue) << c.name;
    }
    // attr15 is the last numbered channel. attr16 becomes one identifier, not attr1 followed by a
    // 6.
    EXPECT_EQ((std::vector<int>{TOK_BIND, TOK_ID}), Codes("bind attr16"));
}

TEST_F(ShaderScanner, BracketedNames)
{
    // The brackets are dropped from the text, while the blank, parentheses, dot and comma inside
    // them are kept.
    std::vector<Token> tokens = Scan("[_Tex (RGB)] [#a_1.x,y]");
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(TOK_BRACKET, tokens[0].code);
    EXPECT_EQ("_Tex (RGB)", tokens[0].text);
    EXPECT_EQ("#a_1.x,y", tokens[1].text);
    // A digit cannot start a bracketed name, so the scanner falls back to separate tokens here.
    EXPECT_EQ((std::vector<int>{'[', TOK_NUMBER, TOK_ID, ']'}), Codes("[1a]"));
}

TEST_F(ShaderScanner, LineBreaksStringsAndComments)
{
    struct Case
    {
        const char* text;
        int lastLine;
    };
    const Case cases[] = {
        {"a\r\nb", 2},     {"a\n\rb", 2},         {"a\r\rb", 3},    {"a\n\nb", 3},
        {"\"x\ny\" b", 2}, {"\"x\r\ny\" b", 2},   {"a // c\nb", 2}, {"/* a\n /* b\r\n */ */ b", 3},
        {"/* \r */ b", 2}, {"a /**/ /***/ b", 1},
    };
    for (const Case& c : cases)
    {
        std::vector<Token> tokens = Scan(c.text);
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(TOK_ID, tokens.back().code) << c.text;
        EXPECT_EQ(c.lastLine, tokens.back().line) << c.text;
    }
    // A nested comment is one comment; the text after it scans on.
    EXPECT_EQ((std::vector<int>{TOK_ID, TOK_ID}), Codes("a /* x /* y */ z */ b"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ShaderScanner, UnclosedCommentEndsTheTokens)
{
    EXPECT_EQ((std::vector<int>{TOK_SHADER}), Codes("Shader\n/* open /* nested */"));
    EXPECT_EQ((std::vector<std::string>{"Parse error: Block comment not closed (EOF in comment) @2"}),
              Messages());
    EXPECT_FALSE(failed);
}

TEST_F(ShaderScanner, LineDirective)
{
    struct Case
    {
        const char* text;
        int line;
    };
    // The number names the line after the directive, so the bare \n after 40 adds nothing. Blanks
    // between digits are skipped, joining 4 2 into 42, and no digits give 0. With \r\n after 7 one
    // break is still counted, giving 8; in the last case x ends the number and the break after it
    // brings 9 to 10.
    const Case cases[] = {
        {"#line 40\nx", 40}, {"#line 4 2\nx", 42},   {"#LINE\t7\r\nx", 8},
        {"#line\nx", 0},     {"a\n#line 9x\ny", 10},
    };
    for (const Case& c : cases)
    {
        std::vector<Token> tokens = Scan(c.text);
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(c.line, tokens.back().line) << c.text;
    }
    // 255 digits do not fit: the line saturates instead of overflowing.
    EXPECT_EQ(INT_MAX, Scan("#line " + std::string(255, '9') + "\nx").back().line);
    // Nor do line breaks after the largest line.
    EXPECT_EQ(INT_MAX, Scan("#line 2147483647\n\n\"a\nb\" /* \n */ x").back().line);
    // The character after the 255th digit is consumed and ends the number.
    std::vector<Token> tokens = Scan("#line " + std::string(255, '0') + "12 x");
    // Of the trailing 12, the 1 goes with the directive and the 2 is left over as a number token,
    // followed by x.
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(TOK_NUMBER, tokens[0].code);
    EXPECT_FLOAT_EQ(2.0f, tokens[0].floatValue);
    EXPECT_EQ(0, tokens[0].line);
    EXPECT_TRUE(errors.empty());

    // The text stops right after the digits, so x is the sole token and the directive is reported
    // on its own line, 2.
    EXPECT_TRUE(Scan("x\n#line 12").size() == 1);
    EXPECT_EQ((std::vector<std::string>{"Parse error: EOF in #LINE directive @2"}), Messages());
}

TEST_F(ShaderScanner, WarningAndErrorDirectives)
{
    // Blanks after the directive word are dropped but the one before the break stays, hence the
    // two spaces before "(warning)". The error is listed ahead of the warning although it comes
    // later in the text. Lines run: a on 1, #warning on 2, b still on 2, #error on 3, c still on
    // 3.
    std::vector<Token> tokens = Scan("a\n#warning   careful now \nb\n#error broken\nc");
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ((std::vector<std::string>{"broken @3", "careful now  (warning) @2"}), Messages());
    // The directive's line break is consumed without being counted.
    EXPECT_EQ(3, tokens[2].line);

    errors.Clear();
    // A break right after the word does not finish the directive, so b is swallowed too and the
    // text runs out before the directive ends.
    EXPECT_EQ((std::vector<int>{TOK_ID}), Codes("a #error\nb"));
    EXPECT_EQ((std::vector<std::string>{"Parse error: #error not terminated @1"}), Messages());
    errors.Clear();
    EXPECT_TRUE(Codes("#warning text without end").empty());
    EXPECT_EQ((std::vector<std::string>{"Parse error: #warning not terminated @1"}), Messages());
}

TEST_F(ShaderScanner, ColorMaterialSkipsUntilItsMode)
{
    // After ColorMaterial everything up to a known mode word is dropped, so Emision and the braces
    // produce no tokens. Once the mode is found the main state is back, and Pass is a keyword
    // again.
    std::vector<Token> tokens = Scan("ColorMaterial Emision\n{} AmbientAndDiffuse Pass");
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ(TOK_COLORMATERIAL, tokens[0].code);
    EXPECT_EQ(TOK_COLORMATMODE, tokens[1].code);
    EXPECT_EQ(2, tokens[1].intValue);
    // Skipped line breaks are not counted.
    EXPECT_EQ(1, tokens[1].line);
    EXPECT_EQ(TOK_PASS, tokens[2].code);
}

TEST_F(ShaderScanner, OddBytesBecomeCharacterTokens)
{
    // The explicit length keeps the bytes after the embedded zero, which would otherwise end the
    // string.
    const std::string text("a\0b\x80", 4);
    // Driven by hand, because Scan would stop at the zero returned for the null byte. The end of
    // the text returns the same code, so a caller cannot tell the two apart by value.
    g_ShaderParseErrors = &errors;
    ShaderScannerBegin(text.data(), int(text.size()));
    EXPECT_EQ(TOK_ID, ScanShaderToken());
    FreeShaderTokenText(ShaderTokenValue.text);
    EXPECT_EQ(0, ScanShaderToken());
    EXPECT_EQ(TOK_ID, ScanShaderToken());
    FreeShaderTokenText(ShaderTokenValue.text);
    EXPECT_EQ(-128, ScanShaderToken());
    EXPECT_EQ(0, ScanShaderToken());
    ShaderScannerEnd();
    g_ShaderParseErrors = nullptr;
    // Without a closing quote, the quote becomes a character token and the word after it scans as
    // an identifier.
    EXPECT_EQ((std::vector<int>{'@', '"', TOK_ID}), Codes("@\"unterminated"));
}

TEST_F(ShaderScanner, FaultsEndTheStreamAndMarkTheScanFailed)
{
    // The switch is global, so it is turned off right after the scan; left on, it would reach into
    // the scans that follow.
    SetShaderScanBufferAllocationFailsForTests(true);
    EXPECT_TRUE(Codes("Shader \"X\" { }").empty());
    SetShaderScanBufferAllocationFailsForTests(false);
    EXPECT_TRUE(failed);
    EXPECT_EQ((std::vector<std::string>{"Parse error: out of memory for the scan buffer @1"}), Messages());

    errors.Clear();
    // One character over the limit: neither the string nor the brace after it comes out as a
    // token.
    const std::string longString = "Shader \"" + std::string(kMaxShaderTokenLength + 1, 'x') + "\" {";
    EXPECT_EQ((std::vector<int>{TOK_SHADER}), Codes(longString));
    EXPECT_TRUE(failed);
    EXPECT_EQ((std::vector<std::string>{"Parse error: token too long @1"}), Messages());

    // A token at the limit is fine.
    errors.Clear();
    // The limit applies to the text between the quotes, so this token fits although its source is
    // two characters longer.
    std::vector<Token> tokens = Scan("\"" + std::string(kMaxShaderTokenLength, 'y') + "\"");
    EXPECT_FALSE(failed);
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(size_t(kMaxShaderTokenLength), tokens[0].text.size());
}
