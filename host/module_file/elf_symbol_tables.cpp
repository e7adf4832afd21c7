/*
 * Walks the dynamic symbols and then one hash table, and returns the first problem as text. Each
 * table is located through the load segments before it is read, so a wrong address or count gives
 * a message rather than a read outside the file. When both kinds of hash table are given, the GNU
 * one is checked; a module with neither is refused.
 */
#include "host/module_file/elf_symbol_tables.h"

#include "host/module_file/byte_records.h"
#include "host/module_file/shown_name.h"

namespace host {
namespace {

using Offset = std::uint64_t;

class SymbolChecker {
public:
    SymbolChecker(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                  const ElfStringTable& strings, const ElfSymbolTables& tables)
        : file_(file), segments_(segments), strings_(strings), tables_(tables) {}

    std::string check() const {
        const auto symbols = segments_.fileOffsetOf(tables_.symbols, tables_.symbolCount * sizeof(Elf32_Sym));
        if (!symbols) return "its dynamic symbol table lies outside the file bytes of its segments";
        // An undefined indirect function is let through, as its st_value is no address in this
        // module.
        for (Offset i = 0; i < tables_.symbolCount; ++i) {
            const auto symbol = recordAt<Elf32_Sym>(file_, *symbols + i * sizeof(Elf32_Sym));
            const std::string name = "its dynamic symbol " + std::to_string(i);
            if (symbol.st_name >= strings_.size()) return name + " has a name outside the string table";
            // The loader calls an indirect function's address to learn the symbol's.
            if (ELF32_ST_TYPE(symbol.st_info) == STT_GNU_IFUNC && symbol.st_shndx != SHN_UNDEF &&
                !segments_.inCode(symbol.st_value))
                return name + " (" + shownName(strings_.at(symbol.st_name).value_or("")) +
                       ") is an indirect function (STT_GNU_IFUNC) outside the module's code";
        }
        if (tables_.gnuHash) return gnuHashProblem(*tables_.gnuHash);
        if (tables_.hash) return hashProblem(*tables_.hash);
        return "it has no hash table to look its symbols up";
    }

private:
    // Counts are 64-bit, so the sum of several 32-bit header fields times 4 cannot wrap.
    std::optional<Offset> words(Offset address, Offset count) const {
        return segments_.fileOffsetOf(address, count * 4);
    }
    Offset word(Offset at, Offset index) const { return recordAt<std::uint32_t>(file_, at + 4 * index); }

    // Buckets name the first symbol of a chain; the chain words run from
    // the first hashed symbol to the last, whose word ends its chain.
    std::string gnuHashProblem(Offset address) const {
        const std::string name = "its GNU hash table";
        // The header words must lie in the file before the sizes they hold can measure the whole
        // table.
        const auto header = words(address, 4);
        if (!header) return name + " lies outside the file bytes of its segments";
        const Offset buckets = word(*header, 0), first = word(*header, 1), bloom = word(*header, 2);
        if (first > tables_.symbolCount) return name + " starts past the last symbol";
        // The test above keeps this from wrapping. With 10 symbols, first 4, 1 bloom word and 2
        // buckets there are 6 chain words, and the table has 4 + 1 + 2 + 6 = 13 words.
        const Offset chains = tables_.symbolCount - first;
        const auto table = words(address, 4 + bloom + buckets + chains);
        if (!table) return name + " runs outside the file bytes of its segments";
        for (Offset i = 0; i < buckets; ++i) {
            // A bucket of 0 is empty.
            const Offset symbol = word(*table, 4 + bloom + i);
            if (symbol != 0 && (symbol < first || symbol >= tables_.symbolCount))
                return name + " bucket " + std::to_string(i) + " names symbol " + std::to_string(symbol) +
                       " of only " + std::to_string(tables_.symbolCount);
        }
        // A chain runs on to the first word whose lowest bit is set, so that bit in the last word
        // stops whichever chain gets that far. Without hashed symbols there is no such word.
        if (chains > 0 && (word(*table, 4 + bloom + buckets + chains - 1) & 1) == 0)
            return name + " has a chain without end";
        return {};
    }

    std::string hashProblem(Offset address) const {
        const std::string name = "its hash table";
        const auto header = words(address, 2);
        if (!header) return name + " lies outside the file bytes of its segments";
        const Offset buckets = word(*header, 0), chains = word(*header, 1);
        const auto table = words(address, 2 + buckets + chains);
        if (!table || chains > tables_.symbolCount) return name + " runs outside its symbols";
        // Each value is a symbol index that also picks the next chain word, so it must be below
        // `chains`, which is itself at most the symbol count.
        for (Offset i = 0; i < buckets + chains; ++i)
            if (word(*table, 2 + i) >= chains) return name + " names a symbol beyond its chains";
        return {};
    }

    std::span<const std::uint8_t> file_;
    const ElfLoadSegments& segments_;
    const ElfStringTable& strings_;
    const ElfSymbolTables& tables_;
};

}  // namespace

std::string symbolTableProblem(std::span<const std::uint8_t> file, const ElfLoadSegments& segments,
                               const ElfStringTable& strings, const ElfSymbolTables& tables) {
    return SymbolChecker(file, segments, strings, tables).check();
}

}  // namespace host
