// A control whose members are one com::MemberTable: the same rows answer the calls and give the
// type information. The stand-in services and the component library are written this way.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"

namespace services {

class TableControl : public com::Control {
public:
    com::Variant Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>& args) override {
        return members_->Invoke(*this, dispid, kind, args);
    }
    const com::TypeInfo* GetTypeInfo() const override { return &members_->Types(); }

protected:
    explicit TableControl(std::shared_ptr<const com::MemberTable> members) : members_(std::move(members)) {}

private:
    std::shared_ptr<const com::MemberTable> members_;
};

}  // namespace services
