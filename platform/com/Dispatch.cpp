/*
 * Sends property gets, property puts and method calls to reference-counted objects by DISPID. The
 * caller helpers go through InvokeChecked to the object's virtual Invoke; a table-driven object
 * hands that to MemberTable::Invoke, which finds the row, converts the arguments, runs the row's
 * code and converts its result. A table takes no lock, so its rows must all be added before
 * threads share it.
 */
#include "platform/com/Dispatch.h"

#include <algorithm>

#include "platform/com/Arguments.h"
#include "platform/com/Utf8.h"

namespace com {

// Free functions let RefPtr count references while DispatchObject is still an incomplete type.
void AddRefObject(DispatchObject* object) noexcept { object->AddRef(); }
void ReleaseObject(DispatchObject* object) noexcept { object->Release(); }

// Out of line, so that the class's type information lives here and modules share it.
DispatchObject::~DispatchObject() = default;

void DispatchObject::Release() noexcept {
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // acq_rel makes writes by other threads that released earlier visible to the one running the
    // destructor.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

namespace {

std::wstring Describe(DISPID dispid) { return L"DISPID " + std::to_wstring(dispid); }

// Calls through the helpers fail only with ComError: whatever else an object throws becomes
// DISP_E_EXCEPTION, so that a caller skipping a failing component catches one type.
Variant InvokeChecked(const DispatchPtr& object, DISPID dispid, InvokeKind kind, std::vector<Variant>& args) {
    if (!object) throw ComError(E_POINTER, L"call on no object");
    try {
        return object->Invoke(dispid, kind, args);
    } catch (const ComError&) {
        // Rethrown untouched, so the object's own error code reaches the caller instead of
        // DISP_E_EXCEPTION.
        throw;
    } catch (const std::exception& error) {
        throw ComError(DISP_E_EXCEPTION, Describe(dispid) + L": " + Utf8ToWide(error.what()));
    }
}

}  // namespace

Variant GetProperty(const DispatchPtr& object, DISPID dispid) {
    // Invoke takes its arguments by non-const reference, so even an empty list needs a named
    // vector.
    std::vector<Variant> none;
    return InvokeChecked(object, dispid, InvokeKind::PropertyGet, none);
}

void PutProperty(const DispatchPtr& object, DISPID dispid, Variant value) {
    std::vector<Variant> args{std::move(value)};
    InvokeChecked(object, dispid, InvokeKind::PropertyPut, args);
}

Variant CallMethodArgs(const DispatchPtr& object, DISPID dispid, std::vector<Variant>& args) {
    return InvokeChecked(object, dispid, InvokeKind::Method, args);
}

// ---- MemberTable ----

struct MemberTable::Member {
    DISPID dispid;
    InvokeKind kind;
    VARTYPE type;                  // the property's, or the function's return type
    std::vector<VARTYPE> params;   // functions only
    // True for a property: its kind is PropertyGet, yet the one row answers puts as well.
    bool isVariable;
    Getter get;
    // Empty for a read-only property.
    Setter put;
    Call call;
};

// The rows are immutable and shared with the base's table, not cloned; rows added to the base
// afterwards do not show up here. The descriptions are copied one by one because this type
// information carries its own name.
MemberTable::MemberTable(const MemberTable& base, std::wstring typeName)
    : members_(base.members_), typeInfo_(std::move(typeName)) {
    for (const FuncDesc& func : base.typeInfo_.Funcs()) typeInfo_.AddFunc(func);
    for (const VarDesc& var : base.typeInfo_.Vars()) typeInfo_.AddVar(var);
}

const MemberTable::Member* MemberTable::Find(DISPID dispid, InvokeKind kind) const {
    const auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& member) {
        // A property row for DISPID 5 thus matches PropertyGet and PropertyPut, but not Method.
        return member->dispid == dispid &&
               (member->kind == kind || (member->isVariable && kind == InvokeKind::PropertyPut));
    });
    return it == members_.end() ? nullptr : it->get();
}

void MemberTable::AddProperty(DISPID dispid, std::wstring name, VARTYPE type, std::wstring doc, Getter get,
                              Setter put, Listing listing) {
    // Checked before anything changes, so a refused row leaves both the members and the type
    // information as they were.
    if (!get || Find(dispid, InvokeKind::PropertyGet)) {
        throw ComError(E_INVALIDARG, L"property " + name + L": no getter or a second row for " + Describe(dispid));
    }
    members_.push_back(std::make_shared<const Member>(
        Member{dispid, InvokeKind::PropertyGet, type, {}, true, std::move(get), std::move(put), {}}));
    if (listing == Listing::Listed) typeInfo_.AddVar(VarDesc{std::move(name), std::move(doc), dispid, type});
}

void MemberTable::AddFunction(DISPID dispid, std::wstring name, VARTYPE returnType, std::vector<VARTYPE> params,
                              std::wstring doc, Call call, InvokeKind kind) {
    if (!call || Find(dispid, kind)) {
        throw ComError(E_INVALIDARG, L"function " + name + L": no code or a second row for " + Describe(dispid));
    }
    // params is copied here because the FuncDesc below still needs it; moving it would list the
    // function without parameters.
    members_.push_back(std::make_shared<const Member>(
        Member{dispid, kind, returnType, params, false, {}, {}, std::move(call)}));
    typeInfo_.AddFunc(FuncDesc{std::move(name), std::move(doc), dispid, kind, returnType, std::move(params)});
}

Variant MemberTable::Invoke(DispatchObject& self, DISPID dispid, InvokeKind kind, std::vector<Variant>& args) const {
    const Member* member = Find(dispid, kind);
    if (!member) throw ComError(DISP_E_MEMBERNOTFOUND, Describe(dispid) + L" is no member of this kind");
    if (!member->isVariable) {
        // Converts in place, so the row's code sees the declared types.
        detail::CoerceArguments(args, member->params, dispid);
        const Variant result = member->call(self, args);
        return member->type == VT_EMPTY ? Variant() : result.ChangeType(member->type);
    }
    if (kind == InvokeKind::PropertyGet) {
        detail::CoerceArguments(args, {}, dispid);
        return member->get(self).ChangeType(member->type);
    }
    // The read of args[0] below has no check of its own and relies on this call for the argument
    // to be there.
    detail::CoerceArguments(args, {member->type}, dispid);
    if (!member->put) throw ComError(DISP_E_MEMBERNOTFOUND, Describe(dispid) + L" is read-only");
    member->put(self, args[0]);
    return Variant();
}

}  // namespace com
