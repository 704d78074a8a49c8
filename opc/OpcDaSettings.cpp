/*
 * Splits each component's three lists and turns every position into an item under its host and
 * group, creating those records when they are first named. Items of one component are linked
 * backwards by three indexes into the table. Component order matters, because the first to name a
 * host, server and tag owns the item.
 */
#include "opc/OpcDaSettings.h"

#include <algorithm>

// "a;b" takes "a" at 0, moves the start to 2 and takes "b"; "a;" stops at start 2, the list's
// size.
std::vector<std::wstring> SplitOpcList(const std::wstring& list) {
    std::vector<std::wstring> elements;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find(L';', start), list.size());
        elements.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return elements;
}

namespace {

// Element i of a list as long as the longest, else the list's first element.
const std::wstring& ElementAt(const std::vector<std::wstring>& list, std::size_t i, std::size_t longest) {
    // With three hosts and two tags, all three positions use the first tag.
    return list.size() == longest ? list[i] : list.front();
}

// Returns an index, since an append may move the vector's storage and invalidate iterators. The
// maker runs only when nothing was found.
template <class Range, class Make>
std::size_t FindOrAppend(Range& range, typename Range::iterator found, Make make) {
    if (found == range.end()) {
        range.push_back(make());
        return range.size() - 1;
    }
    return static_cast<std::size_t>(found - range.begin());
}

}  // namespace

void AddOpcComponent(OpcHostTable& table, const OpcComponentSettings& component) {
    const std::vector<std::wstring> hosts = SplitOpcList(component.hosts);
    const std::vector<std::wstring> servers = SplitOpcList(component.servers);
    const std::vector<std::wstring> tags = SplitOpcList(component.tags);
    // An empty list has no first element to repeat, so the component adds nothing.
    if (hosts.empty() || servers.empty() || tags.empty()) return;
    const std::size_t n = std::max({hosts.size(), servers.size(), tags.size()});
    int previousHost = -1, previousGroup = -1, previousItem = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const std::wstring& hostName = ElementAt(hosts, i, n);
        const std::wstring& progId = ElementAt(servers, i, n);
        const std::wstring& tag = ElementAt(tags, i, n);
        const std::size_t h = FindOrAppend(table.hosts, FindOpcHost(table.hosts, hostName),
                                           [&] { return std::make_unique<OpcHostRecord>(hostName); });
        OpcHostRecord& host = *table.hosts[h];
        const std::size_t g = FindOrAppend(host.groups, FindOpcGroup(host.groups, progId),
                                           [&] { return std::make_unique<OpcGroupRecord>(progId); });
        OpcGroupRecord& group = *host.groups[g];
        // The first component that names a (host, server, tag) keeps its item.
        if (FindOpcItem(group.items, tag) != group.items.end()) continue;
        OpcItemRecord item(tag, component.window);
        item.previousHost = previousHost;
        item.previousGroup = previousGroup;
        item.previousItem = previousItem;
        // The table must stay at this address while its items are in use.
        item.hostTable = &table;
        item.alwaysWrite = component.alwaysWrite ? 1 : 0;
        item.lastOfComponent = i == n - 1 ? 1 : 0;
        group.items.push_back(std::move(item));
        // Moved on only after an append, so a skipped position is bridged: if the second of three
        // is already taken, the third links to the first.
        previousHost = static_cast<int>(h);
        previousGroup = static_cast<int>(g);
        previousItem = static_cast<int>(group.items.size() - 1);
    }
}

void GatherOpcDaSettings(OpcHostTable& table, const std::vector<OpcComponentSettings>& components) {
    // Destroys all earlier groups and items too, so no pointer to them may be kept.
    table.hosts.clear();
    for (const OpcComponentSettings& component : components) AddOpcComponent(table, component);
}
