// The comment edit keeps only what a list-file value can hold.
#include "ui/widgets/comment_filter.h"

#include <QtWidgets/QLineEdit>
#include <algorithm>

#include "platform/cp932.h"
#include "timer/list_file.h"
#include "timer/list_model.h"

namespace pelkam {

namespace {

constexpr char16_t kFullWidthComma = u'\uFF0C';

// The commas of a row whose other cells are empty.
constexpr std::size_t kCommasOnly = kListColumns - 1;

bool FitsCp932(const QString& sz) { return Utf8ToCp932(sz.toStdString()).IsExact(); }

std::size_t Cp932Bytes(const QString& sz) { return Utf8ToCp932(sz.toStdString()).szBytes.size(); }

int CharLength(const QString& sz, int i) {
    return sz[i].isHighSurrogate() && i + 1 < sz.size() ? 2 : 1;
}

// Drops the characters that cp932 cannot hold, keeping the cursor in place.
void DropForeignChars(QString& szInput, int& nPos) {
    QString szKept;
    int nNewPos = nPos;
    for (int i = 0; i < szInput.size();) {
        const int nLen = CharLength(szInput, i);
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
}

// Characters that szOld and szNew share at their start and at their end; the end is looked for
// only after the cursor, where a change typed or pasted at the cursor leaves the text as it was.
struct SharedEnds {
    int nHead = 0, nTail = 0;
};

SharedEnds FindSharedEnds(const QString& szOld, const QString& szNew, int nPos) {
    SharedEnds ends;
    const int nTailMax = std::min<int>(szNew.size() - nPos, szOld.size());
    while (ends.nTail < nTailMax &&
           szOld[szOld.size() - 1 - ends.nTail] == szNew[szNew.size() - 1 - ends.nTail]) {
        ++ends.nTail;
    }
    const int nHeadMax = std::min<int>(szOld.size(), szNew.size()) - ends.nTail;
    while (ends.nHead < nHeadMax && szOld[ends.nHead] == szNew[ends.nHead]) ++ends.nHead;
    return ends;
}

// The rules for the characters of a comment, wherever it comes from.
void ApplyCharRules(QString& szInput, int& nPos) {
    szInput.replace(QLatin1Char(','), QChar(kFullWidthComma));
    if (!FitsCp932(szInput)) DropForeignChars(szInput, nPos);
}

}  // namespace

QString FilterCommentText(QString szText) {
    int nPos = 0;
    ApplyCharRules(szText, nPos);
    return szText;
}

CCommentValidator::CCommentValidator(QLineEdit* pEdit, std::function<std::size_t()> fnOtherBytes)
    : QValidator(pEdit), m_fnOtherBytes(std::move(fnOtherBytes)), m_szHeld(pEdit->text()) {
    connect(pEdit, &QLineEdit::textChanged, this, [this](const QString& sz) { m_szHeld = sz; });
}

std::size_t CCommentValidator::RoomForComment() const {
    const std::size_t nOther = m_fnOtherBytes ? m_fnOtherBytes() : kCommasOnly;
    return nOther < kListValueLimit ? kListValueLimit - nOther : 0;
}

QValidator::State CCommentValidator::validate(QString& szInput, int& nPos) const {
    ApplyCharRules(szInput, nPos);
    if (m_bTakeWhole) return Acceptable;
    const std::size_t nAllowed = std::max(RoomForComment(), Cp932Bytes(m_szHeld));
    if (Cp932Bytes(szInput) <= nAllowed) return Acceptable;

    // Too long: of what this change put in, only the start that fits stays. What is left of the
    // text held before fits, since it is no longer than that text.
    const SharedEnds ends = FindSharedEnds(m_szHeld, szInput, nPos);
    const QString szTail = szInput.right(ends.nTail);
    QString szKept = szInput.left(ends.nHead);
    std::size_t nBytes = Cp932Bytes(szKept) + Cp932Bytes(szTail);
    for (int i = ends.nHead; i < szInput.size() - ends.nTail;) {
        const int nLen = CharLength(szInput, i);
        const QString szChar = szInput.mid(i, nLen);
        const std::size_t nCharBytes = Cp932Bytes(szChar);
        if (nBytes + nCharBytes > nAllowed) break;
        szKept += szChar;
        nBytes += nCharBytes;
        i += nLen;
    }
    nPos = static_cast<int>(szKept.size());
    szInput = szKept + szTail;
    return Acceptable;
}

void CCommentValidator::SetTextWhole(QLineEdit* pEdit, const QString& szText) {
    m_bTakeWhole = true;
    pEdit->setText(szText);
    m_bTakeWhole = false;
}

void InstallCommentFilter(QLineEdit* pEdit, std::function<std::size_t()> fnOtherBytes) {
    pEdit->setValidator(new CCommentValidator(pEdit, std::move(fnOtherBytes)));
}

void SetCommentText(QLineEdit* pEdit, const QString& szText) {
    auto* pValidator = pEdit->findChild<CCommentValidator*>(QString(), Qt::FindDirectChildrenOnly);
    if (pValidator == nullptr) {
        pEdit->setText(szText);
        return;
    }
    pValidator->SetTextWhole(pEdit, szText);
}

}  // namespace pelkam
