#include "installer/fileinstall/file_install.h"

namespace fileinstall {

void InstallFileSection(Setup&, const std::string&) {}
void ShowCopyDialog(Setup&) {}
void HideCopyDialog(Setup&) {}
void UpdateProgressBar(Setup&, double, bool) {}

}  // namespace fileinstall
