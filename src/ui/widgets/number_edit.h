// The number edits (times, channel): digits only, the full-width digits of an input method too.
#pragma once

#include <QtGui/QValidator>

class QLineEdit;

namespace pelkam {

// Takes ASCII digits and the full-width digits "０" to "９" (U+FF10 to U+FF19), which a Japanese
// input method gives while it is on; those become the ASCII digits they stand for, in the edit's
// text itself, so whatever reads the edit (the time-edit rule, the entry) sees only ASCII digits.
// Typed, committed by an input method or pasted alike; any other character is refused.
class CDigitsValidator : public QValidator {
    Q_OBJECT

  public:
    explicit CDigitsValidator(QObject* pParent = nullptr) : QValidator(pParent) {}
    State validate(QString& szInput, int& nPos) const override;
};

// The validator, and the input-method hints that ask for digits.
void MakeNumberEdit(QLineEdit* pEdit);

}  // namespace pelkam
