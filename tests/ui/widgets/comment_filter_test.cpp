// The comment edit: commas become full-width, characters outside cp932 are refused, and the
// comment keeps within the bytes its row leaves of a list-file value.
#include "ui/widgets/comment_filter.h"

#include <gtest/gtest.h>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "platform/cp932.h"
#include "timer/list_file.h"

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

// An edit whose row's other cells take what m_nOtherBytes says.
class CommentRoom : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallCommentFilter(&m_edit, [this] { return m_nOtherBytes; });
    }
    std::size_t Bytes() const { return Utf8ToCp932(m_edit.text().toStdString()).szBytes.size(); }
    void Backspace(int n) {
        for (int i = 0; i < n; ++i) QTest::keyClick(&m_edit, Qt::Key_Backspace);
    }
    std::size_t m_nOtherBytes = 1000;  // 23 bytes left for the comment
    QLineEdit m_edit;
};

TEST_F(CommentRoom, TypingStopsAtTheBytesTheRowLeaves) {
    TypeText(&m_edit, QString(11, QChar(u'あ')) + QStringLiteral("a"));
    EXPECT_EQ(Bytes(), 23u);
    TypeText(&m_edit, QStringLiteral("bい"));
    EXPECT_EQ(m_edit.text(), QString(11, QChar(u'あ')) + QStringLiteral("a"));
    // Where the cursor stands does not matter: a character typed in the middle is refused too.
    m_edit.setCursorPosition(3);
    TypeText(&m_edit, QStringLiteral("c"));
    EXPECT_EQ(m_edit.text(), QString(11, QChar(u'あ')) + QStringLiteral("a"));
    EXPECT_EQ(m_edit.cursorPosition(), 3);
    // One byte freed makes room for one single-byte character, not for a double-byte one.
    m_edit.end(false);
    Backspace(1);
    TypeText(&m_edit, QStringLiteral("いd"));
    EXPECT_EQ(m_edit.text(), QString(11, QChar(u'あ')) + QStringLiteral("d"));
    EXPECT_EQ(Bytes(), 23u);
}

TEST_F(CommentRoom, PasteKeepsOnlyTheStartThatFits) {
    m_nOtherBytes = 1018;  // 5 bytes left
    m_edit.setText(QStringLiteral("z"));
    m_edit.setCursorPosition(0);
    QApplication::clipboard()->setText(QStringLiteral("ab,いう"));
    m_edit.paste();
    EXPECT_EQ(m_edit.text(), QStringLiteral("ab，z"));
    EXPECT_EQ(m_edit.cursorPosition(), 3);
}

TEST_F(CommentRoom, TextSetWholeIsKeptCanShrinkAndCannotGrow) {
    const QString szLong = QString(600, QChar(u'全'));  // 1200 bytes
    SetCommentText(&m_edit, szLong);
    EXPECT_EQ(m_edit.text().size(), 600);
    EXPECT_TRUE(m_edit.hasAcceptableInput());
    TypeText(&m_edit, QStringLiteral("x"));
    EXPECT_EQ(m_edit.text().size(), 600);
    // Shorter, but still longer than the room: it does not grow again.
    Backspace(2);
    EXPECT_EQ(m_edit.text().size(), 598);
    TypeText(&m_edit, QStringLiteral("x"));
    EXPECT_EQ(m_edit.text(), QString(598, QChar(u'全')));
    // A text set the usual way is held to the room the row leaves.
    m_edit.clear();
    m_edit.setText(szLong);
    EXPECT_EQ(m_edit.text(), QString(11, QChar(u'全')));
}

TEST(CommentFilter, WithoutOtherCellsTheCommentTakesTheValueLessSixCommas) {
    QLineEdit edit;
    InstallCommentFilter(&edit);
    edit.setText(QString(2000, QLatin1Char('a')));
    EXPECT_EQ(edit.text().size(), static_cast<int>(kListValueLimit) - 6);
}

}  // namespace
}  // namespace pelkam
