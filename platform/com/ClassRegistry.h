// The class registry: which classes exist (CLSID, ProgID), the module that serves each (what the
// program reads as "CLSID\{...}\InprocServer32"), its icon, and how to create an object of it.
//
// Only registered classes can be created; a project file or library index names a class and
// never loads code. Classes come from tests (registered in-process) and from component modules:
// shared libraries in the scada folder, each listed by file name in the module registry file
// "_Modules.txt" there (one name a line; blank lines and lines starting with '#' are skipped).
// LoadModules loads only listed files that lie inside that folder, and calls each module's entry
//
//     extern "C" void QuorvelRegisterClasses(com::ModuleRegistrar& registrar);
//
// which registers its classes. A module's classes are registered only when its entry returns;
// one that fails leaves the registry as it was. Modules stay loaded for the whole run, since
// their objects may live until the end.
//
// A module uses the program's own copy of this layer and of platform/win, so it links neither:
// the program exports them (quorvel_module_host in platform/com/CMakeLists.txt) and modules are
// built with quorvel_component_module.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/DispatchPtr.h"
#include "platform/com/Guid.h"

namespace com {

using ClassFactory = std::function<DispatchPtr()>;

struct ClassInfo {
    Guid clsid;
    std::wstring progId;
    std::wstring module;   // full path of the serving module; empty for in-process classes
    std::wstring icon;     // full path of the class's icon file; empty: none
    ClassFactory factory;
};

inline constexpr char kModuleRegistryFile[] = "_Modules.txt";
inline constexpr char kModuleEntryPoint[] = "QuorvelRegisterClasses";

// Handed to a module's entry point.
class ModuleRegistrar {
public:
    virtual ~ModuleRegistrar();
    // iconFile: a file name in the scada folder beside the module, or empty.
    virtual void RegisterClass(const Guid& clsid, std::wstring progId, ClassFactory factory,
                               std::wstring iconFile = {}) = 0;
};
using ModuleEntryPoint = void (*)(ModuleRegistrar& registrar);

struct ModuleLoadReport {
    std::vector<std::wstring> loaded;   // module file names
    std::vector<std::wstring> errors;   // one line each, for the log
};

class ClassRegistry {
public:
    // The program's registry.
    static ClassRegistry& Instance();

    // Throws ComError(E_INVALIDARG) for a null CLSID, an empty ProgID, no factory, or a CLSID or
    // ProgID that is registered already; the registry is then unchanged.
    void Register(ClassInfo info);
    bool Unregister(const Guid& clsid);

    std::optional<ClassInfo> Find(const Guid& clsid) const;
    bool IsRegistered(const Guid& clsid) const;
    // Throws ComError(CO_E_CLASSSTRING) for a ProgID nobody registered.
    Guid CLSIDFromProgID(std::wstring_view progId) const;
    // Throws ComError(REGDB_E_CLASSNOTREG).
    std::wstring ProgIDFromCLSID(const Guid& clsid) const;
    // The serving module's path, the "InprocServer32" value; none when the class is not registered.
    std::optional<std::wstring> InprocServer32(const Guid& clsid) const;

    // Throws ComError(REGDB_E_CLASSNOTREG) for an unregistered class and never loads anything;
    // a factory's failure comes out as ComError (E_FAIL when it gave no object).
    DispatchPtr CreateInstance(const Guid& clsid) const;

    // Loads the modules that scadaDir's module registry file lists. Problems are reported, and
    // the modules that can be loaded still are; a module loaded before is not loaded again.
    ModuleLoadReport LoadModules(const std::filesystem::path& scadaDir);

private:
    class PendingRegistrar;
    void CheckNew(const ClassInfo& info) const;
    // All or none; throws ComError(E_INVALIDARG) for the first class that cannot be registered.
    void RegisterAll(std::vector<ClassInfo> classes);
    std::wstring LoadModule(const std::filesystem::path& scadaDir, const std::string& fileName);

    mutable std::mutex mutex_;
    std::map<Guid, ClassInfo> classes_;
    std::map<std::wstring, Guid, std::less<>> progIds_;
    std::set<std::filesystem::path> loadedModules_;
};

}  // namespace com
