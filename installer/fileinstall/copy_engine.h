#pragma once
// The steps of the copy engine that InstallFileSection (file_install.h) takes for each file:
// finding the source, joining split files, installing one file with the version installer,
// and the once-only question before a private file replaces another.
//
// Every question offers Abort, Retry and Ignore unless said otherwise. Abort ends the
// installation with exit code 4 once the user confirms; when the user declines, the step is
// tried again.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "installer/diskspace/disk_space.h"
#include "installer/fileinstall/file_install.h"
#include "installer/registry/registry_text.h"
#include "installer/session/session.h"

namespace fileinstall {

// Installs the file with the version installer and closes the file's open install log action:
// committed (with note 2001 when copied, 2000 when the file on disk was newer) or aborted.
// The directories end with a backslash; destination_present tells whether a file stood at the
// destination when its action began. True when the file was copied or was already up to
// date; false when it was skipped (the user chose Ignore, or the version installer refused).
bool InstallOneFile(session::Session& session, FileInstallState& files,
                    registry::RegistryState& registry, const std::string& source_directory,
                    const std::string& destination_directory, const std::string& source_name,
                    const std::string& destination_name, bool shared, bool destination_present);

// True once the file can be opened for reading; false when the user chose Ignore.
bool VerifySourceFile(session::Session& session, const std::string& path);

// Returns once the source file can be found, the user having inserted the disk or restored
// the connection, or at once when the source is on a fixed disk; the current source disk is
// then the disk number. Cancel ends the installation with exit code 3 once confirmed.
void AskForSourceDisk(session::Session& session, FileInstallState& files,
                      const std::string& source_directory, int disk_number,
                      const std::string& source_name);

// Makes a new, empty assembly file (the scratch file in the temporary directory) open for
// writing as files.assembly_file. False when the user chose Ignore.
bool CreateAssemblyFile(session::Session& session, FileInstallState& files,
                        const diskspace::DiskSpaceState& disk);

// Fills the buffer with size bytes; false when the memory cannot be had.
using PieceBufferAllocator = std::function<bool(std::vector<char>& buffer, std::size_t size)>;

// Appends the piece to the open assembly file, through one buffer of at most 64512 bytes,
// halved while memory is short but never below 4096. True when the piece was appended;
// false when the user chose Ignore.
bool AppendFilePiece(session::Session& session, FileInstallState& files, const std::string& path);
bool AppendFilePiece(session::Session& session, FileInstallState& files, const std::string& path,
                     const PieceBufferAllocator& allocate);

// Before a private file replaces a file that exists, asks once per installation whether to
// go on; the user who wants to stop is told to run setup again and the installation ends
// (exit code 5). destination_present: whether a file stands at the path.
void WarnBeforeReplace(session::Session& session, FileInstallState& files, const std::string& path,
                       bool destination_present);

}  // namespace fileinstall
