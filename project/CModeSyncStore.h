// CModeSyncStore: the twin pairs of the view being left, and the copy of each instance's settings
// to its twin in the other view (caption, help string, visibility at run time and every typed
// property but the "DWORD" ones, so that each instance keeps its own saved geometry). Callers
// collect right before they copy: the pairs hold control pointers that live only until a
// component is destroyed. One store serves the whole program.
#pragma once

#include <string>
#include <vector>

class ControlWindow;
class HostView;

struct TwinRecord {
    ControlWindow* m_pControl = nullptr;       // not owned
    ControlWindow* m_pTwinControl = nullptr;   // not owned
    int m_nIndex = -1;
    int m_nTwinIndex = -1;
    std::wstring m_strCaption;
    std::wstring m_strHelpString;
    int m_nVisibleAtRunTime = -1;   // the VARIANT_BOOL of DISPID 230: -1 true, 0 false
};

class CModeSyncStore {
public:
    void CollectTwinComponents(const HostView* view);
    void SyncTwins(const HostView* view);

private:
    std::vector<TwinRecord> m_Pairs;
};

CModeSyncStore& TheModeSyncStore();
