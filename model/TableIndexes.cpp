/*
 * Maps GUIDs and link keys to table positions. Each look-up first runs CatchUp, which adds the
 * entries appended since the last one or starts over when the table no longer fits. The stored
 * positions are therefore hints, valid only for the table they were built from. An index object
 * must always be given the same table.
 */
#include "model/TableIndexes.h"

#include <algorithm>
#include <functional>

// With 3 records indexed and 5 in the table, only positions 3 and 4 are added. A GUID changed
// before the last indexed record goes unnoticed, which is why candidates need checking.
void ComponentGuidIndex::CatchUp(const std::vector<ComponentRecord>& table) {
    // A table emptied and filled again past the indexed length shows another last GUID.
    if (table.size() < indexed_ || (indexed_ > 0 && table[indexed_ - 1].m_Guid != lastGuid_)) {
        positions_.clear();
        indexed_ = 0;
    }
    for (; indexed_ < table.size(); ++indexed_)
        positions_[table[indexed_].m_Guid].push_back(static_cast<int>(indexed_));
    if (indexed_ > 0) lastGuid_ = table[indexed_ - 1].m_Guid;
}

// Null when the GUID was never indexed. Use the list before the next call, which may extend or
// clear it.
const std::vector<int>* ComponentGuidIndex::Candidates(const std::vector<ComponentRecord>& table,
                                                       const com::Guid& guid) {
    CatchUp(table);
    const auto it = positions_.find(guid);
    return it == positions_.end() ? nullptr : &it->second;
}

LinkKeyIndex::Key LinkKeyIndex::KeyOf(const LinkRecord& link) {
    return {link.m_FirstGuid, link.m_SecondGuid, link.m_nFirstContact, link.m_nSecondContact};
}

std::size_t LinkKeyIndex::KeyHash::operator()(const Key& key) const {
    const std::hash<com::Guid> guidHash;
    std::size_t hash = guidHash(key.first);
    hash = hash * 31 + guidHash(key.second);
    hash = hash * 31 + static_cast<std::size_t>(key.firstContact);
    return hash * 31 + static_cast<std::size_t>(key.secondContact);
}

// A link with a null end has no final key yet, so it waits in incomplete_ and is tried again at
// each CatchUp.
void LinkKeyIndex::Settle(const std::vector<LinkRecord>& links, int position) {
    const LinkRecord& link = links[position];
    if (link.m_FirstGuid.IsNull() || link.m_SecondGuid.IsNull()) incomplete_.push_back(position);
    else positions_[KeyOf(link)].push_back(position);
}

void LinkKeyIndex::CatchUp(const std::vector<LinkRecord>& links) {
    if (links.size() < indexed_) {
        positions_.clear();
        incomplete_.clear();
        indexed_ = 0;
    }
    std::vector<int> waiting;
    // Settle may append to incomplete_, so the loop runs over a swapped-out copy.
    waiting.swap(incomplete_);
    for (int position : waiting) Settle(links, position);
    for (; indexed_ < links.size(); ++indexed_) Settle(links, static_cast<int>(indexed_));
}

bool LinkKeyIndex::Contains(const std::vector<LinkRecord>& links, const Key& key, int except) {
    CatchUp(links);
    const auto it = positions_.find(key);
    if (it == positions_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](int position) {
        // A link may have been cleared since it was indexed, so its present key is compared again.
        return position != except && static_cast<std::size_t>(position) < links.size() &&
               KeyOf(links[position]) == key;
    });
}
