/*
 * Builds a dialog that edits five password slots, the slot chosen for encryption and the save
 * flag, and hands them back as PasswordsDialogData. Each slot row holds a masked edit and a plain
 * edit, and only one of each pair is visible at a time. The "Show passwords" box decides which
 * one, so Edit and Data read whichever edit is shown, and ShowPasswords copies the text across
 * before swapping. Pressing OK runs the shared validation on Data() and keeps the dialog open with
 * a message when it refuses.
 */
#include "dialogs/passwords_dlg.h"

#include "dialogs/dialog_util.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace veilmark {

CPasswordsDlg::CPasswordsDlg(wxWindow* parent, const PasswordsDialogData& data)
    : wxDialog(parent, wxID_ANY, "Encryption / Decryption passwords") {
  // Two columns (a slot's edits, then its radio button), with 6 pixels between rows and 12 between
  // columns; the first row holds the two headings.
  auto* grid = new wxFlexGridSizer(2, 6, 12);
  grid->Add(new wxStaticText(this, wxID_ANY, "Passwords"));
  grid->Add(new wxStaticText(this, wxID_ANY, "Encryption"), 0, wxALIGN_CENTER_HORIZONTAL);
  // Dialog units follow the dialog's font, so the edits keep a width sized for the text on any
  // display.
  const int editWidth = ConvertDialogToPixels(wxSize(91, 0)).x;
  for (int i = 0; i < 5; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    auto* edits = new wxBoxSizer(wxHORIZONTAL);
    // The masked edit is made first, then the plain one; both start with the slot's stored
    // password, so either can be shown without losing it.
    for (const long style : {long{wxTE_PASSWORD}, 0L}) {
      auto* edit = new wxTextCtrl(this, wxID_ANY, FromUtf8(data.passwords[i]), wxDefaultPosition,
                                  wxSize(editWidth, -1), style);
      // Both edits of a slot get the same limit, so the pair accepts the same input.
      LimitTextLength(edit, kMaxPasswordLength);
      (style != 0 ? masked_ : plain_)[slot] = edit;
      edits->Add(edit, 1, wxEXPAND);
    }
    auto* radio = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    i == 0 ? wxRB_GROUP : 0);
    radios_[slot] = radio;
    grid->Add(edits, 1, wxEXPAND);
    grid->Add(radio, 0, wxALIGN_CENTER);
  }
  // A radio group always has one button set here; an index outside 0..4 shows slot 1,
  // which is also what OK stores for it.
  const int selected = data.selected >= 0 && data.selected < 5 ? data.selected : 0;
  radios_[static_cast<std::size_t>(selected)]->SetValue(true);
  grid->AddGrowableCol(0);

  auto* note = new wxStaticText(this, wxID_ANY,
                                "The five passwords are used to try to decrypt content, but "
                                "only the selected password will be used to encrypt content.");
  note->Wrap(editWidth + ConvertDialogToPixels(wxSize(60, 0)).x);

  show_ = new wxCheckBox(this, wxID_ANY, "Show passwords");
  // The handler gets the box's new state, and ShowPasswords then swaps every pair.
  show_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { ShowPasswords(e.IsChecked()); });

  save_ = new wxCheckBox(this, wxID_ANY, "Save");
  save_->SetValue(data.save);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(save_, 0, wxALIGN_CENTER_VERTICAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 6);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->Add(ok);

  auto* root = new wxBoxSizer(wxVERTICAL);
  root->Add(grid, 0, wxEXPAND | wxALL, 10);
  root->Add(note, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  root->Add(show_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  root->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  // The plain edits are hidden before SetSizerAndFit, so the fitted size counts only the masked
  // edits; both edits of a pair share one width, so a later swap needs only Layout.
  for (wxTextCtrl* edit : plain_) edit->Hide();
  SetSizerAndFit(root);
  FitCaption(this);
  // Bound to the OK id alone, so Cancel closes without validation.
  Bind(wxEVT_BUTTON, &CPasswordsDlg::OnOK, this, wxID_OK);
}

wxTextCtrl* CPasswordsDlg::Edit(int slot) const {
  const auto i = static_cast<std::size_t>(slot);
  // The edit holding the current text depends on show_, which ShowPasswords keeps in step with the
  // visible pair; callers read through here rather than through masked_ or plain_.
  return show_->GetValue() ? plain_[i] : masked_[i];
}

void CPasswordsDlg::ShowPasswords(bool show) {
  // Setting the box here makes a call from code match the tick that Edit consults; when the call
  // comes from the checkbox event, the box is already set.
  show_->SetValue(show);
  for (std::size_t i = 0; i < masked_.size(); ++i) {
    wxTextCtrl* from = show ? masked_[i] : plain_[i];
    wxTextCtrl* to = show ? plain_[i] : masked_[i];
    // A pair already in the requested state is skipped, so calling twice cannot copy the hidden,
    // stale text over what was typed.
    if (to->IsShown()) continue;
    // ChangeValue sends no text event, so the copy is not taken for typing.
    to->ChangeValue(from->GetValue());
    // Focus is checked before Hide, because hiding the focused control moves focus elsewhere.
    const bool focused = FindFocus() == from;
    from->Hide();
    to->Show();
    if (focused) to->SetFocus();
  }
  // Items were shown and hidden, so the sizer must place them again.
  Layout();
}

PasswordsDialogData CPasswordsDlg::Data() const {
  PasswordsDialogData data;
  // If no radio button is set, slot 0 is reported.
  data.selected = 0;
  for (int i = 0; i < 5; ++i) {
    data.passwords[i] = ToUtf8(Edit(i)->GetValue());
    if (radios_[static_cast<std::size_t>(i)]->GetValue()) data.selected = i;
  }
  data.save = save_->GetValue();
  return data;
}

void CPasswordsDlg::OnOK(wxCommandEvent& event) {
  const std::string refusal = PasswordsValidationMessage(Data());
  if (!refusal.empty()) {
    AppMessage(this, FromUtf8(refusal));
    // Without Skip the default OK handling never runs, so the dialog stays open for the user to
    // correct the input.
    return;
  }
  event.Skip();  // the standard OK: validate, transfer, close
}

}  // namespace veilmark
