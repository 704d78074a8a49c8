/*
 * Keeps log records in a bounded queue and appends them as tab-separated lines to a file. The
 * method table unpacks a call's arguments and hands them to Write, which holds one mutex across
 * the file line and the queue, so both keep the same order. The file is opened at the first write
 * and stays open until destruction.
 */
#include "platform/services/LogControl.h"

#include <ctime>
#include <system_error>

#include "platform/com/Utf8.h"
#include "platform/services/Folders.h"
#include "platform/services/ServiceClasses.h"

namespace services {
namespace {

using com::Variant;
using Args = std::vector<Variant>;

std::shared_ptr<const com::MemberTable> Members() {
    using namespace com;
    static const std::shared_ptr<const MemberTable> table = [] {
        auto t = std::make_shared<MemberTable>(L"WindowsLog");
        t->Method<LogControl>(DISPID_KYN_LOG_WRITE, L"Write", VT_EMPTY, {VT_I4, VT_I4, VT_BSTR}, L"Writes one log line",
                              [](LogControl& self, Args& args) {
                                  self.Write(args[0].ToI4(), static_cast<std::uint32_t>(args[1].ToI4()), args[2].ToWString());
                                  return Variant();
                              });
        return t;
    }();
    return table;
}

// One line a record: a text that spans lines would read as several records.
std::string LineText(const std::wstring& text) {
    std::wstring line = text;
    for (wchar_t& c : line) {
        if (c == L'\n' || c == L'\r') c = L' ';
    }
    return com::WideToUtf8(line);
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

LogControl::LogControl(std::filesystem::path file) : TableDispatch(Members()), file_(std::move(file)) {}

LogControl::~LogControl() {
    if (stream_) std::fclose(stream_);
}

std::filesystem::path LogControl::DefaultFile() { return StateFolder() / kLogFileName; }

void LogControl::Write(std::int32_t level, std::uint32_t code, const std::wstring& text) {
    LogRecord record{level, code, text};
    std::lock_guard lock(mutex_);
    // The line is written first because the next statement moves the text out of the record.
    AppendLine(record);
    records_.push_back(std::move(record));
    if (records_.size() > kKeptRecords) records_.pop_front();
}

std::vector<LogRecord> LogControl::Records() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so the caller can walk it while other threads go on
    // logging.
    return {records_.begin(), records_.end()};
}

// A log file that cannot be opened costs the file lines only; the records are still kept.
void LogControl::AppendLine(const LogRecord& record) {
    // Runs with mutex_ held by Write. A failed open is remembered, so later records do not retry
    // it.
    if (!stream_ && !openFailed_) {
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        stream_ = std::fopen(file_.c_str(), "a");
        openFailed_ = stream_ == nullptr;
    }
    if (!stream_) return;
    std::fprintf(stream_, "%s\t%d\t0x%08X\t%s\n", TimeStamp().c_str(), record.level, record.code,
                 LineText(record.text).c_str());
    // Flushing after each line hands it to the system at once, so a later crash does not lose it.
    std::fflush(stream_);
}

}  // namespace services
