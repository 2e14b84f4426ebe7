// The comment edit keeps only what a list-file value can hold.
#pragma once

#include <QtCore/QString>
#include <QtGui/QValidator>
#include <cstddef>
#include <functional>

class QLineEdit;

namespace pelkam {

// The list file joins a row's cells with "," and stores cp932 bytes without quoting, so a comma
// would cut the comment at the next start and a character outside cp932 would come back as "?".
// A typed or pasted "," becomes the full-width "，"; characters that cp932 cannot hold are
// refused (left out of the text).
//
// A row's value keeps at most 1023 bytes, so the comment may take what the row's other cells
// leave. Typing or pasting past that keeps only what fits. A comment that is already longer
// (loaded whole from a row, or the other cells grew since) is kept: it cannot grow, and it can
// be shortened.
class CCommentValidator : public QValidator {
    Q_OBJECT

  public:
    // fnOtherBytes gives the cp932 bytes of the row's other cells with their six commas.
    CCommentValidator(QLineEdit* pEdit, std::function<std::size_t()> fnOtherBytes);
    State validate(QString& szInput, int& nPos) const override;

    // Sets the edit's text whole, however long it is.
    void SetTextWhole(QLineEdit* pEdit, const QString& szText);

  private:
    std::size_t RoomForComment() const;

    std::function<std::size_t()> m_fnOtherBytes;
    QString m_szHeld;  // the edit's text before the change being validated
    bool m_bTakeWhole = false;
};

// A comment from elsewhere (the clipboard) as the filter lets it into the edit: "," as "，",
// without the characters that cp932 cannot hold. The room left in a row is the caller's.
QString FilterCommentText(QString szText);

// Puts the validator on the comment edit; without fnOtherBytes the other cells are empty.
void InstallCommentFilter(QLineEdit* pEdit, std::function<std::size_t()> fnOtherBytes = {});

// Sets the comment that a row holds, never cut.
void SetCommentText(QLineEdit* pEdit, const QString& szText);

}  // namespace pelkam
