// The comment edit keeps only what a list-file value can hold.
#include "ui/comment_filter.h"

#include <QLineEdit>
#include <algorithm>

#include "platform/text.h"

namespace pelkam {

namespace {

constexpr char16_t kFullWidthComma = u'\uFF0C';

bool FitsCp932(const QString& sz) { return Utf8ToCp932(sz.toStdString()).IsExact(); }

}  // namespace

QValidator::State CCommentValidator::validate(QString& szInput, int& nPos) const {
    szInput.replace(QLatin1Char(','), QChar(kFullWidthComma));
    if (FitsCp932(szInput)) return Acceptable;
    // Some character has no cp932 form: drop those one by one, keeping the cursor in place.
    QString szKept;
    int nNewPos = nPos;
    for (int i = 0; i < szInput.size();) {
        const int nLen = szInput[i].isHighSurrogate() && i + 1 < szInput.size() ? 2 : 1;
        const QString szChar = szInput.mid(i, nLen);
        if (FitsCp932(szChar)) {
            szKept += szChar;
        } else if (i < nPos) {
            nNewPos -= std::min(nLen, nPos - i);
        }
        i += nLen;
    }
    szInput = szKept;
    nPos = nNewPos;
    return Acceptable;
}

void InstallCommentFilter(QLineEdit* pEdit) {
    pEdit->setMaxLength(kMaxCommentChars);
    pEdit->setValidator(new CCommentValidator(pEdit));
}

}  // namespace pelkam
