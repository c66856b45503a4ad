#pragma once
// The exported interface of insthelp.dll. Every export is a stdcall function exported by its
// plain name (insthelp.def); callers bind them by name with GetProcAddress. Texts are ANSI,
// numbers 32-bit; no export lets an exception or a failure escape: a failure answers 0.

#include <windows.h>

extern "C" {

// Saves a shell link to target, with description, as the file link_name + ".lnk" in the
// folder Profiles\All Users\Desktop of the Windows directory. 1 when the save answered S_OK;
// 0 otherwise, and when that path would not fit in 260 characters (no file is then touched).
// The caller has initialised COM on its thread.
LONG WINAPI CreateShortcut(LPCSTR target, LPCSTR link_name, LPCSTR description);

// One DDE conversation with Program Manager: command 2 copies the group list into buffer (at
// most 2047 characters and a zero; 2048 bytes), 3 and 4 create a common or personal group
// named by buffer, 5 adds the item buffer describes (parameters separated by ","). A text
// holding a double quote anywhere else is refused with a box. Always 0; the wait for the
// server is bounded (docs/helper-library.md). The third argument is not used.
LONG WINAPI ProgManDDE(LONG command, LPSTR buffer, LONG third);

// 2 on Windows NT 4.x, 1 on Windows NT 3.51 and later 3.x, 0 anywhere else.
LONG WINAPI OSVersion();

// 1 when the calling thread's token (the process's when the thread has none) lists the
// built-in Administrators group, whatever the group's attributes; 0 otherwise or on failure.
LONG WINAPI RunningAsAdministrator();

// 1 when file 1's product version is lower than file 2's; 0 when it is equal or higher, and
// when either file has no version information that can be read.
LONG WINAPI IsFile1Older(LPCSTR file1_path, LPCSTR file2_path);

// Replaces the path in buffer by its file name's extension without the dot (empty when there is
// none); the length of the extension. Double-byte characters of the system code page are
// stepped over whole.
LONG WINAPI GetFileExtension(LPSTR path);

// Takes the printer driver's entries (a line holding "trmaker" and the 11 after it) out of the
// text log at log_path, replacing the log only once its new text is whole on the disk beside it.
// Reports nothing; a log that cannot be read or rewritten is left as it was.
void WINAPI ModifyLogFile(LPCSTR log_path);

// Starts command_line (program and arguments in one text) minimised and waits until it is ready
// for input, at most 10 seconds: its process identifier, or 0 when it could not start or did not
// become ready. A program still not ready after the wait is ended, so that 0 leaves nothing of
// it running; one that cannot become ready (a console program) fails at once and runs on.
LONG WINAPI RunApplication(LPCSTR command_line);

// The first visible top-level window of process process_id whose title is exactly title (same
// letter case, at most 99 characters); 0 when there is none.
LONG WINAPI SearchWindow(LPCSTR title, LONG process_id);

// Posts the quit message to the top-level window of the class "TrServerClass": 1 once posted,
// without waiting for its program to end; 0 when there is no such window.
LONG WINAPI RemoveRTServerFromMemory();

// Destroys the first visible top-level window titled "Tarn Ridge Maker Setup": 1 when it was
// destroyed, 0 when there is none or it belongs to another thread.
LONG WINAPI DestroyTarnRidgeMakerSetup();

// The printer-driver queries. Each output buffer holds 256 bytes: a name that does not fit in
// 255 characters and a zero is not copied, and the answer is then 0.
// 1 and the name of the first installed driver whose driver file's base name (no directory,
// no extension) is module, letter case ignored, in buffer; 0 and buffer untouched otherwise.
LONG WINAPI DriverNameFromDriverModule(LPCSTR module, LPSTR buffer);

// 1 and the name of the first local printer on that driver in buffer; 0 and buffer untouched
// otherwise.
LONG WINAPI PrinterNameFromDriverModule(LPCSTR module, LPSTR buffer);

// 1 when a local printer uses the driver whose file is "trmaker", else 0.
LONG WINAPI IsTRPrinterInstalled();

// 1 when that printer could be opened and answered the size of its settings record; when
// show is nonzero its driver's settings dialog was shown too, unless a call before this one
// still has it open. 0 otherwise.
LONG WINAPI MakerSettings(LONG show);
}
