/*
 * Reads a list view in another process by sending it messages that point to a block of memory
 * allocated over there. Each text query goes the same way: write a description into the block,
 * send the message, copy the text back. The one block is reused throughout, so a text must be read
 * before the next query overwrites it. A failed memory access while reading gives an empty result,
 * and an unanswered message "timeout"; partial results are dropped.
 */
#include "wintool/list_view_query_win.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "common/handles_win.h"
#include "wintool/json_text.h"
#include "wintool/window_access_win.h"

namespace spotwright::wintool {

namespace {

constexpr int kTextChars = 1024;

// The block's layout: one item or column description, then room for its text.
struct ListQuery {
  // A query uses either a row's or a column's description, so the two share their space.
  union {
    LVITEMW item;
    LVCOLUMNW column;
  };
  wchar_t text[kTextChars];
};

// Owns the process handle and the block inside that process. reached() must be true before
// remote() or the methods that use the block are called. The address from remote() is valid only
// in the other process: here it serves to compute field addresses and must not be read through
// directly.
class RemoteList {
 public:
  explicit RemoteList(HWND list_view) : list_view_(list_view) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(list_view, &process_id);
    // The operation right is needed to allocate memory in the process, the other two to read and
    // write it.
    process_.reset(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id));
    if (process_) block_.emplace(process_.get(), sizeof(ListQuery));
  }

  bool reached() const { return block_ && block_->get() != nullptr; }
  ListQuery* remote() const { return static_cast<ListQuery*>(block_->get()); }

  bool Write(const void* local, void* there, SIZE_T bytes) const {
    SIZE_T written = 0;
    return WriteProcessMemory(process_.get(), there, local, bytes, &written) && written == bytes;
  }
  bool Read(void* local, const void* there, SIZE_T bytes) const {
    SIZE_T got = 0;
    return ReadProcessMemory(process_.get(), there, local, bytes, &got) && got == bytes;
  }
  std::optional<LRESULT> Send(UINT message, WPARAM wparam, bool with_block) const {
    return SendTimed(list_view_, message, wparam,
                     with_block ? reinterpret_cast<LPARAM>(remote()) : 0);
  }
  // The text the list view wrote into the block.
  std::optional<std::wstring> Text() const {
    // Copies the whole buffer whatever the text's length; the forced terminator bounds the string
    // even if the list view wrote none.
    std::vector<wchar_t> text(kTextChars);
    if (!Read(text.data(), remote()->text, kTextChars * sizeof(wchar_t))) return std::nullopt;
    text.back() = L'\0';
    return std::wstring(text.data());
  }

 private:
  HWND list_view_;
  KernelHandle process_;
  // Declared after process_ so that it is destroyed first, while the process handle it was made
  // with is still open.
  std::optional<RemoteMemory> block_;
};

}  // namespace

std::string QueryListView(HWND list_view) {
  const RemoteList list(list_view);
  if (!list.reached()) return {};
  const auto header = SendTimed(list_view, LVM_GETHEADER, 0, 0);
  if (!header) return "timeout";
  // A list view without a header control counts as having no columns.
  const auto column_count = *header != 0
                                ? SendTimed(reinterpret_cast<HWND>(*header), HDM_GETITEMCOUNT, 0, 0)
                                : std::optional<LRESULT>(0);
  const auto row_count = list.Send(LVM_GETITEMCOUNT, 0, false);
  if (!column_count || !row_count) return "timeout";

  JsonArray columns;
  for (LRESULT index = 0; index < *column_count; ++index) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = list.remote()->text;
    column.cchTextMax = kTextChars;
    // Empties the text first: the answer to LVM_GETCOLUMNW is not looked at, so a refused query
    // would otherwise repeat the previous column's title.
    const wchar_t nothing = L'\0';
    if (!list.Write(&column, &list.remote()->column, sizeof(column)) ||
        !list.Write(&nothing, list.remote()->text, sizeof(nothing))) {
      return {};
    }
    if (!list.Send(LVM_GETCOLUMNW, static_cast<WPARAM>(index), true)) return "timeout";
    const auto text = list.Text();
    if (!text) return {};
    columns.Add(JsonString(*text));
  }

  JsonArray rows;
  JsonArray selected;
  for (LRESULT row = 0; row < *row_count; ++row) {
    JsonArray cells;
    // At least one cell is read per row, so a list without columns still yields its item texts.
    for (LRESULT cell = 0; cell < std::max<LRESULT>(*column_count, 1); ++cell) {
      LVITEMW item = {};
      item.iSubItem = static_cast<int>(cell);
      item.pszText = list.remote()->text;
      item.cchTextMax = kTextChars;
      // The list view may change the description while answering, so it is written anew for each
      // cell.
      if (!list.Write(&item, &list.remote()->item, sizeof(item))) return {};
      if (!list.Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), true)) return "timeout";
      const auto text = list.Text();
      if (!text) return {};
      cells.Add(JsonString(*text));
    }
    rows.Add(cells.Text());
    // This message carries its mask in the LPARAM itself, so it needs no block.
    const auto state =
        SendTimed(list_view, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED);
    if (!state) return "timeout";
    if ((*state & LVIS_SELECTED) != 0) selected.Add(std::to_string(row));
  }
  return JsonObject()
      .Add("columns", columns.Text())
      .Add("rows", rows.Text())
      .Add("selected", selected.Text())
      .Text();
}

std::string SelectListViewRow(HWND list_view, int index) {
  const RemoteList list(list_view);
  if (!list.reached()) return {};
  const auto set_state = [&](int row, UINT state) -> std::optional<LRESULT> {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    if (!list.Write(&item, &list.remote()->item, sizeof(item))) return std::nullopt;
    return list.Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), true);
  };
  // Row -1 addresses all items at once. Clearing first is what leaves `index` as the only selected
  // row, since setting a state does not deselect others.
  const auto cleared = set_state(-1, 0);
  if (!cleared) return "timeout";
  // With nothing to choose, the answer to the clearing is the result.
  if (index < 0) return JsonBool(*cleared != 0);
  const auto chosen = set_state(index, LVIS_SELECTED | LVIS_FOCUSED);
  if (!chosen) return "timeout";
  return JsonBool(*chosen != 0);
}

}  // namespace spotwright::wintool
