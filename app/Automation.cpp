/*
 * Answers two methods on the session bus through GDBus, and writes or removes the service file by
 * which the bus starts the program. The constructor only asks for the bus name; the object is
 * registered later, when the main loop delivers OnBusAcquired, and IsServing is false until then.
 * Both callbacks receive the server as a raw pointer, so the destructor withdraws the object and
 * the name before the server goes. The file functions need no running server.
 */
#include "app/Automation.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>

namespace {

// The interface name repeats kAutomationInterface, and the method names repeat the two constants
// below. GDBus checks a call against this description before OnMethodCall sees it, so a new method
// has to be added here and there.
constexpr char kIntrospection[] =
    "<node>"
    "  <interface name='org.quorvel.IQuorvel2'>"
    "    <method name='testMessage'/>"
    "    <method name='ShowWin'/>"
    "  </interface>"
    "</node>";
constexpr char kTestMessage[] = "testMessage";
constexpr char kShowWin[] = "ShowWin";

std::filesystem::path DataHome()
{
    const char* value = std::getenv("XDG_DATA_HOME");
    // An empty or relative value is passed over as if unset. With HOME at /home/u the result is
    // then /home/u/.local/share.
    if (value && *value && std::filesystem::path(value).is_absolute())
        return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".local" / "share";
}

// The service file's Exec line is split like a shell line.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // These four characters keep a special meaning inside double quotes, so each gets a
        // backslash; a space needs none. The path /opt/a$b c comes out as "/opt/a\$b c".
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::filesystem::path AutomationServiceFile()
{
    return DataHome() / "dbus-1" / "services" / (std::string(kAutomationBusName) + ".service");
}

std::string AutomationServiceText(const std::filesystem::path& executable)
{
    return "[D-BUS Service]\nName=" + std::string(kAutomationBusName) + "\nExec=" + Quoted(executable.string()) +
           " " + kAutomationSwitch + "\n";
}

bool RegisterAutomationServer(const std::filesystem::path& executable, std::string* error)
{
    const std::filesystem::path file = AutomationServiceFile();
    std::error_code fsError;
    std::filesystem::create_directories(file.parent_path(), fsError);
    // Written beside the final file and renamed over it, so the bus never reads a half-written
    // service file. Staying in the same folder keeps the rename within one file system.
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << AutomationServiceText(executable);
        // The flush brings out a write error that buffering would hide, such as a full disk. It
        // also catches a failed create_directories, whose result is not tested: without the folder
        // the stream never opened.
        if (!out.flush()) {
            *error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, fsError);
    if (fsError) {
        std::filesystem::remove(temporary, fsError);
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool UnregisterAutomationServer(std::string* error)
{
    std::error_code fsError;
    // Removing a file that is not there sets no error, so unregistering twice succeeds both times.
    std::filesystem::remove(AutomationServiceFile(), fsError);
    if (fsError) {
        *error = "cannot remove " + AutomationServiceFile().string() + ": " + fsError.message();
        return false;
    }
    return true;
}

AutomationServer::AutomationServer(std::function<void()> showWin)
    : m_showWin(std::move(showWin)), m_introspection(g_dbus_node_info_new_for_xml(kIntrospection, nullptr))
{
    // GDBus calls OnBusAcquired before it requests the name, so the object is already in place
    // when a client first sees the name.
    m_owner = g_bus_own_name(G_BUS_TYPE_SESSION, kAutomationBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
                             &AutomationServer::OnBusAcquired, nullptr, nullptr, this, nullptr);
}

AutomationServer::~AutomationServer()
{
    // Zero means that no connection came or that the object could not be registered; there is
    // nothing to withdraw then, and m_connection may be null.
    if (m_registration)
        g_dbus_connection_unregister_object(m_connection, m_registration);
    g_bus_unown_name(m_owner);
    g_dbus_node_info_unref(m_introspection);
}

void AutomationServer::OnBusAcquired(GDBusConnection* connection, const char*, void* self)
{
    static const GDBusInterfaceVTable vtable = {&AutomationServer::OnMethodCall, nullptr, nullptr, {}};
    auto& server = *static_cast<AutomationServer*>(self);
    server.m_connection = connection;
    server.m_registration = g_dbus_connection_register_object(connection, kAutomationObjectPath,
                                                              server.m_introspection->interfaces[0], &vtable,
                                                              &server, nullptr, nullptr);
}

void AutomationServer::OnMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                    GVariant*, GDBusMethodInvocation* invocation, void* self)
{
    auto& server = *static_cast<AutomationServer*>(self);
    // An invocation must be answered exactly once, hence the return after the error below. For
    // ShowWin the reply goes out only after m_showWin has returned.
    if (std::string(method) == kShowWin)
        server.m_showWin();
    else if (std::string(method) != kTestMessage) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "%s", method);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}
