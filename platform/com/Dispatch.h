// Dispatch objects: property get, property put and method invoke by DISPID, reference counted,
// with type information. DISPID and InvokeKind come from TypeInfo.h.
//
// Arguments travel in a vector in their natural order (first argument first). A by-reference
// argument (Variant::ByRef) lets the callee write an out parameter back. Every failure is a
// ComError: DISP_E_MEMBERNOTFOUND for an unknown DISPID or kind, DISP_E_BADPARAMCOUNT,
// DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW for an argument that does not convert, and whatever
// code the object refuses a call with.
//
// MemberTable and TableDispatch let a component be written as a table of members: each row
// gives the DISPID, name, documentation string, VARTYPEs and the code, and the same rows give
// the type information, so the two cannot disagree. A hidden property is answered like any
// other but left out of the type information.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/DispatchPtr.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"

namespace com {

class DispatchObject {
public:
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    // Thread-safe counts; the last Release deletes the object.
    void AddRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;

    virtual Variant Invoke(DISPID dispid, InvokeKind kind, std::vector<Variant>& args) = 0;
    // Null when the object describes nothing; valid while the object lives.
    virtual const TypeInfo* GetTypeInfo() const { return nullptr; }

protected:
    DispatchObject() = default;
    virtual ~DispatchObject();

private:
    std::atomic<int> refs_{0};
};

// Helpers for callers. A null object throws ComError(E_POINTER); any other exception than
// ComError out of the object comes out as ComError(DISP_E_EXCEPTION).
Variant GetProperty(const DispatchPtr& object, DISPID dispid);
void PutProperty(const DispatchPtr& object, DISPID dispid, Variant value);
Variant CallMethodArgs(const DispatchPtr& object, DISPID dispid, std::vector<Variant>& args);

template <class... Args>
Variant CallMethod(const DispatchPtr& object, DISPID dispid, Args&&... args) {
    std::vector<Variant> list{Variant(std::forward<Args>(args))...};
    return CallMethodArgs(object, dispid, list);
}

// Whether a property row appears in the type information. A hidden one is answered by Invoke
// all the same: callers that know its DISPID use it, readers of the type information (which
// take every listed property for a setting to show and save) never see it.
enum class Listing { Listed, Hidden };

// The members of one class of table-driven objects. Getters' results and setters' values are
// converted to the property's VARTYPE, a method's by-value arguments to its parameter VARTYPEs;
// a parameter declared VT_BYREF | x takes only a reference to x, VT_VARIANT takes anything.
class MemberTable {
public:
    using Getter = std::function<Variant(DispatchObject& self)>;
    using Setter = std::function<void(DispatchObject& self, const Variant& value)>;
    using Call = std::function<Variant(DispatchObject& self, std::vector<Variant>& args)>;

    explicit MemberTable(std::wstring typeName = {}) : typeInfo_(std::move(typeName)) {}
    // A derived class's table: the base's rows first, then the rows added to it.
    MemberTable(const MemberTable& base, std::wstring typeName);

    // A property (a variable in the type information). No setter: read-only, a put is refused.
    template <class T>
    MemberTable& Property(DISPID dispid, std::wstring name, VARTYPE type, std::wstring doc,
                          std::function<Variant(T&)> get,
                          std::function<void(T&, const Variant&)> put = {}, Listing listing = Listing::Listed) {
        Setter setter;
        if (put) setter = [put](DispatchObject& self, const Variant& value) { put(static_cast<T&>(self), value); };
        AddProperty(dispid, std::move(name), type, std::move(doc),
                    [get](DispatchObject& self) { return get(static_cast<T&>(self)); }, std::move(setter), listing);
        return *this;
    }

    // A method, or with kind PropertyGet / PropertyPut an accessor function (a property with
    // parameters, listed among the functions).
    template <class T>
    MemberTable& Method(DISPID dispid, std::wstring name, VARTYPE returnType, std::vector<VARTYPE> params,
                        std::wstring doc, std::function<Variant(T&, std::vector<Variant>&)> call,
                        InvokeKind kind = InvokeKind::Method) {
        AddFunction(dispid, std::move(name), returnType, std::move(params), std::move(doc),
                    [call](DispatchObject& self, std::vector<Variant>& args) {
                        return call(static_cast<T&>(self), args);
                    },
                    kind);
        return *this;
    }

    // A second row for the same DISPID and kind is a programming error: ComError(E_INVALIDARG).
    void AddProperty(DISPID dispid, std::wstring name, VARTYPE type, std::wstring doc, Getter get, Setter put,
                     Listing listing = Listing::Listed);
    void AddFunction(DISPID dispid, std::wstring name, VARTYPE returnType, std::vector<VARTYPE> params,
                     std::wstring doc, Call call, InvokeKind kind);

    // Runs the member for (dispid, kind) on the object; throws ComError.
    Variant Invoke(DispatchObject& self, DISPID dispid, InvokeKind kind, std::vector<Variant>& args) const;
    const TypeInfo& Types() const { return typeInfo_; }

private:
    struct Member;
    const Member* Find(DISPID dispid, InvokeKind kind) const;

    std::vector<std::shared_ptr<const Member>> members_;
    TypeInfo typeInfo_;
};

// A dispatch object served by a MemberTable, which is usually one static table per class that
// a derived class builds from its base's table and its own rows. Base is DispatchObject or a
// class derived from it, such as Control (ControlHost.h): class Filter : public TableDispatch<Control>.
template <class Base>
class TableDispatch : public Base {
public:
    explicit TableDispatch(std::shared_ptr<const MemberTable> table) : table_(std::move(table)) {}

    Variant Invoke(DISPID dispid, InvokeKind kind, std::vector<Variant>& args) override {
        return table_->Invoke(*this, dispid, kind, args);
    }
    const TypeInfo* GetTypeInfo() const override { return &table_->Types(); }

private:
    std::shared_ptr<const MemberTable> table_;
};

using TableDispatchObject = TableDispatch<DispatchObject>;

}  // namespace com
