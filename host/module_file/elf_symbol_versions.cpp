/*
 * Follows the chains of version needs and definitions first, then tests each symbol's version
 * index against the highest index they gave. The order matters: both walks raise the shared
 * highest_, and the symbol test reads it. Links lead from one image address to the next, and each
 * record is turned into a file offset on its own, so one that lies outside the file bytes ends the
 * walk. The first problem is returned as text; an empty text means none was found.
 */
#include "host/module_file/elf_symbol_versions.h"

#include <elf.h>

#include <algorithm>

#include "host/module_file/byte_records.h"
#include "host/module_file/shown_name.h"

namespace host {
namespace {

using Offset = std::uint64_t;

class VersionChecker {
public:
    VersionChecker(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                   const ElfStringTable& strings, const ElfVersionTables& tables)
        : file_(file), segments_(segments), strings_(strings), tables_(tables) {}

    std::string check() {
        // Without either chain the symbols' version indexes would have nothing to refer to.
        if (tables_.versym && !tables_.verneed && !tables_.verdef)
            return "its dynamic entry DT_VERSYM comes without DT_VERNEED or DT_VERDEF";
        std::string problem;
        if (tables_.verneed) problem = needs(*tables_.verneed);
        if (problem.empty() && tables_.verdef) problem = definitions(*tables_.verdef);
        if (problem.empty() && tables_.versym) problem = symbolVersions(*tables_.versym);
        return problem;
    }

private:
    // A record of a chain: where it lies in the file, once it lies there.
    template <typename Record>
    std::optional<Record> recordOf(Offset address) const {
        const auto at = segments_.fileOffsetOf(address, sizeof(Record));
        if (!at) return std::nullopt;
        return recordAt<Record>(file_, *at);
    }

    // The loader follows each chain to a zero link; the linker writes as many
    // records as the count says, and a link past them leads into other data.
    static std::string runsPastCount(const std::string& name, Offset count, const char* countName) {
        return name + " runs on past its " + countName + " of " + std::to_string(count);
    }

    std::string needs(Offset address) {
        // Without DT_VERNEEDNUM the file's size in bytes serves as the bound. The walk ends in any
        // case: vn_next is unsigned and is followed only when it is not zero, so the address keeps
        // rising until it leaves the segments.
        const Offset count = tables_.verneedCount.value_or(file_.size());
        for (Offset i = 0;; ++i) {
            const std::string name = "its version need " + std::to_string(i + 1) + " (DT_VERNEED)";
            const auto need = recordOf<Elf32_Verneed>(address);
            if (!need) return name + " lies outside the file bytes of its segments";
            if (need->vn_version != VER_NEED_CURRENT)
                return name + " is of version " + std::to_string(need->vn_version) + ", not 1";
            const auto library = strings_.at(need->vn_file);
            if (!library) return name + " names its library " + strings_.nameProblem(need->vn_file);
            if (std::find(tables_.needed.begin(), tables_.needed.end(), *library) == tables_.needed.end())
                return name + " names library " + shownName(*library) +
                       ", which is no DT_NEEDED of the module";
            // vn_aux counts from the start of this need record, not from the start of the table.
            if (auto problem = neededVersions(name, address + need->vn_aux, need->vn_cnt); !problem.empty())
                return problem;
            if (need->vn_next == 0) return {};
            // With a count of 2, record 1 (i = 0) may link on, but a link in record 2 (i = 1) is
            // refused. A chain that ends before its count is accepted.
            if (i + 1 >= count) return runsPastCount(name, count, "DT_VERNEEDNUM");
            address += need->vn_next;
        }
    }

    // Walks the versions wanted from one library; `address` and `count` come from its need record,
    // and each vna_next counts from the record that holds it.
    std::string neededVersions(const std::string& need, Offset address, Offset count) {
        for (Offset i = 0;; ++i) {
            const std::string name = "version " + std::to_string(i + 1) + " of " + need;
            const auto version = recordOf<Elf32_Vernaux>(address);
            if (!version) return name + " lies outside the file bytes of its segments";
            if (auto problem = strings_.nameProblem(version->vna_name); !problem.empty())
                return name + " has its name " + problem;
            // The top bit is a flag and no part of the index: 0x8003 counts as 3.
            highest_ = std::max<Offset>(highest_, version->vna_other & 0x7fff);
            if (version->vna_next == 0) return {};
            if (i + 1 >= count)
                return need + " runs on past its count of " + std::to_string(count) + " versions";
            address += version->vna_next;
        }
    }

    std::string definitions(Offset address) {
        // Bounded in the same way as the needs, with the file's size when DT_VERDEFNUM is absent.
        const Offset count = tables_.verdefCount.value_or(file_.size());
        for (Offset i = 0;; ++i) {
            const std::string name = "its version definition " + std::to_string(i + 1) + " (DT_VERDEF)";
            const auto definition = recordOf<Elf32_Verdef>(address);
            if (!definition) return name + " lies outside the file bytes of its segments";
            if (definition->vd_version != VER_DEF_CURRENT)
                return name + " is of version " + std::to_string(definition->vd_version) + ", not 1";
            // The loader reads the name of the first auxiliary record only.
            const auto first = recordOf<Elf32_Verdaux>(address + definition->vd_aux);
            if (!first) return name + " has its name outside the file bytes of its segments";
            if (auto problem = strings_.nameProblem(first->vda_name); !problem.empty())
                return name + " has its name " + problem;
            // The base definition stands for the module itself rather than for a version of its
            // symbols, so it does not raise highest_.
            if ((definition->vd_flags & VER_FLG_BASE) == 0)
                highest_ = std::max<Offset>(highest_, definition->vd_ndx & 0x7fff);
            if (definition->vd_next == 0) return {};
            if (i + 1 >= count) return runsPastCount(name, count, "DT_VERDEFNUM");
            address += definition->vd_next;
        }
    }

    // The loader keeps as many versions as the highest index the chains
    // give and finds a symbol's by its DT_VERSYM entry, without a bound.
    std::string symbolVersions(Offset address) const {
        if (!tables_.symbolCount) return {};  // without section headers the count is unknown
        // One 16-bit entry for each symbol: 10 symbols take 20 bytes.
        const auto at = segments_.fileOffsetOf(address, *tables_.symbolCount * 2);
        if (!at) return "its symbol versions (DT_VERSYM) lie outside the file bytes of its segments";
        // Indexes 0 and 1 stand for local and global symbols and need no record, so they pass even
        // when the chains left highest_ at 0.
        const Offset highest = std::max<Offset>(highest_, 1);
        for (Offset i = 0; i < *tables_.symbolCount; ++i) {
            // The top bit marks a hidden version and is dropped: 0x8002 gives index 2. When the
            // chains give 3 as the highest, index 3 passes and 4 is refused.
            const Offset version = recordAt<std::uint16_t>(file_, *at + 2 * i) & 0x7fff;
            if (version > highest)
                return "its dynamic symbol " + std::to_string(i) + " has version " + std::to_string(version) +
                       " (DT_VERSYM), beyond the " + std::to_string(highest) + " its version tables give";
        }
        return {};
    }

    std::span<const std::uint8_t> file_;
    const ElfLoadSegments& segments_;
    const ElfStringTable& strings_;
    const ElfVersionTables& tables_;
    Offset highest_ = 0;  // the highest version index the chains give
};

}  // namespace

std::string symbolVersionProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                                 const ElfStringTable& strings, const ElfVersionTables& tables) {
    // The checker keeps references to these arguments, so it must not outlive the call; as a
    // temporary it ends with this statement.
    return VersionChecker(file, segments, strings, tables).check();
}

}  // namespace host
