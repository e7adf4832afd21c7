// Whether the bench takes a request at all, from its head alone: one that
// frames its body in two ways or names its host twice could be read
// differently by a proxy on the way, and one that a browser sends for
// another site's page (an image, a form, a script's fetch) must not reach
// the bench, GETs included.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

namespace gaugeview {

struct Refusal {
    int status;
    std::string message;
};

// Nothing when the bench takes the request. `hostNames` are the Host values
// it answers under (hostNamesFor), `url` its address for messages.
std::optional<Refusal> refusalOf(const httplib::Request& request, const std::vector<std::string>& hostNames,
                                 const std::string& url);

}  // namespace gaugeview
