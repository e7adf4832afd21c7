/*
 * Checks what a request carries and builds the JSON answers. parseBody tests the content type and
 * passes the text to parseObject; wholeField, flagField and textField then take single values from
 * the object. queryOf splits a query string into a map of decoded names and values, the form
 * queryNumber looks numbers up in. Unfit input is reported by throwing RequestError: 415 for
 * another content type, 413 for too many bytes, 400 for the rest.
 */
#include "bench_requests.h"

#include <algorithm>
#include <cctype>

#include "bench_json.h"
#include "escaped_text.h"
#include "json_number_range.h"

namespace gaugeview {

using nlohmann::json;

namespace {

const char* const jsonType = "application/json; charset=utf-8";

}  // namespace

Answer jsonAnswer(const json& body, int status) { return Answer{status, jsonType, jsonText(body)}; }

// `details` must be an object or null, since a key is set on it; an "error" it already has is
// overwritten.
Answer errorAnswer(int status, const std::string& message, json details) {
    details["error"] = message;
    return jsonAnswer(details, status);
}

// Passing both ends makes texts of different length unequal, so a mere prefix never matches. The
// casts matter because tolower is undefined for a negative char.
bool sameLetters(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The cut at 80 bytes is made before visibleText runs, so the result can be longer than 80 where
// that writes a byte as several characters.
std::string quoted(const std::string& text) {
    std::string out(1, '"');
    out.append(visibleText(text.substr(0, 80))).append(text.size() > 80 ? "...\"" : "\"");
    return out;
}

json parseBody(const Request& request, std::size_t limit) {
    const std::string& type = request.contentType;
    // Parameters after the semicolon are dropped: "application/json ; charset=utf-8" is compared
    // as "application/json".
    std::string essence = type.substr(0, type.find(';'));
    essence.erase(essence.find_last_not_of(" \t") + 1);
    // Only JSON: a form on another site cannot send it without the browser asking first.
    if (!sameLetters(essence, "application/json"))
        throw RequestError(415, "the bench takes changes as JSON (Content-Type: application/json)");
    return parseObject(request.body, limit);
}

json parseObject(const std::string& text, std::size_t limit) {
    // The size is tested before parsing, so an oversized text costs no parse.
    if (text.size() > limit)
        throw RequestError(413, "the request is " + std::to_string(text.size()) +
                                    " bytes; the bench takes at most " + std::to_string(limit));
    json body;
    try {
        body = json::parse(text);
    } catch (const json::parse_error& error) {
        // The handlers go from special to general: json::exception is the base of the other two
        // and would take their cases if it stood first. A number such as 1e999 arrives as
        // out_of_range, which does not name its field, so the text is searched for it.
        throw RequestError(400, std::string("the body is no JSON: ") + error.what());
    } catch (const json::out_of_range&) {
        const std::string field = fieldBeyondDoubleRange(text);
        throw RequestError(400, (field.empty() ? std::string("a number") : "\"" + field + "\" is a number") +
                                    " beyond the range of a double (about 1.8e308)");
    } catch (const json::exception& error) {
        throw RequestError(400, std::string("the body is no JSON the bench reads: ") + error.what());
    }
    if (!body.is_object()) throw RequestError(400, "the body must be a JSON object");
    return body;
}

// `most` must not be negative, as it is cast to unsigned below. A number written with a fraction
// or exponent, 5.0 for instance, is stored as floating point and refused.
long long wholeField(const json& body, const char* name, long long least, long long most) {
    const auto found = body.find(name);
    if (found == body.end()) throw RequestError(400, std::string("the request lacks \"") + name + "\"");
    bool whole = false;
    long long value = 0;
    if (found->is_number_unsigned()) {
        // The comparison is made unsigned, before any cast: 18446744073709551615 cast straight to
        // long long would be -1 and could pass where `least` is -1. Here it clears `whole` and is
        // refused.
        const auto unsignedValue = found->get<std::uint64_t>();
        whole = unsignedValue <= static_cast<std::uint64_t>(most);
        value = static_cast<long long>(std::min<std::uint64_t>(unsignedValue, most));
    } else if (found->is_number_integer()) {
        value = found->get<std::int64_t>();
        whole = true;
    }
    if (!whole || value < least || value > most)
        throw RequestError(400, std::string("\"") + name + "\" must be a whole number from " +
                                    std::to_string(least) + " to " + std::to_string(most));
    return value;
}

// `absent` stands in only for a missing field; one that is present as null is refused.
bool flagField(const json& body, const char* name, bool absent) {
    const auto found = body.find(name);
    if (found == body.end()) return absent;
    if (!found->is_boolean()) throw RequestError(400, std::string("\"") + name + "\" must be true or false");
    return found->get<bool>();
}

std::string textField(const json& body, const char* name, std::size_t limit) {
    const auto found = body.find(name);
    if (found == body.end()) throw RequestError(400, std::string("the request lacks \"") + name + "\"");
    if (!found->is_string()) throw RequestError(400, std::string("\"") + name + "\" must be a text");
    const std::string& text = found->get_ref<const std::string&>();
    if (text.size() > limit)
        throw RequestError(413, std::string("\"") + name + "\" is " + std::to_string(text.size()) +
                                    " bytes long; the bench takes at most " + std::to_string(limit));
    return text;
}

// `absent` is returned as given, without the range check.
long long queryNumber(const Request& request, const char* name, long long least, long long most,
                      std::optional<long long> absent) {
    const auto found = request.query.find(name);
    if (found == request.query.end()) {
        if (absent) return *absent;
        throw RequestError(400, std::string("the address lacks ") + name + "=");
    }
    const std::string& text = found->second;
    // Nine digits at most keep std::stoll from overflowing, so a longer number is refused even if
    // `most` would allow it. A sign is no digit, so negative values are refused too.
    const bool digits = !text.empty() && text.size() <= 9 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const long long value = digits ? std::stoll(text) : -1;
    if (!digits || value < least || value > most)
        throw RequestError(400, std::string(name) + "= takes a whole number from " + std::to_string(least) +
                                    " to " + std::to_string(most) + ", not " + quoted(text));
    return value;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX as its byte and + as a space; a % without two hex digits stays.
std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Both hex digits must lie inside the text: "%4" at the end stays as it is, while
            // "a%2Bb+c" becomes "a+b c".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// The text is split before it is decoded, so an escaped separator stays data: "a=1%262" gives a
// the value "1&2". Only the first equals sign divides a pair, so "a=b=c" gives "b=c", and a name
// without one gets empty text.
std::map<std::string, std::string> queryOf(const std::string& query) {
    std::map<std::string, std::string> parameters;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            // The first of a name given twice counts.
            parameters.emplace(decoded(pair.substr(0, equals)), equals == std::string::npos
                                                                    ? std::string()
                                                                    : decoded(pair.substr(equals + 1)));
        }
        // At the last pair `end` is the query's size, so this step goes one past it and ends the
        // loop.
        start = end + 1;
    }
    return parameters;
}

}  // namespace gaugeview
