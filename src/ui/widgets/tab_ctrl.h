// CTabCtrl: a tab strip over a framed pane, as the dialog templates' tab control draws it, and
// the keys that switch its tabs from anywhere in its window.
#pragma once

#include <QtWidgets/QWidget>

class QTabBar;

namespace pelkam {

class CTabCtrl : public QWidget {
    Q_OBJECT
  public:
    explicit CTabCtrl(QWidget* pParent = nullptr);

    int InsertItem(int nIndex, const QString& szText);
    int GetCurSel() const;
    void SetCurSel(int nIndex);  // reports no selection change, as the platform's tab control
    int GetItemCount() const;
    QTabBar* GetTabBar() const { return m_pTabBar; }
    // Chooses the tab nBy places on, around the end, as the user does with Ctrl+Tab.
    void StepTab(int nBy);

  signals:
    // The user chose another tab.
    void SelChange(int nIndex);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    QTabBar* m_pTabBar;
    bool m_bSetting = false;
};

}  // namespace pelkam
