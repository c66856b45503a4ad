// frmRemoteServerDetails: the network address and the protocol of a remote server that the
// setup information file leaves to the user.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "installer/messages/dialog_helpers.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/text_line_reader.h"
#include "installer/registration/remote_server.h"
#include "installer/session/messages.h"
#include "installer/session/own_texts.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/text/path_text.h"

namespace registration {
namespace {

constexpr int kAddressCaption = 900;
constexpr int kProtocolCaption = 901;
constexpr int kContinueCaption = 902;
constexpr int kExitCaption = 903;
constexpr int kFormCaption = 904;
constexpr int kRequest = 905;
constexpr int kProtocolsUnreadable = 909;
constexpr int kNoProtocolAvailable = 910;
constexpr int kProtocolsToInstall = 911;
constexpr int kProtocolMissing = 912;

constexpr char kServerDescriptionPrefix[] = "AppDescription=";

forms::FormDescription RemoteServerDetailsDesign() {
  forms::FormDescription design;
  design.name = "frmRemoteServerDetails";
  design.width = 7800;
  design.height = 4545;
  // The interior: the buttons lie near the bottom, and this machine's title bar and frame
  // must not cover them.
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.control_box = false;
  design.show_in_taskbar = false;
  design.controls = {
      {.type = forms::ControlType::kLabel, .name = "lblRemoteServerDetails", .left = 360,
       .top = 360, .width = 7020, .height = 240, .font = forms::Font{.size = 9.75},
       .auto_size = true, .word_wrap = true},
      {.type = forms::ControlType::kFrame, .name = "Frame1", .left = 225, .top = 1395,
       .width = 7290, .height = 555},
      {.type = forms::ControlType::kLabel, .name = "lblServerName", .left = 135, .top = 240,
       .width = 7020, .height = 195, .container = "Frame1", .font = forms::Font{.bold = true},
       .alignment = forms::Alignment::kCentre, .auto_size = true, .word_wrap = true},
      {.type = forms::ControlType::kLabel, .name = "lblNetworkAddress", .left = 225, .top = 2535,
       .width = 2100, .height = 195},
      {.type = forms::ControlType::kTextBox, .name = "txtNetworkAddress", .left = 2400,
       .top = 2535, .width = 5100, .height = 300},
      {.type = forms::ControlType::kLabel, .name = "lblNetworkProtocol", .left = 210, .top = 3165,
       .width = 2100, .height = 195},
      {.type = forms::ControlType::kComboBox, .name = "cboNetworkProtocol", .left = 2400,
       .top = 3165, .width = 5100, .height = 300},
      {.type = forms::ControlType::kButton, .name = "cmdOK", .left = 3540, .top = 3930,
       .width = 1935, .height = 375, .enabled = false, .is_default = true},
      {.type = forms::ControlType::kButton, .name = "cmdCancel", .left = 5580, .top = 3930,
       .width = 1935, .height = 375},
  };
  return design;
}

// The rows of the dialog: a label and the control the user fills in.
struct DetailRow {
  const char* label;
  const char* input;
};
constexpr DetailRow kAddressRow{"lblNetworkAddress", "txtNetworkAddress"};
constexpr DetailRow kProtocolRow{"lblNetworkProtocol", "cboNetworkProtocol"};

class RemoteServerForm : public forms::Form {
 public:
  RemoteServerForm(session::Session& session, RegistrationState& registration,
                   const setupinfo::SetupInfoState& setup_info, bool address_given,
                   bool protocol_given)
      : forms::Form(RemoteServerDetailsDesign()),
        session_(session),
        registration_(registration),
        setup_info_(setup_info),
        address_given_(address_given),
        protocol_given_(protocol_given) {
    on_load = [this] { Fill(); };
    control("cboNetworkProtocol").on_click = [this] { EnableContinue(); };
    control("txtNetworkAddress").on_change = [this] { EnableContinue(); };
    control("cmdOK").on_click = [this] { ContinueIfUsable(); };
    control("cmdCancel").on_click = [this] { ExitByUser(); };
    // The dialog has no close box, but Alt+F4 closes a window all the same: the user's own
    // exit, asked like Exit Setup, never a dialog gone without its values.
    on_query_unload = [this](int mode, bool& cancel) {
      if (mode == forms::kUnloadByProgram) return;
      cancel = true;
      ExitByUser();
    };
  }

  std::string TypedAddress() const { return control("txtNetworkAddress").text(); }

  // The sequence of the protocol chosen in the list; empty when none is.
  std::string ChosenSequence() const {
    int chosen = control("cboNetworkProtocol").ListIndex();
    return chosen < 0 ? "" : offered_[static_cast<std::size_t>(chosen)].sequence;
  }

 private:
  void Fill() {
    SetCaption(session::LoadMessage(kFormCaption));
    control("lblRemoteServerDetails").SetText(session::LoadMessage(kRequest));
    control(kAddressRow.label).SetText(session::LoadMessage(kAddressCaption));
    control(kProtocolRow.label).SetText(session::LoadMessage(kProtocolCaption));
    control("cmdOK").SetText(session::LoadMessage(kContinueCaption));
    control("cmdCancel").SetText(session::LoadMessage(kExitCaption));
    OfferAvailableProtocols();
    // The row of a value the setup information file gives is not asked for.
    if (address_given_) {
      HideRow(kAddressRow, kProtocolRow);
    } else if (protocol_given_) {
      HideRow(kProtocolRow, kAddressRow);
    }
    messages::CentreForm(session_, *this);
  }

  void OfferAvailableProtocols() {
    forms::Control& list = control("cboNetworkProtocol");
    list.ClearItems();
    offered_.clear();
    std::optional<std::vector<ProtocolEntry>> protocols =
        ReadProtocolList(session_, setup_info_, setupinfo::kSetupSection);
    if (!protocols || protocols->empty()) {
      EndWith(session::LoadMessage(kProtocolsUnreadable));
      return;
    }
    for (const ProtocolEntry& protocol : *protocols) {
      if (!IsProtocolAvailable(session_, registration_, protocol.sequence, protocol.friendly_name))
        continue;
      list.AddItem(protocol.friendly_name);
      offered_.push_back(protocol);
    }
    if (!offered_.empty()) return;
    session::ShowLoggedMessage(session_, session::LoadMessage(kNoProtocolAvailable),
                               MB_OK | MB_ICONEXCLAMATION, session_.setup_title);
    std::string needed = session::LoadMessage(kProtocolsToInstall) + session_.line_feed;
    for (const ProtocolEntry& protocol : *protocols)
      needed += session_.line_feed + "\t" + protocol.friendly_name;
    EndWith(needed);
  }

  void ExitByUser() { session::QuitSetup(session_, this, session::kExitUserQuit); }

  void EndWith(const std::string& text) {
    session::ShowLoggedMessage(session_, text, MB_OK | MB_ICONEXCLAMATION, session_.setup_title);
    session::QuitSetup(session_, this, session::kExitFailure);
  }

  // Hides the row; what lies below its top moves up to take its place, and the form becomes
  // lower by as much.
  void HideRow(const DetailRow& hidden, const DetailRow& other) {
    control(hidden.label).SetVisible(false);
    control(hidden.input).SetVisible(false);
    double row_top = control(hidden.input).top();
    double distance = std::abs(control(other.input).top() - row_top);
    for (const forms::ControlDescription& described : RemoteServerDetailsDesign().controls) {
      forms::Control& moved = control(described.name);
      if (described.container.empty() && moved.top() > row_top)
        moved.SetTop(moved.top() - distance);
    }
    Resize(width(), height() - distance);
  }

  void EnableContinue() {
    bool protocol = protocol_given_ || control("cboNetworkProtocol").ListIndex() >= 0;
    bool address = address_given_ || !TypedAddress().empty();
    control("cmdOK").SetEnabled(protocol && address);
  }

  // An address that cannot travel on the tool's command line is refused here, where the user
  // can correct it.
  void ContinueIfUsable() {
    if (!address_given_ && !IsUsableNetworkAddress(TypedAddress())) {
      session::ShowLoggedWarning(
          session_,
          session::FillPlaceholders(session::kUnusableNetworkAddressText, {{"|1", TypedAddress()}}),
          MB_OK | MB_ICONEXCLAMATION, session_.setup_title);
      control("txtNetworkAddress").SetFocus();
      control("txtNetworkAddress").SelectAllText();
      return;
    }
    Hide();
  }

  session::Session& session_;
  RegistrationState& registration_;
  const setupinfo::SetupInfoState& setup_info_;
  const bool address_given_;
  const bool protocol_given_;
  // The protocols in the list, in its order.
  std::vector<ProtocolEntry> offered_;
};

}  // namespace

std::string ReadServerName(const std::string& registration_file) {
  std::string name = text::FileNamePart(registration_file);
  try {
    platform::TextLineReader file(registration_file);
    const std::string_view prefix = kServerDescriptionPrefix;
    std::string line;
    while (file.Next(line)) {
      if (!text::SameIgnoringCase(std::string_view(line).substr(0, prefix.size()), prefix))
        continue;
      if (line.size() > prefix.size()) name = line.substr(prefix.size());
      break;
    }
  } catch (const platform::SetupError&) {
    return "";
  }
  return name;
}

void CheckGivenProtocol(session::Session& session, RegistrationState& registration,
                        const setupinfo::SetupInfoState& setup_info, forms::Form& dialog,
                        const std::string& sequence, const std::string& server_name) {
  std::string friendly_name = sequence;
  std::optional<std::vector<ProtocolEntry>> protocols =
      ReadProtocolList(session, setup_info, setupinfo::kSetupSection);
  if (protocols) {
    auto listed = std::find_if(protocols->begin(), protocols->end(), [&](const ProtocolEntry& p) {
      return text::SameIgnoringCase(p.sequence, sequence);
    });
    if (listed != protocols->end()) friendly_name = listed->friendly_name;
  }
  if (IsProtocolAvailable(session, registration, sequence, friendly_name)) return;
  const std::string text =
      session::LoadMessage(kProtocolMissing, {{"|1", server_name}, {"|2", friendly_name}});
  while (session::ShowLoggedMessage(session, text, MB_OKCANCEL | MB_ICONINFORMATION,
                                    session.setup_title) != IDOK)
    session::QuitSetup(session, &dialog, session::kExitUserQuit);
}

void GetRemoteServerDetails(session::Session& session, RegistrationState& registration,
                            const setupinfo::SetupInfoState& setup_info,
                            const std::string& registration_file, std::string& address,
                            std::string& protocol) {
  const bool address_given = !address.empty();
  const bool protocol_given = !protocol.empty();
  RemoteServerForm form(session, registration, setup_info, address_given, protocol_given);
  const std::string server_name = ReadServerName(registration_file);
  if (address_given && protocol_given) {
    CheckGivenProtocol(session, registration, setup_info, form, protocol, server_name);
    return;
  }
  form.Load();
  form.control("lblServerName").SetText(server_name);
  form.ShowModal();
  if (protocol_given)
    CheckGivenProtocol(session, registration, setup_info, form, protocol, server_name);
  if (!address_given) address = form.TypedAddress();
  if (!protocol_given) protocol = form.ChosenSequence();
  form.Unload();
}

}  // namespace registration
