// Helpers for tests that drive the fixture module through our host.
#pragma once

#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "panel_inspection.h"

namespace fixture {

// The fixture's elements in tree order.
enum Element : std::size_t {
    background,
    pointer,   // needle, token 65
    selector,  // icon of 3 pictures, token 66
    readout,   // string, tokens 67 and 68
    ident,     // string, text token 47 and integer token 42
    card,      // sprite, tokens 69 and 70
    panelLight,
    modeLamp,  // one-picture icon
    echo,      // needle showing registered variable 86
    elementCount,
};

// A panel with the fixture installed and initialized.
struct Started {
    explicit Started(const char* path = MODULE_FIXTURE) : panel(path) { panel.start(); }
    host::Panel panel;
};

}  // namespace fixture
