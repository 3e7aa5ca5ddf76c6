// The dialogs' own rules: validation, limits, Clear, and the message dialog's buttons.
#include "dialogs/analysis_dlg.h"
#include "dialogs/gamma_dlg.h"
#include "dialogs/message_dlg.h"
#include "dialogs/passwords_dlg.h"
#include "dialogs/secret_message_dlg.h"
#include "dialogs/threshold_dlg.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cmath>

namespace veilmark {
namespace {

// Sends a button event for `id` straight to the dialog's handlers, with the child that has that id
// as its source, so a test can press a button without showing the dialog or moving the mouse.
void Click(wxDialog& dialog, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(dialog.FindWindow(id));
  dialog.ProcessWindowEvent(event);
}

// Looks at direct children only, and at static texts only, comparing whole labels; a label inside
// a nested panel or in a text control is not found.
bool ShowsLabel(const wxWindow& parent, const wxString& label) {
  for (const wxWindow* child : parent.GetChildren())
    if (dynamic_cast<const wxStaticText*>(child) && child->GetLabel() == label) return true;
  return false;
}

// Each verdict is shown with the same figures, so only the verdict decides whether figures appear:
// the too-small verdict hides them, and the file name shows in every case.
TEST(AnalysisDialog, ShowsTheVerdictAndFiguresOnlyWhenThereAreAny) {
  // One row per verdict: the verdict to set, the label the verdict control must show, and whether
  // the rate figures must be listed.
  const struct {
    stego::Verdict verdict;
    const char* label;
    bool figures;
  } cases[] = {{stego::Verdict::kTooSmall, "Too small to analyse", false},
               {stego::Verdict::kLooksClean, "Looks clean", true},
               {stego::Verdict::kLikelyCarriesData, "Likely carries hidden data", true}};
  for (const auto& c : cases) {
    stego::ImageAnalysis analysis;
    analysis.verdict = c.verdict;
    // Only channel 1's RS rate and channel 2's SPA rate are filled in; 0.123 must appear as "12.3
    // %", that is, times 100 with one decimal.
    analysis.channels[1].rsRate = 0.123;
    analysis.channels[2].spaRate = 0.456;
    // The chi-square curve gets its full length of kChiSquarePoints values, all 0.9, so the dialog
    // has a complete curve to show.
    analysis.channels[0].chiSquareCurve.assign(stego::kChiSquarePoints, 0.9);
    CAnalysisDlg dialog(nullptr, analysis, "pier.png");
    EXPECT_EQ(dialog.VerdictCtrl()->GetLabel(), c.label);
    EXPECT_TRUE(ShowsLabel(dialog, "pier.png"));
    // Streaming the label into the failure message names which verdict failed.
    EXPECT_EQ(ShowsLabel(dialog, "12.3 %"), c.figures) << c.label;
    EXPECT_EQ(ShowsLabel(dialog, "45.6 %"), c.figures) << c.label;
  }
  // Estimates stray a little past the bounds on some pictures; a rate is a share.
  EXPECT_EQ(RatePercent(-0.004), "0.0 %");
  // Rates are clamped to 0..1 before formatting: 1.02 gives "100.0 %", -0.004 gives "0.0 %" rather
  // than a negative zero, and a NaN estimate gives "-".
  EXPECT_EQ(RatePercent(1.02), "100.0 %");
  EXPECT_EQ(RatePercent(std::nan("")), "-");
}

TEST(PasswordsDialog, RefusesShortPasswordsAndReturnsTheValues) {
  PasswordsDialogData data;
  // Slot 0 starts filled and slot 2 is the selected one, so the test can check that both reach the
  // controls.
  data.passwords[0] = "quintus4072";
  data.selected = 2;
  data.save = false;
  CPasswordsDlg dialog(nullptr, data);
  dialog.Show();  // shown modeless, OK hides it
  EXPECT_TRUE(dialog.Radio(2)->GetValue());
  EXPECT_EQ(dialog.Edit(0)->GetValue(), "quintus4072");

  // Four characters are too few: OK must open a message box and leave the dialog up.
  dialog.Edit(3)->ChangeValue("abcd");
  // wxTEST_DIALOG runs the click, expects a modal wxMessageDialog during it and answers that box
  // with OK; the test fails if no such box comes up.
  wxTEST_DIALOG(Click(dialog, wxID_OK), wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_TRUE(dialog.IsShown()) << "the dialog stays open";

  // Five characters are accepted; slots 1, 2 and 4 stay empty, and empty slots do not block OK.
  dialog.Edit(3)->ChangeValue("abcde");
  // The selection moves to slot 4 even though that slot is empty, and Data() must report it.
  dialog.Radio(4)->SetValue(true);
  Click(dialog, wxID_OK);
  EXPECT_FALSE(dialog.IsShown());
  // Data() is read after OK hid the dialog, so it has to return what the controls held at that
  // moment.
  const PasswordsDialogData out = dialog.Data();
  EXPECT_EQ(out.passwords[0], "quintus4072");
  EXPECT_EQ(out.passwords[3], "abcde");
  EXPECT_EQ(out.passwords[1], "");
  EXPECT_EQ(out.selected, 4);
  EXPECT_FALSE(out.save);
}

// Masked on opening; "Show passwords" shows them in clear and back, keeping what was typed.
TEST(PasswordsDialog, PasswordsAreMaskedUnlessShown) {
  PasswordsDialogData data;
  data.passwords[1] = "linden-harbour-2291";
  CPasswordsDlg dialog(nullptr, data);
  dialog.Show();
  // ASSERT stops the test here, because every later step works through this check box.
  ASSERT_EQ(dialog.ShowBox()->GetLabel(), "Show passwords");
  EXPECT_FALSE(dialog.ShowBox()->GetValue());
  // Five slots, indices 0 to 4, each masked and visible when the dialog opens.
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_TRUE(dialog.Edit(slot)->HasFlag(wxTE_PASSWORD)) << slot;
    EXPECT_TRUE(dialog.Edit(slot)->IsShown()) << slot;
  }
  // Text typed into a masked slot before the toggle must still be there after it.
  dialog.Edit(2)->ChangeValue("typed-while-masked");

  // wxCheckBox::SetValue sends no event, so the lambda sets the state and then sends the checkbox
  // event itself, with the matching int, the way a click would.
  const auto toggle = [&](bool on) {
    dialog.ShowBox()->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, dialog.ShowBox()->GetId());
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(dialog.ShowBox());
    // The event is processed by the check box itself, so it travels up to the dialog's handler as
    // a real click's event does.
    dialog.ShowBox()->ProcessWindowEvent(event);
  };
  toggle(true);
  // Edit(1) is asked for again after the toggle rather than kept in a variable.
  EXPECT_FALSE(dialog.Edit(1)->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(dialog.Edit(1)->IsShown());
  EXPECT_EQ(dialog.Edit(1)->GetValue(), "linden-harbour-2291");
  EXPECT_EQ(dialog.Edit(2)->GetValue(), "typed-while-masked");
  dialog.Edit(3)->ChangeValue("typed-in-clear");

  toggle(false);
  EXPECT_TRUE(dialog.Edit(3)->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(dialog.Edit(3)->IsShown());
  // Data() must gather values typed in both modes: slot 2 while masked, slot 3 in clear.
  const PasswordsDialogData out = dialog.Data();
  EXPECT_EQ(out.passwords[1], "linden-harbour-2291");
  EXPECT_EQ(out.passwords[2], "typed-while-masked");
  EXPECT_EQ(out.passwords[3], "typed-in-clear");
}

TEST(PasswordsDialog, OutOfRangeSelectionShowsSlotOneAndAcceptsAtMost64Characters) {
  PasswordsDialogData data;
  // Selection 7 lies outside the five slots 0 to 4.
  data.selected = 7;
  CPasswordsDlg dialog(nullptr, data);
  // An out-of-range selection is reported as 0, the first slot.
  EXPECT_EQ(dialog.Data().selected, 0);
  // The field is filled with exactly 64 characters, then four more are written at the end the way
  // typing adds them; the value must stay at those 64.
  dialog.Edit(0)->SetValue(wxString('x', 64));
  dialog.Edit(0)->SetInsertionPointEnd();
  dialog.Edit(0)->WriteText("more");
  EXPECT_EQ(dialog.Edit(0)->GetValue(), wxString('x', 64));
}

TEST(SecretMessageDialog, ClearEmptiesTheTextAndResetsSaveToItsOpeningState) {
  // Opened with the text "hello" and Save ticked; that opening state is what Clear goes back to.
  CSecretMessageDlg dialog(nullptr, "hello", true);
  // Save is unticked first so the test can see Clear tick it again.
  dialog.SaveBox()->SetValue(false);
  Click(dialog, CSecretMessageDlg::ID_CLEAR);
  EXPECT_EQ(dialog.Message(), "");
  EXPECT_TRUE(dialog.Save());

  // Each line is 14 characters, so the loop stops after 1215 lines at 17010 characters, well past
  // the limit.
  wxString longText;
  while (longText.length() < 17000) longText += "a secret word\n";
  dialog.MessageEdit()->SetValue(longText);
  // Message() gives back at most 16384 characters of the longer text.
  EXPECT_EQ(dialog.Message().size(), 16384u);
}

// Stands in for the real actions: Encrypt, Decrypt and Copy write the text they see into `log`,
// and Encrypt puts "CIPHER" into the output, so the test can tell which text the dialog handed
// over and whether the result came back.
class FakeActions : public MessageDialogActions {
 public:
  std::string Input() const override { return input; }
  void SetInput(const std::string& text) override { input = text; }
  std::string Output() const override { return output; }
  void SetOutput(const std::string& text) override { output = text; }
  bool Save() const override { return save; }
  void SetSave(bool value) override { save = value; }
  // Logs `input` as it is at the moment of the call, which shows whether the dialog passed the
  // edited text to the actions before encrypting.
  void Encrypt() override {
    log += "E(" + input + ")";
    output = "CIPHER";
  }
  void Decrypt() override { log += "D(" + input + ")"; }
  void Clear() override { input = output = ""; }
  void Paste() override { input = "pasted"; }
  void Copy() override { log += "C(" + output + ")"; }

  // The opening values are not empty, so the test can see that the dialog loads them when it is
  // built.
  std::string input = "stored in", output = "stored out", log;
  bool save = true;
};

TEST(MessageDialog, ButtonsActOnTheShownTextsAndShowTheResult) {
  FakeActions actions;
  CEncryptDecryptMessageDlg dialog(nullptr, actions);
  EXPECT_EQ(dialog.InputEdit()->GetValue(), "stored in");
  EXPECT_EQ(dialog.OutputEdit()->GetValue(), "stored out");

  // ChangeValue sends no text event, so the "E(typed)" in the log proves the dialog reads the
  // control itself when Encrypt is pressed.
  dialog.InputEdit()->ChangeValue("typed");
  Click(dialog, CEncryptDecryptMessageDlg::ID_ENCRYPT);
  EXPECT_EQ(actions.log, "E(typed)");
  // The output edit shows what Encrypt left in the actions.
  EXPECT_EQ(dialog.OutputEdit()->GetValue(), "CIPHER");
  Click(dialog, CEncryptDecryptMessageDlg::ID_COPY);
  // Copy receives the text shown in the output edit.
  EXPECT_EQ(actions.log, "E(typed)C(CIPHER)");
  Click(dialog, CEncryptDecryptMessageDlg::ID_PASTE);
  // Paste sets the actions' input, and the dialog must show that value in its input edit.
  EXPECT_EQ(dialog.InputEdit()->GetValue(), "pasted");
  Click(dialog, CEncryptDecryptMessageDlg::ID_CLEAR);
  EXPECT_EQ(dialog.InputEdit()->GetValue(), "");
  EXPECT_EQ(dialog.OutputEdit()->GetValue(), "");
}

TEST(MessageDialog, CloseKeepsTheTextsEscapeDoesNot) {
  FakeActions actions;
  {
    CEncryptDecryptMessageDlg dialog(nullptr, actions);
    dialog.InputEdit()->ChangeValue("kept");
    dialog.SaveBox()->SetValue(false);
    // Pressing OK closes the dialog and writes the edited text and the unticked Save back into the
    // actions.
    Click(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(actions.input, "kept");
    EXPECT_FALSE(actions.save);
  }
  {
    CEncryptDecryptMessageDlg dialog(nullptr, actions);
    dialog.InputEdit()->ChangeValue("dropped");
    // Escape arrives as a char-hook event, the way wxDialog sees it before any control does.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    dialog.ProcessWindowEvent(escape);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    // The input is still "kept" from the first block, so cancelling wrote nothing back.
    EXPECT_EQ(actions.input, "kept");
  }
}

TEST(ValueDialogs, RefuseWhatIsNotAValue) {
  // Opened with 0.5, which must be shown as "0.5".
  CGammaDlg gamma(nullptr, 0.5f);
  gamma.Show();
  EXPECT_EQ(gamma.Edit()->GetValue(), "0.5");
  // A lone "." is not a number: OK must bring up a message box and keep the dialog open.
  gamma.Edit()->ChangeValue(".");
  wxTEST_DIALOG(Click(gamma, wxID_OK), wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_TRUE(gamma.IsShown());
  gamma.Edit()->ChangeValue("2");
  Click(gamma, wxID_OK);
  EXPECT_FALSE(gamma.IsShown());
  // The accepted text "2" must become exactly 2.0f.
  EXPECT_EQ(gamma.Value(), 2.0f);

  CThresholdDlg threshold(nullptr);
  threshold.Show();
  EXPECT_EQ(threshold.Edit()->GetValue(), "128") << "mid-grey, not a white picture";
  // 300 is refused in the same way as the non-number above.
  threshold.Edit()->ChangeValue("300");
  wxTEST_DIALOG(Click(threshold, wxID_OK), wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_TRUE(threshold.IsShown());
  threshold.Edit()->ChangeValue("128");
  Click(threshold, wxID_OK);
  EXPECT_FALSE(threshold.IsShown());
  // After the refusal, a valid 128 is accepted and returned as the integer 128.
  EXPECT_EQ(threshold.Value(), 128);
}

}  // namespace
}  // namespace veilmark
