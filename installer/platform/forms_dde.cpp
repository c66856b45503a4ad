// The DDE client link of a label.
#include "installer/platform/dde_conversation.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"

namespace forms {

void Control::SetLinkTopic(const std::string& topic) {
  RequireType(design_.type == ControlType::kLabel, "DDE link");
  link_.reset();
  if (topic.empty()) return;
  std::size_t bar = topic.find('|');
  if (bar == 0 || bar == std::string::npos)
    throw platform::SetupError(platform::kErrorInvalidArgument,
                               "The DDE link topic '" + topic + "' names no application.");
  auto conversation =
      std::make_unique<platform::DdeConversation>(topic.substr(0, bar), topic.substr(bar + 1));
  if (!conversation->connected())
    throw platform::SetupError(platform::kErrorInternal,
                               "No application answered the DDE link to '" + topic + "'.");
  link_ = std::move(conversation);
}

void Control::SetLinkMode(int mode) {
  RequireType(design_.type == ControlType::kLabel, "DDE link");
  if (mode == 0) link_.reset();
}

void Control::SetLinkTimeout(int tenths) {
  RequireType(design_.type == ControlType::kLabel, "DDE link");
  link_timeout_tenths_ = tenths;
}

void Control::LinkExecute(const std::string& command) {
  RequireType(design_.type == ControlType::kLabel, "DDE link");
  if (!link_)
    throw platform::SetupError(platform::kErrorInternal,
                               "There is no DDE conversation to send '" + command + "' to.");
  DWORD timeout_ms = static_cast<DWORD>(link_timeout_tenths_ > 0 ? link_timeout_tenths_ : 1) * 100;
  if (!link_->Execute(command, timeout_ms))
    throw platform::SetupError(platform::kErrorInternal,
                               "The DDE server did not carry out '" + command + "' (DDE error " +
                                   std::to_string(link_->last_error()) + ").");
}

}  // namespace forms
