#include "json_number_range.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace gaugeview {
namespace {

using nlohmann::json;

// Follows the reader through objects and arrays, so that when it stops at a
// number out of range the path to that number is known.
class PathFollower : public nlohmann::json_sax<json> {
public:
    std::string found;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& name) override {
        path_.back().name = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        if (error.id == 406) found = pathText();  // "number overflow"
        return false;
    }

private:
    struct Level {
        bool array;
        std::string name;  // an object's current key
        std::size_t index = 0;
    };

    // A value ends; in an array the next one has the next index.
    bool value() {
        if (!path_.empty() && path_.back().array) ++path_.back().index;
        return true;
    }
    bool open(bool array) {
        path_.push_back({array, {}, 0});
        return true;
    }
    bool close() {
        path_.pop_back();
        return value();
    }
    std::string pathText() const {
        std::string text;
        for (const Level& level : path_) {
            if (level.array) {
                text.append("[").append(std::to_string(level.index)).append("]");
            } else {
                if (!text.empty()) text.push_back('.');
                text.append(level.name);
            }
        }
        return text;
    }

    std::vector<Level> path_;
};

}  // namespace

std::string fieldBeyondDoubleRange(const std::string& text) {
    PathFollower follower;
    json::sax_parse(text, &follower);
    return follower.found;
}

}  // namespace gaugeview
