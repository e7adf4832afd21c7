/*
 * Chooses a Content-Type by the name's ending, letter case included: "a.png" is image/png, while
 * "a.PNG" or a name without an ending falls through to application/octet-stream.
 */
#include "bench_page.h"

namespace gaugeview {

const char* contentTypeOf(std::string_view name) {
    struct Type {
        std::string_view ending;
        const char* type;
    };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
    };
    for (const Type& type : types)
        if (name.ends_with(type.ending)) return type.type;
    return "application/octet-stream";
}

}  // namespace gaugeview
