/*
 * Registers the group comment's class id and ProgID once, with a factory that returns an empty
 * pointer.
 */
#include "project/GroupBoxClass.h"

#include "model/Records.h"
#include "platform/com/ClassRegistry.h"

void RegisterGroupBoxClass() {
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    if (registry.IsRegistered(kGroupBoxClsid)) return;
    registry.Register({kGroupBoxClsid, kGroupBoxProgId, L"", L"", [] { return com::DispatchPtr(); }});
}
