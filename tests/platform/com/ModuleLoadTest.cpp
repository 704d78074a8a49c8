/*
 * Loads real shared objects into a ClassRegistry and checks what becomes callable and what stays
 * out. In the usual course a test copies modules into its own temporary folder, lists them in the
 * module registry file and calls LoadModules, whose report names the loaded files and the errors.
 * Registered classes are then found by ProgID or CLSID, created and called, or hosted in a window.
 * Where a module must stay out, IsMapped asks the dynamic linker whether the file is in the
 * process.
 */
#include <gtest/gtest.h>

#include <link.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Messages.h"
#include "TestModuleIds.h"

namespace com {
namespace {

namespace fs = std::filesystem;

// Compares file names without their folder, so a module that another test loaded under the same
// name would count as well. A test that relies on this needs a file name of its own.
bool IsMapped(const std::string& fileName) {
    struct Search {
        std::string name;
        bool found = false;
    } search{fileName};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && fs::path(info->dlpi_name).filename() == s->name) s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

// A scada folder of its own with copies of the test modules and a module registry file.
class ModuleLoad : public testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep parallel runs apart, and remove_all clears what an
        // earlier run with the same id may have left.
        dir_ = fs::temp_directory_path() /
               ("quorvel-com-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        outside_ = dir_.parent_path() / (dir_.filename().string() + "-outside.so");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        fs::remove(outside_);
    }

    void CopyModule(const char* from, const std::string& as) { fs::copy_file(from, dir_ / as); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // LoadModules reads it.
    void WriteRegistry(const std::string& text) { std::ofstream(dir_ / kModuleRegistryFile) << text; }

    fs::path dir_;
    fs::path outside_;
    ClassRegistry registry_;
};

TEST_F(ModuleLoad, ListedModuleAnswersCallsAndDescribesItsProperties) {
    CopyModule(COM_TEST_MODULE, "gauge_listed.so");
    WriteRegistry("# component modules\n\n  gauge_listed.so  \n");

    const ModuleLoadReport report = registry_.LoadModules(dir_);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.loaded, std::vector<std::wstring>{L"gauge_listed.so"});

    const Guid clsid = registry_.CLSIDFromProgID(test::kGaugeProgId);
    EXPECT_EQ(clsid, test::kGaugeClsid);
    EXPECT_EQ(fs::path(*registry_.InprocServer32(clsid)), dir_ / "gauge_listed.so");
    EXPECT_EQ(fs::path(registry_.Find(clsid)->icon), dir_ / "Gauge.png");

    const DispatchPtr gauge = registry_.CreateInstance(clsid);
    EXPECT_EQ(GetProperty(gauge, test::kWidth), Variant(40));
    EXPECT_EQ(GetProperty(gauge, test::kCaption).ToWString(), L"Датчик");
    PutProperty(gauge, test::kWidth, Variant(L"64"));
    EXPECT_EQ(GetProperty(gauge, test::kWidth), Variant(64));
    // Relay returns its first argument plus one, 9 + 1 = 10, and keeps 2.5, which ReadValue hands
    // back below.
    EXPECT_EQ(CallMethod(gauge, test::kRelay, 9, 2.5f, L"x"), Variant(10));
    float value = 0;
    CallMethod(gauge, test::kReadValue, Variant::ByRef(&value));
    EXPECT_EQ(value, 2.5f);

    const TypeInfo* info = gauge->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    std::vector<std::wstring> names;
    for (std::size_t i = 0; const VarDesc* var = info->GetVarDesc(i); ++i) names.push_back(var->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Width", L"Caption", L"Visible", L"BackColor", L"Paints"}));
    EXPECT_EQ(info->GetVarDesc(2)->type, VT_BOOL);
    EXPECT_EQ(info->GetVarDesc(1)->doc, L"Shown above the gauge");
    EXPECT_EQ(info->GetFuncDesc(0)->paramTypes, (std::vector<VARTYPE>{VT_I4, VT_R4, VT_BSTR}));
}

class Container : public win::MessageHandler {
public:
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

TEST_F(ModuleLoad, ModuleControlIsHostedFiresEventsAndPaints) {
    CopyModule(COM_TEST_MODULE, "gauge_hosted.so");
    WriteRegistry("gauge_hosted.so\n");
    ASSERT_TRUE(registry_.LoadModules(dir_).errors.empty());

    Container container;
    const win::HWND parent = win::CreateHandlerWindow(&container, win::kNoWindow, 0, win::WS_VISIBLE);
    std::vector<std::wstring> contacts;
    auto map = std::make_shared<EventMap>();
    // Handles the event for control ids in the range from 34000 to 99535, which takes in 34003.
    map->On(test::kRegisterContactEvent, 34000, 99535, [&](win::UINT id, std::vector<Variant>& args) {
        // The control passes its window handle as a number. The second field of the text is 1 if
        // the host can already be found from it while Create is still running.
        const HostedControl* host = HostedControl::FromHandle(win::HWND::FromI4(args[0].ToI4()));
        contacts.push_back(std::to_wstring(id) + L" " + std::to_wstring(host != nullptr) + L" " +
                           args[1].ToWString() + L" " + args[2].ToWString());
        return true;
    });
    // Has to be bound before Create, because the control fires the event from OnCreate.
    BindEventMap(parent, map);

    auto host = HostedControl::Create(test::kGaugeClsid, parent, 34003, win::RECT{0, 0, 40, 30}, true, registry_);
    EXPECT_EQ(contacts, std::vector<std::wstring>{L"34003 1 1 Вход"});
    // UpdateWindow paints at once only when part of the window is invalid, so InvalidateRect comes
    // first.
    win::InvalidateRect(host->Window(), nullptr, true);
    win::UpdateWindow(host->Window());
    EXPECT_GE(GetProperty(host->Dispatch(), test::kPaints).ToI4(), 1);

    host.reset();
    BindEventMap(parent, nullptr);
    win::DestroyWindow(parent);
}

TEST_F(ModuleLoad, OnlyListedFilesInsideTheFolderAreLoaded) {
    const std::string unlisted = "gauge_unlisted_" + std::to_string(::getpid()) + ".so";
    CopyModule(COM_TEST_MODULE, unlisted);
    fs::copy_file(COM_TEST_MODULE, outside_);
    fs::create_directories(dir_ / "sub");
    fs::copy_file(COM_TEST_MODULE, dir_ / "sub" / "gauge.so");
    // Five entries, five errors: a path out of the folder, an absolute path, a subfolder, the
    // parent folder and a file that does not exist. The first three name real files, so their
    // refusal comes from the path.
    WriteRegistry("../" + outside_.filename().string() + "\n" + outside_.string() + "\nsub/gauge.so\n..\nmissing.so\n");

    const ModuleLoadReport report = registry_.LoadModules(dir_);
    EXPECT_TRUE(report.loaded.empty());
    EXPECT_EQ(report.errors.size(), 5u);
    EXPECT_FALSE(registry_.IsRegistered(test::kGaugeClsid));
    EXPECT_FALSE(IsMapped(unlisted));
    EXPECT_FALSE(IsMapped(outside_.filename().string()));
}

TEST_F(ModuleLoad, MissingRegistryFileIsReportedAndLoadsNothing) {
    CopyModule(COM_TEST_MODULE, "gauge_noregistry.so");
    const ModuleLoadReport report = registry_.LoadModules(dir_);
    EXPECT_EQ(report.errors.size(), 1u);
    EXPECT_FALSE(IsMapped("gauge_noregistry.so"));
}

TEST_F(ModuleLoad, FailingModuleRegistersNothingAndTheRestStillLoad) {
    CopyModule(COM_FAILING_MODULE, "broken.so");
    CopyModule(COM_TEST_MODULE, "gauge_after_broken.so");
    // The failing module comes first, so the gauge shows that loading goes on after an error. The
    // class that broken.so registered before it threw must be gone again.
    WriteRegistry("broken.so\ngauge_after_broken.so\n");

    const ModuleLoadReport report = registry_.LoadModules(dir_);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find(L"broken.so"), std::wstring::npos);
    EXPECT_FALSE(registry_.IsRegistered(test::kBrokenClsid));
    EXPECT_TRUE(registry_.IsRegistered(test::kGaugeClsid));
}

TEST_F(ModuleLoad, ModuleLoadedBeforeIsNotRegisteredTwice) {
    CopyModule(COM_TEST_MODULE, "gauge_twice.so");
    WriteRegistry("gauge_twice.so\n");
    EXPECT_TRUE(registry_.LoadModules(dir_).errors.empty());
    // The second pass meets a module whose class is already registered and must report no error.
    EXPECT_TRUE(registry_.LoadModules(dir_).errors.empty());
    EXPECT_TRUE(registry_.IsRegistered(test::kGaugeClsid));
}

}  // namespace
}  // namespace com
