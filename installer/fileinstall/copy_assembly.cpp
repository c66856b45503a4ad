// Joining a file that was split over several source disks: its pieces are appended in turn
// to the assembly file, the scratch file in the temporary directory.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"

namespace fileinstall {
namespace {

constexpr int kCouldNotCreateFile = 421;
constexpr int kCheckWriteProtection = 422;
constexpr int kCouldNotRead = 404;
constexpr int kCouldNotWrite = 405;
constexpr int kCheckDiskSpace = 406;
constexpr int kOutOfMemory = 437;

constexpr std::size_t kLargestBuffer = 0xFC00;  // 64512 bytes
constexpr std::size_t kSmallestBuffer = 4096;

// A step of appending a piece that failed: the message that names the step, and the failure's
// own description.
struct PieceFailure {
  int message;
  std::string description;
};

PieceFailure SystemFailure(int message) {
  return {message, platform::SystemErrorText(GetLastError())};
}

bool AllocateBuffer(std::vector<char>& buffer, std::size_t size) {
  try {
    std::vector<char>(size).swap(buffer);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// SetFilePointer in its 64-bit form; Windows NT 4 has no SetFilePointerEx.
std::optional<std::int64_t> Seek(HANDLE file, std::int64_t offset, DWORD method) {
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFF), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return std::nullopt;
  return (static_cast<std::int64_t>(high) << 32) | low;
}

bool MoveTo(HANDLE file, std::int64_t offset) {
  return Seek(file, offset, FILE_BEGIN).has_value();
}

std::optional<std::int64_t> LengthOf(HANDLE file) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
  return (static_cast<std::int64_t>(high) << 32) | low;
}

// Appends one piece, step by step; each step can be repeated after it failed, and none is
// done twice.
class PieceAppender {
 public:
  PieceAppender(HANDLE assembly, const std::string& path, const PieceBufferAllocator& allocate)
      : assembly_(assembly), path_(path), allocate_(allocate) {}

  // The failure of the next step, or nothing once the whole piece has been appended.
  std::optional<PieceFailure> Go() {
    if (!piece_) {
      if (std::optional<PieceFailure> failure = Open()) return failure;
    }
    while (done_ < length_) {
      if (!block_read_) {
        if (std::optional<PieceFailure> failure = ReadBlock()) return failure;
      }
      if (std::optional<PieceFailure> failure = WriteBlock()) return failure;
    }
    return std::nullopt;
  }

 private:
  std::optional<PieceFailure> Open() {
    platform::UniqueFile piece(CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!piece) return SystemFailure(kCouldNotOpenFile);
    std::optional<std::int64_t> length = LengthOf(piece.get());
    std::optional<std::int64_t> end = Seek(assembly_, 0, FILE_END);
    if (!length || !end) return SystemFailure(kCouldNotOpenFile);
    piece_ = std::move(piece);
    length_ = *length;
    assembly_start_ = *end;
    buffer_size_ = FullBufferSize();
    return std::nullopt;
  }

  std::size_t FullBufferSize() const {
    return static_cast<std::size_t>(std::min<std::int64_t>(kLargestBuffer, length_));
  }

  // Makes the one buffer of the piece, halving it while memory is short; a failure when even
  // the smallest size cannot be had (the next attempt starts again from the full size).
  std::optional<PieceFailure> MakeBuffer() {
    while (!allocate_(buffer_, buffer_size_)) {
      std::size_t refused = buffer_size_;
      buffer_size_ /= 2;
      if (buffer_size_ < kSmallestBuffer) {
        buffer_size_ = FullBufferSize();
        return PieceFailure{kOutOfMemory, "Not enough memory for a copy buffer of " +
                                              std::to_string(refused) + " bytes"};
      }
    }
    return std::nullopt;
  }

  std::optional<PieceFailure> ReadBlock() {
    if (buffer_.empty()) {
      if (std::optional<PieceFailure> failure = MakeBuffer()) return failure;
    }
    block_ = static_cast<DWORD>(std::min<std::int64_t>(buffer_.size(), length_ - done_));
    DWORD read = 0;
    if (!MoveTo(piece_.get(), done_) || !ReadFile(piece_.get(), buffer_.data(), block_, &read, nullptr))
      return SystemFailure(kCouldNotRead);
    if (read != block_)
      return PieceFailure{kCouldNotRead, "The file ended before its length was read"};
    block_read_ = true;
    return std::nullopt;
  }

  std::optional<PieceFailure> WriteBlock() {
    DWORD written = 0;
    if (!MoveTo(assembly_, assembly_start_ + done_) ||
        !WriteFile(assembly_, buffer_.data(), block_, &written, nullptr))
      return SystemFailure(kCouldNotWrite);
    if (written != block_) {
      SetLastError(ERROR_DISK_FULL);
      return SystemFailure(kCouldNotWrite);
    }
    done_ += block_;
    block_read_ = false;
    return std::nullopt;
  }

  HANDLE assembly_;
  const std::string& path_;
  const PieceBufferAllocator& allocate_;
  platform::UniqueFile piece_;
  std::int64_t length_ = 0;
  std::int64_t done_ = 0;
  std::int64_t assembly_start_ = 0;
  std::vector<char> buffer_;
  std::size_t buffer_size_ = 0;
  DWORD block_ = 0;
  bool block_read_ = false;
};

std::string PieceFailureText(const session::Session& texts, const PieceFailure& failure,
                             const std::string& path) {
  std::string text = failure.description + texts.two_line_feeds +
                     session::LoadMessage(failure.message) + texts.line_feed + path;
  if (failure.message == kCouldNotWrite)
    text += texts.two_line_feeds + session::LoadMessage(kCheckDiskSpace);
  return text;
}

}  // namespace

bool CreateAssemblyFile(session::Session& session, FileInstallState& files,
                        const diskspace::DiskSpaceState& disk) {
  std::string path = disk.temporary_directory + kScratchFileName;
  files.assembly_file.reset();
  for (;;) {
    DeleteFileA(path.c_str());
    // On record before it exists, as a file of its own: an installer killed while it joins
    // leaves it for the rollback to remove.
    session::NewLogAction(session, session::kTemporaryFile, session::ActionData(path));
    // Others may read it while it is open: the joined file is copied through another handle.
    platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      session::CommitLogAction(session);
      files.assembly_file = std::move(file);
      return true;
    }
    session::AbortLogAction(session);
    const std::string& twice = session.two_line_feeds;
    std::string text = session::LoadMessage(kCouldNotCreateFile) + twice + path + twice +
                       session::LoadMessage(kCheckWriteProtection);
    if (AskAbortRetryIgnore(session, text, session.message_title) == Choice::kIgnore) return false;
  }
}

bool AppendFilePiece(session::Session& session, FileInstallState& files, const std::string& path) {
  return AppendFilePiece(session, files, path, AllocateBuffer);
}

bool AppendFilePiece(session::Session& session, FileInstallState& files, const std::string& path,
                     const PieceBufferAllocator& allocate) {
  if (!VerifySourceFile(session, path)) return false;
  PieceAppender appender(files.assembly_file.get(), path, allocate);
  while (std::optional<PieceFailure> failure = appender.Go()) {
    if (AskAbortRetryIgnore(session, PieceFailureText(session, *failure, path),
                            session.message_title) == Choice::kIgnore)
      return false;
  }
  return true;
}

}  // namespace fileinstall
