/*
 * Checks two lookups on component records: contacts are numbered 1 to 100, so number n sits in
 * slot n - 1.
 */
#include <gtest/gtest.h>

#include "model/Records.h"

namespace {

TEST(Records, ContactSlotsByNumber) {
    ComponentRecord record;
    EXPECT_EQ(record.Contact(1), &record.m_Contacts[0]);
    EXPECT_EQ(record.Contact(100), &record.m_Contacts[99]);
    for (int outside : {0, 101, -1}) EXPECT_EQ(record.Contact(outside), nullptr) << outside;
}

TEST(Records, SelectionEntryFromAnIndex) {
    std::vector<ComponentRecord> table(2);
    table[1].m_rcBox = {10, 20, 72, 70};
    struct Case {
        int index;
        win::RECT rect;
    };
    // With two records, 2, 0xFFFF and -1 are outside the table: the rectangle stays empty, the
    // index is kept as given.
    const Case cases[] = {{1, {10, 20, 72, 70}}, {0, {}}, {2, {}}, {0xFFFF, {}}, {-1, {}}};
    for (const Case& c : cases) {
        const SelectionEntry entry(table, c.index);
        EXPECT_EQ(entry.m_rect, c.rect) << c.index;
        EXPECT_EQ(entry.m_nIndex, c.index);
    }
}

}  // namespace
