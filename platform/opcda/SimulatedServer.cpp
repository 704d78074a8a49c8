/*
 * Runs an OPC DA server inside the process, with tags moved by a timer thread. SimulatedServer
 * owns the thread and registers a factory that hands out ServerObject; its AddGroup makes
 * GroupObject, and both work on one shared SimulationCore once Alive has waited out a simulated
 * hang and checked their generation. One mutex guards the core's state, and sinks are called with
 * it free. Tick moves the tags and delivers what changed, while the fault setters alter how later
 * calls turn out.
 */
#include "platform/opcda/SimulatedServer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace opcda {

namespace {

constexpr HRESULT CONNECT_E_ADVISELIMIT = com::MakeHresult(0x80040201u);
// The ramp starts again on reaching this value, and random values are drawn from below it.
constexpr double kRampTop = 100.0;

// A Held tag changes by a client's write alone; the others get a new value on each tick.
enum class Motion { Ramp, Random, Sine, Counter, Held };

struct Tag {
    std::wstring id;
    std::wstring branch;   // dotted path of the branch it is in, "" at the root
    std::wstring name;
    Motion motion = Motion::Held;
    bool writable = false;
    com::Variant value;
    WORD quality = OPC_QUALITY_GOOD;
    FILETIME timestamp;
    // Goes up with each tick that moves the tag and each accepted write. Groups compare it with
    // what they last reported, so a new value equal to the old one still counts as a change.
    std::uint64_t version = 1;
};

struct GroupItem {
    // An index into the core's tags_, which stays valid because tags are added during construction
    // and not removed.
    std::size_t tag = 0;
    OPCHANDLE clientHandle = 0;
    // The tag version last sent to the sink. Tags start at version 1, so 0 makes a new item due at
    // the next delivery, even for a tag that does not move.
    std::uint64_t reported = 0;
};

struct Group {
    OPCHANDLE handle = 0;
    ComPtr<IOPCDataCallback> sink;
    std::vector<GroupItem> items;   // server handle = index + 1
};

std::wstring Parent(const std::wstring& path) {
    // "A.B.C" gives "A.B", and a path without a dot gives the root, "".
    const auto dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(0, dot);
}

std::wstring Join(const std::wstring& branch, const std::wstring& name) {
    // At the root no dot is put in front: "Counter" stays "Counter", while "Types" and "I2" give
    // "Types.I2".
    return branch.empty() ? name : branch + L"." + name;
}

}  // namespace

// The server's state, shared by the objects clients hold and the thread that moves the tags.
class SimulationCore {
public:
    // The tree is built before any other thread can know the core, so this needs no lock.
    explicit SimulationCore(const SimulationOptions& options) : options_(options) { BuildTree(); }

    // ---- faults ----
    void Refuse(const std::wstring& id, bool refuse) {
        std::lock_guard lock(mutex_);
        // Looked at when items are added; items that a group already holds go on working.
        if (refuse) refused_.insert(id);
        else refused_.erase(id);
    }
    void SetFailed(bool failed) {
        std::lock_guard lock(mutex_);
        // Changes the reported status and nothing else: reads, writes and callbacks go on.
        failed_ = failed;
    }
    void SetUp(bool up) {
        // Groups hold references to client sinks, and the last release may run client code. They
        // are moved out here and destroyed when the function ends, after the lock is gone.
        std::vector<Group> dropped;
        {
            std::lock_guard lock(mutex_);
            up_ = up;
            if (!up) {
                // Objects handed out so far carry the old number and stay dead even after the
                // server comes up again: with 1 in the object and 2 here, Answer returns false.
                ++generation_;
                for (auto& [handle, group] : groups_) dropped.push_back(std::move(group));
                groups_.clear();
            }
        }
        // Calls that wait in Answer must wake up to find the server down.
        answered_.notify_all();
    }
    void SetAnswering(bool answering) {
        {
            std::lock_guard lock(mutex_);
            answering_ = answering;
        }
        // Wakes the waiting calls when answering resumes. When it was just switched off, they find
        // the condition unmet and keep waiting.
        answered_.notify_all();
    }

    // ---- what every call goes through ----

    // Waits while the server does not answer; false when the object of that generation is dead.
    bool Answer(std::uint64_t generation) {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex, so the thread and the setters can go on meanwhile. Its
        // result is not used: once hangLimit is over, the call goes ahead if the server is up and
        // the generation fits.
        answered_.wait_for(lock, options_.hangLimit, [&] { return answering_ || !up_; });
        // Checked after the wait, so a shutdown during the hang is noticed.
        return up_ && generation == generation_;
    }
    std::uint64_t Generation() {
        std::lock_guard lock(mutex_);
        return generation_;
    }
    bool IsUp() {
        std::lock_guard lock(mutex_);
        return up_;
    }

    // ---- server ----
    void SetClientName(const Text& name) {
        std::lock_guard lock(mutex_);
        clientName_ = com::BstrToWide(name);
    }
    OPCSERVERSTATUS Status() {
        std::lock_guard lock(mutex_);
        OPCSERVERSTATUS status;
        status.startTime = startTime_;
        status.currentTime = CurrentFileTime();
        status.serverState = failed_ ? OPC_STATUS_FAILED : OPC_STATUS_RUNNING;
        status.groupCount = static_cast<DWORD>(groups_.size());
        status.vendorInfo = u"Quorvel simulation";
        return status;
    }
    OPCHANDLE AddGroup() {
        std::lock_guard lock(mutex_);
        // The numbering goes on across removals and shutdowns, so a group object left from before
        // does not hit a newer group.
        const OPCHANDLE handle = nextGroup_++;
        groups_[handle].handle = handle;
        return handle;
    }
    HRESULT RemoveGroup(OPCHANDLE handle) {
        // Declared before the lock so that it is destroyed after it: the sink inside is released
        // with the mutex free.
        Group removed;
        std::lock_guard lock(mutex_);
        auto it = groups_.find(handle);
        if (it == groups_.end()) return com::E_INVALIDARG;
        removed = std::move(it->second);
        groups_.erase(it);
        return com::S_OK;
    }

    // ---- group ----
    HRESULT AddItems(OPCHANDLE group, const std::vector<OPCITEMDEF>& defs, std::vector<OPCITEMRESULT>* results,
                     std::vector<HRESULT>* errors) {
        std::lock_guard lock(mutex_);
        Group* g = FindGroup(group);
        if (!g) return com::E_FAIL;
        std::vector<OPCITEMRESULT> res(defs.size());
        std::vector<HRESULT> err(defs.size(), com::S_OK);
        // A refused item does not stop the rest. Of three with an unknown second one, the first
        // and third get handles 1 and 2, and the call returns S_FALSE.
        bool allAdded = true;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const std::wstring id = com::BstrToWide(defs[i].itemId);
            const auto tag = tagsById_.find(id);
            if (tag == tagsById_.end() || refused_.count(id)) {
                err[i] = OPC_E_UNKNOWNITEMID;
                allAdded = false;
                continue;
            }
            // The same tag may be added twice; each entry has its own handle and its own reported
            // version.
            g->items.push_back(GroupItem{tag->second, defs[i].clientHandle, 0});
            // The size after the push is the index plus one, the form FindItem takes back.
            res[i].serverHandle = static_cast<OPCHANDLE>(g->items.size());
            res[i].canonicalType = tags_[tag->second].value.Type();
            res[i].accessRights = OPC_READABLE | (tags_[tag->second].writable ? OPC_WRITEABLE : 0);
        }
        if (results) *results = std::move(res);
        if (errors) *errors = std::move(err);
        return allAdded ? com::S_OK : com::S_FALSE;
    }
    HRESULT Advise(OPCHANDLE group, ComPtr<IOPCDataCallback> sink, DWORD* cookie) {
        ComPtr<IOPCDataCallback> previous;
        std::lock_guard lock(mutex_);
        Group* g = FindGroup(group);
        if (!g) return com::E_FAIL;
        // A group has room for one sink. A second Advise is turned away until Unadvise frees the
        // place.
        if (g->sink) return CONNECT_E_ADVISELIMIT;
        g->sink = std::move(sink);
        // With one sink per group a fixed cookie is enough, and Unadvise accepts no other value.
        if (cookie) *cookie = 1;
        return com::S_OK;
    }
    HRESULT Unadvise(OPCHANDLE group, DWORD cookie) {
        // Takes the sink out of the group and, being declared before the lock, releases it after
        // the mutex is free.
        ComPtr<IOPCDataCallback> dropped;
        std::lock_guard lock(mutex_);
        Group* g = FindGroup(group);
        if (!g || !g->sink || cookie != 1) return CONNECT_E_NOCONNECTION;
        dropped = std::move(g->sink);
        return com::S_OK;
    }
    HRESULT Read(OPCHANDLE group, DWORD count, const OPCHANDLE* handles, std::vector<OPCITEMSTATE>* states,
                 std::vector<HRESULT>* errors) {
        std::lock_guard lock(mutex_);
        Group* g = FindGroup(group);
        if (!g) return com::E_FAIL;
        std::vector<OPCITEMSTATE> st(count);
        std::vector<HRESULT> err(count, com::S_OK);
        bool all = true;
        for (DWORD i = 0; i < count; ++i) {
            const GroupItem* item = FindItem(*g, handles[i]);
            if (!item) {
                err[i] = OPC_E_INVALIDHANDLE;
                all = false;
                continue;
            }
            const Tag& tag = tags_[item->tag];
            // Values come from the tags as they stand now, under one lock, so all items of one
            // call belong to the same tick. The reported version stays as it is, so a read does
            // not hold back the next callback.
            st[i] = OPCITEMSTATE{item->clientHandle, tag.timestamp, tag.quality, tag.value};
        }
        if (states) *states = std::move(st);
        if (errors) *errors = std::move(err);
        return all ? com::S_OK : com::S_FALSE;
    }
    HRESULT Write(OPCHANDLE group, DWORD count, const OPCHANDLE* handles, const OPCITEMVQT* values,
                  std::vector<HRESULT>* errors) {
        std::lock_guard lock(mutex_);
        Group* g = FindGroup(group);
        if (!g) return com::E_FAIL;
        std::vector<HRESULT> err(count, com::S_OK);
        bool all = true;
        for (DWORD i = 0; i < count; ++i) {
            // Items are written one by one without rollback: those before and after a failed one
            // keep their new values.
            err[i] = WriteOne(*g, handles[i], values[i]);
            all = all && err[i] == com::S_OK;
        }
        if (errors) *errors = std::move(err);
        return all ? com::S_OK : com::S_FALSE;
    }

    // ---- browsing ----
    bool IsBranch(const std::wstring& path) {
        std::lock_guard lock(mutex_);
        // The root has no entry in branches_, so the empty path is accepted separately.
        return path.empty() || branches_.count(path) > 0;
    }
    std::vector<Text> Browse(const std::wstring& position, OPCBROWSETYPE type) {
        std::lock_guard lock(mutex_);
        std::vector<Text> names;
        if (type == OPC_BRANCH) {
            // Lists direct children by their last name. For position "A" the branch "A.B" is cut
            // after two characters and gives "B"; at the root nothing is cut.
            for (const std::wstring& branch : branchOrder_)
                if (Parent(branch) == position) names.push_back(com::WideToBstr(branch.substr(position.empty() ? 0 : position.size() + 1)));
        } else {
            // Any type other than branch or flat is treated as leaf.
            for (const Tag& tag : tags_)
                if (type == OPC_FLAT) names.push_back(com::WideToBstr(tag.id));
                else if (tag.branch == position) names.push_back(com::WideToBstr(tag.name));
        }
        return names;
    }
    bool Exists(const std::wstring& id) {
        std::lock_guard lock(mutex_);
        // Branches count as well, so GetItemID gives an id for a branch name too.
        return tagsById_.count(id) > 0 || branches_.count(id) > 0;
    }
    HRESULT Properties(const std::wstring& id, const std::vector<DWORD>& ids, std::vector<com::Variant>* values,
                       std::vector<HRESULT>* errors) {
        std::lock_guard lock(mutex_);
        const auto it = tagsById_.find(id);
        // An unknown item fails the whole call, whereas an unknown property gets an error of its
        // own while the call still returns S_OK.
        if (it == tagsById_.end()) return OPC_E_UNKNOWNITEMID;
        const Tag& tag = tags_[it->second];
        std::vector<com::Variant> v(ids.size());
        std::vector<HRESULT> e(ids.size(), com::S_OK);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            switch (ids[i]) {
            // The type number and the quality travel as 16-bit integers; good quality, 0xC0,
            // arrives as 192.
            case OPC_PROPERTY_DATATYPE: v[i] = com::Variant(std::int16_t(tag.value.Type())); break;
            case OPC_PROPERTY_VALUE: v[i] = tag.value; break;
            case OPC_PROPERTY_QUALITY: v[i] = com::Variant(std::int16_t(tag.quality)); break;
            case OPC_PROPERTY_TIMESTAMP: v[i] = com::Variant(FileTimeToDate(tag.timestamp)); break;
            default: e[i] = OPC_E_INVALID_PID;
            }
        }
        if (values) *values = std::move(v);
        if (errors) *errors = std::move(e);
        return com::S_OK;
    }

    // ---- the thread ----

    // Moves every tag one step, then tells each subscribed group what changed since it last heard.
    void Tick() {
        // A copy of what one group is to hear, with a reference of its own that keeps the sink
        // alive if the client unsubscribes before the call is made.
        struct Delivery {
            ComPtr<IOPCDataCallback> sink;
            OPCHANDLE group = 0;
            std::vector<OPCHANDLE> handles;
            std::vector<com::Variant> values;
            std::vector<WORD> qualities;
            std::vector<FILETIME> times;
        };
        std::vector<Delivery> deliveries;
        {
            std::lock_guard lock(mutex_);
            if (!up_) return;
            // Tags move on even while the server hangs.
            MoveTags();
            // Leaving before the versions are marked as reported means nothing is lost for good:
            // once answering resumes, each changed item is sent once with its latest value, and
            // the steps between are skipped.
            if (!answering_) return;
            for (auto& [handle, group] : groups_) {
                if (!group.sink) continue;
                Delivery d{group.sink, handle, {}, {}, {}, {}};
                for (GroupItem& item : group.items) {
                    const Tag& tag = tags_[item.tag];
                    if (item.reported == tag.version) continue;
                    // Marked under the same lock that copied the value, so a write that comes
                    // later has a higher version and goes out on the next tick.
                    item.reported = tag.version;
                    d.handles.push_back(item.clientHandle);
                    d.values.push_back(tag.value);
                    d.qualities.push_back(tag.quality);
                    d.times.push_back(tag.timestamp);
                }
                // A group without changes gets no call at all.
                if (!d.handles.empty()) deliveries.push_back(std::move(d));
            }
        }
        // The mutex is free here, so a sink may call back into the server. The calls run on the
        // tick thread, so a slow sink delays the next step of all tags.
        for (Delivery& d : deliveries) {
            const std::vector<HRESULT> errors(d.handles.size(), com::S_OK);
            // Transaction 0 marks a notification that no client request asked for. What the sink
            // returns is ignored.
            d.sink->OnDataChange(0, d.group, com::S_OK, com::S_OK, static_cast<DWORD>(d.handles.size()),
                                 d.handles.data(), d.values.data(), d.qualities.data(), d.times.data(),
                                 errors.data());
        }
    }

    // ---- what tests read ----
    std::vector<SimulatedServer::WriteRecord> Writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    com::Variant Value(const std::wstring& id) {
        std::lock_guard lock(mutex_);
        const auto it = tagsById_.find(id);
        // An unknown id gives an empty variant, not an error.
        return it == tagsById_.end() ? com::Variant() : tags_[it->second].value;
    }
    std::wstring ClientName() {
        std::lock_guard lock(mutex_);
        return clientName_;
    }
    int AdvisedGroups() {
        std::lock_guard lock(mutex_);
        // Groups that were created but have no sink are left out.
        return static_cast<int>(std::count_if(groups_.begin(), groups_.end(), [](const auto& g) { return bool(g.second.sink); }));
    }

private:
    static double FileTimeToDate(const FILETIME& time) {
        // Days since 1899-12-30, the date of a VARIANT.
        constexpr double kTicksPerDay = 864e9;
        constexpr double kDaysFrom1601To1899 = 109205.0;
        // The start of 1970 is 134774 days after 1601, and less 109205 that is 25569, the usual
        // day number of that date.
        return static_cast<double>(time.ticks) / kTicksPerDay - kDaysFrom1601To1899;
    }

    void AddTag(const std::wstring& branch, const std::wstring& name, Motion motion, com::Variant value,
                bool writable = false) {
        // Enters the branch and each of its parents once, the deepest first. For "A.B" that is
        // "A.B" and then "A"; the root ends the loop.
        for (std::wstring b = branch; !b.empty(); b = Parent(b))
            if (branches_.insert(b).second) branchOrder_.push_back(b);
        Tag tag;
        tag.id = Join(branch, name);
        tag.branch = branch;
        tag.name = name;
        tag.motion = motion;
        tag.writable = writable;
        tag.value = std::move(value);
        tag.timestamp = CurrentFileTime();
        // Taken before the push, when the size is the index the tag is about to get.
        tagsById_[tag.id] = tags_.size();
        tags_.push_back(std::move(tag));
    }

    void BuildTree() {
        using com::Variant;
        // The starting value also fixes the tag's type: sine and counter steps as well as client
        // writes are converted to it.
        AddTag(L"Simulation", L"Ramp", Motion::Ramp, Variant(0.0));
        AddTag(L"Simulation", L"Random", Motion::Random, Variant(0.0));
        AddTag(L"Simulation", L"Sine", Motion::Sine, Variant(0.0));
        AddTag(L"Simulation", L"Setpoint", Motion::Held, Variant(50.0), true);
        AddTag(L"Датчики", L"Температура", Motion::Sine, Variant(20.0f));
        AddTag(L"Датчики", L"Давление", Motion::Random, Variant(1.0));
        // Writable tags that count keep a written value until the next tick replaces it.
        AddTag(L"Types", L"I2", Motion::Counter, Variant(std::int16_t(0)), true);
        AddTag(L"Types", L"I4", Motion::Counter, Variant(std::int32_t(0)), true);
        AddTag(L"Types", L"R4", Motion::Counter, Variant(0.0f), true);
        AddTag(L"Types", L"R8", Motion::Counter, Variant(0.0), true);
        AddTag(L"Types", L"BSTR", Motion::Counter, Variant(L"0"), true);
        AddTag(L"Types", L"BOOL", Motion::Counter, Variant(false), true);
        AddTag(L"Types", L"UI1", Motion::Counter, Variant(std::uint8_t(0)), true);
        AddTag(L"Types", L"UI2", Motion::Counter, Variant(std::uint16_t(0)), true);
        AddTag(L"Types", L"UI4", Motion::Counter, Variant(std::uint32_t(0)), true);
        AddTag(L"", L"Counter", Motion::Counter, Variant(std::int32_t(0)));
        // The ramps start one apart, so their values differ: tag 7 starts at 7, and tag 130 at 30.
        for (int i = 0; i < options_.arrayTags; ++i)
            AddTag(L"Array", L"Ramp" + std::to_wstring(i), Motion::Ramp, Variant(double(i % 100)));
    }

    static com::Variant Step(const Tag& tag, std::uint64_t tick, std::mt19937& random) {
        switch (tag.motion) {
        case Motion::Ramp: {
            const double next = tag.value.ToR8() + 1.0;
            // 99 is the highest value shown: the next step would be 100 and turns into 0.
            return com::Variant(next >= kRampTop ? 0.0 : next);
        }
        case Motion::Random: return com::Variant(std::uniform_real_distribution<double>(0.0, kRampTop)(random));
        case Motion::Sine: {
            const double phase = static_cast<double>(tick) * 0.1;
            // Swings between 0 and 100 around 50. At tick 16 the phase is 1.6 and the value about
            // 99.98.
            const com::Variant sine(50.0 + 50.0 * std::sin(phase));
            // Keeps the temperature tag a 32-bit float although the sine is computed as a double.
            return sine.ChangeType(tag.value.Type());
        }
        case Motion::Counter: {
            // Modulo 200 keeps every type in range; the text and the boolean follow the count.
            const std::int32_t count = static_cast<std::int32_t>(tick % 200);
            // At tick 201 the count is 1 and the boolean true; at tick 202 it is 2 and false. The
            // parity is used because a plain conversion would give true for every count but 0.
            if (tag.value.Type() == com::VT_BOOL) return com::Variant(count % 2 == 1);
            return com::Variant(count).ChangeType(tag.value.Type());
        }
        case Motion::Held: break;
        }
        return tag.value;
    }

    void MoveTags() {
        ++tick_;
        // Taken once, so all tags moved in one tick carry the same time.
        const FILETIME now = CurrentFileTime();
        for (Tag& tag : tags_) {
            if (tag.motion == Motion::Held) continue;
            tag.value = Step(tag, tick_, random_);
            tag.timestamp = now;
            // The quality is left alone, so one that a client wrote stays on a moving tag until
            // the next write.
            ++tag.version;
        }
    }

    // Expects the mutex to be held by the caller, like the other private helpers that touch the
    // shared state.
    HRESULT WriteOne(Group& group, OPCHANDLE handle, const OPCITEMVQT& vqt) {
        const GroupItem* item = FindItem(group, handle);
        if (!item) return OPC_E_INVALIDHANDLE;
        Tag& tag = tags_[item->tag];
        if (!tag.writable) return OPC_E_BADRIGHTS;
        try {
            // The conversion may throw. It comes before any other change, so a value that does not
            // fit leaves the tag, its version and the log as they were.
            tag.value = vqt.value.ChangeType(tag.value.Type());
        } catch (const com::ComError& error) {
            return error.Code();
        }
        // A write without a quality sets it to good, and so clears a bad one set earlier.
        tag.quality = vqt.qualitySpecified ? vqt.quality : OPC_QUALITY_GOOD;
        tag.timestamp = vqt.timestampSpecified ? vqt.timestamp : CurrentFileTime();
        ++tag.version;
        // Logs the value as the client sent it, before conversion. Refused writes do not get here.
        writes_.push_back({tag.id, vqt.value, vqt.qualitySpecified, vqt.quality});
        return com::S_OK;
    }

    Group* FindGroup(OPCHANDLE handle) {
        auto it = groups_.find(handle);
        return it == groups_.end() ? nullptr : &it->second;
    }
    static const GroupItem* FindItem(const Group& group, OPCHANDLE handle) {
        // Handle 0 and anything past the last item give null; handle 1 is the first item.
        return handle >= 1 && handle <= group.items.size() ? &group.items[handle - 1] : nullptr;
    }

    const SimulationOptions options_;
    // Not recursive: public methods take it, and the private helpers must not take it again.
    std::mutex mutex_;
    std::condition_variable answered_;
    std::vector<Tag> tags_;
    std::map<std::wstring, std::size_t> tagsById_;
    std::set<std::wstring> branches_;
    // The set above sorts its names, so this list keeps the order of creation for browsing.
    std::vector<std::wstring> branchOrder_;
    std::set<std::wstring> refused_;
    std::map<OPCHANDLE, Group> groups_;
    std::vector<SimulatedServer::WriteRecord> writes_;
    std::wstring clientName_;
    // The fixed seed makes the random tags run through the same values each time the program
    // starts.
    std::mt19937 random_{20250101u};
    FILETIME startTime_ = CurrentFileTime();
    std::uint64_t tick_ = 0;
    std::uint64_t generation_ = 1;
    OPCHANDLE nextGroup_ = 1;
    bool up_ = true;
    bool failed_ = false;
    bool answering_ = true;
};

namespace {

// A connection to the server: one generation of it, dead once the server shuts down.
class Connection {
protected:
    // Reads from core_ to set generation_, so core_ has to be declared first.
    explicit Connection(std::shared_ptr<SimulationCore> core) : core_(std::move(core)), generation_(core_->Generation()) {}
    // May block for as long as hangLimit, so it must not be called with the core's mutex held.
    bool Alive() { return core_->Answer(generation_); }

    std::shared_ptr<SimulationCore> core_;
    // Fixed when the object is made; a later start of the server does not renew it.
    std::uint64_t generation_;
};

class GroupObject final : public ComObject<IOPCItemMgt, IConnectionPointContainer, IConnectionPoint, IOPCSyncIO2>,
                          private Connection {
public:
    GroupObject(std::shared_ptr<SimulationCore> core, std::uint64_t generation, OPCHANDLE handle)
        : Connection(std::move(core)), handle_(handle) {
        // Takes the number of the server object that made the group, not the current one. If the
        // server restarted in between, the group is as dead as its maker.
        generation_ = generation;
    }

    HRESULT AddItems(const std::vector<OPCITEMDEF>& items, std::vector<OPCITEMRESULT>* results,
                     std::vector<HRESULT>* errors) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        return core_->AddItems(handle_, items, results, errors);
    }
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        // Data callbacks are the one kind of event offered here.
        if (iid != IOPCDataCallback::kIid) return CONNECT_E_NOCONNECTION;
        *out = this;
        // The group is its own connection point, so the caller gets another reference to this same
        // object.
        AddRef();
        return com::S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        if (!sink) return com::E_POINTER;
        ComPtr<IOPCDataCallback> callback;
        // The client's object is asked before the core takes its lock, so its code does not run
        // under the mutex.
        if (sink->QueryInterface(IOPCDataCallback::kIid, callback.put()) != com::S_OK) return com::E_NOINTERFACE;
        return core_->Advise(handle_, std::move(callback), cookie);
    }
    HRESULT Unadvise(DWORD cookie) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        return core_->Unadvise(handle_, cookie);
    }
    HRESULT Read(OPCDATASOURCE, DWORD count, const OPCHANDLE* handles, std::vector<OPCITEMSTATE>* states,
                 std::vector<HRESULT>* errors) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        return core_->Read(handle_, count, handles, states, errors);
    }
    HRESULT Write(DWORD count, const OPCHANDLE* handles, const com::Variant* values,
                  std::vector<HRESULT>* errors) override {
        std::vector<OPCITEMVQT> vqts(count);
        // Wraps plain values with both flags off, so they are stored with good quality and the
        // current time.
        for (DWORD i = 0; i < count; ++i) vqts[i].value = values[i];
        return WriteVQT(count, handles, vqts.data(), errors);
    }
    HRESULT WriteVQT(DWORD count, const OPCHANDLE* handles, const OPCITEMVQT* values,
                     std::vector<HRESULT>* errors) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        return core_->Write(handle_, count, handles, values, errors);
    }

private:
    void* ExtraInterface(const IID& iid) override {
        // The interface list names IOPCSyncIO2, and the lookup compares just the listed ids.
        // Without this a client asking for the older interface would be refused.
        return iid == IOPCSyncIO::kIid ? static_cast<IOPCSyncIO*>(this) : nullptr;
    }

    OPCHANDLE handle_;
};

class ServerObject final
    : public ComObject<IOPCServer, IOPCCommon, IOPCBrowseServerAddressSpace, IOPCItemProperties>,
      private Connection {
public:
    explicit ServerObject(std::shared_ptr<SimulationCore> core) : Connection(std::move(core)) {}

    HRESULT AddGroup(const Text&, BOOL, DWORD requestedUpdateRate, OPCHANDLE, const std::int32_t*, const float*,
                     DWORD, OPCHANDLE* serverGroup, DWORD* revisedUpdateRate, const IID& iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        const OPCHANDLE handle = core_->AddGroup();
        // The group object refers to the core's group by handle and does not own it. Releasing the
        // object leaves the group in place until RemoveGroup or a shutdown.
        ComPtr<IOPCItemMgt> group(new GroupObject(core_, generation_, handle));
        const HRESULT hr = group->QueryInterface(iid, out);
        if (com::FAILED(hr)) {
            // Without this a group that no client can reach would stay in the core and in the
            // group count.
            core_->RemoveGroup(handle);
            return hr;
        }
        if (serverGroup) *serverGroup = handle;
        // The requested rate is confirmed as it is, but callbacks follow the period of the
        // simulation thread.
        if (revisedUpdateRate) *revisedUpdateRate = requestedUpdateRate;
        return com::S_OK;
    }
    HRESULT GetStatus(OPCSERVERSTATUS* status) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        if (status) *status = core_->Status();
        return com::S_OK;
    }
    HRESULT RemoveGroup(OPCHANDLE serverGroup, BOOL) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        return core_->RemoveGroup(serverGroup);
    }
    HRESULT SetClientName(const Text& name) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        core_->SetClientName(name);
        return com::S_OK;
    }
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION direction, const Text& position) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        std::wstring target;
        switch (direction) {
        case OPC_BROWSE_UP:
            // There is nothing above the root.
            if (position_.empty()) return com::E_FAIL;
            target = Parent(position_);
            break;
        case OPC_BROWSE_DOWN: target = Join(position_, com::BstrToWide(position)); break;
        // An empty path leads back to the root.
        case OPC_BROWSE_TO: target = com::BstrToWide(position); break;
        default: return com::E_INVALIDARG;
        }
        // Checked before the position is stored, so a failed move leaves the client where it was.
        // From the root, down to "Types" works, while down to "Counter" fails because that is a
        // tag.
        if (!core_->IsBranch(target)) return com::E_INVALIDARG;
        position_ = target;
        return com::S_OK;
    }
    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE type, const Text&, com::VARTYPE, DWORD,
                             std::vector<Text>* names) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        if (!names) return com::E_POINTER;
        *names = core_->Browse(position_, type);
        // An empty list is a success with S_FALSE, not an error. The filter, data type and access
        // rights do not narrow the result.
        return names->empty() ? com::S_FALSE : com::S_OK;
    }
    HRESULT GetItemID(const Text& name, Text* itemId) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        // In branch "Types" the name "I2" becomes "Types.I2"; the position belongs to this server
        // object, so clients browse independently.
        const std::wstring id = Join(position_, com::BstrToWide(name));
        if (!core_->Exists(id)) return OPC_E_UNKNOWNITEMID;
        if (itemId) *itemId = com::WideToBstr(id);
        return com::S_OK;
    }
    HRESULT GetItemProperties(const Text& itemId, const std::vector<DWORD>& propertyIds,
                              std::vector<com::Variant>* values, std::vector<HRESULT>* errors) override {
        if (!Alive()) return RPC_S_SERVER_UNAVAILABLE;
        return core_->Properties(com::BstrToWide(itemId), propertyIds, values, errors);
    }

private:
    std::wstring position_;
};

}  // namespace

// The thread starts in the initializer list and uses core_ once the first period is over, so core_
// must be declared before thread_.
SimulatedServer::SimulatedServer(SimulationOptions options)
    : core_(std::make_shared<SimulationCore>(options)),
      thread_([this, period = options.period](std::stop_token stop) {
          while (!stop.stop_requested()) {
              // Sleeping first puts the first step one period after the start. A stop request is
              // noticed after the current sleep and tick, so the destructor may wait that long.
              std::this_thread::sleep_for(period);
              core_->Tick();
          }
      }) {}

SimulatedServer::~SimulatedServer() {
    // Unregistering comes first, so that new activations no longer find the class. A host listed
    // twice does no harm, since removing a missing class does nothing.
    for (const std::wstring& host : hosts_) ActivationRegistry::Instance().Unregister(host, kClsid);
    thread_.request_stop();
    // Once the thread has ended no sink is called any more, and the groups can be dropped.
    thread_.join();
    // Clients may still hold objects that share the core. This makes their calls answer
    // RPC_S_SERVER_UNAVAILABLE and releases their sinks.
    core_->SetUp(false);
}

void SimulatedServer::RegisterOn(const std::wstring& host) {
    // A weak reference keeps the registry from holding the core alive; a factory copy that
    // outlasts the server finds it gone and reports it unavailable.
    std::weak_ptr<SimulationCore> weak = core_;
    ActivationRegistry::Instance().Register(
        host, ServerClass{kClsid, kProgId, L"Quorvel OPC DA simulation", [weak](const IID& iid, void** out) {
                              const std::shared_ptr<SimulationCore> core = weak.lock();
                              // Activation hangs like other calls while the server does not
                              // answer. The number is read just before the wait, so a shutdown
                              // during it fails the activation.
                              if (!core || !core->Answer(core->Generation())) return RPC_S_SERVER_UNAVAILABLE;
                              ComPtr<IOPCServer> server(new ServerObject(core));
                              // The caller's reference is added here before the local one goes. An
                              // unsupported interface leaves no other holder, and the new object
                              // is deleted.
                              return server->QueryInterface(iid, out);
                          }});
    hosts_.push_back(host);
}

void SimulatedServer::RefuseItem(const std::wstring& itemId, bool refuse) { core_->Refuse(itemId, refuse); }
void SimulatedServer::SetStatusFailed(bool failed) { core_->SetFailed(failed); }
void SimulatedServer::ShutDown() { core_->SetUp(false); }
// Tags, their values and the write log survive the shutdown; groups and connections do not, so
// clients have to activate and subscribe anew.
void SimulatedServer::StartAgain() { core_->SetUp(true); }
void SimulatedServer::SetAnswering(bool answering) { core_->SetAnswering(answering); }
std::vector<SimulatedServer::WriteRecord> SimulatedServer::Writes() const { return core_->Writes(); }
com::Variant SimulatedServer::Value(const std::wstring& itemId) const { return core_->Value(itemId); }
std::wstring SimulatedServer::ClientName() const { return core_->ClientName(); }
int SimulatedServer::AdvisedGroups() const { return core_->AdvisedGroups(); }

}  // namespace opcda
