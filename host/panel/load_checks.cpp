/*
 * Holds a loaded module's exported records to what the host relies on and refuses the module at
 * the first mismatch. The checks form a table run from top to bottom over one shared
 * ModuleRecords: early checks fill in its pointers and later ones dereference them, so the order
 * is part of their correctness. A check passes by returning an empty string and fails by returning
 * a message, which checkModuleRecords throws as a HostError behind the module's path.
 */
#include "host/panel/load_checks.h"

#include <cstdio>
#include <tuple>

#include "frame/host_services.h"
#include "host/module_file/host_error.h"

namespace host {
namespace {

constexpr std::size_t longestGaugeName = 255;

// At least two digits, as the identifiers are written: 0x0F, 0x13.
std::string hexWord(std::uint32_t value) {
    // The longest result, 0x and eight digits with the terminating zero, takes 11 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

// Puts the name of the record before a problem the pointer checks reported. An empty problem stays
// empty, so a pass is not turned into a message.
std::string unless(const std::string& wrong, const std::string& what) {
    return wrong.empty() ? std::string() : what + " " + wrong;
}

// Looks both records up and stores them for the later checks. ImportTable must be writable because
// the panel stores its service table in the first entry; Linkage is only read.
std::string exports(ModuleRecords& found) {
    found.importTable = static_cast<gauge::ImportTable*>(found.library.symbol("ImportTable"));
    found.linkage = static_cast<gauge::Linkage*>(found.library.symbol("Linkage"));
    if (found.importTable == nullptr) return "the module exports no ImportTable";
    if (found.linkage == nullptr) return "the module exports no Linkage";
    if (auto wrong =
            unless(found.pointers.problem(found.importTable, Access::write), "the exported ImportTable");
        !wrong.empty())
        return wrong;
    return unless(found.pointers.problem(found.linkage, Access::read), "the exported Linkage");
}

// Dereferences importTable without a null test, which holds only after exports has passed. A
// pointer already in the first entry means a living panel put it there; the panel's destructor
// sets it back to null.
std::string importTable(ModuleRecords& found) {
    if (found.importTable->entries[0].identifier != gauge::hostServicesIdentifier)
        return "ImportTable does not start with the host services entry " +
               hexWord(gauge::hostServicesIdentifier);
    if (found.importTable->entries[0].pointer != nullptr)
        return "the module is already in use by another panel";
    return {};
}

// Looks at the first gauge of the list only, and proves that its header can be read before
// gaugeHeader dereferences it.
std::string linkage(ModuleRecords& found) {
    const gauge::Linkage& linkage = *found.linkage;
    if (linkage.moduleIdentifier != gauge::linkageModuleIdentifier)
        return "wrong module identifier " + hexWord(linkage.moduleIdentifier) + " in Linkage, expected " +
               hexWord(gauge::linkageModuleIdentifier);
    if (linkage.gauges[0] == nullptr) return "Linkage lists no gauge";
    return unless(found.pointers.problem(linkage.gauges[0], Access::read), "Linkage's gauge list entry 1");
}

// Sets found.header, on which the root element, routine and overlap checks depend.
std::string gaugeHeader(ModuleRecords& found) {
    gauge::GaugeHeader* header = found.header = found.linkage->gauges[0];
    if (header->version != gauge::gaugeHeaderVersion)
        return "wrong gauge header version " + std::to_string(header->version) + ", expected " +
               std::to_string(gauge::gaugeHeaderVersion);
    if (header->name == nullptr) return "the gauge header has no name";
    std::string wrongName;
    const auto name = found.pointers.text(header->name, longestGaugeName, wrongName);
    if (!wrongName.empty()) return "the gauge header's name " + wrongName;
    // The text is dereferenced only after wrongName has come back empty.
    found.gaugeName = *name;
    return {};
}

// The header points to a cell that in turn points to the root element. The cell must prove
// readable before its content is loaded, and only then is the element itself checked.
std::string rootElement(ModuleRecords& found) {
    const gauge::GaugeHeader& header = *found.header;
    if (header.elementCell == nullptr) return "the gauge header has no root element";
    if (auto wrong = unless(found.pointers.problem(header.elementCell, Access::read),
                            "the gauge header's element cell");
        !wrong.empty())
        return wrong;
    if (*header.elementCell == nullptr) return "the gauge header has no root element";
    return unless(found.pointers.elementProblem(*header.elementCell), "the root element in the element cell");
}

// Requires all seven routines to be present and to pass the code check, so that the panel can call
// them later without testing for null.
std::string routines(ModuleRecords& found) {
    const gauge::GaugeHeader& header = *found.header;
    const std::pair<const char*, const void*> routines[] = {
        {"query", codeAddress(header.query)},
        {"install", codeAddress(header.install)},
        {"initialize", codeAddress(header.initialize)},
        {"update", codeAddress(header.update)},
        {"generate", codeAddress(header.generate)},
        {"draw", codeAddress(header.draw)},
        {"kill", codeAddress(header.kill)},
    };
    for (const auto& [routine, address] : routines) {
        if (address == nullptr) return "the gauge header lacks its " + std::string(routine) + " routine";
        if (auto wrong = unless(found.pointers.codeProblem(address),
                                "the gauge header's " + std::string(routine) + " routine");
            !wrong.empty())
            return wrong;
    }
    return {};
}

// The host writes into ImportTable and, later, into element records and
// variables: none of these may lie over another.
std::string recordsApart(ModuleRecords& found) {
    const std::tuple<const void*, std::size_t, const char*> records[] = {
        {found.importTable, sizeof(gauge::ImportTable), "ImportTable"},
        {found.linkage, sizeof(gauge::Linkage), "Linkage"},
        {found.header, sizeof(gauge::GaugeHeader), "the gauge header"},
        {found.header->elementCell, sizeof(*found.header->elementCell), "the element cell"},
    };
    for (const auto& [record, size, recordName] : records) {
        // A record is compared before it is added, so it never meets itself, and after four rounds
        // each pair has been compared once. The map belongs to the caller and keeps the four
        // ranges after this check.
        if (const std::string other = found.records.overlapping(record, size); !other.empty())
            return std::string(recordName) + " overlaps " + other;
        found.records.add(record, size, recordName);
    }
    return {};
}

// Moving an entry up can make it dereference a pointer that is still null or unproven: linkage
// needs exports, gaugeHeader needs linkage, and the last three need gaugeHeader.
constexpr LoadCheck checks[] = {
    {"the exported records", exports},   {"the import table", importTable}, {"the linkage", linkage},
    {"the gauge header", gaugeHeader},   {"the root element", rootElement}, {"the seven routines", routines},
    {"the records apart", recordsApart},
};

}  // namespace

std::span<const LoadCheck> loadChecks() { return checks; }

void checkModuleRecords(ModuleRecords& found) {
    for (const LoadCheck& check : checks)
        if (const std::string wrong = check.problem(found); !wrong.empty())
            throw HostError(found.library.path() + ": " + wrong);
}

}  // namespace host
