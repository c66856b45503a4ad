#pragma once
// frmPath: the user types or picks a directory — the destination of the installation, the
// product's document directory, or the directory that holds the source files when the
// installer cannot find them.

#include <string>

#include "installer/messages/dialogs.h"
#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace messages {

class PathForm : public forms::Form {
 public:
  // The mode is the Tag of `carrier` (the background form) when the form loads: "S" the
  // source directory, "D" the destination, any other text the document directory (letter
  // case ignored). OK leaves the chosen path, ending with a backslash, in that Tag.
  PathForm(session::Session& session, forms::Form& carrier, PathDirectories directories);

 private:
  // Texts for the mode; the list, the box and the drive list at their starting places.
  void LayOut();
  // The directory list moved: the current directory, the box and the drive list follow it.
  void DirectoryChanged();
  // The drive list moved: a drive that can be read takes the directory list there; one that
  // cannot, and that the user gives up on, puts the last good drive back.
  void DriveChanged();
  void AcceptIfUsable();
  // Cancel and every close that the program did not ask for. For the source directory that is
  // the user's own exit, which asks first; when the user declines, the dialog stays.
  void CancelByUser();
  bool IsMode(const char* mode) const;

  session::Session& session_;
  forms::Form& carrier_;
  const PathDirectories directories_;
  // While loaded.
  std::string mode_;
  bool must_exist_ = false;
  bool cancel_exits_ = false;
  bool changing_directory_ = false;
  bool changing_drive_ = false;
  std::string last_good_drive_;
};

}  // namespace messages
