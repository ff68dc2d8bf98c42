/*
 * Builds the JSON description of a window from direct queries and from messages sent with a time
 * limit. DescribeWindow gathers the values, leaves the font to AddFont and, when asked, calls
 * itself for each child and embeds the finished text. A window that does not answer still gets its
 * object, with null for what it did not tell.
 */
#include "wintool/window_report_win.h"

#include <cstdio>

#include "wintool/json_text.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {

std::string RectJson(const RECT& rect) {
  return JsonArray()
      .Add(std::to_string(rect.left))
      .Add(std::to_string(rect.top))
      .Add(std::to_string(rect.right))
      .Add(std::to_string(rect.bottom))
      .Text();
}

namespace {

// The quotes are part of the result because it is added as ready JSON. Two quotes, "0x", eight
// digits and the NUL take 13 of the 16 characters.
std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof(text), "\"0x%08lx\"", value);
  return text;
}

RECT RectInParent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  HWND parent = GetAncestor(window, GA_PARENT);
  const bool is_child = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
  if (is_child && parent != nullptr) {
    // A RECT is laid out as two points, hence the 2. With the parent's client area starting at
    // screen (100,200), a child at [110,220,160,240] becomes [10,20,60,40].
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  return rect;
}

void AddFont(JsonObject& object, HWND window) {
  // One second instead of the default five, since this follows TextOf, which may already have
  // waited on the same window.
  const auto font = SendTimed(window, WM_GETFONT, 0, 0, 1000);
  object.Add("font_handle", font ? std::to_string(static_cast<long long>(*font)) : "null");
  LOGFONTW description{};
  // An answer of 0 names no font to look into, so font_handle is then 0 while the three details
  // are null.
  if (font && *font != 0 &&
      GetObjectW(reinterpret_cast<HFONT>(*font), sizeof(description), &description) != 0) {
    object.Add("font_weight", static_cast<std::int64_t>(description.lfWeight))
        .Add("font_height", static_cast<std::int64_t>(description.lfHeight))
        .AddText("font_face", description.lfFaceName);
    return;
  }
  object.Add("font_weight", "null").Add("font_height", "null").Add("font_face", "null");
}

}  // namespace

std::string DescribeWindow(HWND window, bool with_descendants) {
  // Passing through an unsigned type keeps a style with the top bit set positive: 0x80000000 is
  // reported as 2147483648, not as a negative number.
  const auto style = static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE));
  const auto ex_style = static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE));
  RECT client{};
  GetClientRect(window, &client);
  DWORD process_id = 0;
  const DWORD thread_id = GetWindowThreadProcessId(window, &process_id);
  // No answer becomes null, which stays distinct from the empty string of a window without text.
  const auto text = TextOf(window);

  JsonObject object;
  object.Add("hwnd", static_cast<std::int64_t>(reinterpret_cast<UINT_PTR>(window)))
      .AddText("class", ClassNameOf(window))
      .Add("text", text ? JsonString(*text) : "null")
      .Add("id", static_cast<std::int64_t>(GetWindowLongPtrW(window, GWLP_ID)))
      .Add("style", static_cast<std::int64_t>(style))
      .Add("style_hex", Hex(style))
      .Add("ex_style", static_cast<std::int64_t>(ex_style))
      .Add("ex_style_hex", Hex(ex_style))
      .Add("rect", RectJson(RectInParent(window)))
      .Add("client", JsonArray()
                         .Add(std::to_string(client.right - client.left))
                         .Add(std::to_string(client.bottom - client.top))
                         .Text())
      .Add("visible", JsonBool(IsWindowVisible(window) != FALSE))
      .Add("enabled", JsonBool(IsWindowEnabled(window) != FALSE))
      .Add("pid", static_cast<std::int64_t>(process_id))
      .Add("tid", static_cast<std::int64_t>(thread_id));
  AddFont(object, window);
  if (with_descendants) {
    JsonArray children;
    // Each child is described with its own descendants before the next one, so waits for
    // unresponsive windows add up over the tree.
    for (HWND child : ChildrenOf(window)) children.Add(DescribeWindow(child, true));
    object.Add("children", children.Text());
  }
  return object.Text();
}

}  // namespace spotwright::wintool
