// The common base of the stand-in components: the interface every component answers (DISPIDs
// 206-252, the component messages), its contacts, which it registers with its view once the
// program has given it its key (the WM_KYN_REFRESH that follows the key), its links (DISPID 228,
// undone by WM_KYN_UNLINK), the relay of a value from an output contact to every linked peer
// through the view (event 151, which the view turns into the peer's DISPID 246), and the report
// of every value a contact takes (events 161 and 163). Each kind adds
// its own rows to the member table and its own behaviour through the hooks below.
//
// Of two twins (design and operate instance of one component) only the one made first, the
// operate instance, produces and hands on values; the links join both twins to both twins of
// the peer, so otherwise every peer would hear each value twice.
//
// The type information lists only settings, each with a setter: a project file saves every
// listed property and puts it back on load. What the program sets itself (key, twin, geometry,
// the automation object), what the element's common attributes carry (caption, visibility, help
// text) and what a run produces (values) is answered but hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Win.h"

namespace components {

struct ContactSpec {
    std::int32_t number = 0;
    std::wstring name;
    std::wstring description;
    float x = 0;   // fractions of the box
    float y = 0;
    std::int32_t side = 0;
    std::int32_t type = 0;
    std::int32_t valueKind = 0;
};

// A float signal contact at the middle of the left edge (input) or of the right edge (output).
ContactSpec SignalInput(std::int32_t number, std::wstring name, std::wstring description);
ContactSpec SignalOutput(std::int32_t number, std::wstring name, std::wstring description);

struct LinkEnd {
    std::int32_t ownContact = 0;
    win::HWND peer;
    std::int32_t peerContact = 0;
    bool operator==(const LinkEnd&) const = default;
};

struct ServerChannelInfo {
    std::int32_t id = 0;
    std::wstring name;
};

class ComponentBase : public com::TableDispatch<com::Control> {
public:
    static constexpr std::int32_t kDefaultWidth = 120;
    static constexpr std::int32_t kDefaultHeight = 40;
    static constexpr std::int32_t kDefaultStartOrder = 20;
    static constexpr std::int32_t kDefaultStartPhase = 1;

    // The rows every kind starts its own table from.
    static const com::MemberTable& CommonMembers();

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    const std::wstring& Caption() const { return caption_; }
    const std::vector<ServerChannelInfo>& Channels() const { return channels_; }
    // What the component shows in the operate view.
    virtual std::wstring DisplayText() const;

protected:
    ComponentBase(std::shared_ptr<const com::MemberTable> members, std::wstring caption, std::vector<ContactSpec> contacts);

    virtual void OnRunState(bool running) {}
    virtual void OnInput(std::int32_t contact, float value, const std::wstring& text) {}
    virtual void OnTimer(win::UINT id) {}
    virtual void OnInitialize() {}

    // Hands a value on from an output contact to every peer linked to it. Called while another
    // component's value is being handed on, it only marks the output: the marked outputs are
    // handed on after the current ones, once each however many of their inputs changed.
    void SendOutput(std::int32_t contact, float value, const std::wstring& text = {});
    // The windows linked to an own contact.
    std::vector<win::HWND> PeersOn(std::int32_t ownContact) const;
    void Redraw();
    // The other instance of this component (design or operate) when it lives in this library;
    // links join the design instances, so the operate instance learns its values from here.
    ComponentBase* Twin() const;

private:
    struct PendingOutput {
        std::int32_t contact = 0;
        float value = 0;
        std::wstring text;
    };
    class Propagation;

    static ComponentBase* FromWindow(win::HWND window);
    bool CarriesSignals() const;
    void HandOn(std::int32_t contact, float value, const std::wstring& text);
    void Mark(Propagation& round, std::int32_t contact, float value, const std::wstring& text);
    std::int32_t Link(std::int32_t ownContact, win::HWND peer, std::int32_t peerContact);
    void Unlink(win::HWND peer, std::int32_t ownContact);
    void RegisterContacts();
    void ShowForRunState();
    void Receive(std::int32_t contact, float value, const std::wstring& text);
    // Tells the view the contact's new value (events 161 and 163), for the watch.
    void ReportContact(std::int32_t contact, float value, const std::wstring& text);
    void Paint(win::HWND hwnd, win::HDC given);

    std::wstring caption_;
    std::vector<ContactSpec> contacts_;
    std::vector<LinkEnd> links_;
    std::vector<ServerChannelInfo> channels_;
    std::int32_t width_ = kDefaultWidth;
    std::int32_t height_ = kDefaultHeight;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t key_ = 0;
    std::int32_t twin_ = 0;
    bool visibleAtRuntime_ = true;
    std::wstring helpString_;
    std::int32_t startOrder_ = kDefaultStartOrder;
    std::int32_t startPhase_ = kDefaultStartPhase;
    std::uint32_t savedWidth_ = kDefaultWidth;
    std::uint32_t savedHeight_ = kDefaultHeight;
    std::uint32_t savedLeft_ = 0;
    std::uint32_t savedTop_ = 0;
    bool running_ = false;
    bool hiddenForRun_ = false;
    std::uint32_t backColor_ = 0xFFFFFF;
    // A value that comes back round a loop of links to the component that started handing it on
    // is dropped.
    bool relaying_ = false;
    std::vector<PendingOutput> pending_;
    bool queued_ = false;
    std::uint64_t reachedIn_ = 0;   // the last propagation that marked this component
};

}  // namespace components
