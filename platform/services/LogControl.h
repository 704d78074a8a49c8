// The log stand-in: each (level, event code, text) line goes to the log file in the state
// folder and is kept in memory, the latest kKeptRecords of them, for whoever wants to read them
// back. Safe to call from any thread: the OPC worker threads log through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"

namespace services {

struct LogRecord {
    std::int32_t level = 0;
    std::uint32_t code = 0;
    std::wstring text;
    bool operator==(const LogRecord&) const = default;
};

inline constexpr char kLogFileName[] = "quorvel.log";

class LogControl : public com::TableDispatch<com::Control> {
public:
    static constexpr std::size_t kKeptRecords = 1000;

    explicit LogControl(std::filesystem::path file = DefaultFile());
    ~LogControl() override;

    static std::filesystem::path DefaultFile();

    void Write(std::int32_t level, std::uint32_t code, const std::wstring& text);
    std::vector<LogRecord> Records() const;
    const std::filesystem::path& File() const { return file_; }

private:
    void AppendLine(const LogRecord& record);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::deque<LogRecord> records_;
    std::FILE* stream_ = nullptr;
    bool openFailed_ = false;
};

}  // namespace services
