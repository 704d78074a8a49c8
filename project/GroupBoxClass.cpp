#include "project/GroupBoxClass.h"

#include "platform/com/ClassRegistry.h"
#include "project/ProjectFormat.h"

void RegisterGroupBoxClass() {
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    if (registry.IsRegistered(kGroupBoxClsid)) return;
    registry.Register({kGroupBoxClsid, std::wstring(ProjectXml::kGroupBoxProgID), L"", L"",
                       [] { return com::DispatchPtr(); }});
}
