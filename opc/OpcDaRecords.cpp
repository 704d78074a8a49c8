/*
 * Finds hosts, groups and items by linear search, and turns a server's data-change call into
 * stored values and posted messages. Each group keeps a map from client handle to item position,
 * which the callback uses to find the record for every value it gets. The callback holds the table
 * weakly and takes the table's mutex before it reads its group or touches an item.
 */
#include "opc/OpcDaRecords.h"

#include <algorithm>

OpcHostRange::iterator FindOpcHost(OpcHostRange& hosts, const std::wstring& host) {
    return std::find_if(hosts.begin(), hosts.end(), [&](const auto& record) { return record->host == host; });
}

OpcGroupRange::iterator FindOpcGroup(OpcGroupRange& groups, const std::wstring& progId) {
    return std::find_if(groups.begin(), groups.end(), [&](const auto& record) { return record->progId == progId; });
}

std::vector<OpcItemRecord>::iterator FindOpcItem(std::vector<OpcItemRecord>& items, const std::wstring& tag) {
    return std::find_if(items.begin(), items.end(), [&](const OpcItemRecord& item) { return item.tag == tag; });
}

// Appends to what the caller already has in the output.
void CollectOpcItemsToWrite(const std::vector<OpcItemRecord>& items, std::vector<OpcItemRecord>& out) {
    std::copy_if(items.begin(), items.end(), std::back_inserter(out),
                 [](const OpcItemRecord& item) { return item.writePending || item.alwaysWrite; });
}

// The position must exist in the group.
void SetClientHandle(OpcGroupRecord& group, std::size_t item, opcda::OPCHANDLE handle) {
    OpcItemRecord& record = group.items[item];
    auto old = group.itemByClientHandle.find(record.clientHandle);
    // Erases only an entry that points at this item. If items 0 and 1 both carry handle 5, the map
    // holds 5 for item 0, and moving item 1 to handle 6 leaves that entry alone.
    if (old != group.itemByClientHandle.end() && old->second == item) group.itemByClientHandle.erase(old);
    record.clientHandle = handle;
    if (handle != 0) group.itemByClientHandle.emplace(handle, item);
}

// Handle 0 is never stored, so it gives null.
OpcItemRecord* FindItemByClientHandle(OpcGroupRecord& group, opcda::OPCHANDLE handle) {
    const auto it = group.itemByClientHandle.find(handle);
    return it == group.itemByClientHandle.end() ? nullptr : &group.items[it->second];
}

OPCDataCallback::OPCDataCallback(std::weak_ptr<OpcHostTable> table, OpcValuePoster post)
    : table_(std::move(table)), post_(std::move(post)) {}

com::HRESULT OPCDataCallback::OnDataChange(opcda::DWORD, opcda::OPCHANDLE, com::HRESULT, com::HRESULT,
                                           opcda::DWORD count, const opcda::OPCHANDLE* clientHandles,
                                           const com::Variant* values, const opcda::WORD* qualities,
                                           const opcda::FILETIME* timestamps, const com::HRESULT*) {
    // Declared before the lock, so the mutex outlives the guard even if this is the last
    // reference.
    const std::shared_ptr<OpcHostTable> table = table_.lock();
    if (!table) return com::S_OK;
    std::lock_guard lock(table->mutex);
    if (!group_) return com::S_OK;
    for (opcda::DWORD i = 0; i < count; ++i) {
        OpcItemRecord* item = FindItemByClientHandle(*group_, clientHandles[i]);
        // A value a component asked to write stays until the write pass has sent it.
        if (!item || item->writePending) continue;
        item->value = values[i];
        item->quality = qualities[i];
        item->timestamp = timestamps[i];
        // Cleared before posting, so the new value counts as not yet delivered.
        item->delivered = 0;
        post_(item, table->generation);
    }
    return com::S_OK;
}
