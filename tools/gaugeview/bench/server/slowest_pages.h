// Which pages to close so that what the pages hold beyond what the bench
// keeps itself (the newest pictures, the state's changes and whole state
// the feed keeps) comes under a bound: the slowest first (the one holding
// the oldest message, the most bytes among equals), then the next. Each
// message counts once, whoever holds it, and goes from the count only when
// no page left open holds it. A page that holds only what the bench keeps
// is never closed: any page, even a new one, would be sent that.
#pragma once

#include <cstddef>
#include <vector>

#include "outgoing_message.h"

namespace gaugeview {

// `held`: by page, the messages it holds; returns the indexes of the pages
// to close, slowest first.
std::vector<std::size_t> slowestPagesPast(const std::vector<std::vector<Message>>& held,
                                          const std::vector<Message>& benchKeeps, std::size_t bound);

}  // namespace gaugeview
