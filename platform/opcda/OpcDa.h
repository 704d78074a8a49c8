// The OPC DA interfaces the client calls, shaped as the client uses them. There is no DCOM here:
// objects are reference counted C++ objects that answer QueryInterface by interface id, created
// through the activation registry (Activation.h). Texts are UTF-16 and values are com::Variant,
// so arrays come back as vectors that free themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

namespace opcda {

using com::HRESULT;
using IID = com::Guid;
using CLSID = com::Guid;
using CATID = com::Guid;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BOOL = int;
using OPCHANDLE = std::uint32_t;
using Text = std::u16string;

// 100-nanosecond intervals since 1601, as OPC time stamps travel.
struct FILETIME {
    // Zero is the start of 1601, and is also what a time stamp that nobody filled in holds.
    std::uint64_t ticks = 0;
    bool operator==(const FILETIME&) const = default;
};
FILETIME CurrentFileTime();

// Win32 error 1722 (0x6BA) wrapped as an HRESULT: 0x8007 carries the failure bit and the Win32
// facility.
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = com::MakeHresult(0x800706BAu);
// The codes that begin with 0xC004 belong to the interface facility, so their meaning comes from
// the OPC interface that returned them.
inline constexpr HRESULT OPC_E_INVALIDHANDLE = com::MakeHresult(0xC0040001u);
inline constexpr HRESULT OPC_E_UNKNOWNITEMID = com::MakeHresult(0xC0040007u);
inline constexpr HRESULT OPC_E_INVALIDITEMID = com::MakeHresult(0xC0040008u);
inline constexpr HRESULT OPC_E_BADRIGHTS = com::MakeHresult(0xC0040006u);
inline constexpr HRESULT OPC_E_INVALID_PID = com::MakeHresult(0xC0040203u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = com::MakeHresult(0x80040200u);

// The two top bits of the low byte carry the quality class: 00 bad, 01 uncertain, 11 good. The
// bits below hold detail, so a value from a server is to be masked with 0xC0 before it is
// compared.
inline constexpr WORD OPC_QUALITY_BAD = 0x00;
inline constexpr WORD OPC_QUALITY_UNCERTAIN = 0x40;
inline constexpr WORD OPC_QUALITY_GOOD = 0xC0;

// The sum of the three context bits 1, 4 and 16.
inline constexpr DWORD CLSCTX_SERVER = 0x15;   // in-process, local and remote
inline constexpr DWORD LOCALE_SYSTEM_DEFAULT = 0x800;

enum OPCSERVERSTATE : DWORD {
    OPC_STATUS_RUNNING = 1,
    OPC_STATUS_FAILED = 2,
    OPC_STATUS_NOCONFIG = 3,
    OPC_STATUS_SUSPENDED = 4,
    OPC_STATUS_TEST = 5,
};

// The simulated server ignores this choice and reads the current tag value either way.
enum OPCDATASOURCE : DWORD { OPC_DS_CACHE = 1, OPC_DS_DEVICE = 2 };
// Branches and leaves are listed at the current browse position, while the flat list ignores the
// position and gives full item ids.
enum OPCBROWSETYPE : DWORD { OPC_BRANCH = 1, OPC_LEAF = 2, OPC_FLAT = 3 };
enum OPCBROWSEDIRECTION : DWORD { OPC_BROWSE_UP = 1, OPC_BROWSE_DOWN = 2, OPC_BROWSE_TO = 3 };

// The access rights are bits and add up: a tag that can be read and written reports 3.
inline constexpr DWORD OPC_READABLE = 1;
inline constexpr DWORD OPC_WRITEABLE = 2;

// Item properties the tag browser asks for.
inline constexpr DWORD OPC_PROPERTY_DATATYPE = 1;
inline constexpr DWORD OPC_PROPERTY_VALUE = 2;
inline constexpr DWORD OPC_PROPERTY_QUALITY = 3;
inline constexpr DWORD OPC_PROPERTY_TIMESTAMP = 4;

struct OPCSERVERSTATUS {
    FILETIME startTime;
    FILETIME currentTime;
    OPCSERVERSTATE serverState = OPC_STATUS_RUNNING;
    DWORD groupCount = 0;
    Text vendorInfo;
};

struct OPCITEMDEF {
    Text accessPath;
    Text itemId;
    BOOL active = 1;
    // The client picks this number and gets it back with values and in callbacks, which is how it
    // tells its items apart.
    OPCHANDLE clientHandle = 0;
    // VT_EMPTY asks for the item in the server's own type.
    com::VARTYPE requestedType = com::VT_EMPTY;
};

struct OPCITEMRESULT {
    // Stays 0 for an item the simulated server refused, since its handles count from 1.
    OPCHANDLE serverHandle = 0;
    com::VARTYPE canonicalType = com::VT_EMPTY;
    DWORD accessRights = 0;
};

struct OPCITEMSTATE {
    OPCHANDLE clientHandle = 0;
    FILETIME timestamp;
    // Bad by default, so the entry of an item that could not be read does not pass for a good
    // value.
    WORD quality = OPC_QUALITY_BAD;
    com::Variant value;
};

struct OPCITEMVQT {
    com::Variant value;
    // The flag is needed because a quality of 0 is itself a valid one, OPC_QUALITY_BAD. The time
    // stamp has a flag for the same reason.
    bool qualitySpecified = false;
    WORD quality = 0;
    bool timestampSpecified = false;
    FILETIME timestamp;
};

// ---- IUnknown and the smart pointer ----

class IUnknown {
public:
    // ComObject and ComPtr::As find an interface by its kIid. A derived interface has to declare
    // its own, or it would inherit the base's id and be taken for the base.
    static constexpr IID kIid = com::Guid::FromString(L"{00000000-0000-0000-C000-000000000046}");
    // On success the caller owns one reference to what it got and has to release it.
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so code that holds an interface cannot delete the object and has to go through
    // Release.
    virtual ~IUnknown() = default;
};

// Holds one reference. put() hands out the slot for an out parameter that brings its own
// reference.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference of its own, which is right for a new ComObject whose count is still 0. For
    // a pointer that already carries the caller's reference use Adopt, or the count stays one too
    // high.
    ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { reset(); }
    // Taking the argument by value covers copy, move and self-assignment in one. The old pointer
    // leaves with the argument and is released when that is destroyed.
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        // The slot is emptied before Release runs, so code reached from a destructor finds this
        // pointer already null.
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    void** put() {
        // The callee overwrites the slot without looking at it, so the reference held until now
        // must go first.
        reset();
        // The slot is read back as a T*, so the call that fills it must be asked for T's own
        // interface; another one could sit at a different address in the object.
        return reinterpret_cast<void**>(&p_);
    }
    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* p) {
        ComPtr result;
        // Set directly, since the constructor from T* would add a second reference.
        result.p_ = p;
        return result;
    }

    // QueryInterface for U; null when the object does not have it.
    template <class U>
    ComPtr<U> As() const {
        ComPtr<U> result;
        if (p_) p_->QueryInterface(U::kIid, result.put());
        return result;
    }

private:
    T* p_ = nullptr;
};

// The reference count and QueryInterface of an object that implements the interfaces Is...;
// Is[0] is also its IUnknown.
template <class... Is>
class ComObject : public Is... {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return com::E_INVALIDARG;
        *out = Find(iid);
        // The out pointer is already null here, so a failed query leaves nothing to release.
        if (!*out) return com::E_NOINTERFACE;
        AddRef();
        return com::S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because the members are gone after the delete. As the
        // decrement is atomic, exactly one of several releasing threads sees 0.
        const ULONG left = --refs_;
        // The object must come from new. The destructor is virtual through IUnknown, so the most
        // derived class is destroyed too.
        if (left == 0) delete this;
        return left;
    }

protected:
    // Interfaces reached through a base that the list does not name (IOPCSyncIO of IOPCSyncIO2).
    virtual void* ExtraInterface(const IID&) { return nullptr; }

private:
    using First = std::tuple_element_t<0, std::tuple<Is...>>;

    void* Find(const IID& iid) {
        // Each listed interface brings its own IUnknown base, so a plain cast would be ambiguous.
        // Going through the first one gives the same address on every query, which lets clients
        // compare identities.
        if (iid == IUnknown::kIid) return static_cast<IUnknown*>(static_cast<First*>(this));
        void* found = nullptr;
        ((found = found ? found : (iid == Is::kIid ? static_cast<Is*>(this) : nullptr)), ...);
        // The fold above takes the first interface whose id matches, cast to that interface so
        // that the address fits its method table. The hook is asked when none did.
        return found ? found : ExtraInterface(iid);
    }

    // A new object has no owner yet. It must reach a ComPtr or an AddRef before anything releases
    // it.
    std::atomic<ULONG> refs_{0};
};

// ---- The interfaces ----

class IOPCDataCallback : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{39C13A70-011E-11D0-9675-0020AFD8ADB3}");
    // The arrays run in parallel, count entries each. The simulated server frees them after
    // delivery, so a sink copies what it wants to keep.
    virtual HRESULT OnDataChange(DWORD transactionId, OPCHANDLE groupHandle, HRESULT masterQuality,
                                 HRESULT masterError, DWORD count, const OPCHANDLE* clientHandles,
                                 const com::Variant* values, const WORD* qualities, const FILETIME* timestamps,
                                 const HRESULT* errors) = 0;
    virtual HRESULT OnReadComplete(DWORD transactionId, OPCHANDLE groupHandle, HRESULT masterQuality,
                                   HRESULT masterError, DWORD count, const OPCHANDLE* clientHandles,
                                   const com::Variant* values, const WORD* qualities, const FILETIME* timestamps,
                                   const HRESULT* errors) = 0;
    virtual HRESULT OnWriteComplete(DWORD transactionId, OPCHANDLE groupHandle, HRESULT masterError, DWORD count,
                                    const OPCHANDLE* clientHandles, const HRESULT* errors) = 0;
    virtual HRESULT OnCancelComplete(DWORD transactionId, OPCHANDLE groupHandle) = 0;
};

class IOPCServer : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{39C13A4D-011E-11D0-9675-0020AFD8ADB3}");
    // The iid chooses which interface of the new group comes back in out.
    virtual HRESULT AddGroup(const Text& name, BOOL active, DWORD requestedUpdateRate, OPCHANDLE clientGroup,
                             const std::int32_t* timeBias, const float* percentDeadband, DWORD locale,
                             OPCHANDLE* serverGroup, DWORD* revisedUpdateRate, const IID& iid, void** out) = 0;
    // Null status: the server answers without one.
    virtual HRESULT GetStatus(OPCSERVERSTATUS* status) = 0;
    virtual HRESULT RemoveGroup(OPCHANDLE serverGroup, BOOL force) = 0;
};

class IOPCCommon : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{F31DFDE2-07B6-11D2-B2D8-0060083BA1FB}");
    virtual HRESULT SetClientName(const Text& name) = 0;
};

class IOPCItemMgt : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{39C13A54-011E-11D0-9675-0020AFD8ADB3}");
    // S_FALSE when some items were refused: their errors say which.
    virtual HRESULT AddItems(const std::vector<OPCITEMDEF>& items, std::vector<OPCITEMRESULT>* results,
                             std::vector<HRESULT>* errors) = 0;
};

// Declared ahead because the container's method names it before its definition.
class IConnectionPoint;
class IConnectionPointContainer : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;
};

class IConnectionPoint : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{B196B286-BAB4-101A-B69C-00AA00341D07}");
    // The cookie is what Unadvise later needs to end this subscription.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

class IOPCSyncIO : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{39C13A52-011E-11D0-9675-0020AFD8ADB3}");
    // Both vectors follow the order of the handles, and an entry of states counts when its error
    // is S_OK.
    virtual HRESULT Read(OPCDATASOURCE source, DWORD count, const OPCHANDLE* serverHandles,
                         std::vector<OPCITEMSTATE>* states, std::vector<HRESULT>* errors) = 0;
    virtual HRESULT Write(DWORD count, const OPCHANDLE* serverHandles, const com::Variant* values,
                          std::vector<HRESULT>* errors) = 0;
};

class IOPCSyncIO2 : public IOPCSyncIO {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{730F5F0F-55B1-4C81-9E18-FF8A0904E1FA}");
    virtual HRESULT WriteVQT(DWORD count, const OPCHANDLE* serverHandles, const OPCITEMVQT* values,
                             std::vector<HRESULT>* errors) = 0;
};

class IEnumGUID : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{0002E000-0000-0000-C000-000000000046}");
    // S_OK while all asked for came, S_FALSE at the end.
    virtual HRESULT Next(ULONG count, com::Guid* out, ULONG* fetched) = 0;
};

class IOPCServerList : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{13486D50-4821-11D2-A494-3CB306C10000}");
    virtual HRESULT EnumClassesOfCategories(const std::vector<CATID>& implemented, const std::vector<CATID>& required,
                                            IEnumGUID** out) = 0;
    virtual HRESULT GetClassDetails(const CLSID& clsid, Text* progId, Text* userType) = 0;
    virtual HRESULT CLSIDFromProgID(const Text& progId, CLSID* clsid) = 0;
};

class IOPCBrowseServerAddressSpace : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{39C13A4F-011E-11D0-9675-0020AFD8ADB3}");
    // The position is a child name when going down and a full path when going to; the simulated
    // server ignores it when going up.
    virtual HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION direction, const Text& position) = 0;
    virtual HRESULT BrowseOPCItemIDs(OPCBROWSETYPE type, const Text& filter, com::VARTYPE dataType,
                                     DWORD accessRights, std::vector<Text>* names) = 0;
    // Turns a name listed at the current position into the full id that AddItems takes.
    virtual HRESULT GetItemID(const Text& name, Text* itemId) = 0;
};

class IOPCItemProperties : public IUnknown {
public:
    static constexpr IID kIid = com::Guid::FromString(L"{39C13A72-011E-11D0-9675-0020AFD8ADB3}");
    virtual HRESULT GetItemProperties(const Text& itemId, const std::vector<DWORD>& propertyIds,
                                      std::vector<com::Variant>* values, std::vector<HRESULT>* errors) = 0;
};

// OpcEnum, the server browser of a computer, and the category of data access servers.
inline constexpr CLSID CLSID_OpcServerList = com::Guid::FromString(L"{13486D51-4821-11D2-A494-3CB306C10000}");
// ServerList looks for this id among the implemented categories before it lists any server.
inline constexpr CATID CATID_OPCDAServer20 = com::Guid::FromString(L"{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}");

}  // namespace opcda
