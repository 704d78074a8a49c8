// The tree-list control's vocabulary: its message, notification, style and flag numbers, and the
// records that travel with them. This is the stable interface between the control and its users.
//
// The standard tree-view numbers the control answers are here too, with the control's own
// messages (0x115B .. 0x117F) and notifications (-432 .. -438). General window messages, NMHDR and
// the header control's numbers come from platform/win/Messages.h.
#pragma once

#include "platform/win/Messages.h"
#include "platform/win/Win.h"

#include <cstdint>

namespace treelist {

using win::BOOL;
// GLib (under wx) defines TRUE and FALSE as macros of the same values.
#ifndef FALSE
using win::FALSE;
#endif
#ifndef TRUE
using win::TRUE;
#endif
using win::COLORREF;
using win::DWORD;
using win::HWND;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

// An item handle: an index into the control's item table, 0 = no item. Pointer-sized, because
// callers in the tree-view style store it where a pointer fits (TVM_GETITEMRECT's RECT).
using HTREEITEM = std::uintptr_t;

inline constexpr HTREEITEM TVI_ROOT = 0xFFFF0000;
inline constexpr HTREEITEM TVI_FIRST = 0xFFFF0001;
inline constexpr HTREEITEM TVI_LAST = 0xFFFF0002;
inline constexpr HTREEITEM TVI_SORT = 0xFFFF0003;
inline constexpr HTREEITEM TVI_AFTER = 0xFFFF0005;      // right after the item given as hParent
inline constexpr HTREEITEM TVI_BEFORE = 0xFFFF0006;     // right before the item given as hParent
inline constexpr HTREEITEM TVI_SORTCB = 0xFFFF0007;     // compare function in item.hItem
inline constexpr HTREEITEM TVI_CHILDFIRST = 0xFFE00000; // + n: after the n-th child (20 bits)
inline constexpr HTREEITEM TVI_CHILDLAST = 0xFFEFFFFF;

inline wchar_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<wchar_t*>(static_cast<std::intptr_t>(-1));
inline constexpr int I_IMAGECALLBACK = -1;
inline constexpr int I_IMAGENONE = -2;
inline constexpr int I_CHILDRENCALLBACK = -1;

// ---- Messages -----------------------------------------------------------------------------

inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_INSERTITEMA = 0x1100;
inline constexpr UINT TVM_DELETEITEM = 0x1101;
inline constexpr UINT TVM_EXPAND = 0x1102;
inline constexpr UINT TVM_GETITEMRECT = 0x1104;
inline constexpr UINT TVM_GETCOUNT = 0x1105;
inline constexpr UINT TVM_GETINDENT = 0x1106;
inline constexpr UINT TVM_SETINDENT = 0x1107;
inline constexpr UINT TVM_GETIMAGELIST = 0x1108;
inline constexpr UINT TVM_SETIMAGELIST = 0x1109;
inline constexpr UINT TVM_GETNEXTITEM = 0x110A;
inline constexpr UINT TVM_SELECTITEM = 0x110B;
inline constexpr UINT TVM_GETEDITCONTROL = 0x110F;
inline constexpr UINT TVM_GETVISIBLECOUNT = 0x1110;
inline constexpr UINT TVM_HITTEST = 0x1111;
inline constexpr UINT TVM_CREATEDRAGIMAGE = 0x1112;
inline constexpr UINT TVM_SORTCHILDREN = 0x1113;
inline constexpr UINT TVM_ENSUREVISIBLE = 0x1114;
inline constexpr UINT TVM_SORTCHILDRENCB = 0x1115;
inline constexpr UINT TVM_ENDEDITLABELNOW = 0x1116;
inline constexpr UINT TVM_SETTOOLTIPS = 0x1118;
inline constexpr UINT TVM_GETTOOLTIPS = 0x1119;
inline constexpr UINT TVM_SETINSERTMARK = 0x111A;
inline constexpr UINT TVM_SETITEMHEIGHT = 0x111B;
inline constexpr UINT TVM_GETITEMHEIGHT = 0x111C;
inline constexpr UINT TVM_SETBKCOLOR = 0x111D;
inline constexpr UINT TVM_SETTEXTCOLOR = 0x111E;
inline constexpr UINT TVM_GETBKCOLOR = 0x111F;
inline constexpr UINT TVM_GETTEXTCOLOR = 0x1120;
inline constexpr UINT TVM_SETINSERTMARKCOLOR = 0x1125;
inline constexpr UINT TVM_GETINSERTMARKCOLOR = 0x1126;
inline constexpr UINT TVM_GETITEMSTATE = 0x1127;
inline constexpr UINT TVM_SETLINECOLOR = 0x1128;
inline constexpr UINT TVM_GETLINECOLOR = 0x1129;
inline constexpr UINT TVM_SETEXTENDEDSTYLE = 0x112C;
inline constexpr UINT TVM_GETEXTENDEDSTYLE = 0x112D;
inline constexpr UINT TVM_INSERTITEMW = 0x1132;
inline constexpr UINT TVM_GETITEMW = 0x113E;
inline constexpr UINT TVM_SETITEMW = 0x113F;
inline constexpr UINT TVM_GETISEARCHSTRINGW = 0x1140;
inline constexpr UINT TVM_EDITLABELW = 0x1141;

// The control's own messages.
inline constexpr UINT TVM_MOVEITEMBEFORE = 0x115B;
inline constexpr UINT TVM_SETCOLUMNORDERARRAY = 0x115C;
inline constexpr UINT TVM_GETCOLUMNORDERARRAY = 0x115D;
inline constexpr UINT TVM_SETFOCUSITEM = 0x115E;
inline constexpr UINT TVM_GETITEMVISIBILITY = 0x115F;
inline constexpr UINT TVM_SETOPTION = 0x1160;
inline constexpr UINT TVM_SELECTCHILDREN = 0x1161;
inline constexpr UINT TVM_FINDITEM = 0x1162;
inline constexpr UINT TVM_GETPAGEROWCOUNT = 0x1164;
inline constexpr UINT TVM_SETCOLUMNEDITPARAM = 0x1165;
inline constexpr UINT TVM_SETCOLUMNAUTOEDIT = 0x1166;
inline constexpr UINT TVM_SORTCHILDRENEX = 0x1168;
inline constexpr UINT TVM_GETUSERDATA = 0x1169;
inline constexpr UINT TVM_GETUSERDATASIZE = 0x116A;
inline constexpr UINT TVM_SETUSERDATASIZE = 0x116B;
inline constexpr UINT TVM_GETCOLUMNWIDTH = 0x116C;
inline constexpr UINT TVM_SETCOLUMNWIDTH = 0x116D;
inline constexpr UINT TVM_GETCOLUMN = 0x116E;
inline constexpr UINT TVM_SETCOLUMN = 0x1170;
inline constexpr UINT TVM_GETITEMROW = 0x1172;
inline constexpr UINT TVM_GETROWCOUNT = 0x1173;
inline constexpr UINT TVM_GETROWITEM = 0x1174;
inline constexpr UINT TVM_GETITEMTEXTCOLOR = 0x1175;
inline constexpr UINT TVM_SETITEMTEXTCOLOR = 0x1176;
inline constexpr UINT TVM_GETITEMBKCOLOR = 0x1177;
inline constexpr UINT TVM_SETITEMBKCOLOR = 0x1178;
inline constexpr UINT TVM_SETTRACKITEM = 0x1179;
inline constexpr UINT TVM_SELECTCELL = 0x117A;
inline constexpr UINT TVM_INSERTCOLUMN = 0x117B;
inline constexpr UINT TVM_DELETECOLUMN = 0x117D;
inline constexpr UINT TVM_GETCOLUMNCOUNT = 0x117E;
inline constexpr UINT TVM_GETHEADER = 0x117F;

// Special parameter values of the messages above.
inline constexpr WPARAM TVDEL_CHILDRENONLY = 0x88;              // TVM_DELETEITEM wParam
inline constexpr WPARAM TVCO_HEADERORDER = 0x88776655;          // TVM_SETCOLUMNORDERARRAY wParam
inline constexpr WPARAM TVEL_ASKPARENT = 0xF5A5A500;            // TVM_EDITLABELW wParam + column
inline constexpr UINT TVOPT_EXPANDEDIMAGEOFFSET = 1;            // TVM_SETOPTION option
inline constexpr WPARAM TVOPT_STORE = 0x80000000;
inline constexpr UINT TVIR_CELL = 0x80;                         // TVM_GETITEMRECT codes
inline constexpr UINT TVIR_CELLLABEL = 0x81;
inline constexpr int TVC_ALLCOLUMNS = 255;                      // colour messages' column
inline constexpr int TVCX_SAVEDWIDTH = 0x44332211;              // TVM_SETCOLUMN cx

// TVM_GETNEXTITEM codes.
inline constexpr UINT TVGN_ROOT = 0;
inline constexpr UINT TVGN_NEXT = 1;
inline constexpr UINT TVGN_PREVIOUS = 2;
inline constexpr UINT TVGN_PARENT = 3;
inline constexpr UINT TVGN_CHILD = 4;
inline constexpr UINT TVGN_FIRSTVISIBLE = 5;
inline constexpr UINT TVGN_NEXTVISIBLE = 6;
inline constexpr UINT TVGN_PREVIOUSVISIBLE = 7;
inline constexpr UINT TVGN_DROPHILITE = 8;
inline constexpr UINT TVGN_CARET = 9;
inline constexpr UINT TVGN_LASTVISIBLE = 10;
inline constexpr UINT TVGN_NEXTSELECTED = 11;
inline constexpr UINT TVGN_TRACKCOLUMN = 12;
inline constexpr UINT TVGN_CARETCOLUMN = 13;
inline constexpr UINT TVGN_FOCUS = 15;
inline constexpr UINT TVGN_FOCUSCOLUMN = 16;
inline constexpr UINT TVGN_NEXTSELECTEDCHILD = 17;
inline constexpr UINT TVGN_LASTCHILD = 18;
inline constexpr UINT TVGN_NEXTITEM = 19;

// TVM_EXPAND actions and flags.
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;
inline constexpr UINT TVE_EXPANDPARTIAL = 0x4000;
inline constexpr UINT TVE_COLLAPSERESET = 0x8000;
inline constexpr UINT TVE_ALLCHILDREN = 0x10000000;
inline constexpr UINT TVE_ONLYPARENT = 0x20000000;
inline constexpr UINT TVE_NOREPARTIAL = 0x40000000;
inline constexpr UINT TVE_ALLPARENTS = 0x80000000;

// Image list types.
inline constexpr UINT TVSIL_NORMAL = 0;
inline constexpr UINT TVSIL_STATE = 2;
inline constexpr UINT TVSIL_CHECK = 3;
inline constexpr UINT TVSIL_SECOND = 4;
inline constexpr UINT TVSIL_HEADER = 5;

// ---- Item fields and state ----------------------------------------------------------------

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIF_CELL = 0x8000;               // cChildren holds the column
inline constexpr UINT TVIF_FINDCHILDREN = 0x2000000;    // TVM_FINDITEM: start at W's first child
inline constexpr UINT TVIF_FINDNEXT = 0x4000000;        // TVM_FINDITEM: start after W
inline constexpr UINT TVIF_FINDNOCASE = 0x8000000;      // TVM_FINDITEM: letter case ignored
inline constexpr UINT TVIF_TEXTPTR = 0x80000000;        // TVM_GETITEMW: hand out the own pointer
inline constexpr UINT TVIF_TEXTCHANGED = 0x20000000;    // TVN_ENDLABELEDITW: the editor was typed in
inline constexpr UINT TVIF_COMMIT = 0x10000000;         // TVN_ENDLABELEDITW: ended by Enter
inline constexpr UINT TVIF_DISCARD = 0x01000000;        // TVN_ENDLABELEDITW: ended by Escape

inline constexpr UINT TVIS_FOCUSED = 0x0001;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_CUT = 0x0004;
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
inline constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
inline constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
inline constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT TVIS_CHECKBIT = 0x1000;
inline constexpr UINT TVIS_EDITLOCK = 0x8000;
// Bits that always belong to the item, even when a cell is addressed.
inline constexpr UINT TVIS_ITEMBITS = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL;

constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// ---- Window styles ------------------------------------------------------------------------

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_RTLREADING = 0x0040;
inline constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_TRACKSELECT = 0x0200;
inline constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
inline constexpr DWORD TVS_INFOTIP = 0x0800;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;
inline constexpr DWORD TVS_NOSCROLL = 0x2000;
inline constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;

// Extended styles (TVM_SETEXTENDEDSTYLE).
inline constexpr DWORD TLX_MULTISELECT = 0x00000002;
inline constexpr DWORD TLX_NOHSCROLL = 0x00000020;
inline constexpr DWORD TLX_KEEPVSCROLL = 0x00000400;
inline constexpr DWORD TLX_COLUMNNOTIFY = 0x00000800;
inline constexpr DWORD TLX_COLUMNDRAG = 0x00001000;
inline constexpr DWORD TLX_SINGLECHECK = 0x00002000;
inline constexpr DWORD TLX_EDITARROWS = 0x00004000;
inline constexpr DWORD TLX_CHECKBIT = 0x00008000;
inline constexpr DWORD TLX_GRIDLINES = 0x00010000;
inline constexpr DWORD TLX_ALTROWS = 0x00020000;
inline constexpr DWORD TLX_CELLSELECT = 0x00040000;
inline constexpr DWORD TLX_ROWMARK = 0x00080000;
inline constexpr DWORD TLX_TIPNOTIFY = 0x00100000;
inline constexpr DWORD TLX_EXPANDEDIMAGE = 0x00200000;
inline constexpr DWORD TLX_NOSEARCH = 0x00400000;
inline constexpr DWORD TLX_NOCOLUMNSIZE = 0x00800000;
inline constexpr DWORD TLX_NOHEADER = 0x01000000;
inline constexpr DWORD TLX_DIMDISABLED = 0x02000000;
inline constexpr DWORD TLX_ROWINDENT = 0x04000000;
inline constexpr DWORD TLX_KEEPTOTAL = 0x08000000;
inline constexpr DWORD TLX_HOMEENDCARET = 0x10000000;
inline constexpr DWORD TLX_SHAREDIMAGES = 0x20000000;
inline constexpr DWORD TLX_EDITONCLICK = 0x40000000;
inline constexpr DWORD TLX_NOCARETCLICK = 0x80000000;

// Colour slots (TVM_SETBKCOLOR / TVM_GETBKCOLOR wParam).
enum ColorSlot : int {
    TVC_BK = 0, TVC_ODD = 1, TVC_EVEN = 2, TVC_GRID = 3, TVC_TEXT = 4, TVC_BOXSIGN = 5,
    TVC_BOXFRAME = 6, TVC_TRACK = 7, TVC_MARKROW = 8, TVC_MARKEVEN = 9, TVC_INSERT = 10,
    TVC_BOXFACE = 11, TVC_COLBK = 12, TVC_COLODD = 13, TVC_COLEVEN = 14, TVC_GRAYED = 15,
    TVC_SLOTS = 16
};
inline constexpr COLORREF TV_NOCOLOR = 0xFFFFFFFF;

// ---- Hit testing --------------------------------------------------------------------------

inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
inline constexpr UINT TVHT_ABOVE = 0x0100;
inline constexpr UINT TVHT_BELOW = 0x0200;
inline constexpr UINT TVHT_TORIGHT = 0x0400;
inline constexpr UINT TVHT_TOLEFT = 0x0800;
inline constexpr UINT TVHT_ONSUBITEM = 0x100000;    // on the cell, outside its text
inline constexpr UINT TVHT_ONSUBICON = 0x200000;    // on the cell's image or check box
inline constexpr UINT TVHT_ONSUBLABEL = 0x400000;   // on the cell's text
inline constexpr UINT TVHT_ONRIGHTSPACE = 0x800000; // right of the last column
inline constexpr UINT TVHT_ONSUBMASK = TVHT_ONSUBITEM | TVHT_ONSUBICON | TVHT_ONSUBLABEL;
constexpr int TVHT_COLUMN(UINT flags) { return static_cast<int>(flags >> 24); }

// ---- Notifications ------------------------------------------------------------------------

inline constexpr UINT TVN_KEYDOWN = static_cast<UINT>(-412);
inline constexpr UINT TVN_SINGLEEXPAND = static_cast<UINT>(-415);
inline constexpr UINT TVN_SELCHANGINGW = static_cast<UINT>(-450);
inline constexpr UINT TVN_SELCHANGEDW = static_cast<UINT>(-451);
inline constexpr UINT TVN_GETDISPINFOW = static_cast<UINT>(-452);
inline constexpr UINT TVN_SETDISPINFOW = static_cast<UINT>(-453);
inline constexpr UINT TVN_ITEMEXPANDINGW = static_cast<UINT>(-454);
inline constexpr UINT TVN_ITEMEXPANDEDW = static_cast<UINT>(-455);
inline constexpr UINT TVN_BEGINDRAGW = static_cast<UINT>(-456);
inline constexpr UINT TVN_DELETEITEMW = static_cast<UINT>(-458);
inline constexpr UINT TVN_BEGINLABELEDITW = static_cast<UINT>(-459);
inline constexpr UINT TVN_ENDLABELEDITW = static_cast<UINT>(-460);
inline constexpr UINT TVN_GETTOOLTIP = static_cast<UINT>(-432);
inline constexpr UINT TVN_CHECKCHANGED = static_cast<UINT>(-433);
inline constexpr UINT TVN_VALUESTEPPED = static_cast<UINT>(-434);
inline constexpr UINT TVN_STARTEDIT = static_cast<UINT>(-435);
inline constexpr UINT TVN_LBUTTONUP = static_cast<UINT>(-436);
inline constexpr UINT TVN_RBUTTONUP = static_cast<UINT>(-437);
inline constexpr UINT TVN_COLUMNCHANGED = static_cast<UINT>(-438);

inline constexpr UINT TVC_UNKNOWN = 0;       // selection causes
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;
inline constexpr UINT TVC_WASSELECTED = 0x800000;
inline constexpr UINT TVNRET_SKIPOLD = 1;
inline constexpr UINT TVNRET_SKIPNEW = 2;
inline constexpr UINT TVIF_MOUSECOLUMN = 0x401C;   // itemNew.mask: cChildren holds the mouse column
inline constexpr UINT TVCHECK_ACTION = 0x10000;    // TVN_CHECKCHANGED action of a check-box toggle

// TVN_STARTEDIT answer bits.
inline constexpr LRESULT TVAE_FREELIST = 0x80;
inline constexpr LRESULT TVAE_OPENLIST = 0x10000000;
inline constexpr LRESULT TVAE_COMBO = 0x20000000;
inline constexpr LRESULT TVAE_DROPLIST = 0x40000000;
inline constexpr LRESULT TVAE_FULLCELL = 0x80000000;
// Edit action codes beside Enter and typed characters.
inline constexpr UINT TVEC_DBLCLICK = 0x10000;
inline constexpr UINT TVEC_ICONCLICK = 0x10001;
inline constexpr UINT TVEC_CLICKRELEASE = 0x10002;
inline constexpr UINT TVEC_CHARREQUEST = 0x1000000;

// Column edit modes and flags (TVM_SETCOLUMNAUTOEDIT).
enum EditMode : int {
    TVAE_NONE = 0, TVAE_EDIT = 1, TVAE_COMBO_MODE = 2, TVAE_LIST = 3, TVAE_STEP = 4,
    TVAE_STEPED = 5, TVAE_CHECK = 6, TVAE_CHECKED = 7
};
inline constexpr UINT TVAE_NEXTLINE = 0x01;
inline constexpr UINT TVAE_DBLCLICK = 0x02;
inline constexpr UINT TVAE_FULLWIDTH = 0x04;
inline constexpr UINT TVAE_PTRLIST = 0x08;
inline constexpr UINT TVAE_NOTYPING = 0x10;
inline constexpr UINT TVAE_STATEENABLE = 0x20;
inline constexpr UINT TVAE_ICONCLICK = 0x40;
inline constexpr UINT TVAE_DROPDOWN = 0x80;

// Timer and child ids.
inline constexpr UINT TVTIMER_TOOLTIP = 14610;
inline constexpr UINT TVID_HEADER = 1;
inline constexpr UINT TVID_TOOLTIP = 2;
inline constexpr UINT TVID_EDITOR = 3;
// WM_COMMAND codes the editor sends to the control.
inline constexpr UINT TVEN_CHANGED = 0x1000;
inline constexpr UINT TVEN_COMMIT = 0x1578;
inline constexpr UINT TVEN_ESCAPE = 0x1579;

// Column info mask bits (LVCOLUMNW layout).
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_WEIGHT = 0x0008;       // cx is a weight
inline constexpr UINT LVCF_IMAGE = 0x0010;
inline constexpr UINT LVCF_MINWIDTH = 0x0020;     // iOrder holds the minimum width
inline constexpr UINT LVCF_LOCK = 0x40000000;     // fmt bit TVCFMT_LOCK locks the column
inline constexpr UINT LVCF_MARK = 0x80000000;     // fmt bit TVCFMT_MARK marks the column
inline constexpr int TVCFMT_LOCK = 0x20000000;
inline constexpr int TVCFMT_MARK = 0x10000000;
inline constexpr int TVCFMT_RIGHT = 1;
inline constexpr int TVCFMT_CENTER = 2;

// ---- Records ------------------------------------------------------------------------------

struct TVITEMW {
    UINT mask = 0;
    HTREEITEM hItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;   // the column with TVIF_CELL
    LPARAM lParam = 0;
};

struct TVINSERTSTRUCTW {
    HTREEITEM hParent = 0;
    HTREEITEM hInsertAfter = 0;
    TVITEMW item;
};

struct TVHITTESTINFO {
    win::POINT pt;
    UINT flags = 0;
    HTREEITEM hItem = 0;
};

using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
struct TVSORTCB {
    HTREEITEM hParent = 0;
    PFNTVCOMPARE lpfnCompare = nullptr;
    LPARAM lParam = 0;
};
// TVM_SORTCHILDRENEX: compare(control, item1, item2, lParam1, lParam2, lParamSort).
using PFNTVCOMPAREEX = int (*)(HWND, HTREEITEM, HTREEITEM, LPARAM, LPARAM, LPARAM);
struct TVSORTEX {
    HTREEITEM hParent = 0;
    PFNTVCOMPAREEX lpfnCompare = nullptr;
    LPARAM lParam = 0;
};
// TVI_SORTCB inserts: compare(control, existing item, its text, new text, its lParam, new lParam);
// negative puts the new item before the existing one.
using PFNTVSORTINSERT = int (*)(HWND, HTREEITEM, const wchar_t*, const wchar_t*, LPARAM, LPARAM);

struct NMTREEVIEWW {
    win::NMHDR hdr;
    UINT action = 0;
    TVITEMW itemOld;
    TVITEMW itemNew;
    win::POINT ptDrag;
};

struct NMTVDISPINFOW {
    win::NMHDR hdr;
    TVITEMW item;
};

struct NMTVKEYDOWN {
    win::NMHDR hdr;
    win::WORD wVKey = 0;
    UINT flags = 0;
};

// TVM_INSERTCOLUMN, TVM_GETCOLUMN, TVM_SETCOLUMN.
struct TreeListColumnInfo {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
    int cxMin = 0;
    int cxDefault = 0;
    int cxIdeal = 0;
};

// TVN_COLUMNCHANGED.
struct TreeListColumnNotify {
    win::NMHDR hdr;
    int column = 0;
    int position = 0;
    int left = 0;
    int width = 0;
};

// TVN_STARTEDIT: the parent decides whether and how a cell is edited.
struct TreeListEditRequest {
    win::NMHDR hdr;
    TVITEMW item;
    UINT code = 0;
    int droppedWidth = 0;
    int entryLimit = 255;
    wchar_t* delimitedList = nullptr;   // malloc'ed by the parent when it answers TVAE_FREELIST
    wchar_t** listArray = nullptr;
    int clickX = 0;
    int clickY = 0;
};

// TVN_GETTOOLTIP answer: mask bit that says lParam holds a delay in ms.
inline constexpr UINT TVIF_TIPDELAY = 0x40000000;

}  // namespace treelist
