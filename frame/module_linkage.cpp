#include "module_linkage.h"

#include "gauge.h"

namespace {

// The host may call these around the module's life; there is nothing to do.
void GAUGE_CALL moduleInit() {}
void GAUGE_CALL moduleDeinit() {}

}  // namespace

extern "C" {

constinit GAUGE_EXPORT gauge::Linkage Linkage = {
    .moduleIdentifier = gauge::linkageModuleIdentifier,
    .moduleInit = moduleInit,
    .moduleDeinit = moduleDeinit,
    .reserved = {},
    .gauges = {&gaugeHeader, nullptr},
};

// The host writes the address of its operations table into the first entry.
constinit GAUGE_EXPORT gauge::ImportTable ImportTable = {{
    {gauge::hostServicesIdentifier, nullptr},
    {0, nullptr},
}};
}
