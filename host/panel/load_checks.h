// What a module's exported records must show before the panel takes it: a
// list of named checks, run in order, each reading only what the checks
// before it found readable. A check that fails says what is wrong, and its
// message names the constant it held the record to.
#pragma once

#include <span>
#include <string>

#include "frame/records.h"
#include "host/loaded_module/module_library.h"
#include "host/loaded_module/record_map.h"
#include "host/loaded_module/record_pointers.h"

namespace host {

// The module's records as the checks find them.
struct ModuleRecords {
    ModuleLibrary& library;
    const RecordPointers& pointers;
    RecordMap& records;  // what the host writes into later, none over another
    gauge::ImportTable* importTable = nullptr;
    gauge::Linkage* linkage = nullptr;
    gauge::GaugeHeader* header = nullptr;
    std::string gaugeName;
};

struct LoadCheck {
    const char* name;
    // Empty when the records pass; else what is wrong with them.
    std::string (*problem)(ModuleRecords& found);
};

// Every check, in the order the panel runs them.
std::span<const LoadCheck> loadChecks();

// Runs every check; throws HostError "PATH: what is wrong" at the first that fails.
void checkModuleRecords(ModuleRecords& found);

}  // namespace host
