// The comment edit keeps only what a list-file value can hold.
#pragma once

#include <QValidator>

class QLineEdit;

namespace pelkam {

// The list file joins a row's cells with "," and stores cp932 bytes without quoting, so a comma
// would cut the comment at the next start and a character outside cp932 would come back as "?".
// A typed or pasted "," becomes the full-width "，"; characters that cp932 cannot hold are
// refused (left out of the text).
class CCommentValidator : public QValidator {
    Q_OBJECT

  public:
    using QValidator::QValidator;
    State validate(QString& szInput, int& nPos) const override;
};

// Characters a comment may have: with the longest other cells of a row the value stays within
// the 1023 bytes that a list-file value keeps (a cp932 character takes at most two bytes).
inline constexpr int kMaxCommentChars = 480;

// Puts the validator and the length limit on the comment edit.
void InstallCommentFilter(QLineEdit* pEdit);

}  // namespace pelkam
