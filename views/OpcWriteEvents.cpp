/*
 * Keeps one write handler for the whole program and calls it from the event entry it adds to a
 * map. The handler is looked up at each event, so it may be set or replaced after the maps are
 * built.
 */
#include "views/OpcWriteEvents.h"

#include "views/EventMaps.h"

namespace {

OpcUaWriteHandler& Handler() {
    static OpcUaWriteHandler handler;
    return handler;
}

}  // namespace

void SetOpcUaWriteHandler(OpcUaWriteHandler handler) { Handler() = std::move(handler); }

void AddOpcWriteEvents(com::EventMap& map) {
    using namespace event_map;
    On(map, dispid::EVENT_KYN_OPC_UA_WRITE, {com::VT_VARIANT, com::VT_UI1, BSTR, I4, BSTR}, [](win::UINT, Args& a) {
        const std::int32_t port = a[3].ToI4();
        // The port is tested while still signed: cast first, -1 would become 4294967295 and pass.
        if (Handler() && port > 0)
            Handler()(a[0].Dereference(), a[1].ToUI1(), a[2].ToWString(), static_cast<std::uint32_t>(port),
                      a[4].ToWString());
    });
}
