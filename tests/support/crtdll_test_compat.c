/* What GoogleTest and the parts of libstdc++ that only the tests use (file streams, wide
   standard streams) ask of the C run-time that crtdll.dll spells otherwise or lacks. Linked
   into the test programs only: the shipped binaries need none of it. */
#include <windows.h>

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <wchar.h>

/* crtdll.dll's own functions, bound by their exported names (the headers may map the plain
   names to functions of newer run-times). */
extern int crt_dup(int) __asm__("__dup");
extern int crt_dup2(int, int) __asm__("__dup2");
extern int crt_creat(const char *, int) __asm__("__creat");
extern FILE *crt_fdopen(int, const char *) __asm__("__fdopen");
extern int crt_fileno(FILE *) __asm__("__fileno");
extern int crt_write(int, const void *, unsigned int) __asm__("__write");
extern long crt_lseek(int, long, int) __asm__("__lseek");
extern long crt_filelength(int) __asm__("__filelength");
extern intptr_t crt_get_osfhandle(int) __asm__("__get_osfhandle");
extern double crt_nextafter(double, double) __asm__("__nextafter");
extern struct tm *crt_localtime(const long *) __asm__("_localtime");
extern FILE *crt_fopen(const char *, const char *) __asm__("_fopen");
extern int crt_fgetc(FILE *) __asm__("_fgetc");
extern int crt_fputs(const char *, FILE *) __asm__("_fputs");
extern int *crt_errno(void) __asm__("__errno");

int dup(int fd) { return crt_dup(fd); }
int dup2(int fd, int other) { return crt_dup2(fd, other); }
int creat(const char *path, int mode) { return crt_creat(path, mode); }
FILE *fdopen(int fd, const char *mode) { return crt_fdopen(fd, mode); }
int fileno(FILE *stream) { return crt_fileno(stream); }
int write(int fd, const void *data, unsigned int count) { return crt_write(fd, data, count); }
double nextafter(double from, double to) { return crt_nextafter(from, to); }
/* Under its own label: the headers declare it as an import, the callers call it directly. */
long long filelengthi64_compat(int fd) __asm__("__filelengthi64");
long long filelengthi64_compat(int fd) { return crt_filelength(fd); }

long long _lseeki64(int fd, long long offset, int origin) {
  if (offset != (long)offset) {
    *crt_errno() = EINVAL;
    return -1;
  }
  return crt_lseek(fd, (long)offset, origin);
}

/* Wide characters go through the ANSI code page, one character at a time. Under labels of
   their own, as the headers make the plain names macros. */
wint_t putwc_compat(wchar_t c, FILE *stream) __asm__("_putwc");
wint_t getwc_compat(FILE *stream) __asm__("_getwc");
wint_t putwc_compat(wchar_t c, FILE *stream) {
  char text[8] = {0};
  if (WideCharToMultiByte(CP_ACP, 0, &c, 1, text, sizeof text - 1, NULL, NULL) <= 0) return WEOF;
  return crt_fputs(text, stream) >= 0 ? c : WEOF;
}
wint_t getwc_compat(FILE *stream) {
  int c = crt_fgetc(stream);
  if (c == EOF) return WEOF;
  char byte = (char)c;
  wchar_t wide;
  return MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) == 1 ? wide : WEOF;
}

/* The file's type, size and times from the system, in the layouts the callers were built for. */
static unsigned long long FileTimeToUnix(FILETIME t) {
  unsigned long long ticks = ((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime;
  return ticks / 10000000ULL - 11644473600ULL;
}
static unsigned short ModeOf(DWORD attributes) {
  unsigned short mode = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? (_S_IFDIR | _S_IEXEC) : _S_IFREG;
  mode |= _S_IREAD;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) mode |= _S_IWRITE;
  return (unsigned short)(mode | ((mode & 0700) >> 3) | ((mode & 0700) >> 6));
}

static int __cdecl stat32_compat(const char *path, struct _stat32 *out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) {
    /* A drive's root has no entry of its own to find. */
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      *crt_errno() = ENOENT;
      return -1;
    }
    memset(out, 0, sizeof *out);
    out->st_mode = ModeOf(attributes);
    out->st_nlink = 1;
    return 0;
  }
  FindClose(search);
  memset(out, 0, sizeof *out);
  out->st_mode = ModeOf(found.dwFileAttributes);
  out->st_nlink = 1;
  out->st_size = (long)found.nFileSizeLow;
  out->st_atime = (__time32_t)FileTimeToUnix(found.ftLastAccessTime);
  out->st_mtime = (__time32_t)FileTimeToUnix(found.ftLastWriteTime);
  out->st_ctime = (__time32_t)FileTimeToUnix(found.ftCreationTime);
  return 0;
}
int(__cdecl *_imp___stat32)(const char *, struct _stat32 *) = stat32_compat;

static int __cdecl fstat64_compat(int fd, struct _stat64 *out) {
  HANDLE file = (HANDLE)crt_get_osfhandle(fd);
  memset(out, 0, sizeof *out);
  out->st_nlink = 1;
  BY_HANDLE_FILE_INFORMATION info;
  if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info)) {
    out->st_mode = ModeOf(info.dwFileAttributes);
    out->st_size = ((long long)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    out->st_atime = (__time64_t)FileTimeToUnix(info.ftLastAccessTime);
    out->st_mtime = (__time64_t)FileTimeToUnix(info.ftLastWriteTime);
    out->st_ctime = (__time64_t)FileTimeToUnix(info.ftCreationTime);
    return 0;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *crt_errno() = EBADF;
    return -1;
  }
  /* A console or a pipe: a character device to its reader. */
  out->st_mode = _S_IFCHR | _S_IREAD | _S_IWRITE;
  return 0;
}
int(__cdecl *_imp___fstat64)(int, struct _stat64 *) = fstat64_compat;

static FILE *__cdecl wfopen_compat(const wchar_t *path, const wchar_t *mode) {
  char narrow_path[MAX_PATH * 2];
  char narrow_mode[16];
  if (!WideCharToMultiByte(CP_ACP, 0, path, -1, narrow_path, sizeof narrow_path, NULL, NULL) ||
      !WideCharToMultiByte(CP_ACP, 0, mode, -1, narrow_mode, sizeof narrow_mode, NULL, NULL)) {
    *crt_errno() = EINVAL;
    return NULL;
  }
  return crt_fopen(narrow_path, narrow_mode);
}
FILE *(__cdecl *_imp___wfopen)(const wchar_t *, const wchar_t *) = wfopen_compat;

/* crtdll.dll's time values are 32 bits wide already. */
static struct tm *__cdecl localtime32_compat(const __time32_t *time) {
  long value = *time;
  return crt_localtime(&value);
}
struct tm *(__cdecl *_imp___localtime32)(const __time32_t *) = localtime32_compat;

/* crtdll.dll reports its run-time errors one way only; there is no mode to choose. */
static int __cdecl set_error_mode_compat(int mode) {
  (void)mode;
  return 0;
}
int(__cdecl *_imp___set_error_mode)(int) = set_error_mode_compat;
