// tessarun-windows-box-text TITLE: prints what a message box of another program says, for the
// tests under wine, which cannot read a box's text from X. The box is a dialog (window class
// #32770, as Windows' message boxes and SDL's are) with that title; each of its controls that
// holds text but is not a button is printed, as UTF-8, followed by a line feed. Waits up to
// 10 s for the box; status 1 when none shows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  return utf8;
}

std::wstring TextOf(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  wchar_t kind[64] = {};
  GetClassNameW(control, kind, 64);
  if (lstrcmpiW(kind, L"Button") == 0) return TRUE;
  const std::wstring text = TextOf(control);
  if (!text.empty()) std::printf("%s\n", Utf8(text).c_str());
  return TRUE;
}

}  // namespace

// wmain (linked with -municode): the title as Windows passes it, whatever the code page.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessarun-windows-box-text TITLE\n");
    return 2;
  }
  for (int tries = 0; tries < 100; ++tries) {
    const HWND box = FindWindowW(L"#32770", argv[1]);
    if (box && IsWindowVisible(box)) {
      EnumChildWindows(box, PrintControl, 0);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "tessarun-windows-box-text: no message box titled as asked\n");
  return 1;
}
