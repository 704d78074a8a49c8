// What the contact events tell the debug watch pane: a component's contact values changed, so
// its row shows them again. The pane implements it; until it exists WatchPaneNotBuilt stands in
// and shows nothing.
#pragma once

class ContactWatch {
public:
    virtual ~ContactWatch() = default;
    virtual void UpdateComponent(int index) = 0;
};

class WatchPaneNotBuilt final : public ContactWatch {
public:
    void UpdateComponent(int) override {}
};

// The watch the contact events report to; WatchPaneNotBuilt until one is set. Null sets it back.
ContactWatch& TheContactWatch();
void SetContactWatch(ContactWatch* watch);
