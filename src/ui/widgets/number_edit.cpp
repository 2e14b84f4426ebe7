// The number edits: full-width digits taken as ASCII digits, everything else refused.
#include "ui/widgets/number_edit.h"

#include <QtWidgets/QLineEdit>

namespace pelkam {

QValidator::State CDigitsValidator::validate(QString& szInput, int& /*nPos*/) const {
    for (QChar& c : szInput) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９') {
            c = QChar(u'0' + (u - u'０'));
        } else if (u < u'0' || u > u'9') {
            return Invalid;
        }
    }
    return Acceptable;
}

void MakeNumberEdit(QLineEdit* pEdit) {
    pEdit->setValidator(new CDigitsValidator(pEdit));
    pEdit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhPreferNumbers);
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_number_edit.cpp"
