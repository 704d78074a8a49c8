/*
 * Writes each line under one mutex, so lines from several threads do not mix and the sink cannot
 * change during a call. The sink must not call these functions itself, because the mutex is not
 * recursive.
 */
#include "opc/OpcDebug.h"

#include <cstdio>
#include <mutex>

#include "platform/com/Utf8.h"

namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::wstring&)>& Sink() {
    static std::function<void(const std::wstring&)> sink;
    return sink;
}

}  // namespace

void OpcDebugLine(const std::wstring& line) {
    std::lock_guard guard(SinkLock());
    if (Sink()) {
        Sink()(line);
        return;
    }
    const std::string bytes = com::WideToUtf8(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

void SetOpcDebugSink(std::function<void(const std::wstring&)> sink) {
    std::lock_guard guard(SinkLock());
    Sink() = std::move(sink);
}
