/*
 * Quotes strings as JSON and checks that a text is a single JSON object, both through
 * nlohmann::json.
 */
#include "Host/services/JsonText.h"

#include <nlohmann/json.hpp>

std::string JsonQuoted(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsJsonObjectText(const char* text)
{
    if (text == nullptr)
        return false;
    // Deeper texts are refused: writing them again would recurse that deep.
    bool tooDeep = false;
    const auto depth = [&tooDeep](int level, nlohmann::json::parse_event_t, nlohmann::json&)
    {
        if (level >= 256)
            tooDeep = true;
        return !tooDeep;
    };
    const nlohmann::json value = nlohmann::json::parse(text, depth, false);
    // A malformed text parses to a discarded value, which is no object. The flag is tested too, as
    // refusing a nested value need not discard the object around it.
    return !tooDeep && value.is_object();
}
