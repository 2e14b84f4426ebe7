// The controls as a screen reader uses them: a button's action is a click, text put in through
// the accessibility interface is typed text, a list item chosen there is the box's choice.
#pragma once

class QComboBox;
class QMessageBox;

namespace pelkam {

// Qt's own interfaces toggle a checkable button without the click that the windows listen for,
// and set an edit's text past its validator, its filter and its limit. From the first call on
// (once is enough; the dialog builder makes it), every push button, check box and radio button
// is read and acted on as its click does it, and every line edit takes what a screen reader puts
// in as if it were typed at that place. The accessibility interface of a control is made when it
// is first asked for, so the call comes before any window is shown.
void InstallAccessibleControls();

// An item of the box's list chosen through the accessibility interface (its "Toggle", the only
// way Qt offers there) becomes the box's current item, as a click on it in the list does; without
// this the list would show the choice and the box would keep the item it had.
void TakeAccessibleChoice(QComboBox* pCombo);

// The message box is read whole: its description holds the text and the informative text, so a
// screen reader that reads the alert's name and description has told all of it.
void ReadWhole(QMessageBox* pBox);

}  // namespace pelkam
