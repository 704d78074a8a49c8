#include <gtest/gtest.h>

#include "model/Records.h"

namespace {

TEST(Records, DefaultComponentRecord) {
    const ComponentRecord record;
    EXPECT_EQ(record.m_nStartOrder, 20);
    EXPECT_EQ(record.m_bLabelVisible, 1);
    EXPECT_EQ(record.m_pControl, nullptr);
    EXPECT_EQ(record.m_pTwinControl, nullptr);
    EXPECT_EQ(record.m_pIconPixels, nullptr);
    EXPECT_TRUE(record.m_Guid.IsNull());
    EXPECT_EQ(record.m_rcBox, win::RECT{});
    const int numbers[] = {record.m_nKey, record.m_nSortIndex, record.m_bOperate, record.m_bSelected,
                           record.m_bExpanded, record.m_bDebug, static_cast<int>(record.m_crColor)};
    for (int number : numbers) EXPECT_EQ(number, 0);
    for (const ContactRecord& contact : record.m_Contacts) {
        EXPECT_EQ(contact.m_bActive, 0);
        EXPECT_EQ(contact.m_nNumber, 0);
        EXPECT_TRUE(contact.m_strValue.empty());
    }
}

TEST(Records, CopiedComponentRecordIsIndependent) {
    ComponentRecord source;
    source.m_strCaption = L"Генератор";
    source.m_Contacts[4].m_strName = L"out";
    source.m_Contacts[4].m_bActive = 1;
    ComponentRecord copy = source;
    copy.m_strCaption = L"other";
    copy.m_Contacts[4].m_strName = L"changed";
    EXPECT_EQ(source.m_strCaption, L"Генератор");
    EXPECT_EQ(source.m_Contacts[4].m_strName, L"out");
    EXPECT_EQ(copy.m_Contacts[4].m_bActive, 1);
}

TEST(Records, ContactSlotsByNumber) {
    ComponentRecord record;
    EXPECT_EQ(record.Contact(1), &record.m_Contacts[0]);
    EXPECT_EQ(record.Contact(100), &record.m_Contacts[99]);
    for (int outside : {0, 101, -1}) EXPECT_EQ(record.Contact(outside), nullptr) << outside;
}

TEST(Records, DefaultLinkRecord) {
    const LinkRecord link;
    EXPECT_EQ(link.m_bSameView, 1);
    EXPECT_EQ(link.m_crColor, 0xFF8000u);
    const int zeros[] = {link.m_bBegun, link.m_bSelected, link.m_bManage, link.m_nFirstContact,
                         link.m_nSecondContact, link.m_nFirstComponent, link.m_nSecondComponent};
    for (int zero : zeros) EXPECT_EQ(zero, 0);
    EXPECT_FALSE(link.m_hFirstWnd);
    EXPECT_TRUE(link.m_SecondGuid.IsNull());
}

TEST(Records, SelectionEntryFromAnIndex) {
    std::vector<ComponentRecord> table(2);
    table[1].m_rcBox = {10, 20, 72, 70};
    struct Case {
        int index;
        win::RECT rect;
    };
    const Case cases[] = {{1, {10, 20, 72, 70}}, {0, {}}, {2, {}}, {0xFFFF, {}}, {-1, {}}};
    for (const Case& c : cases) {
        const SelectionEntry entry(table, c.index);
        EXPECT_EQ(entry.m_rect, c.rect) << c.index;
        EXPECT_EQ(entry.m_nIndex, c.index);
    }
}

TEST(Records, RegistryTemplates) {
    const FilterSettings filter;
    EXPECT_EQ(filter.m_strName, L"Filter");
    EXPECT_FLOAT_EQ(filter.m_fFloat4, 1.0f);
    EXPECT_FLOAT_EQ(filter.m_fFloat5, 0.1f);
    const NumericParameter numeric;
    EXPECT_FLOAT_EQ(numeric.m_fFloat1, 1000.0f);
    EXPECT_EQ(numeric.m_strText3, L"0");
    EXPECT_FLOAT_EQ(numeric.m_fFloat4, 100.0f);
}

}  // namespace
