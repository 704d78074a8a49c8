// Type information of a dispatch object, as the property list reads it: functions (methods and
// property accessors with parameters) and variables (plain properties), each with its name,
// documentation string, VARTYPEs, DISPID and invoke kind, walked by index until none is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Variant.h"

namespace com {

using DISPID = std::int32_t;

enum class InvokeKind : std::uint16_t {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,
};

struct FuncDesc {
    std::wstring name;
    std::wstring doc;
    DISPID memid = 0;
    InvokeKind invokeKind = InvokeKind::Method;
    VARTYPE returnType = VT_EMPTY;
    std::vector<VARTYPE> paramTypes;
};

struct VarDesc {
    std::wstring name;
    std::wstring doc;
    DISPID memid = 0;
    VARTYPE type = VT_EMPTY;
};

class TypeInfo {
public:
    explicit TypeInfo(std::wstring name = {}) : name_(std::move(name)) {}

    void AddFunc(FuncDesc func) { funcs_.push_back(std::move(func)); }
    void AddVar(VarDesc var) { vars_.push_back(std::move(var)); }

    const std::wstring& Name() const { return name_; }
    // Null past the last one.
    const FuncDesc* GetFuncDesc(std::size_t index) const {
        return index < funcs_.size() ? &funcs_[index] : nullptr;
    }
    const VarDesc* GetVarDesc(std::size_t index) const {
        return index < vars_.size() ? &vars_[index] : nullptr;
    }
    const std::vector<FuncDesc>& Funcs() const { return funcs_; }
    const std::vector<VarDesc>& Vars() const { return vars_; }

private:
    std::wstring name_;
    std::vector<FuncDesc> funcs_;
    std::vector<VarDesc> vars_;
};

}  // namespace com
