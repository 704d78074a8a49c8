// The OPC DA host table: one record per computer, one group record per server on it (the client
// makes one group in each server), one item record per tag a component asked for.
//
// Storage is stable: host and group records are held by pointer, so data callbacks and posted
// value messages may keep addresses while the tag browser appends records. Items are appended
// only while the table is built, before any thread sees it. The table's mutex guards every
// field below; COM calls are made with copies of the pointers, never under the lock. Each
// table has a generation number, carried by value messages so that a message of an earlier
// table is recognised without touching its records.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/opcda/OpcDa.h"
#include "platform/win/Win.h"

class OPCDataCallback;
struct OpcHostTable;

struct OpcItemRecord {
    OpcItemRecord(std::wstring tagName, win::HWND window) : tag(std::move(tagName)), componentWindow(window) {}

    std::wstring tag;
    com::Variant value;
    opcda::WORD quality = opcda::OPC_QUALITY_UNCERTAIN;
    opcda::FILETIME timestamp;
    win::HWND componentWindow;
    // The previous item of the same component; -1 for its first.
    int previousHost = -1;
    int previousGroup = -1;
    int previousItem = -1;
    OpcHostTable* hostTable = nullptr;
    int lastOfComponent = 0;
    int delivered = 0;
    opcda::OPCHANDLE clientHandle = 0;
    opcda::OPCHANDLE serverHandle = 0;
    int writePending = 0;
    int alwaysWrite = 0;
};

struct OpcGroupRecord;

struct OpcHostRecord {
    static constexpr std::int32_t kNotChecked = static_cast<std::int32_t>(0x80040006u);

    explicit OpcHostRecord(std::wstring name) : host(std::move(name)) {}

    std::wstring host;
    win::ThreadId threadId = 0;
    std::vector<std::unique_ptr<OpcGroupRecord>> groups;
    std::int32_t reach = kNotChecked;
};

struct OpcGroupRecord {
    explicit OpcGroupRecord(std::wstring id) : progId(std::move(id)) {}

    std::wstring progId;
    int connected = 0;
    std::uint32_t nextClientHandle = 1;
    opcda::ComPtr<opcda::IOPCServer> server;
    opcda::ComPtr<opcda::IOPCItemMgt> itemManager;
    opcda::OPCHANDLE serverGroupHandle = 0;
    opcda::ComPtr<opcda::IConnectionPoint> connectionPoint;
    std::uint32_t adviseCookie = 0;
    opcda::ComPtr<OPCDataCallback> callback;
    opcda::ComPtr<opcda::IOPCSyncIO> syncIO;
    opcda::ComPtr<opcda::IOPCSyncIO2> syncIO2;
    std::vector<OpcItemRecord> items;
    // Item positions by client handle, kept by SetClientHandle.
    std::unordered_map<opcda::OPCHANDLE, std::size_t> itemByClientHandle;
    std::vector<OpcItemRecord> pendingItems;
    OpcHostRecord* owner = nullptr;
    com::HRESULT rewrite = com::S_OK;
};

// Gives the item at that position a client handle (0: none) and keeps the look-up in step.
void SetClientHandle(OpcGroupRecord& group, std::size_t item, opcda::OPCHANDLE handle);
// The first item with that client handle, or null.
OpcItemRecord* FindItemByClientHandle(OpcGroupRecord& group, opcda::OPCHANDLE handle);

struct OpcHostTable {
    explicit OpcHostTable(std::uint64_t gen) : generation(gen) {}

    const std::uint64_t generation;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<OpcHostRecord>> hosts;
};

// Exact, case-sensitive look-ups; the end of the range when nothing matches.
using OpcHostRange = std::vector<std::unique_ptr<OpcHostRecord>>;
using OpcGroupRange = std::vector<std::unique_ptr<OpcGroupRecord>>;
OpcHostRange::iterator FindOpcHost(OpcHostRange& hosts, const std::wstring& host);
OpcGroupRange::iterator FindOpcGroup(OpcGroupRange& groups, const std::wstring& progId);
std::vector<OpcItemRecord>::iterator FindOpcItem(std::vector<OpcItemRecord>& items, const std::wstring& tag);

// Copies of the items that wait to be written or are written at every pass, in order.
void CollectOpcItemsToWrite(const std::vector<OpcItemRecord>& items, std::vector<OpcItemRecord>& out);

// Called with the record and the table's generation when a value changed; it must not block.
using OpcValuePoster = std::function<void(OpcItemRecord* item, std::uint64_t generation)>;

// The data-change sink of one group. It refers to its group by address (group records do not
// move) and is cut off under the table's lock when the group is disconnected, so a call that
// comes in late finds no group.
class OPCDataCallback final : public opcda::ComObject<opcda::IOPCDataCallback> {
public:
    OPCDataCallback(std::weak_ptr<OpcHostTable> table, OpcValuePoster post);

    // Under the table's lock.
    void SetGroup(OpcGroupRecord* group) { group_ = group; }

    com::HRESULT OnDataChange(opcda::DWORD transactionId, opcda::OPCHANDLE groupHandle, com::HRESULT masterQuality,
                              com::HRESULT masterError, opcda::DWORD count, const opcda::OPCHANDLE* clientHandles,
                              const com::Variant* values, const opcda::WORD* qualities,
                              const opcda::FILETIME* timestamps, const com::HRESULT* errors) override;
    com::HRESULT OnReadComplete(opcda::DWORD, opcda::OPCHANDLE, com::HRESULT, com::HRESULT, opcda::DWORD,
                                const opcda::OPCHANDLE*, const com::Variant*, const opcda::WORD*,
                                const opcda::FILETIME*, const com::HRESULT*) override { return com::S_OK; }
    com::HRESULT OnWriteComplete(opcda::DWORD, opcda::OPCHANDLE, com::HRESULT, opcda::DWORD, const opcda::OPCHANDLE*,
                                 const com::HRESULT*) override { return com::S_OK; }
    com::HRESULT OnCancelComplete(opcda::DWORD, opcda::OPCHANDLE) override { return com::S_OK; }

private:
    std::weak_ptr<OpcHostTable> table_;
    OpcValuePoster post_;
    OpcGroupRecord* group_ = nullptr;
};
