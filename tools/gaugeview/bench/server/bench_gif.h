// The bench's side of the flight's GIF: what to make it from (the module,
// the loaded scenario, the values every module starts with, the outside
// view and a scale), and its progress as the page reads it.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "bench.h"
#include "gif_making.h"

namespace gaugeview {

// Throws RequestError: 409 while no scenario is loaded.
GifOrder gifOrderOf(const Bench& bench, std::size_t module, int scale);

// {"stage", "order", "module", "done", "total", "error"}
nlohmann::json gifProgressJson(const GifProgress& progress);

}  // namespace gaugeview
