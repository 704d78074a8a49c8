#include "platform/services/KynTools.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/services/Folders.h"

namespace services {
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// A stack overflow leaves no stack to report on, so the handler runs on a stack of its own.
constexpr std::size_t kHandlerStackSize = 64 * 1024;

// Everything the handler needs is prepared beforehand: it may only make async-signal-safe calls.
char g_reportPath[4096];
alignas(16) char g_handlerStack[kHandlerStackSize];

void WriteText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The decimal digits of a small non-negative number, without the C library's formatting.
void WriteNumber(int fd, int value) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 15);
    char text[17];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    WriteText(fd, text);
}

void OnFatalSignal(int signalNumber) {
    const int fd = open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteText(fd, "Quorvel stopped by signal ");
        WriteNumber(fd, signalNumber);
        WriteText(fd, "\n");
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // Die of the same signal, so the exit status still tells what happened.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void InstallHandler() {
    std::error_code error;
    std::filesystem::create_directories(StateFolder(), error);
    std::snprintf(g_reportPath, sizeof g_reportPath, "%s", CrashReportPath().c_str());

    // The first backtrace loads the unwinder; that must not happen inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = g_handlerStack;
    stack.ss_size = sizeof g_handlerStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kFatalSignals) sigaction(signalNumber, &action, nullptr);
}

}  // namespace

std::filesystem::path CrashReportPath() {
    return StateFolder() / ("crash-" + std::to_string(getpid()) + ".txt");
}

}  // namespace services

void ktInitCreateDumpWhenException() {
    static std::once_flag once;
    std::call_once(once, services::InstallHandler);
}
