/*
 * Finds a text by its numeric id in a constant table, whose rows come from an included file, and
 * returns it as a string.
 */
#include "res/Strings.h"

#include "res/StringIds.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct StringEntry {
    std::uint32_t id;
    const wchar_t* text;
};

constexpr StringEntry kStringTable[] = {
#include "res/StringTable.inc"
};

// A lookup is a binary search, so the rows must stay strictly ascending.
static_assert(std::ranges::adjacent_find(kStringTable, [](const StringEntry& a, const StringEntry& b) { return a.id >= b.id; }) ==
                  std::ranges::end(kStringTable),
              "string table rows must be sorted by id without duplicates");

}  // namespace

std::wstring LoadResString(std::uint32_t id) {
    const auto* entry = std::ranges::lower_bound(kStringTable, id, {}, &StringEntry::id);
    // The search stops at the first id not less than the wanted one, so a missing id lands on a
    // larger row or on the end. The end must be ruled out before the row is read.
    if (entry == std::ranges::end(kStringTable) || entry->id != id) {
        std::fprintf(stderr, "[res] LoadResString: no string with id %u\n", static_cast<unsigned>(id));
        return {};
    }
    return entry->text;
}
