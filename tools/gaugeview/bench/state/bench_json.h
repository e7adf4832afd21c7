// The bench as the page sees it: modules with their pictures' places,
// mouse areas, elements in tree order and warnings; the controls with
// their values; and the scenario's position.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bench.h"
#include "described_module.h"
#include "host/description/frame_description.h"

namespace gaugeview {

nlohmann::json benchState(const Bench& bench);
// The inspector's rows and the mouse areas, from what the module's server
// described.
nlohmann::json elementsOf(const host::FrameDescription& frame, const host::PictureSet& pictures,
                          const std::vector<std::array<std::optional<double>, 3>>& results,
                          const DescribedTree& tree);
nlohmann::json mouseAreasOf(const host::FrameDescription& frame, const DescribedTree& tree);
// Where a drawing lies in gauge points and its size; null before the first.
nlohmann::json pictureOf(const host::Canvas* canvas);
nlohmann::json warningsOf(const std::vector<BenchWarning>& warnings);

// JSON text for the page; bytes that are no UTF-8 (a gauge's own texts,
// file names) come out as replacement characters instead of failing.
std::string jsonText(const nlohmann::json& value);

}  // namespace gaugeview
