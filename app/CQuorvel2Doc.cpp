/*
 * Passes project paths from those who want one opened to the frame, through one queue for the
 * whole process. The posted message carries no path: its receiver calls TakeOpenedPath, which
 * removes one path per call and gives nullopt once the queue is empty.
 */
#include "app/CQuorvel2Doc.h"

#include <deque>
#include <mutex>

#include "model/CCommon.h"
#include "platform/win/Messages.h"

namespace {

struct OpenQueue {
    std::mutex mutex;
    std::deque<std::wstring> paths;
};

OpenQueue& Queue()
{
    static OpenQueue queue;
    return queue;
}

} // namespace

bool CQuorvel2Doc::OnOpenDocument(const std::wstring& path)
{
    {
        // The lock ends with this block, before the message is posted, so the receiver does not
        // have to wait for it.
        std::lock_guard lock(Queue().mutex);
        Queue().paths.push_back(path);
    }
    // The path becomes the project's only once the open has read it.
    if (Common().m_hMainWnd)
        win::PostMessage(Common().m_hMainWnd, win::WM_APP_OPEN_PROJECT);
    return true;
}

std::optional<std::wstring> CQuorvel2Doc::TakeOpenedPath()
{
    std::lock_guard lock(Queue().mutex);
    if (Queue().paths.empty())
        return std::nullopt;
    std::wstring path = std::move(Queue().paths.front());
    Queue().paths.pop_front();
    return path;
}
