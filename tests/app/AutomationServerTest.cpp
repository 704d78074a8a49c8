/*
 * Checks the automation server over a real D-Bus connection. The test starts a private
 * dbus-daemon, points the session address at it, creates the server and then calls its methods
 * from a second connection. Server start-up and replies both depend on the GLib main context, so
 * the test keeps turning it through IterateUntil while it waits.
 */
#include "app/Automation.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <chrono>
#include <string>

#include "app/ChildProcess.h"
#include "app/TestFolders.h"

namespace {

using namespace std::chrono_literals;

// Runs the GLib main loop, as the program's toolkit does, until the condition holds or the bound
// passes.
template <class Condition>
bool IterateUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The iteration does not block, so the deadline is tested even when no event arrives.
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    // Asked once more, so the result tells whether the condition holds now, not why the loop
    // ended.
    return condition();
}

// A session bus of the test's own, so that nothing reaches the user's.
class PrivateBus {
public:
    PrivateBus() : m_daemon({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, ChildEnvironment({}))
    {
        // The daemon prints its address as one line. The wait ends at the line break, at the
        // deadline or when the daemon exits.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (m_daemon.Output().find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
               !m_daemon.Poll(100ms)) {
        }
        // Without a line break, find gives npos and the whole output is taken; a daemon that
        // printed nothing thus leaves an empty address, which the test asserts against.
        m_address = m_daemon.Output().substr(0, m_daemon.Output().find('\n'));
    }
    const std::string& Address() const { return m_address; }

private:
    ChildProcess m_daemon;
    std::string m_address;
};

struct Reply {
    bool done = false;
    std::string error;
};

void OnReply(GObject* source, GAsyncResult* result, gpointer data)
{
    auto& reply = *static_cast<Reply*>(data);
    GError* error = nullptr;
    if (GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error))
        g_variant_unref(value);
    if (error) {
        reply.error = error->message;
        g_error_free(error);
    }
    reply.done = true;
}

Reply Call(GDBusConnection* client, const char* method)
{
    Reply reply;
    // The call is asynchronous so that the main context can go on turning until OnReply fills the
    // local reply through the user data pointer.
    g_dbus_connection_call(client, kAutomationBusName, kAutomationObjectPath, kAutomationInterface, method, nullptr,
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &OnReply, &reply);
    IterateUntil([&] { return reply.done; });
    return reply;
}

TEST(AutomationServer, ServesShowWinAndTestMessageOnTheSessionBus)
{
    const PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no dbus-daemon";
    // Must be set before the server is created, or it would look for the user's own bus.
    const ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());

    int shown = 0;
    const AutomationServer server([&] { ++shown; });
    ASSERT_TRUE(IterateUntil([&] { return server.IsServing(); }));

    GError* error = nullptr;
    GDBusConnection* client = g_dbus_connection_new_for_address_sync(
        bus.Address().c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(client, nullptr) << (error ? error->message : "");

    EXPECT_EQ(Call(client, "testMessage").error, "");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Call(client, "ShowWin").error, "");
    EXPECT_EQ(shown, 1);
    // A name the interface lacks has to come back as an error, which also shows that the empty
    // errors above mean real answers.
    EXPECT_NE(Call(client, "NoSuchMethod").error, "");
    g_object_unref(client);
}

} // namespace
