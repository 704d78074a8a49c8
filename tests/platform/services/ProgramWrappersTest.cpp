// The program's wrappers (model/ServiceControls.h) against the stand-ins. Both sides take their
// numbers from one header; these tests check what the numbers alone cannot: that the stand-ins
// accept every call with the argument types the wrappers send, and that results, out values and
// the exchange record come back as the program reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/ServiceControls.h"
#include "model/TableRecords.h"
#include "platform/com/BufferHandles.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Utf8.h"
#include "platform/services/Folders.h"
#include "platform/services/LogControl.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/Services.h"
#include "platform/services/UnitControls.h"
#include "platform/services/UnitExchange.h"
#include "platform/win/Win.h"
#include "TempFolders.h"

namespace services {
namespace {

// Kept without a closing slash; the path test expects GetDirectory to return it with one added.
constexpr wchar_t kScadaDir[] = L"/opt/quorvel/scada";

// Gives range, groups, flags and offset different numbers, so a getter that reads the wrong field
// fails its comparison. The input name comes from the decimal id: 0x10002 becomes AI65538.
SimulatedChannel Channel(std::int32_t id, const wchar_t* name, float sampleRate) {
    SimulatedChannel channel;
    channel.id = id;
    channel.name = name;
    channel.text = std::wstring(name) + L", В";
    channel.inputName = L"AI" + std::to_wstring(id);
    channel.sampleRate = sampleRate;
    channel.range = 10.0f;
    channel.group1 = 16;
    channel.group2 = 3;
    channel.flags = 7;
    channel.offset = 2.5;   // a flat signal, whatever the clock says
    return channel;
}

// Called once to register the services and again by the channel test for its expected values. Both
// calls have to give the same content, so nothing here may depend on time or on a counter.
ServiceSettings WrapperSettings() {
    ServiceSettings settings;
    settings.channels = {Channel(0x10001, L"Канал 1", 25600.0f), Channel(0x10002, L"Канал 2", 12800.0f)};
    settings.instanceNumber = 4;
    settings.scadaDir = kScadaDir;
    return settings;
}

// A buffer registered under a handle, as the program passes its memory to a control.
template <class T>
struct HandedBuffer {
    // The handle stands for the address of the vector's memory, so items must not be resized or
    // reassigned while the handle is registered.
    explicit HandedBuffer(std::size_t count) : items(count) {
        // The size is registered in bytes, not elements: eight floats register as 32.
        handle = com::BufferHandles::Instance().Register(items.data(), count * sizeof(T));
    }
    // A destructor's body runs before the members are destroyed, so the handle is gone before the
    // memory it names is freed.
    ~HandedBuffer() { com::BufferHandles::Instance().Release(handle); }
    std::vector<T> items;
    std::int32_t handle = 0;
};

// Members are built in order and destroyed in reverse, so the XDG folders are redirected before
// the parent window exists and put back only after it is destroyed. Wrappers are locals of the
// test bodies and so go before both.
class ProgramWrappersTest : public ::testing::Test {
protected:
    // Runs once for the suite, and again on each pass when gtest repeats the tests. The registry
    // outlives a pass, so the check keeps the classes from being registered twice.
    static void SetUpTestSuite() {
        // The wrappers create their controls from the program's registry.
        if (!com::ClassRegistry::Instance().IsRegistered(kChannelServerClsid))
            RegisterServiceClasses(com::ClassRegistry::Instance(), WrapperSettings());
    }
    // From here time moves only when a test calls Advance, which makes the number of elapsed data
    // periods exact.
    void SetUp() override { win::TimerClock::UseManualClock(); }
    // The clock is shared by the whole process; leaving it manual would stop time for the tests
    // that follow.
    void TearDown() override { win::TimerClock::UseRealClock(); }

    // ASSERT_TRUE returns from the function it stands in, which therefore has to return void. A
    // failure ends this helper, not the test that called it.
    template <class Wrapper>
    void Create(Wrapper& wrapper, win::UINT id) {
        ASSERT_TRUE(wrapper.Create(frame_.hwnd, id));
    }

    // A parent window without behaviour of its own: it gives the controls a window to be created
    // under and passes its messages to the default procedure.
    struct Frame : win::MessageHandler {
        Frame() : hwnd(win::CreateHandlerWindow(this, win::kNoWindow, 0)) {}
        ~Frame() override { win::DestroyWindow(hwnd); }
        win::LRESULT WindowProc(win::HWND window, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
            return win::DefWindowProc(window, msg, wParam, lParam);
        }
        win::HWND hwnd;
    };

    testing::ScopedXdgFolders folders_;
    Frame frame_;
};

// The calls wait in a table and run from top to bottom, so "open" has to stay first and "close"
// last. Index 1 is the second channel, since channels count from zero.
TEST_F(ProgramWrappersTest, ChannelServerAnswersEveryServerCall) {
    CDSRV server;
    Create(server, IDC_KYN_SERVER);
    const ServiceSettings settings = WrapperSettings();
    const SimulatedChannel& second = settings.channels[1];
    std::int32_t id = 0;
    HandedBuffer<float> block(8);
    const struct {
        const char* what;
        // Returning double lets integer and float results share one table. Widening a float or a
        // 32-bit integer to double is exact, so a sample rate of 12800 compares without rounding.
        std::function<double()> call;
        double expected;
    } cases[] = {
        {"open", [&] { return server.Open(); }, 0},
        {"state", [&] { return server.GetComponentState(); }, 1},
        {"count", [&] { return server.GetChannelCount(); }, 2},
        {"float 1", [&] { return server.GetChannelFloat1(1); }, second.sampleRate},
        {"float 2", [&] { return server.GetChannelFloat2(1); }, second.range},
        {"group 1", [&] { return server.GetGroupKey1(1); }, double(second.group1)},
        {"group 2", [&] { return server.GetGroupKey2(1); }, double(second.group2)},
        {"int", [&] { return server.GetChannelInt(1); }, double(second.flags)},
        {"id", [&] { return server.GetChannelId(1, &id); }, 0},
        {"watchdog", [&] { return server.Watchdog(0); }, kWatchdogHealthy},
        {"value", [&] { return server.GetChannelValue(1); }, second.offset},
        {"block", [&] { return server.ReadBlock(1, 8, 0.0, 0, block.handle); }, 8},
        {"instance", [&] { return server.GetInstanceNumber(); }, double(settings.instanceNumber)},
        {"close", [&] { return server.Close(); }, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.call(), c.expected) << c.what;
    // Filled in by the "id" case while the loop ran; the value that call returns is only its
    // status, 0.
    EXPECT_EQ(id, second.id);
    // The texts are read after the "close" case, so these three getters have to answer on a closed
    // server too.
    EXPECT_EQ(server.GetChannelName(1), second.name);
    EXPECT_EQ(server.GetChannelText(1), second.text);
    EXPECT_EQ(server.GetInputName(1), second.inputName);
    // 2.5 has an exact binary form, so the samples can be compared for equality. The "block" case
    // wrote them through the handle, and its result of 8 matches the buffer's length.
    EXPECT_EQ(block.items, std::vector<float>(8, 2.5f));
}

// The entry count is set first, then entry 0 is selected, and the named parameter follows. The
// read returns its float count and entry number through pointers and the floats through the
// handle.
TEST_F(ProgramWrappersTest, UnitOfTheFirstKindHandsItsFloatsToTheWrapper) {
    CDUnit unit;
    Create(unit, IDC_KYN_VIBRO_UNIT);
    EXPECT_EQ(unit.SetConfiguration(L"Vibrometer"), 0);
    EXPECT_EQ(unit.SetParam(kParamEntryCount, 1.0), 0);
    EXPECT_EQ(unit.SetParam(kParamSelectEntry, 0.0), 0);
    EXPECT_EQ(unit.SetNamedParam(19, L"Вибрация", 0.0), 0);
    EXPECT_EQ(unit.SetServiceMode(0), 0);
    // Records are made on the timer, so one full period has to pass before there is something to
    // read.
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);

    HandedBuffer<float> floats(3);
    // The entry starts at -1 because 0 is the expected answer; a call that left it alone would
    // otherwise pass.
    std::int32_t count = 0, entry = -1;
    EXPECT_EQ(unit.ReadData(&count, floats.handle, &entry), kReadOk);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entry, 0);
    // Only the sign is checked, so the test does not depend on the exact reading.
    EXPECT_GT(floats.items[0], 0.0f);
    EXPECT_EQ(unit.Reset(), 0);
}

TEST_F(ProgramWrappersTest, ClientUnitFillsTheProgramsExchangeBuffer) {
    CDUnitCln unit;
    Create(unit, IDC_KYN_VOLTMETER_DC);
    EXPECT_EQ(unit.SetConfiguration(L"VoltMeterDC"), 0);
    // Starts at a size other than the expected 16, which shows that the call writes its result
    // back.
    std::uint32_t size = 24;
    EXPECT_EQ(unit.GetRecordSize(&size), kReadOk);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(unit.SetParam(kParamEntryCount, 2), 0);
    EXPECT_EQ(unit.SetText(0, L"U1"), 0);
    EXPECT_EQ(unit.SetServiceMode(1), 0);
    // Entries take turns, one per period: the first Advance yields entry 0, the second entry 1. A
    // read hands over the latest record, so the code below is that of entry 1.
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);

    std::vector<std::uint8_t> block(size);
    ExchangeBuffer buffer;
    buffer.m_pData = block.data();
    buffer.m_nCapacity = size;
    // The handle names the record, not the data block; the control reaches the block through
    // m_pData. Record and block both have to stay in place until the handle is released.
    const std::int32_t handle = com::BufferHandles::Instance().Register(&buffer, sizeof buffer);
    EXPECT_EQ(unit.ReadData(handle), kReadOk);
    com::BufferHandles::Instance().Release(handle);
    EXPECT_EQ(buffer.m_nType, kExchangeValue);
    EXPECT_EQ(buffer.m_nCode, 1 * 100 + kExchangeDataKind);   // the second entry
    EXPECT_EQ(buffer.m_nSize, 16u);
    EXPECT_EQ(buffer.m_bOwned, 1);
    // The pointer is unchanged, so the control filled the program's block in place and did not put
    // its own in the record.
    EXPECT_EQ(buffer.m_pData, block.data());
    EXPECT_EQ(unit.Reset(), 0);
}

TEST_F(ProgramWrappersTest, LogAndPathServiceAnswerTheirWrappers) {
    CDWindowslog log;
    CDKynPath path;
    Create(log, 0);
    // This wrapper's Create takes a third argument, so the fixture's helper does not fit.
    ASSERT_TRUE(path.Create(frame_.hwnd, 0, true));

    log.Write(kLogError, kLogProgramError, L"Потеряна связь с юнитом VoltmeterDC");
    // Read while the log control still exists, so Write has to have put the line in the file by
    // the time it returns.
    std::ifstream file(StateFolder() / kLogFileName);
    std::stringstream text;
    text << file.rdbuf();
    // The file holds UTF-8 bytes; they are widened before the search because the message is a wide
    // string.
    EXPECT_NE(com::Utf8ToWide(text.str()).find(L"Потеряна связь с юнитом VoltmeterDC"), std::wstring::npos);

    EXPECT_EQ(path.GetDirectory(kDirScada), std::wstring(kScadaDir) + L"/");
    std::wstring folder = L"/home/op/", name = L"Проект.kpx", unused;
    // The result is the bare file name, not the name joined to the folder.
    EXPECT_EQ(path.SaveAs(folder, name, unused), L"Проект.kpx");
}

}  // namespace
}  // namespace services
