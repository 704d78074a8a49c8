/*
 * Carries values both ways between the OPC host table and the components. Inward, a posted item
 * value is checked against the current table, the component is found through its window, and the
 * value is copied out under the table's mutex before the component is called. Outward, a
 * component's write is only stored in the item's record and flagged, for a later write to the
 * server. The mutex guards the records and is never held while a component is called.
 */
#include "opc/OpcDaDelivery.h"

#include "model/ComponentDispids.h"
#include "opc/OpcDaSettings.h"

namespace {

// Both quality bits must be set: 0xD8 & 0xC0 gives 0xC0 and passes, while uncertain 0x40 gives
// 0x40 and fails.
bool IsGood(opcda::WORD quality) { return (quality & opcda::OPC_QUALITY_GOOD) == opcda::OPC_QUALITY_GOOD; }

// Whether an earlier item of the same component holds a delivered value.
bool EarlierItemDelivered(const OpcHostTable& table, const OpcItemRecord& item) {
    // The links run backwards and may cross hosts and groups; a negative index ends the chain.
    int h = item.previousHost, g = item.previousGroup, i = item.previousItem;
    while (h >= 0 && g >= 0 && i >= 0) {
        if (static_cast<std::size_t>(h) >= table.hosts.size()) return false;
        const OpcHostRecord& host = *table.hosts[h];
        if (static_cast<std::size_t>(g) >= host.groups.size()) return false;
        const OpcGroupRecord& group = *host.groups[g];
        if (static_cast<std::size_t>(i) >= group.items.size()) return false;
        const OpcItemRecord& earlier = group.items[i];
        if (earlier.delivered) return true;
        h = earlier.previousHost;
        g = earlier.previousGroup;
        i = earlier.previousItem;
    }
    return false;
}

bool HasText(const com::DispatchPtr& component, com::DISPID dispid) {
    try {
        return !com::GetProperty(component, dispid).ToWString().empty();
    } catch (const com::ComError&) {
        return false;
    }
}

}  // namespace

void OnOpcItemValue(OpcHostTable* current, OpcItemRecord* item, std::uint64_t generation, bool projectRunning,
                    const OpcComponentFinder& findComponent) {
    // The generation is compared before the item is dereferenced, because an item posted from a
    // replaced table may no longer exist.
    if (!current || !item || generation != current->generation || !projectRunning) return;
    win::HWND window;
    {
        std::lock_guard lock(current->mutex);
        window = item->componentWindow;
    }
    const com::DispatchPtr component = window ? findComponent(window) : nullptr;
    if (!component) return;
    if (!HasText(component, dispid::DISPID_KYN_OPC_TAG) || !HasText(component, dispid::DISPID_KYN_OPC_SERVER)) return;
    com::Variant value;
    std::uint8_t quality;
    {
        // The value is copied whole under the lock; the component is called without it.
        std::lock_guard lock(current->mutex);
        if (EarlierItemDelivered(*current, *item)) return;
        // A bad value passes only from the component's last item, so earlier items can still
        // supply a good one.
        if (!IsGood(item->quality) && !item->lastOfComponent) return;
        value = item->value;
        // Only the low byte goes to the component: 0x01C0 becomes 0xC0.
        quality = static_cast<std::uint8_t>(item->quality & 0xFF);
        item->delivered = 1;
    }
    try {
        com::CallMethod(component, dispid::DISPID_KYN_OPC_VALUE, com::Variant::ByRef(&value), quality);
    } catch (const com::ComError&) {
        // A component that refuses a value gets the next one.
    }
}

// An unknown host, server or tag drops the write silently. Each item holds one pending value, so a
// second write before the first is sent replaces it.
void SetOpcItemWriteValue(OpcHostTable& table, const com::Variant& value, std::uint8_t quality,
                          const std::wstring& progId, const std::wstring& tag, const std::wstring& host) {
    std::lock_guard lock(table.mutex);
    auto h = FindOpcHost(table.hosts, host);
    if (h == table.hosts.end()) return;
    auto g = FindOpcGroup((*h)->groups, progId);
    if (g == (*h)->groups.end()) return;
    auto item = FindOpcItem((*g)->items, tag);
    if (item == (*g)->items.end()) return;
    item->value = value.Dereference();
    item->quality = quality;
    item->writePending = 1;
}

void OnOpcDaWrite(OpcHostTable* table, const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                  const std::wstring& tags, const std::wstring& hosts) {
    if (!table) return;
    const std::vector<std::wstring> serverList = SplitOpcList(servers);
    const std::vector<std::wstring> tagList = SplitOpcList(tags);
    const std::vector<std::wstring> hostList = SplitOpcList(hosts);
    if (serverList.empty() || tagList.empty() || hostList.empty()) return;
    // Only the first entry of each list is written to.
    SetOpcItemWriteValue(*table, value, quality, serverList.front(), tagList.front(), hostList.front());
}
