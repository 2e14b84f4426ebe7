// The folder of the window program's files, as its command line chooses it: the working
// directory, --dir, or --config-home (the desktop entry's) by the XDG rules.
#include "ui/app/choose_files_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMessageBox>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shown_window.h"
#include "ui/main_dlg.h"

namespace pelkam {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FilesPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        CMainFiles::SetMessageBox([this](QWidget*, const QString& szText, bool) {
            m_boxes.push_back(szText);
            return false;
        });
    }
    void TearDown() override { CMainFiles::SetMessageBox({}); }

    // ChooseFilesDir with standard error caught.
    std::optional<std::string> Choose(const std::optional<std::string>& szDir, bool bConfigHome) {
        ::testing::internal::CaptureStderr();
        std::optional<std::string> szChosen = ChooseFilesDir(szDir, bConfigHome);
        m_szErr = ::testing::internal::GetCapturedStderr();
        return szChosen;
    }

    QTemporaryDir m_tmp;
    const fs::path m_root = m_tmp.path().toStdString();
    std::vector<QString> m_boxes;
    std::string m_szErr;
};

struct PlaceCase {
    const char* szName;
    const char* szXdg;  // relative to the scratch folder when it starts without '/'; nullptr: unset
    bool bAbsoluteXdg;
    const char* szDirFlag;  // nullptr: no --dir
    bool bConfigHome;
    const char* szChosen;  // relative to the scratch folder, or "." for the working directory
};

class FilesPlaceCaseTest : public FilesPlaceTest,
                           public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(FilesPlaceCaseTest, ChoosesAndCreatesThePrivateFolder) {
    const PlaceCase c = GetParam();
    const std::string szXdg = c.szXdg == nullptr ? std::string()
                              : c.bAbsoluteXdg   ? (m_root / c.szXdg).string()
                                                 : std::string(c.szXdg);
    testing::CScopedEnv xdg("XDG_CONFIG_HOME", c.szXdg ? szXdg.c_str() : nullptr);
    testing::CScopedEnv home("HOME", (m_root / "home").c_str());
    std::optional<std::string> szDirFlag;
    if (c.szDirFlag) szDirFlag = (m_root / c.szDirFlag).string();

    const std::optional<std::string> szChosen = Choose(szDirFlag, c.bConfigHome);
    ASSERT_TRUE(szChosen) << m_szErr;
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_szErr, "");
    if (std::string(c.szChosen) == ".") {
        EXPECT_EQ(*szChosen, ".");
        EXPECT_FALSE(fs::exists(m_root / "home"));  // nothing made anywhere
        return;
    }
    const fs::path expected = m_root / c.szChosen;
    EXPECT_EQ(*szChosen, expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(ModeOf(expected), 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FilesPlaceCaseTest,
    ::testing::Values(
        // Started from a terminal without a flag: the working directory, as always.
        PlaceCase{"TerminalKeepsTheWorkingDirectory", "cfg", true, nullptr, false, "."},
        PlaceCase{"DesktopFlagTakesXdgConfigHome", "cfg", true, nullptr, true, "cfg/pelkam"},
        PlaceCase{"DesktopFlagWithoutXdgTakesDotConfig", nullptr, false, nullptr, true,
                  "home/.config/pelkam"},
        // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
        PlaceCase{"RelativeXdgConfigHomeIsIgnored", "cfg", false, nullptr, true,
                  "home/.config/pelkam"},
        PlaceCase{"DirFlagNamesTheFolder", "cfg", true, "mine/pelkam", false, "mine/pelkam"}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST_F(FilesPlaceTest, ExistingFolderKeepsItsModeAndFiles) {
    fs::create_directories(m_root / "cfg" / "pelkam");
    fs::permissions(m_root / "cfg" / "pelkam", fs::perms(0750));
    testing::CScopedEnv xdg("XDG_CONFIG_HOME", (m_root / "cfg").c_str());
    EXPECT_EQ(Choose(std::nullopt, true), (m_root / "cfg" / "pelkam").string());
    EXPECT_EQ(ModeOf(m_root / "cfg" / "pelkam"), 0750u);
}

// A file where the folder or one of its parents belongs: said on standard error and in a box
// that names the folder and the file, and no folder is chosen, so nothing is written elsewhere.
TEST_F(FilesPlaceTest, FileInTheWayIsToldAndNoFolderIsChosen) {
    const fs::path file = m_root / "plain";
    testing::WriteFileBytes(file, "x");
    testing::CScopedEnv xdg("XDG_CONFIG_HOME", file.c_str());
    struct Case {
        std::optional<std::string> szDir;
        bool bConfigHome;
        fs::path folder;
    };
    const Case cases[] = {
        {file.string(), false, file},
        {(file / "pelkam").string(), false, file / "pelkam"},
        {std::nullopt, true, file / "pelkam"},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        EXPECT_EQ(Choose(c.szDir, c.bConfigHome), std::nullopt) << c.folder;
        EXPECT_EQ(m_szErr, "pelkam: cannot keep the files in " + c.folder.string() + ": " +
                               file.string() + ": Not a directory\n");
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_boxes[0].startsWith(
            QStringLiteral("設定ファイルとタイマーリストを置くフォルダー %1 を使えません。\n%2: ")
                .arg(QString::fromStdString(c.folder.string()),
                     QString::fromStdString(file.string()))))
            << m_boxes[0].toStdString();
        EXPECT_TRUE(m_boxes[0].endsWith(QStringLiteral("ペルカムを終了します。")));
    }
    EXPECT_TRUE(fs::is_regular_file(file));
}

// The box as the user sees it, over no window yet.
TEST_F(FilesPlaceTest, FolderBoxIsShownOnItsOwn) {
    CMainFiles::SetMessageBox({});
    const fs::path file = m_root / "plain";
    testing::WriteFileBytes(file, "x");
    QString szText;
    const int nBoxes = testing::WhileShown<QMessageBox>(
        [&] { EXPECT_EQ(Choose((file / "pelkam").string(), false), std::nullopt); },
        [&](QMessageBox& box) {
            szText = box.text();
            testing::SaveShot(box, "files_folder_box.png");
        });
    EXPECT_EQ(nBoxes, 1);
    EXPECT_TRUE(szText.contains(QString::fromStdString(file.string()))) << szText.toStdString();
}

// A folder that a running window holds, by the same path or another: the second one is told
// which process holds it, on standard error and in a box, and may not use the folder.
TEST_F(FilesPlaceTest, FolderThatAnotherWindowHoldsIsRefused) {
    const fs::path dir = m_root / "files";
    fs::create_directory(dir);
    fs::create_directory_symlink(dir, m_root / "link");
    CFolderHold first;
    ASSERT_TRUE(HoldFilesDir(dir.string(), &first));
    const std::string szHolder = "process " + std::to_string(::getpid()) + " (";
    for (const fs::path& path : {dir, m_root / "link"}) {
        m_boxes.clear();
        CFolderHold second;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(HoldFilesDir(path.string(), &second)) << path;
        m_szErr = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(m_szErr.starts_with("pelkam: the files in " + path.string() +
                                        " are in use by " + szHolder))
            << m_szErr;
        EXPECT_TRUE(m_szErr.ends_with("); only one window may use a folder\n")) << m_szErr;
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_boxes[0].contains(QStringLiteral("(プロセス %1 ").arg(::getpid())))
            << m_boxes[0].toStdString();
        EXPECT_TRUE(m_boxes[0].contains(QString::fromStdString(path.string())));
        EXPECT_TRUE(m_boxes[0].endsWith(QStringLiteral("ペルカムを終了します。")));
    }
    CMainFiles::SetMessageBox({});
    CFolderHold third;
    const int nBoxes = testing::WhileShown<QMessageBox>(
        [&] { EXPECT_FALSE(HoldFilesDir(dir.string(), &third)); },
        [&](QMessageBox& box) { testing::SaveShot(box, "files_folder_in_use_box.png"); });
    EXPECT_EQ(nBoxes, 1);
}

TEST_F(FilesPlaceTest, NoHomeFolderIsTold) {
    testing::CScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    testing::CScopedEnv home("HOME", nullptr);
    EXPECT_EQ(Choose(std::nullopt, true), std::nullopt);
    EXPECT_EQ(m_szErr,
              "pelkam: no folder for the files: neither XDG_CONFIG_HOME nor HOME is an absolute "
              "path\n");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].contains(QStringLiteral("HOME")));
}

}  // namespace
}  // namespace pelkam
