// A window described as JSON, for the "info" and "tree" commands:
//   {"hwnd","class","text","id","style","style_hex","ex_style","ex_style_hex",
//    "rect":[l,t,r,b],  (screen pixels for a top-level window; for a child, relative to its
//                        parent's client area)
//    "client":[w,h],"visible","enabled","pid","tid",
//    "font_handle"                            (WM_GETFONT's answer; 0: the system font)
//    "font_weight","font_height","font_face"  (of that font)
//    All four are null when the font cannot be learnt: Wine 8 does not pass WM_GETFONT
//    between processes (SendMessageTimeoutW fails), and cannot look into another process's
//    font either, so under Wine only a window of wintool's own process would show them.
//    "children":[...]}  (tree only: every descendant, in the children's order)
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

std::string DescribeWindow(HWND window, bool with_descendants);

// [left,top,right,bottom] as a JSON array.
std::string RectJson(const RECT& rect);

}  // namespace spotwright::wintool
