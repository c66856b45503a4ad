// A printer driver for the tests of the printer queries, installed as the driver file
// trmaker.dll. The spooler asks it for the size of its settings record and, when a program
// asks for the dialog, to show it. It shows none: it counts the requests in the process's
// environment (STAND_IN_DRIVER_PROMPTS) and, while "its dialog is open", calls MakerSettings
// of the loaded insthelp.dll again, as a message handler of the program could, and keeps
// that answer (STAND_IN_DRIVER_NESTED_ANSWER).

#include <windows.h>

#include <string>

namespace {

// What the spooler hands a driver's document-properties entry: the printer, the records in and
// out, the size it wants back and the request's modes. The system headers declare it only for
// newer Windows versions than this build names.
struct DocumentPropertiesRequest {
  WORD size;
  WORD reserved;
  HANDLE printer;
  LPWSTR printer_name;
  DEVMODEW* record_in;
  DEVMODEW* record_out;
  DWORD record_out_size;
  DWORD modes;
};

// The one place this stand-in remembers anything: the calling process's environment.
int Counter(const char* name) {
  char text[16] = "0";
  ::GetEnvironmentVariableA(name, text, sizeof text);
  return std::stoi(text);
}

void AnswerAsDialog() {
  const int prompts = Counter("STAND_IN_DRIVER_PROMPTS") + 1;
  ::SetEnvironmentVariableA("STAND_IN_DRIVER_PROMPTS", std::to_string(prompts).c_str());
  if (prompts > 1) return;
  using MakerSettingsExport = LONG(WINAPI*)(LONG);
  HMODULE library = ::GetModuleHandleA("insthelp.dll");
  auto maker_settings =
      library ? reinterpret_cast<MakerSettingsExport>(
                    reinterpret_cast<void (*)()>(::GetProcAddress(library, "MakerSettings")))
              : nullptr;
  const LONG nested = maker_settings ? maker_settings(1) : -1;
  ::SetEnvironmentVariableA("STAND_IN_DRIVER_NESTED_ANSWER", std::to_string(nested).c_str());
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" LONG WINAPI DrvDocumentPropertySheets(void*, LPARAM parameter) {
  auto* request = reinterpret_cast<DocumentPropertiesRequest*>(parameter);
  if (!request) return -1;
  if (request->modes & DM_IN_PROMPT) AnswerAsDialog();
  request->record_out_size = sizeof(DEVMODEW);
  return request->modes == 0 ? static_cast<LONG>(sizeof(DEVMODEW)) : IDOK;
}
