// The handle table, window classes, creation and destruction, window words and text.
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace win {
namespace detail {
namespace {

// Handles start well above small numbers, so that a control id or an index passed where a handle
// belongs finds nothing, and above HWND_BOTTOM (1). The top two values are HWND_NOTOPMOST and
// HWND_TOPMOST.
constexpr std::uint32_t kFirstHandle = 0x10000;
// AddWindow hands out this value last; the counter then stands at 0xFFFFFFFE and every later call
// fails, so it does not wrap round to handles already given out.
constexpr std::uint32_t kLastHandle = 0xFFFFFFFDu;

// The lock covers the map and the counter, not the contents of a Window. Records are held by
// pointer, so their addresses stay the same when the map grows.
struct Table {
    std::mutex lock;
    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> windows;
    std::uint32_t next = kFirstHandle;
};

Table& TheTable() {
    static Table* table = new Table;   // outlives every static that might still hold a handle
    return *table;
}

struct ClassTable {
    std::mutex lock;
    std::map<std::wstring, WNDCLASS> classes;
};

// Allocated once and not freed, so the classes stay usable during static destruction, like the
// window table.
ClassTable& TheClasses() {
    static ClassTable* classes = new ClassTable;
    return *classes;
}

// Ownership moves to the caller, so the record is destroyed after the lock is released and can
// still be used once its handle finds nothing.
std::unique_ptr<Window> RemoveWindow(HWND hwnd) {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto it = table.windows.find(hwnd.value);
    if (it == table.windows.end()) return nullptr;
    std::unique_ptr<Window> window = std::move(it->second);
    table.windows.erase(it);
    return window;
}

// Top-level windows in z-order, top first (their parent is no window).
std::vector<HWND>& TopLevelWindows() {
    static std::vector<HWND>* windows = new std::vector<HWND>;
    return *windows;
}

}  // namespace

std::vector<HWND>& SiblingList(HWND parent) {
    // A null or dead parent gives the top-level list. The reference points into the parent's
    // record, so it must not be kept across a call that could destroy the parent.
    if (Window* p = Find(parent)) return p->children;
    return TopLevelWindows();
}

// The pointer is borrowed and ends with the window. A message handler may destroy the window, so
// code that sends a message must look the handle up again before it touches the record.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    auto it = table.windows.find(hwnd.value);
    return it == table.windows.end() ? nullptr : it->second.get();
}

bool IsLive(HWND hwnd) { return Find(hwnd) != nullptr; }

bool IsInTree(HWND root, HWND window) {
    // The walk goes from the window up through its parents, so a window counts as part of its own
    // tree. A null or dead window gives false.
    for (const Window* w = Find(window); w; w = Find(w->parent))
        if (w->handle == root) return true;
    return false;
}

Window* AddWindow() {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    if (table.next > kLastHandle) return nullptr;
    auto window = std::make_unique<Window>();
    // The counter only rises, so a handle is not reused: one kept after its window is gone finds
    // nothing rather than a newer window.
    window->handle = HWND(table.next++);
    Window* raw = window.get();
    table.windows.emplace(raw->handle.value, std::move(window));
    return raw;
}

LRESULT CallProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* window = Find(hwnd);
    // Once finalMessageSent is set after WM_NCDESTROY, the procedure is not called again, although
    // the record still exists for a few more steps.
    if (!window || window->finalMessageSent) return 0;
    // The procedure is read from the record for each message, so a replacement made by
    // SetWindowLongPtr takes effect with the next one.
    return CallWindowProc(window->proc, hwnd, msg, wParam, lParam);
}

namespace {

// The window procedure of handler windows, so that subclassing one works as for any other.
LRESULT HandlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* window = Find(hwnd);
    // A window without a handler object falls back to default handling instead of calling through
    // a null pointer.
    if (!window || !window->handler) return DefWindowProc(hwnd, msg, wParam, lParam);
    return window->handler->WindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

WNDPROC HandlerProcedure() { return HandlerProc; }

void SendSize(HWND hwnd, WPARAM type) {
    Window* window = Find(hwnd);
    if (!window) return;
    RECT client;
    GetClientRect(hwnd, &client);
    // The size is recorded before the message goes out, because a WM_SIZE handler may destroy the
    // window and leave this pointer dangling.
    window->reportedClient = SIZE{client.right, client.bottom};
    SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(client.right, client.bottom));
}

RECT ClampedRect(int x, int y, int cx, int cy) {
    // A negative width or height becomes zero, so right and bottom never lie before left and top:
    // x 10 with width -5 gives left 10 and right 10.
    return RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
}

namespace {

// Everything a new window is made of, before its first message.
struct NewWindow {
    CREATESTRUCT create;
    WNDPROC proc = nullptr;
    MessageHandler* handler = nullptr;
    int windowBytes = 0;
    UINT classStyle = 0;
    HCURSOR cursor = 0;
};

// Builds the whole record before any message is sent, so the first handler already finds parent,
// id, styles and procedure in place. A null result means the handles are used up.
Window* MakeRecord(const NewWindow& spec) {
    Window* window = AddWindow();
    if (!window) return nullptr;
    const CREATESTRUCT& cs = spec.create;
    window->parent = cs.hwndParent;
    window->id = cs.id;
    window->style = cs.style;
    window->exStyle = cs.exStyle;
    window->classStyle = spec.classStyle;
    window->className = cs.className;
    window->text = cs.windowName;
    window->proc = spec.proc;
    window->handler = spec.handler;
    window->cursor = spec.cursor;
    // Window words are read pointer-sized: round the class's byte count up so that a class that
    // asked for 4 bytes still holds a pointer at offset 0.
    const int words = (std::max(spec.windowBytes, 0) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR);
    // With 8-byte words, 4 bytes give (4 + 7) / 8 = 1 word and 12 bytes give 19 / 8 = 2. Negative
    // counts are treated as 0, and the words start at zero.
    window->extraWords.assign(words, 0);
    window->rect = ClampedRect(cs.x, cs.y, cs.cx, cs.cy);
    // The sibling list runs from top to bottom, so inserting at the front puts a new window above
    // its existing siblings.
    SiblingList(cs.hwndParent).insert(SiblingList(cs.hwndParent).begin(), window->handle);
    // A native peer is made only under a parent that has one; otherwise the window exists in the
    // table alone, and later code tests peer before using it.
    if (Window* parent = Find(cs.hwndParent); parent && parent->peer)
        window->peer = parent->peer->CreateChild(window->handle, window->rect, window->style,
                                                 !(spec.classStyle & CS_NOSCROLLBARS));
    return window;
}

// The messages of creation, in the order a window expects them.
HWND RunCreation(HWND hwnd, CREATESTRUCT create) {
    // The lParam points at this function's own copy, so a handler may read it during WM_NCCREATE
    // and WM_CREATE but must not keep the pointer.
    LPARAM cs = reinterpret_cast<LPARAM>(&create);
    // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. After a
    // refused WM_NCCREATE, WM_CREATE is not sent, but DestroyWindow still sends the destruction
    // messages.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, cs) || SendMessage(hwnd, WM_CREATE, 0, cs) == -1) {
        DestroyWindow(hwnd);
        return kNoWindow;
    }
    Window* window = Find(hwnd);
    if (!window) return kNoWindow;   // destroyed itself while being created
    // The rectangle is copied because the WM_SIZE handler may destroy the window, after which the
    // record could not be read for WM_MOVE.
    const RECT rect = window->rect;
    SendSize(hwnd, SIZE_RESTORED);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    if (IsWindow(hwnd) && (create.style & WS_VISIBLE)) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    // Any of the messages above may have destroyed the window, so the handle is returned only if
    // it is still live.
    return IsWindow(hwnd) ? hwnd : kNoWindow;
}

HWND Create(const NewWindow& spec) {
    EnsureUserInterfaceThread();
    // A null parent means a top-level window. A parent that is given but no longer live is
    // refused; otherwise SiblingList would file the child among the top-level windows.
    if (spec.create.hwndParent && !IsLive(spec.create.hwndParent)) return kNoWindow;
    Window* window = MakeRecord(spec);
    if (!window) return kNoWindow;
    return RunCreation(window->handle, spec.create);
}

void Unlink(const Window& window) {
    // This must run while the record still exists and the parent can be found, since both the list
    // and the handle to remove come from them.
    std::vector<HWND>& siblings = SiblingList(window.parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
}

LONG_PTR* ExtraWord(Window& window, int offset) {
    // Only whole words can be addressed: with 8-byte words, offset 8 is index 1 and offset 4 gives
    // null. The sign is tested first because the remainder and the index are computed unsigned.
    if (offset < 0 || offset % sizeof(LONG_PTR) != 0) return nullptr;
    const std::size_t index = offset / sizeof(LONG_PTR);
    return index < window.extraWords.size() ? &window.extraWords[index] : nullptr;
}

void SyncStyleToPeer(Window& window, DWORD oldStyle) {
    if (!window.peer) return;
    // The exclusive or leaves just the bits that differ, so the peer is not shown or enabled again
    // when another style bit changes.
    const DWORD changed = oldStyle ^ window.style;
    if (changed & WS_VISIBLE) window.peer->Show((window.style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if (changed & WS_DISABLED) window.peer->Enable(!(window.style & WS_DISABLED));
}

LONG_PTR SetStyle(HWND hwnd, int index, DWORD value) {
    Window* window = Find(hwnd);
    const DWORD old = index == GWL_STYLE ? window->style : window->exStyle;
    STYLESTRUCT change{old, value};
    // The handler gets a pointer to change and may alter styleNew, so the value stored afterwards
    // is taken from there and not from the argument.
    SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    // The WM_STYLECHANGING handler may have destroyed the window, so the record is looked up again
    // before it is written.
    window = Find(hwnd);
    if (!window) return old;
    (index == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
    // The peer is updated before WM_STYLECHANGED, so that handler sees the record and the peer in
    // agreement.
    if (index == GWL_STYLE) SyncStyleToPeer(*window, old);
    SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return old;
}

LRESULT CopyText(const std::wstring& text, WPARAM capacity, LPARAM buffer) {
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    // Capacity 0 must be caught here, because capacity - 1 below would wrap round to a huge count.
    if (!out || capacity == 0) return 0;
    // The capacity includes the terminator: "abc" with capacity 3 copies "ab", ends it and returns
    // 2.
    const std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = L'\0';
    return static_cast<LRESULT>(count);
}

// What DefWindowProc does with WM_SETCURSOR: the parent decides first, then the class cursor.
LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Window* window = Find(hwnd);
    // A parent that also uses the default handling asks its own parent, so the question climbs to
    // the top and the outermost window that answers non-zero wins.
    if (window->parent && SendMessage(window->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    window = Find(hwnd);
    // FALSE tells the child that asked that nothing was set here, so it can go on to its own
    // cursor. The class cursor applies to the client area alone.
    if (!window || LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT || !window->cursor) return FALSE;
    SetCursor(window->cursor);
    return TRUE;
}

LRESULT DefaultRightButtonUp(HWND hwnd, LPARAM lParam) {
    // The button message carries client coordinates but WM_CONTEXTMENU carries screen coordinates,
    // so the point is converted first. The clicked window goes along in wParam and stays there
    // when the message passes up to a parent.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &point);
    return SendMessage(hwnd, WM_CONTEXTMENU, hwnd.value, MAKELPARAM(point.x, point.y));
}

LRESULT DefaultPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
    return 0;
}

}  // namespace
}  // namespace detail

using detail::Find;
using detail::Window;

BOOL RegisterClass(const WNDCLASS& windowClass) {
    if (windowClass.name.empty() || !windowClass.proc) return FALSE;
    detail::EnsureUserInterfaceThread();
    detail::ClassTable& table = detail::TheClasses();
    std::lock_guard guard(table.lock);
    // emplace keeps an existing entry, so registering a name twice leaves the first definition in
    // force and still returns TRUE.
    table.classes.emplace(windowClass.name, windowClass);
    return TRUE;
}

BOOL UnregisterClass(const std::wstring& name) {
    detail::ClassTable& table = detail::TheClasses();
    std::lock_guard guard(table.lock);
    // Windows copied what they need from the class when they were created, so those that exist
    // keep their procedure and cursor after this.
    return table.classes.erase(name) ? TRUE : FALSE;
}

bool IsClassRegistered(const std::wstring& name) {
    detail::ClassTable& table = detail::TheClasses();
    std::lock_guard guard(table.lock);
    return table.classes.count(name) != 0;
}

HWND CreateWindowEx(DWORD exStyle, const std::wstring& className, const std::wstring& windowName,
                    DWORD style, int x, int y, int cx, int cy, HWND parent, UINT id,
                    void* createParams) {
    detail::NewWindow spec;
    {
        // The class data is copied out and the lock released before creation starts. Creation
        // handlers may register classes or create windows, which would take this non-recursive
        // lock again.
        detail::ClassTable& table = detail::TheClasses();
        std::lock_guard guard(table.lock);
        auto it = table.classes.find(className);
        if (it == table.classes.end()) return kNoWindow;
        spec.proc = it->second.proc;
        spec.windowBytes = it->second.windowBytes;
        spec.classStyle = it->second.style;
        spec.cursor = it->second.cursor;
    }
    spec.create = CREATESTRUCT{createParams, parent, id, x, y, cx, cy, style, exStyle, className, windowName};
    return detail::Create(spec);
}

HWND CreateHandlerWindow(MessageHandler* handler, HWND parent, UINT id, DWORD style, const RECT& rect) {
    if (!handler) return kNoWindow;
    // No registered class is involved: the class name and the text stay empty, and there are no
    // extra window words.
    detail::NewWindow spec;
    spec.proc = detail::HandlerProc;
    spec.classStyle = CS_DBLCLKS;   // frames and views take double clicks, as the framework's windows do
    spec.handler = handler;
    spec.create = CREATESTRUCT{nullptr, parent, id, rect.left, rect.top, rect.Width(), rect.Height(),
                               style, 0, {}, {}};
    return detail::Create(spec);
}

BOOL DestroyWindow(HWND hwnd) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    // A handler may call DestroyWindow again for the same window during its destruction. That call
    // reports success and leaves the work to the outer one.
    if (window->destroying) return TRUE;
    window->destroying = true;
    // While every window of the tree can still answer WM_KILLFOCUS and WM_CAPTURECHANGED.
    if (detail::IsInTree(hwnd, GetFocus())) SetFocus(kNoWindow);
    if (detail::IsInTree(hwnd, GetCapture())) ReleaseCapture();
    // Each child removes itself from window->children while it is destroyed, so the loop runs over
    // a copy.
    const std::vector<HWND> children = window->children;
    for (HWND child : children) DestroyWindow(child);
    SendMessage(hwnd, WM_DESTROY);
    SendMessage(hwnd, WM_NCDESTROY);
    // The record is still there, because nested calls for this window returned early at the
    // destroying flag.
    window = Find(hwnd);
    window->finalMessageSent = true;
    detail::KillWindowTimers(hwnd);
    detail::Unlink(*window);
    // Once the record is out of the table the handle is dead, so anything the peer triggers while
    // it detaches finds no window. The record itself is freed on return.
    std::unique_ptr<Window> record = detail::RemoveWindow(hwnd);
    if (record->peer) record->peer->Detach();
    return TRUE;
}

bool IsWindow(HWND hwnd) { return detail::IsLive(hwnd); }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null procedure means default handling, so a window created or subclassed without one still
    // answers messages.
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* window = Find(hwnd);
    if (!window) return 0;
    switch (msg) {
    // Creation treats 0 from WM_NCCREATE as a refusal, so the default must be TRUE. WM_CREATE can
    // use the general 0, since only -1 refuses there.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT:
        // The text is copied into the record, so the sender's buffer is needed only during the
        // message. A null pointer clears the text.
        window->text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        if (window->peer) window->peer->SetText(window->text);
        return TRUE;
    case WM_GETTEXT: return detail::CopyText(window->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_PAINT: return detail::DefaultPaint(hwnd);
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR: return detail::DefaultSetCursor(hwnd, wParam, lParam);
    case WM_RBUTTONUP: return detail::DefaultRightButtonUp(hwnd, lParam);
    // A child hands the wheel and an unhandled context menu on to its parent.
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // Each parent that leaves the message to default handling passes it on in turn; at a
        // top-level window the climb ends with 0.
        return window->parent ? SendMessage(window->parent, msg, wParam, lParam) : 0;
    default: return 0;
    }
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* window = Find(hwnd);
    if (!window) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_ID: return window->id;
    case GWL_STYLE: return window->style;
    case GWL_EXSTYLE: return window->exStyle;
    case GWLP_USERDATA: return window->userData;
    default: {
        // Every index not named above is taken as a byte offset into the extra words; one that is
        // misaligned or out of range reads as 0.
        const LONG_PTR* word = detail::ExtraWord(*window, index);
        return word ? *word : 0;
    }
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* window = Find(hwnd);
    if (!window) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        // The previous procedure is returned so that a subclass can pass on, through
        // CallWindowProc, the messages it does not handle.
        return reinterpret_cast<LONG_PTR>(std::exchange(window->proc, reinterpret_cast<WNDPROC>(value)));
    case GWLP_ID: return std::exchange(window->id, static_cast<UINT>(value));
    case GWL_STYLE:
    case GWL_EXSTYLE: return detail::SetStyle(hwnd, index, static_cast<DWORD>(value));
    case GWLP_USERDATA: return std::exchange(window->userData, value);
    default: {
        LONG_PTR* word = detail::ExtraWord(*window, index);
        return word ? std::exchange(*word, value) : 0;
    }
    }
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    Window* window = Find(hwnd);
    return window && index == GCLP_HCURSOR ? window->cursor : 0;
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* window = Find(hwnd);
    if (!window || index != GCLP_HCURSOR) return 0;
    // The cursor is kept in each window's record, so the change reaches this window and not others
    // of the same class.
    return std::exchange(window->cursor, static_cast<HCURSOR>(value));
}

UINT GetDlgCtrlID(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? window->id : 0;
}

HWND GetDlgItem(HWND parent, UINT id) {
    Window* window = Find(parent);
    if (!window) return kNoWindow;
    // Only direct children are searched, from the top of the z-order down, so with duplicate ids
    // the topmost one is returned.
    for (HWND child : window->children)
        if (GetDlgCtrlID(child) == id) return child;
    return kNoWindow;
}

std::wstring GetClassName(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? window->className : std::wstring();
}

std::wstring GetWindowText(HWND hwnd) {
    // Length and text are asked for by message, not read from the record, so a window procedure
    // that keeps its own text can supply it.
    const LRESULT length = SendMessage(hwnd, WM_GETTEXTLENGTH);
    if (length <= 0) return {};
    // One extra character leaves room for the terminator: a length of 5 gives a buffer of 6,
    // WM_GETTEXT returns 5, and the string is cut back to 5.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // The count actually copied decides the final length, as the text may differ from the length
    // reported before; a negative answer gives an empty string.
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
}

BOOL SetWindowText(HWND hwnd, const std::wstring& text) {
    if (!IsWindow(hwnd)) return FALSE;
    // The text travels as a pointer to a terminated string, so anything after an embedded null
    // character is not seen by the default handling.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? TRUE : FALSE;
}

}  // namespace win
