#pragma once
// The registry keys of the demo product's self-registering server (TROBJ32.DLL) and program
// (TRAGENT.EXE), all under HKEY_CLASSES_ROOT, deepest first: in the order they are deleted.

namespace demo_com {

inline constexpr char kServerClsid[] = "{3F9A6C21-7B4E-4D2A-9E1C-5A8B0D6E2F47}";
inline constexpr const char* kServerKeys[] = {
    "CLSID\\{3F9A6C21-7B4E-4D2A-9E1C-5A8B0D6E2F47}\\InprocServer32",
    "CLSID\\{3F9A6C21-7B4E-4D2A-9E1C-5A8B0D6E2F47}",
    "Quillora.Publisher\\CLSID",
    "Quillora.Publisher",
};

inline constexpr char kProgramClsid[] = "{8C2D4E6A-1B3F-4A5C-8D7E-9F0A1B2C3D4E}";
inline constexpr const char* kProgramKeys[] = {
    "CLSID\\{8C2D4E6A-1B3F-4A5C-8D7E-9F0A1B2C3D4E}\\LocalServer32",
    "CLSID\\{8C2D4E6A-1B3F-4A5C-8D7E-9F0A1B2C3D4E}",
    "Quillora.Agent\\CLSID",
    "Quillora.Agent",
};

}  // namespace demo_com
