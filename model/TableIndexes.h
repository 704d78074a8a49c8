// Implementation detail of CCommon, not an interface: look-up indexes that keep the twin search
// and the duplicate-link test from scanning the whole tables on every join.
//
// The tables stay public vectors that other code reads and writes, so an index never trusts
// itself: every candidate it answers is checked against the table, and it catches up with the
// table before each look-up. Records and links only ever come into the tables at the end, and
// once their identity (a record's GUID, a link's two GUIDs and contacts) is set, other code only
// clears it; a table that got shorter, or whose last indexed record changed, is indexed again
// from scratch. Code that empties a table or rewrites identities resets the indexes.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "model/Records.h"

// Component indexes by instance GUID, in table order.
class ComponentGuidIndex {
public:
    // The positions that held the GUID when they were indexed, in table order; check each.
    const std::vector<int>* Candidates(const std::vector<ComponentRecord>& table, const com::Guid& guid);

private:
    void CatchUp(const std::vector<ComponentRecord>& table);

    std::unordered_map<com::Guid, std::vector<int>> positions_;
    std::size_t indexed_ = 0;
    com::Guid lastGuid_;
};

// Complete links by (first GUID, second GUID, first contact, second contact).
class LinkKeyIndex {
public:
    struct Key {
        com::Guid first, second;
        int firstContact = 0, secondContact = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const LinkRecord& link);

    // True when a link other than `except` has the key.
    bool Contains(const std::vector<LinkRecord>& links, const Key& key, int except);

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    void CatchUp(const std::vector<LinkRecord>& links);
    void Settle(const std::vector<LinkRecord>& links, int position);

    std::unordered_map<Key, std::vector<int>, KeyHash> positions_;
    std::vector<int> incomplete_;   // begun links whose ends may still be filled in
    std::size_t indexed_ = 0;
};

struct TableIndexes {
    ComponentGuidIndex components;
    LinkKeyIndex links;
};
