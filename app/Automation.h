// The program's automation object on the session D-Bus: the object of the document class with
// its two methods "testMessage" (does nothing) and "ShowWin" (shows the main window). Registering
// the server writes a D-Bus service file that starts the program for automation; unregistering
// removes it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

struct _GDBusConnection;
struct _GDBusMethodInvocation;
struct _GDBusNodeInfo;
struct _GVariant;

inline constexpr char kAutomationBusName[] = "org.quorvel.Quorvel2";
inline constexpr char kAutomationObjectPath[] = "/org/quorvel/Quorvel2/Document";
inline constexpr char kAutomationInterface[] = "org.quorvel.IQuorvel2";
inline constexpr char kAutomationSwitch[] = "--automation";

// $XDG_DATA_HOME/dbus-1/services/<bus name>.service, else under ~/.local/share.
std::filesystem::path AutomationServiceFile();
// The service file's text for that executable.
std::string AutomationServiceText(const std::filesystem::path& executable);
// False with the reason in error when the file cannot be written (or removed).
bool RegisterAutomationServer(const std::filesystem::path& executable, std::string* error);
bool UnregisterAutomationServer(std::string* error);

// Owns the bus name and serves the object while it lives, from the program's GLib main loop.
// Without a session bus, or when another copy owns the name, nothing is served.
class AutomationServer {
public:
    explicit AutomationServer(std::function<void()> showWin);
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    bool IsServing() const { return m_registration != 0; }

private:
    static void OnBusAcquired(_GDBusConnection* connection, const char* name, void* self);
    static void OnMethodCall(_GDBusConnection* connection, const char* sender, const char* path,
                             const char* interface, const char* method, _GVariant* parameters,
                             _GDBusMethodInvocation* invocation, void* self);

    std::function<void()> m_showWin;
    unsigned m_owner = 0;
    unsigned m_registration = 0;
    _GDBusConnection* m_connection = nullptr;
    _GDBusNodeInfo* m_introspection = nullptr;
};
