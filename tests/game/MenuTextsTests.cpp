// The menu's captions go through the game's text table: every label of the menu scene that is
// localised names a key the table has, with a text in each of its five languages.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Record
{
    std::string kind;
    std::string body;
};

// The records of a file by local id.
std::map<long, Record> Records(const std::string& text)
{
    std::map<long, Record> records;
    static const std::regex head(R"(^([A-Za-z0-9]+) (\d+) \{)");
    std::istringstream lines(text);
    std::string line;
    Record* open = nullptr;
    while (std::getline(lines, line))
    {
        std::smatch m;
        if (!open && std::regex_search(line, m, head))
        {
            Record& record = records[std::stol(m[2])];
            record.kind = m[1];
            // A record on one line ("Name 14 {}", "Name 8 { x = 1 }") closes where it opens.
            if (line.back() == '}')
                record.body = line.substr(m[0].length()) + "\n";
            else
                open = &record;
            continue;
        }
        if (open && line == "}")
            open = nullptr;
        else if (open)
            open->body += line + "\n";
    }
    return records;
}

std::string Field(const std::string& body, const std::string& name)
{
    const std::regex field("(^|\\n) +" + name + " = ([^\\n]*)");
    std::smatch m;
    return std::regex_search(body, m, field) ? m[2].str() : std::string();
}

// One CSV row of the table, cells possibly quoted.
std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < row.size(); ++i)
    {
        const char c = row[i];
        if (c == '"' && quoted && i + 1 < row.size() && row[i + 1] == '"')
            cells.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

// The table's rows by key, from the text asset's string lines in the records.
std::map<std::string, std::vector<std::string>> Table(const std::string& mainData)
{
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& entry : Records(mainData))
    {
        if (entry.second.kind != "TextAsset" || Field(entry.second.body, "m_Name") != "\"Localization\"")
            continue;
        static const std::regex line(R"re(^ +"(.*)\\r\\n"$)re");
        std::istringstream lines(entry.second.body);
        std::string text;
        while (std::getline(lines, text))
        {
            std::smatch m;
            if (!std::regex_match(text, m, line))
                continue;
            const std::string row = std::regex_replace(m[1].str(), std::regex(R"(\\")"), "\"");
            std::vector<std::string> cells = Cells(row);
            const std::string key = cells.front();
            cells.erase(cells.begin());
            rows[key] = cells;
        }
    }
    return rows;
}

// The keys of the menu scene's localised labels: the label's text, or the localiser's own key.
std::set<std::string> LocalisedKeys(const std::string& level)
{
    const std::map<long, Record> records = Records(level);
    std::map<std::string, std::string> labelText; // game object -> label text
    std::map<std::string, std::string> ownKey;    // game object -> localiser's key
    std::set<std::string> localised;
    for (const auto& entry : records)
    {
        if (entry.second.kind != "MonoBehaviour")
            continue;
        const std::string owner = Field(entry.second.body, "m_GameObject");
        const std::string script = Field(entry.second.body, "m_Script");
        if (script == "@290")
            labelText[owner] = Field(entry.second.body, "labelText");
        else if (script == "@291")
            localised.insert(owner), ownKey[owner] = Field(entry.second.body, "key");
    }
    std::set<std::string> keys;
    for (const std::string& owner : localised)
    {
        std::string key = !ownKey[owner].empty() ? ownKey[owner] : labelText[owner];
        if (key.size() >= 2 && key.front() == '"')
            key = key.substr(1, key.size() - 2);
        keys.insert(key);
    }
    return keys;
}
} // namespace

TEST(MenuTexts, EveryLocalisedMenuCaptionHasATextInEachLanguage)
{
    const auto table = Table(ReadFile(VELTO_CONTENT_DIR "/mainData.records"));
    ASSERT_EQ((std::vector<std::string>{"English", "French", "German", "Italian", "Spanish"}),
              table.at("KEY"));
    const std::set<std::string> keys = LocalisedKeys(ReadFile(VELTO_CONTENT_DIR "/level0.records"));
    for (const char* caption : {"SOUND", "MUSIC", "CHARACTERS", "SETTINGS", "MENU"})
        EXPECT_EQ(1u, keys.count(caption)) << caption << " is a localised caption of the menu";
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        ASSERT_EQ(1u, table.count(key)) << "the table has no row for it, so the key itself would show";
        const std::vector<std::string>& texts = table.at(key);
        ASSERT_EQ(5u, texts.size());
        for (const std::string& text : texts)
            EXPECT_FALSE(text.empty());
    }
    // The settings' and the characters' captions are translated, not copied from the English.
    const std::map<std::string, std::string> french = {
        {"SOUND", "Son"}, {"MUSIC", "Musique"}, {"CHARACTERS", "Personnages"}};
    for (const auto& entry : french)
        EXPECT_EQ(entry.second, table.at(entry.first)[1]) << entry.first;
}
