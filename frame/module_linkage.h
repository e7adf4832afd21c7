// The two records a module exports, by which the host finds its gauge and
// hands it the host's table of operations.
#pragma once

#include "records.h"

extern "C" {
extern GAUGE_EXPORT gauge::Linkage Linkage;
extern GAUGE_EXPORT gauge::ImportTable ImportTable;
}
