#pragma once
// The names the installer looks for in the setup information file.

namespace setupinfo {

// Sections and keys of the setup information file "SETUP.LST". The numbered keys are these
// names followed by 1, 2, ...; each list ends at the first missing number.
inline constexpr char kSetupSection[] = "Setup";
inline constexpr char kTitleKey[] = "Title";
inline constexpr char kAppExeKey[] = "AppExe";
inline constexpr char kDefaultDirKey[] = "DefaultDir";
inline constexpr char kAppPathKey[] = "AppPath";
inline constexpr char kProtocolKey[] = "Protocol";  // in the Setup section
// The file sections: "Files" always, the others as the chosen options ask.
inline constexpr char kFilesSection[] = "Files";
inline constexpr char kFullSection[] = "Full";
inline constexpr char kPersonalSection[] = "Personal";
inline constexpr char kRivuVurSection[] = "RivuVur";
// Every file section, in the order the installer reads them.
inline constexpr const char* kFileSections[] = {kFilesSection, kFullSection, kPersonalSection,
                                                kRivuVurSection};
inline constexpr char kFileKey[] = "File";      // in the file sections
inline constexpr char kRemoteKey[] = "Remote";  // in the file sections

}  // namespace setupinfo
