#pragma once
// frmOptions: the components to install, and where the program and its documents go. Loaded at
// its first showing and kept, hidden, to the end of the run.

#include <functional>
#include <string>

#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace product {

// The background form's AskForDirectory: the path dialog in a mode ("D", or the empty text for
// the document directory), its result in session.dialog_result and its path in the
// background form's Tag.
using AskForDirectoryFunction = std::function<void(const std::string& mode)>;

class OptionsForm : public forms::Form {
 public:
  OptionsForm(session::Session& session, std::string& destination_directory,
              std::string& document_directory, AskForDirectoryFunction ask_for_directory);

  // The component options as the check boxes hold them (0 while the form is not loaded).
  bool full() const { return Checked("CheckFull"); }
  bool personal() const { return Checked("CheckPersonal"); }
  bool rivuvur() const { return Checked("CheckRivuVur"); }

 private:
  bool Checked(const char* box) const;
  void EnableContinue();
  void EnableDocumentDirectory();
  void BrowseForDestination();
  void BrowseForDocumentDirectory();
  void ContinueIfUsable();

  session::Session& session_;
  std::string& destination_directory_;
  std::string& document_directory_;
  AskForDirectoryFunction ask_for_directory_;
};

}  // namespace product
