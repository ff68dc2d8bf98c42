#include "shared/window_classes_win.h"

#include <map>

namespace spotwright::standins {
namespace {

// The base class's window procedure for each superclass this program registered, by the
// superclass's atom.
std::map<ATOM, WNDPROC>& BaseProcedures() {
  static std::map<ATOM, WNDPROC> procedures;
  return procedures;
}

LRESULT CALLBACK SuperclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto atom = static_cast<ATOM>(GetClassWord(hwnd, GCW_ATOM));
  const auto base = BaseProcedures().find(atom);
  if (base == BaseProcedures().end()) return DefWindowProcW(hwnd, message, wparam, lparam);
  return CallWindowProcW(base->second, hwnd, message, wparam, lparam);
}

}  // namespace

bool RegisterSuperclass(const wchar_t* base_class, const wchar_t* new_class) {
  WNDCLASSW base{};
  if (!GetClassInfoW(nullptr, base_class, &base)) return false;
  const WNDPROC base_procedure = base.lpfnWndProc;
  base.lpfnWndProc = &SuperclassProc;
  base.hInstance = GetModuleHandleW(nullptr);
  base.lpszClassName = new_class;
  // A global class lives outside this module; ours is local to the program.
  base.style &= ~CS_GLOBALCLASS;
  const ATOM atom = RegisterClassW(&base);
  if (atom == 0) return false;
  BaseProcedures()[atom] = base_procedure;
  return true;
}

bool RegisterPlainClass(const wchar_t* class_name, WNDPROC procedure) {
  WNDCLASSW plain{};
  plain.style = CS_HREDRAW | CS_VREDRAW;
  plain.lpfnWndProc = procedure;
  plain.hInstance = GetModuleHandleW(nullptr);
  plain.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  plain.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  plain.lpszClassName = class_name;
  return RegisterClassW(&plain) != 0;
}

}  // namespace spotwright::standins
