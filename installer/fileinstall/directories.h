#pragma once
// Making destination directories level by level: logged, so that the removal program can
// take each made level away again, or quietly for directories that the user asked for (and, on
// record, for the product's own directories, which the installation goes on without).

#include <string>

#include "installer/session/session.h"

namespace fileinstall {

// Makes every missing level of the path, each one logged. On failure asks the user: Abort,
// Retry or Ignore, or only Retry and Cancel when offer_ignore is false. Abort and Cancel end
// the installation (exit code 4, confirmed first; declining tries again). True once the
// whole path exists; false when the user chose Ignore.
bool EnsureDirectoryPath(session::Session& session, const std::string& path,
                         bool offer_ignore = true);

// Makes every missing level of the path, outermost first, each as one committed "CreateDir"
// action opened before the level is made. A level that cannot be made is logged as an
// error, its action aborted, and the walk stops there (the levels made before it stay).
// True when every level exists at the end. The current directory is not changed.
bool CreateDirectoryLogged(session::Session& session, const std::string& path);

// Makes every missing level of the path as CreateDirectoryLogged does, each on record. On
// failure shows CreatePathQuietly's one message and gives false; the installation goes on.
// The current directory is not changed.
bool CreateDirectoryLoggedQuietly(session::Session& session, const std::string& path);

// Makes every missing level of the path without logging. On failure shows one message that
// asks the user to make the directory by hand, and gives false. On success the path is the
// current directory.
bool CreatePathQuietly(session::Session& session, const std::string& path);

}  // namespace fileinstall
