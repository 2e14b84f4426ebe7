// Qt's own texts in Japanese once the program has loaded Qt's translations: the stock buttons of
// the save question, the context menu of an edit and of the list's scroll bar. Pictures of the
// box and the menu go to the build folder's screenshots.
#include "ui/app/qt_translations.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <functional>
#include <memory>
#include <vector>

#include "res/resource.h"
#include "tests/support/scoped_locale.h"
#include "tests/ui/shown_window.h"
#include "tests/ui/ui_fixture.h"
#include "ui/main_dlg.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

// The texts of a menu's actions without their mnemonics' shortcut part ("コピー(&C)").
QStringList ActionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* pAction : menu.actions()) {
        if (!pAction->isSeparator()) texts << pAction->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

class QtTextsTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        m_pTranslator.reset(InstallJapaneseQtTexts(QtTranslationsDir()));
        ASSERT_NE(m_pTranslator, nullptr)
            << "no qtbase_ja.qm in " << QtTranslationsDir().toStdString()
            << " (Debian package qt6-translations-l10n)";
    }
    // Qt's texts are English again for the tests after these.
    void TearDown() override {
        m_pTranslator.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<QTranslator> m_pTranslator;
};

TEST_F(QtTextsTest, EditMenuIsJapanese) {
    QLineEdit edit(QStringLiteral("ニュース"));
    edit.selectAll();
    std::unique_ptr<QMenu> pMenu(edit.createStandardContextMenu());
    EXPECT_EQ(ActionTexts(*pMenu),
              (QStringList{QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
                           QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"),
                           QStringLiteral("貼り付け(&P)"), QStringLiteral("削除"),
                           QStringLiteral("すべてを選択")}));
    pMenu->adjustSize();
    testing::SaveShot(*pMenu, "edit_menu.png");
}

// A save into a folder that has gone: the real question, with Qt's buttons in Japanese and, for a
// user in Japan, the system's reason in Japanese too.
TEST_F(QtTextsTest, SaveQuestionIsJapaneseWithTheReasonInTheUsersLanguage) {
    testing::CScopedLocale japanese("ja_JP.UTF-8");
    ASSERT_TRUE(japanese.IsActive()) << "localedef could not build ja_JP.UTF-8 (package locales)";
    CMainFiles::SetMessageBox({});
    const std::string szDir = Dir() + "/gone";
    testing::CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{szDir});
    Start(dlg);
    testing::TimerList(dlg).InsertRow(0);
    testing::TimerList(dlg).SetCell(0, 0, "-");
    std::vector<QString> texts;
    const int nBoxes = testing::WhileShown<QMessageBox>(
        [&] { dlg.reject(); },
        [&](QMessageBox& box) {
            ASSERT_NE(box.button(QMessageBox::Retry), nullptr);
            ASSERT_NE(box.button(QMessageBox::Cancel), nullptr);
            EXPECT_EQ(box.button(QMessageBox::Retry)->text(), QStringLiteral("再試行"));
            EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
            if (texts.empty()) testing::SaveShot(box, "save_retry_box.png");
            texts.push_back(box.text());
        });
    EXPECT_FALSE(dlg.IsSaveOk());
    ASSERT_EQ(nBoxes, 2);  // the list, then the settings
    const struct {
        const char* szWhat;
        const char* szFile;
    } files[] = {{"タイマーリスト", "Pelkam.Dat"}, {"設定ファイル", "Pelkam.ini"}};
    for (int i = 0; i < 2; ++i) {
        const QString szExpected =
            QStringLiteral(
                "%1を保存できませんでした。\n%2/%3 を保存するための一時ファイルを作れ"
                "ませんでした: そのようなファイルやディレクトリはありません\n\n")
                .arg(QString::fromUtf8(files[i].szWhat), QString::fromStdString(szDir),
                     QString::fromUtf8(files[i].szFile));
        EXPECT_TRUE(texts[i].startsWith(szExpected)) << texts[i].toStdString();
    }
}

TEST_F(QtTextsTest, ListScrollBarMenuIsJapanese) {
    testing::CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    auto* pList = qobject_cast<CTimerListCtrl*>(dlg.GetDlgItem(IDC_TIMER_LIST));
    ASSERT_NE(pList, nullptr);
    testing::AddSampleRows(*pList, 60);
    QTest::qWait(20);  // the view lays out its scroll bars after the rows on a timer of its own
    QScrollBar* pBar = pList->verticalScrollBar();
    ASSERT_TRUE(pBar->isVisible());
    QStringList texts;
    const int nMenus = testing::WhileShown<QMenu>(
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, pBar->height() / 2),
                                    pBar->mapToGlobal(QPoint(2, pBar->height() / 2)));
            QApplication::sendEvent(pBar, &event);
        },
        [&](QMenu& menu) {
            texts = ActionTexts(menu);
            testing::SaveShot(menu, "list_scroll_menu.png");
        });
    EXPECT_EQ(nMenus, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("ここにスクロール")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("上端にスクロール")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("下端にスクロール")))
        << texts.join(u'|').toStdString();
    dlg.reject();
}

TEST(QtTextsMissingTest, FolderWithoutTranslationsInstallsNothing) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(InstallJapaneseQtTexts(empty.path()), nullptr);
    QLineEdit edit;
    std::unique_ptr<QMenu> pMenu(edit.createStandardContextMenu());
    EXPECT_EQ(ActionTexts(*pMenu).value(0), QStringLiteral("&Undo"));
}

}  // namespace
}  // namespace pelkam
