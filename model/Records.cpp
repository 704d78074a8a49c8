/*
 * Gives range-checked access to a record's contact slots and box.
 */
#include "model/Records.h"

ContactRecord* ComponentRecord::Contact(int number) {
    if (!IsContactNumber(number)) return nullptr;
    // Contact 1 is slot 0 and contact 100 is slot 99.
    return &m_Contacts[number - 1];
}

const ContactRecord* ComponentRecord::Contact(int number) const {
    return const_cast<ComponentRecord*>(this)->Contact(number);
}

SelectionEntry::SelectionEntry(const std::vector<ComponentRecord>& components, int index) : m_nIndex(index) {
    // An index outside the table is still kept in m_nIndex.
    if (index >= 0 && static_cast<std::size_t>(index) < components.size()) m_rect = components[index].m_rcBox;
}
