// The comment edit: commas become full-width, characters outside cp932 are refused.
#include "ui/comment_filter.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace pelkam {
namespace {

// Keys as an input method delivers them: a key event with only its text.
void TypeText(QLineEdit* pEdit, const QString& szText) {
    for (QChar c : szText)
        QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TEST(CommentFilter, TypedCommaBecomesFullWidthAndForeignCharacterIsRefused) {
    QLineEdit edit;
    InstallCommentFilter(&edit);
    TypeText(&edit, QStringLiteral("ab,cé"));
    EXPECT_EQ(edit.text().toStdString(), "ab，c");
    edit.setCursorPosition(1);
    TypeText(&edit, QStringLiteral("ü"));
    EXPECT_EQ(edit.cursorPosition(), 1);
}

TEST(CommentFilter, PasteKeepsEverythingCp932CanHold) {
    QLineEdit edit;
    InstallCommentFilter(&edit);
    edit.setText(QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral(",ニュース😀①,7"));
    edit.paste();
    EXPECT_EQ(edit.text().toStdString(), "ab，ニュース①，7");
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
}

TEST(CommentFilter, LengthStaysWithinWhatAListFileValueKeeps) {
    QLineEdit edit;
    InstallCommentFilter(&edit);
    edit.setText(QString(kMaxCommentChars + 10, QChar(u'全')));
    EXPECT_EQ(edit.text().size(), kMaxCommentChars);
}

}  // namespace
}  // namespace pelkam
