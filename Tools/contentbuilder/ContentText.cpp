/*
 * Turns the readable content text into a ContentDocument in a single pass. ParseContentText makes
 * a Parser, which pulls tokens from its Lexer and holds one token of lookahead; a parse method
 * starts on the first token of its construct and, on success, leaves the parser on the token after
 * it. Fields and values recurse into each other, bounded by a depth count. Problems go to the
 * caller's error list: a syntax error also sets m_Failed and ends the parse, while a repeated
 * field name or local id is noted and parsing goes on.
 */
#include "Tools/contentbuilder/ContentText.h"

#include <cctype>
#include <map>
#include <set>

#include "Runtime/core/strings/String.h"

namespace
{
enum TokenKind
{
    kTokenEnd,
    kTokenName,
    kTokenNumber,
    kTokenString,
    kTokenSymbol, // one of { } [ ] = , @ :
    // The text of a bad token is the error message, not source text; Parser::Advance hands it to
    // Fail.
    kTokenBad,
};

// For a string, text holds the bytes without the quotes and with the escapes resolved; for a
// number, the literal as written.
struct Token
{
    TokenKind kind = kTokenEnd;
    std::string text;
    int line = 1;
};

bool IsNameStart(char c)
{
    // Bytes above 0x7F are negative where char is signed, and passing a negative char to isalpha
    // is undefined, hence the cast here and at the other character tests.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits the text into tokens on demand. It keeps a reference to the text, not a copy, so the
// string must outlive the lexer. After a bad token the position may still be on or inside the
// offending text, so the caller has to stop there.
class Lexer
{
public:
    explicit Lexer(const std::string& text) : m_Text(text), m_Position(0), m_Line(1) {}

    Token Next()
    {
        SkipSpaceAndComments();
        Token token;
        // Taken after the skipping, so that it is the line the token starts on. No good token
        // spans lines, so it is also the line the token ends on.
        token.line = m_Line;
        // A fresh token is already of kind kTokenEnd, and asking again at the end gives the same
        // answer.
        if (m_Position >= m_Text.size())
            return token;
        const char c = m_Text[m_Position];
        if (IsNameStart(c))
        {
            token.kind = kTokenName;
            while (m_Position < m_Text.size() && IsNameChar(m_Text[m_Position]))
                token.text += m_Text[m_Position++];
            return token;
        }
        // A sign or a dot alone also becomes a number token. ParseIdentifier refuses it as an id,
        // but as a field's value it is passed on as written.
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+' || c == '.')
            return LexNumber(token);
        if (c == '"')
            return LexString(token);
        if (c == '{' || c == '}' || c == '[' || c == ']' || c == '=' || c == ',' || c == '@' || c == ':')
        {
            token.kind = kTokenSymbol;
            token.text = c;
            ++m_Position;
            return token;
        }
        token.kind = kTokenBad;
        token.text = FormatString("unexpected character '%s'", Printable(c).c_str());
        return token;
    }

private:
    static std::string Printable(char c)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Control and non-ASCII bytes are shown as hexadecimal, for example \x09 for a tab, so
        // that a message stays on one line and readable.
        if (byte < 0x20 || byte >= 0x7F)
            return FormatString("\\x%02x", byte);
        return std::string(1, c);
    }

    void SkipSpaceAndComments()
    {
        while (m_Position < m_Text.size())
        {
            const char c = m_Text[m_Position];
            if (c == '\n')
            {
                // The only place where the line count grows. It stays right because LexString
                // refuses a line break inside a string.
                ++m_Line;
                ++m_Position;
            }
            else if (c == ' ' || c == '\t' || c == '\r')
                ++m_Position;
            else if (c == '#')
            {
                // Stops on the line break without consuming it, so that the branch above counts
                // it.
                while (m_Position < m_Text.size() && m_Text[m_Position] != '\n')
                    ++m_Position;
            }
            else
                break;
        }
    }

    // The literal is kept as written; its field's type decides later how it is read. An exponent
    // sign belongs to the number ("1e-3"), any other sign only at its start.
    Token LexNumber(Token& token)
    {
        token.kind = kTokenNumber;
        token.text += m_Text[m_Position++];
        // Index of the first character after an optional sign: 1 for "-0x10", 0 for "0x10". The
        // hexadecimal prefix is looked for from there.
        const size_t digitsStart = (token.text[0] == '-' || token.text[0] == '+') ? 1 : 0;
        while (m_Position < m_Text.size())
        {
            const char c = m_Text[m_Position];
            const char previous = token.text.back();
            // In a hexadecimal literal 'e' is a digit, not an exponent. So "1e-3" is one token,
            // while "0x1e-3" ends at "0x1e" and "-3" becomes a token of its own.
            const bool hex = token.text.size() > digitsStart + 1 && token.text[digitsStart] == '0' &&
                             (token.text[digitsStart + 1] == 'x' || token.text[digitsStart + 1] == 'X');
            const bool exponentSign = (c == '+' || c == '-') && !hex && (previous == 'e' || previous == 'E');
            // Letters are taken in as well, so "12abc" is one number token that ParseIdentifier
            // refuses whole, rather than the id 12 followed by a name.
            if (!IsNameChar(c) && c != '.' && !exponentSign)
                break;
            token.text += c;
            ++m_Position;
        }
        return token;
    }

    // Reads a quoted string and resolves its escapes. On any error the text collected so far is
    // replaced by the message and the kind becomes kTokenBad.
    Token LexString(Token& token)
    {
        ++m_Position; // opening quote
        while (true)
        {
            if (m_Position >= m_Text.size() || m_Text[m_Position] == '\n')
            {
                token.kind = kTokenBad;
                token.text = "a string is not closed before the end of its line";
                return token;
            }
            const char c = m_Text[m_Position++];
            if (c == '"')
                break;
            if (c != '\\')
            {
                token.text += c;
                continue;
            }
            // A backslash as the very last character yields '\0' here, which falls into the
            // unknown escape case instead of reading past the end.
            const char escaped = m_Position < m_Text.size() ? m_Text[m_Position++] : '\0';
            switch (escaped)
            {
            case '"':
            case '\\':
                token.text += escaped;
                break;
            case 'n':
                token.text += '\n';
                break;
            case 't':
                token.text += '\t';
                break;
            case 'r':
                token.text += '\r';
                break;
            case 'x':
            {
                // Both digits are looked at before the position moves. Exactly two are used: \x41
                // gives 4 * 16 + 1 = 65, the letter A, and in \x414 the last 4 is an ordinary
                // character.
                const int high = m_Position < m_Text.size() ? HexDigit(m_Text[m_Position]) : -1;
                const int low = m_Position + 1 < m_Text.size() ? HexDigit(m_Text[m_Position + 1]) : -1;
                if (high < 0 || low < 0)
                {
                    token.kind = kTokenBad;
                    token.text = "\\x in a string takes two hexadecimal digits";
                    return token;
                }
                token.text += char(high * 16 + low);
                m_Position += 2;
                break;
            }
            default:
                token.kind = kTokenBad;
                token.text = FormatString("unknown escape '\\%s' in a string", Printable(escaped).c_str());
                return token;
            }
        }
        token.kind = kTokenString;
        return token;
    }

    const std::string& m_Text;
    size_t m_Position;
    int m_Line;
};

// Whole decimal integers only: local ids and file ids.
bool ParseIdentifier(const std::string& text, int64_t& value)
{
    // At most 12 characters means a value of at most 999999999999, so the sum below can not
    // overflow 64 bits. `value` is written only on success; a tighter range, such as that of a
    // record's id, is the caller's to check.
    if (text.empty() || text.size() > 12)
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+')
    {
        negative = text[0] == '-';
        i = 1;
    }
    // A sign with no digits after it is not a number.
    if (i == text.size())
        return false;
    int64_t result = 0;
    for (; i < text.size(); ++i)
    {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
        result = result * 10 + (text[i] - '0');
    }
    value = negative ? -result : result;
    return true;
}

// Recursive descent over the tokens, writing straight into the caller's document and error list,
// which must outlive the parser.
class Parser
{
public:
    Parser(const std::string& text, ContentDocument& document, std::vector<std::string>& errors)
        : m_Lexer(text), m_Document(document), m_Errors(errors), m_Failed(false)
    {
        // Loads the first token. This can already report an error, so the document's displayPath
        // has to be set before the parser is made.
        Advance();
    }

    void ParseDocument()
    {
        // Local id to the line of the first record that took it, for the message about a repeated
        // id.
        std::map<int32_t, int> recordLines;
        while (!m_Failed && m_Token.kind != kTokenEnd)
        {
            // The word is reserved at this level: a class named "external" could not be written as
            // a record.
            if (m_Token.kind == kTokenName && m_Token.text == "external")
            {
                ParseExternal();
                continue;
            }
            if (m_Token.kind != kTokenName)
            {
                Fail(m_Token.line, "expected a record (a class name and a local id) or \"external\", found " +
                                       DescribeToken(m_Token));
                return;
            }
            ContentRecord record;
            record.className = m_Token.text;
            record.line = m_Token.line;
            Advance();
            // If Advance has just failed, the token is a bad one and this branch is taken too;
            // Fail then ignores the second message. Other checks below rely on the same thing.
            if (m_Token.kind != kTokenNumber)
            {
                Fail(m_Token.line, "expected the local id of the " + record.className + " record, found " +
                                       DescribeToken(m_Token));
                return;
            }
            int64_t localID = 0;
            // The range is checked in 64 bits, before the narrowing to int32_t: 2147483648 parses
            // but is refused here.
            if (!ParseIdentifier(m_Token.text, localID) || localID < 1 || localID > INT32_MAX)
            {
                Fail(m_Token.line,
                     "the local id of a record is a whole number from 1 to 2147483647, not " + m_Token.text);
                return;
            }
            record.localID = int32_t(localID);
            Advance();
            const std::string recordName = record.className + " " + std::to_string(record.localID);
            if (!ExpectSymbol("{", "after the record " + recordName))
                return;
            ParseFields(record.fields, "}", "record " + recordName, 1);
            // A record cut short by a syntax error is not added, though the records before it stay
            // in the document.
            if (m_Failed)
                return;
            const auto earlier = recordLines.find(record.localID);
            if (earlier != recordLines.end())
                Error(record.line,
                      FormatString("record %s: local id %d is already taken by the record on line %d",
                                   recordName.c_str(), int(record.localID), earlier->second));
            else
                recordLines[record.localID] = record.line;
            m_Document.records.push_back(std::move(record));
        }
    }

private:
    void Advance()
    {
        m_Token = m_Lexer.Next();
        if (m_Token.kind == kTokenBad)
            Fail(m_Token.line, m_Token.text);
    }

    // Reports without stopping the parse. Used directly for problems that leave the structure of
    // the text clear.
    void Error(int line, const std::string& message)
    {
        m_Errors.push_back(m_Document.displayPath + ":" + std::to_string(line) + ": " + message);
    }

    // A syntax error: where the text goes on can not be told, so the parse stops.
    void Fail(int line, const std::string& message)
    {
        // Only the first syntax error is reported; those that follow from it while the callers
        // return are dropped.
        if (m_Failed)
            return;
        Error(line, message);
        m_Failed = true;
    }

    static std::string DescribeToken(const Token& token)
    {
        switch (token.kind)
        {
        case kTokenEnd:
            return "the end of the file";
        case kTokenName:
            return "'" + token.text + "'";
        case kTokenNumber:
            return "the number " + token.text;
        case kTokenString:
            return "a string";
        case kTokenSymbol:
            return "'" + token.text + "'";
        case kTokenBad:
            break;
        }
        // Reached for a bad token, whose error Advance has already reported, so Fail drops the
        // message this goes into.
        return "bad text";
    }

    bool IsSymbol(const char* symbol) const { return m_Token.kind == kTokenSymbol && m_Token.text == symbol; }

    // Checks the current token and moves past it. True also means that the token after it was read
    // without error, so callers need no further check of m_Failed.
    bool ExpectSymbol(const char* symbol, const std::string& where)
    {
        if (m_Failed)
            return false;
        if (!IsSymbol(symbol))
        {
            Fail(m_Token.line,
                 std::string("expected '") + symbol + "' " + where + ", found " + DescribeToken(m_Token));
            return false;
        }
        Advance();
        return !m_Failed;
    }

    void ParseExternal()
    {
        const int line = m_Token.line;
        Advance();
        if (m_Failed)
            return;
        if (m_Token.kind != kTokenString)
        {
            Fail(m_Token.line,
                 "expected the file name of the external file in quotes, found " + DescribeToken(m_Token));
            return;
        }
        if (!m_Document.records.empty())
        {
            Fail(line, "external files are named before the first record");
            return;
        }
        // The order of the entries matters: the first one pushed is file 1 in references, the
        // second file 2.
        m_Document.externals.push_back({m_Token.text, line});
        Advance();
    }

    // Fields up to the closing symbol; `owner` names the record or value in messages.
    void ParseFields(std::vector<ContentField>& fields, const char* closing, const std::string& owner,
                     int depth)
    {
        // Names are unique within one group only; a nested group has a set of its own and may
        // reuse a name of the outer one.
        std::set<std::string> names;
        while (!m_Failed && !IsSymbol(closing))
        {
            // Only the kind of the token is checked, so words such as true, null or file work as
            // field names. The end of the text also lands here, which is how a missing closing
            // symbol is found.
            if (m_Token.kind != kTokenName && m_Token.kind != kTokenString)
            {
                Fail(m_Token.line, "expected a field name or '" + std::string(closing) + "' in " + owner +
                                       ", found " + DescribeToken(m_Token));
                return;
            }
            ContentField field;
            // Copied now because Advance overwrites m_Token.
            field.name = m_Token.text;
            field.line = m_Token.line;
            Advance();
            if (!ExpectSymbol("=", "after the field name '" + field.name + "' in " + owner))
                return;
            ParseValue(field.value, owner + ", field " + field.name, depth + 1);
            if (m_Failed)
                return;
            // Both fields stay in the list; the error makes ParseContentText return false.
            if (!names.insert(field.name).second)
                Error(field.line, owner + ": field " + field.name + " is given twice");
            fields.push_back(std::move(field));
            // Takes one comma at most, so a comma before the closing symbol is fine, but a second
            // one in a row fails as a field name.
            if (IsSymbol(","))
                Advance();
        }
        if (!m_Failed)
            Advance(); // the closing symbol
    }

    // Reads one value of any kind, recursing for lists and groups. A record's own fields have
    // values of depth 2, and each list or group around a value adds one.
    void ParseValue(ContentValue& value, const std::string& owner, int depth)
    {
        // Checked before anything is read, so that nested input can not exhaust the call stack:
        // depth 64 is still accepted, 65 is not.
        if (depth > kContentMaximumNesting)
        {
            Fail(m_Token.line,
                 owner + ": values nest deeper than " + std::to_string(kContentMaximumNesting) + " levels");
            return;
        }
        value.line = m_Token.line;
        switch (m_Token.kind)
        {
        case kTokenNumber:
            value.kind = ContentValue::kNumber;
            value.text = m_Token.text;
            Advance();
            return;
        case kTokenString:
            value.kind = ContentValue::kString;
            value.text = m_Token.text;
            // No separator is put between the parts: "ab" "cd" gives abcd. A quoted field name
            // that follows a string value needs a comma before it, or it would be joined to that
            // value.
            Advance();
            // Strings that follow each other are one value, so long texts can span lines.
            while (!m_Failed && m_Token.kind == kTokenString)
            {
                value.text += m_Token.text;
                Advance();
            }
            return;
        case kTokenName:
            if (m_Token.text == "true" || m_Token.text == "false")
            {
                value.kind = ContentValue::kBool;
                value.boolean = m_Token.text == "true";
                Advance();
                return;
            }
            if (m_Token.text == "null")
            {
                value.kind = ContentValue::kNull;
                Advance();
                return;
            }
            if (m_Token.text == "file")
            {
                value.kind = ContentValue::kFile;
                Advance();
                if (m_Failed || m_Token.kind != kTokenString)
                {
                    Fail(m_Token.line, owner + ": 'file' is followed by the file's path in quotes, found " +
                                           DescribeToken(m_Token));
                    return;
                }
                // One string only; paths are not joined as string values are.
                value.text = m_Token.text;
                Advance();
                return;
            }
            break;
        case kTokenSymbol:
            if (m_Token.text == "@")
            {
                ParseReference(value, owner);
                return;
            }
            if (m_Token.text == "[")
            {
                value.kind = ContentValue::kList;
                Advance();
                while (!m_Failed && !IsSymbol("]"))
                {
                    // The item is parsed in place. The reference to it stays valid because the
                    // recursion adds to the item's own vectors, not to this one.
                    value.items.emplace_back();
                    ParseValue(value.items.back(), owner, depth + 1);
                    if (m_Failed || IsSymbol("]"))
                        break;
                    // Unlike fields, items must be separated by commas. The loop condition then
                    // sees the bracket in "[1, 2, ]", so a trailing comma adds no item.
                    if (!ExpectSymbol(",", "between the items of a list in " + owner))
                        return;
                }
                if (!m_Failed)
                    Advance();
                return;
            }
            if (m_Token.text == "{")
            {
                value.kind = ContentValue::kFields;
                Advance();
                // The depth is passed on unchanged because ParseFields adds the level itself.
                ParseFields(value.fields, "}", owner, depth);
                return;
            }
            break;
        default:
            break;
        }
        Fail(m_Token.line, owner + ": expected a value, found " + DescribeToken(m_Token));
    }

    // @localID or @fileID:localID.
    void ParseReference(ContentValue& value, const std::string& owner)
    {
        value.kind = ContentValue::kReference;
        Advance();
        int64_t first = 0;
        if (m_Failed || m_Token.kind != kTokenNumber || !ParseIdentifier(m_Token.text, first))
        {
            Fail(m_Token.line, owner + ": '@' is followed by a local id, or a file id, ':' and a local id");
            return;
        }
        Advance();
        // Only the ':' tells what the first number was: "@7" is local id 7 of file 0, "@2:7" is
        // local id 7 of file 2. Whether the target exists is not checked here.
        if (!m_Failed && IsSymbol(":"))
        {
            Advance();
            int64_t second = 0;
            if (m_Failed || m_Token.kind != kTokenNumber || !ParseIdentifier(m_Token.text, second))
            {
                Fail(m_Token.line, owner + ": expected the local id after '@" + std::to_string(first) + ":'");
                return;
            }
            value.fileID = first;
            value.localID = second;
            Advance();
            return;
        }
        value.fileID = 0;
        value.localID = first;
    }

    Lexer m_Lexer;
    Token m_Token;
    ContentDocument& m_Document;
    std::vector<std::string>& m_Errors;
    bool m_Failed;
};
} // namespace

bool ParseContentText(const std::string& text, const std::string& displayPath, ContentDocument& document,
                      std::vector<std::string>& errors)
{
    // Drops whatever the document held before, so that one object can be reused for several files.
    document = ContentDocument();
    document.displayPath = displayPath;
    // The list may already hold errors of other files, so success is judged by its growth. On
    // failure the document keeps what was parsed up to then.
    const size_t errorsBefore = errors.size();
    Parser parser(text, document, errors);
    parser.ParseDocument();
    return errors.size() == errorsBefore;
}

const char* DescribeContentValueKind(ContentValue::Kind kind)
{
    switch (kind)
    {
    case ContentValue::kNumber:
        return "a number";
    case ContentValue::kString:
        return "a string";
    case ContentValue::kBool:
        return "true or false";
    case ContentValue::kNull:
        return "null";
    case ContentValue::kReference:
        return "a reference";
    case ContentValue::kList:
        return "a list";
    case ContentValue::kFields:
        return "a group of fields";
    case ContentValue::kFile:
        return "a file's bytes";
    }
    // Reached only for a value outside the enumeration.
    return "a value";
}
