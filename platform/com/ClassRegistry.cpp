/*
 * Keeps the table of creatable classes and fills it either directly or from shared libraries named
 * in a text file. A module's entry point runs against a registrar that merely collects classes,
 * and the batch then passes the same all-or-nothing check as a single registration. Two maps, by
 * class id and by ProgID, change together under one mutex, which also guards the set of loaded
 * module paths. Look-ups copy their result out under that mutex, so factories and entry points run
 * with it released.
 */
#include "platform/com/ClassRegistry.h"

#include <dlfcn.h>

#include <fstream>
#include <utility>

#include "platform/com/Dispatch.h"
#include "platform/com/Utf8.h"

namespace com {
namespace {

std::wstring PathText(const std::filesystem::path& path) {
    const std::u8string bytes = path.u8string();
    return Utf8ToWide(std::string(bytes.begin(), bytes.end()));
}

std::filesystem::path PathFromText(const std::wstring& text) {
    const std::string bytes = WideToUtf8(text);
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

// A plain file name: it cannot reach outside the folder it is looked up in.
bool IsPlainFileName(std::string_view name) {
    // Two dots are refused anywhere in the name, so a..b.so fails as well as ../b.so; an embedded
    // null would cut the name short once it is passed as a C string.
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Strips the carriage return too, so a list with Windows line ends works: for two spaces, a.so and
// a return, first is 2, the last kept index is 5, and substr takes 5 - 2 + 1 = 4 characters.
std::string Trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

ModuleRegistrar::~ModuleRegistrar() = default;

// Collects a module's classes, so that they are registered only when its entry point returns.
class ClassRegistry::PendingRegistrar final : public ModuleRegistrar {
public:
    PendingRegistrar(std::filesystem::path scadaDir, std::wstring modulePath)
        : scadaDir_(std::move(scadaDir)), modulePath_(std::move(modulePath)) {}

    void RegisterClass(const Guid& clsid, std::wstring progId, ClassFactory factory,
                       std::wstring iconFile) override {
        std::wstring icon;
        if (!iconFile.empty()) {
            // Unless the module catches it, this error leaves through its entry point to
            // LoadModule, which drops the whole batch.
            if (!IsPlainFileName(WideToUtf8(iconFile))) {
                throw ComError(E_INVALIDARG, L"icon " + iconFile + L" is not a file name in the scada folder");
            }
            icon = PathText(scadaDir_ / PathFromText(iconFile));
        }
        classes_.push_back(ClassInfo{clsid, std::move(progId), modulePath_, std::move(icon), std::move(factory)});
    }

    std::vector<ClassInfo>& Classes() { return classes_; }

private:
    std::filesystem::path scadaDir_;
    std::wstring modulePath_;
    std::vector<ClassInfo> classes_;
};

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

// The caller must hold mutex_, since both maps are read here.
void ClassRegistry::CheckNew(const ClassInfo& info) const {
    if (info.clsid.IsNull() || info.progId.empty() || !info.factory) {
        throw ComError(E_INVALIDARG, L"class " + info.progId + L" needs a class id, a ProgID and a factory");
    }
    if (classes_.count(info.clsid)) {
        throw ComError(E_INVALIDARG, L"class id " + info.clsid.ToString() + L" is registered already");
    }
    if (progIds_.count(info.progId)) throw ComError(E_INVALIDARG, L"ProgID " + info.progId + L" is registered already");
}

void ClassRegistry::Register(ClassInfo info) {
    std::vector<ClassInfo> one;
    one.push_back(std::move(info));
    RegisterAll(std::move(one));
}

void ClassRegistry::RegisterAll(std::vector<ClassInfo> classes) {
    std::lock_guard lock(mutex_);
    // CheckNew compares only with classes already in the maps, so these sets are what finds two
    // entries of one batch that share a class id or ProgID.
    std::set<Guid> clsids;
    std::set<std::wstring> progIds;
    for (const ClassInfo& info : classes) {
        CheckNew(info);
        if (!clsids.insert(info.clsid).second || !progIds.insert(info.progId).second) {
            throw ComError(E_INVALIDARG, L"class " + info.progId + L" is given twice");
        }
    }
    // The registry is unchanged up to here; insertions start only after the whole batch has
    // passed.
    for (ClassInfo& info : classes) {
        // Has to precede the next insertion, which moves info and its progId away.
        progIds_.emplace(info.progId, info.clsid);
        classes_.emplace(info.clsid, std::move(info));
    }
}

bool ClassRegistry::Unregister(const Guid& clsid) {
    std::lock_guard lock(mutex_);
    const auto it = classes_.find(clsid);
    if (it == classes_.end()) return false;
    // Goes first because the ProgID is read from the entry that the next line destroys.
    progIds_.erase(it->second.progId);
    classes_.erase(it);
    return true;
}

std::optional<ClassInfo> ClassRegistry::Find(const Guid& clsid) const {
    std::lock_guard lock(mutex_);
    const auto it = classes_.find(clsid);
    if (it == classes_.end()) return std::nullopt;
    // A copy, so the caller may go on using it after another thread unregisters the class.
    return it->second;
}

bool ClassRegistry::IsRegistered(const Guid& clsid) const {
    std::lock_guard lock(mutex_);
    return classes_.count(clsid) > 0;
}

Guid ClassRegistry::CLSIDFromProgID(std::wstring_view progId) const {
    std::lock_guard lock(mutex_);
    const auto it = progIds_.find(progId);
    if (it == progIds_.end()) throw ComError(CO_E_CLASSSTRING, L"no class is registered as " + std::wstring(progId));
    return it->second;
}

std::wstring ClassRegistry::ProgIDFromCLSID(const Guid& clsid) const {
    // Find takes mutex_ itself, and std::mutex is not recursive, so it must not be held here.
    const std::optional<ClassInfo> info = Find(clsid);
    if (!info) throw ComError(REGDB_E_CLASSNOTREG, L"class " + clsid.ToString() + L" is not registered");
    return info->progId;
}

std::optional<std::wstring> ClassRegistry::InprocServer32(const Guid& clsid) const {
    const std::optional<ClassInfo> info = Find(clsid);
    if (!info) return std::nullopt;
    return info->module;
}

DispatchPtr ClassRegistry::CreateInstance(const Guid& clsid) const {
    const std::optional<ClassInfo> info = Find(clsid);
    if (!info) throw ComError(REGDB_E_CLASSNOTREG, L"class " + clsid.ToString() + L" is not registered");
    DispatchPtr object;
    try {
        // Runs without mutex_, so a factory may itself look up or create other registered classes.
        object = info->factory();
    } catch (const ComError&) {
        // ComError derives from std::exception, so it needs its own earlier handler to keep its
        // code instead of becoming E_FAIL.
        throw;
    } catch (const std::exception& error) {
        throw ComError(E_FAIL, info->progId + L": " + Utf8ToWide(error.what()));
    }
    if (!object) throw ComError(E_FAIL, info->progId + L" gave no object");
    return object;
}

ModuleLoadReport ClassRegistry::LoadModules(const std::filesystem::path& scadaDir) {
    ModuleLoadReport report;
    const std::filesystem::path registryFile = scadaDir / kModuleRegistryFile;
    std::ifstream in(registryFile);
    if (!in) {
        report.errors.push_back(PathText(registryFile) + L": cannot be read");
        return report;
    }
    for (std::string line; std::getline(in, line);) {
        const std::string name = Trimmed(line);
        if (name.empty() || name.front() == '#') continue;
        // An empty text means success, also for a module loaded earlier, whose name is then listed
        // as loaded again.
        const std::wstring error = LoadModule(scadaDir, name);
        (error.empty() ? report.loaded : report.errors).push_back(error.empty() ? Utf8ToWide(name) : error);
    }
    return report;
}

// Loads one module and registers its classes; the error text, or empty.
std::wstring ClassRegistry::LoadModule(const std::filesystem::path& scadaDir, const std::string& fileName) {
    const std::wstring shownName = Utf8ToWide(fileName);
    if (!IsPlainFileName(fileName)) return shownName + L": not a file name in the scada folder";
    const std::filesystem::path path = scadaDir / std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
    std::error_code ec;
    // Resolves links, so two names for one file share one key in loadedModules_.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    {
        // Held for the look-up only: module code runs from dlopen on, and RegisterAll locks mutex_
        // again.
        std::lock_guard lock(mutex_);
        if (loadedModules_.count(canonical)) return {};
    }
    if (!std::filesystem::is_regular_file(path, ec)) return shownName + L": no such module";

    // Modules are never closed: their code serves objects that may live until the end.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return shownName + L": " + Utf8ToWide(dlerror());
    const auto entry = reinterpret_cast<ModuleEntryPoint>(dlsym(handle, kModuleEntryPoint));
    if (!entry) return shownName + L": no entry point " + Utf8ToWide(kModuleEntryPoint);

    PendingRegistrar registrar(scadaDir, PathText(path));
    try {
        entry(registrar);
        RegisterAll(std::move(registrar.Classes()));
    } catch (const ComError& error) {
        return shownName + L": " + error.Text();
    } catch (const std::exception& error) {
        return shownName + L": " + Utf8ToWide(error.what());
    }
    std::lock_guard lock(mutex_);
    // Recorded only on success, so a module whose entry point or registration failed is tried
    // again by the next LoadModules.
    loadedModules_.insert(canonical);
    return {};
}

}  // namespace com
