/* What the compiler's own static libraries ask of the system under names that Windows NT
   3.51 does not have: crtdll.dll spells some C run-time functions otherwise or lacks them,
   and kernel32.dll has no IsDBCSLeadByteEx before Windows NT 4.0. Built into every Windows
   binary. */
#include <windows.h>

#include <errno.h>
#include <io.h>

/* crtdll.dll has these only under their underscore names. */
int read(int fd, void *buffer, unsigned int count) { return _read(fd, buffer, count); }
int close(int fd) { return _close(fd); }

/* libstdc++ calls rand_s through an import pointer; crtdll.dll has no such source of random
   numbers, so std::random_device reports itself unavailable (it throws) instead of the
   program failing to load. Nothing of ours asks for one. */
static int __cdecl rand_s_unavailable(unsigned int *value) {
  (void)value;
  return ENOSYS;
}
int(__cdecl *_imp__rand_s)(unsigned int *) = rand_s_unavailable;

/* The multibyte conversions of the compiler's libraries ask whether a byte starts a
   double-byte character of a code page; the code page's own lead-byte ranges answer it. */
static BOOL WINAPI IsLeadByteOfCodePage(UINT code_page, BYTE byte) {
  CPINFO info;
  if (!GetCPInfo(code_page, &info)) return FALSE;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
    if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1]) return TRUE;
  return FALSE;
}
BOOL(WINAPI *lead_byte_test)(UINT, BYTE) __asm__("__imp__IsDBCSLeadByteEx@8") =
    IsLeadByteOfCodePage;
