// The bench as the page sees it: modules with their pictures' places,
// mouse areas, elements in tree order and warnings; the controls with
// their values; and the scenario's position.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "bench.h"
#include "host/panel/panel.h"

namespace gaugeview {

nlohmann::json benchState(const Bench& bench);
nlohmann::json elementsOf(const host::Panel& panel);
nlohmann::json mouseAreasOf(const host::Panel& panel);
// Where a drawing lies in gauge points and its size; null before the first.
nlohmann::json pictureOf(const host::Canvas* canvas);
nlohmann::json warningsOf(const std::vector<BenchWarning>& warnings);

// JSON text for the page; bytes that are no UTF-8 (a gauge's own texts,
// file names) come out as replacement characters instead of failing.
std::string jsonText(const nlohmann::json& value);

}  // namespace gaugeview
