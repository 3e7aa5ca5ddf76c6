// Settings/Passwords: the five password slots and the slot used for encryption.
#pragma once

#include "core/document/dialog_logic.h"

#include <wx/dialog.h>

#include <array>
#include <string>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

namespace veilmark {

class CPasswordsDlg : public wxDialog {
 public:
  CPasswordsDlg(wxWindow* parent, const PasswordsDialogData& data);
  PasswordsDialogData Data() const;

  // The edit of `slot` that is shown: masked unless "Show passwords" is ticked.
  wxTextCtrl* Edit(int slot) const;
  wxRadioButton* Radio(int slot) const { return radios_[static_cast<std::size_t>(slot)]; }
  wxCheckBox* ShowBox() const { return show_; }
  // Shows the passwords in clear (true) or masked, keeping what was typed.
  void ShowPasswords(bool show);

 private:
  void OnOK(wxCommandEvent& event);

  // GTK cannot switch a text control's masking after creation: each slot has a masked and a
  // plain edit, and one of them is shown.
  std::array<wxTextCtrl*, 5> masked_{};
  std::array<wxTextCtrl*, 5> plain_{};
  std::array<wxRadioButton*, 5> radios_{};
  wxCheckBox* save_ = nullptr;
  wxCheckBox* show_ = nullptr;
};

}  // namespace veilmark
