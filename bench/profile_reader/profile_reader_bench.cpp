// Times the installer's reading of a SETUP.LST of N file lines: File1..FileN of [Files], in
// order, twice, through the system's GetPrivateProfileStringA and through the indexed reader
// (installer/platform/indexed_profile_reader.h), alternating, for N = 20,000 and 40,000 (or
// the counts given on the command line). Prints the seconds of each and their ratio.
//
//   profile_reader_bench.exe [N...]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "installer/platform/indexed_profile_reader.h"

namespace {

using Reader = std::function<DWORD(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR)>;

// A file line of realistic length, as the packaging tool writes them.
std::string FileLine(int i) {
  char line[256];
  wsprintfA(line,
            "File%d=@component%05d.dll,$(AppPath)\\lib\\part%d,$(DLLSelfRegister),"
            "5/15/1997 12:00:00 AM,%d,5.0.%d.24\r\n",
            i, i, i % 37, 10000 + i * 7, i % 900);
  return line;
}

bool WriteSetupList(const std::string& path, int lines) {
  std::string text =
      "[Setup]\r\nTitle=Benchmark Product\r\nDefaultDir=$(ProgramFiles)\\Bench\r\n"
      "Setup=setup1.exe\r\nAppExe=bench.exe\r\n\r\n[Files]\r\n";
  for (int i = 1; i <= lines; ++i) text += FileLine(i);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Reads File1..FileN twice, as the installer does; false when an answer is not the line's.
bool ReadTwice(const Reader& read, const std::string& path, int lines, double& seconds) {
  char buffer[255];
  char key[32];
  const double start = Seconds();
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i <= lines; ++i) {
      wsprintfA(key, "File%d", i);
      DWORD count = read("Files", key, "", buffer, sizeof buffer, path.c_str());
      if (count == 0) return false;
    }
  seconds = Seconds() - start;
  // Spot checks of the answers: the last line, whole.
  wsprintfA(key, "File%d", lines);
  read("Files", key, "", buffer, sizeof buffer, path.c_str());
  std::string expected = FileLine(lines);
  expected = expected.substr(expected.find('=') + 1);
  expected.resize(expected.size() - 2);
  return expected == buffer;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {20000, 40000};
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  int failures = 0;
  std::printf("%8s %12s %12s %8s\n", "lines", "system s", "indexed s", "ratio");
  for (int lines : counts) {
    // A file of its own for each reader, so that neither finds what the other read.
    const std::string system_path = std::string(temp) + "bench_system_" + std::to_string(lines) + ".lst";
    const std::string indexed_path = std::string(temp) + "bench_indexed_" + std::to_string(lines) + ".lst";
    if (!WriteSetupList(system_path, lines) || !WriteSetupList(indexed_path, lines)) {
      std::printf("cannot write the setup lists\n");
      return 2;
    }
    // Alternating: the system's reader, then the indexed one.
    double system_seconds = 0, indexed_seconds = 0;
    bool system_ok = ReadTwice(::GetPrivateProfileStringA, system_path, lines, system_seconds);
    bool indexed_ok =
        ReadTwice(platform::IndexedGetPrivateProfileString, indexed_path, lines, indexed_seconds);
    if (!system_ok || !indexed_ok) {
      std::printf("%8d: a reader gave a wrong answer (system %s, indexed %s)\n", lines,
                  system_ok ? "right" : "wrong", indexed_ok ? "right" : "wrong");
      ++failures;
    }
    std::printf("%8d %12.3f %12.3f %8.1f\n", lines, system_seconds, indexed_seconds,
                indexed_seconds > 0 ? system_seconds / indexed_seconds : 0.0);
    std::fflush(stdout);
    DeleteFileA(system_path.c_str());
    DeleteFileA(indexed_path.c_str());
  }
  return failures == 0 ? 0 : 1;
}
