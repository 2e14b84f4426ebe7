// CUpDownCtrl: two small arrows that ask for a position change of -1 (up) or +1 (down).
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QWidget>

class QToolButton;

namespace pelkam {

// The range runs from 100 at the top to 0 at the bottom, so the up arrow counts down. Each arrow
// press first reports the change it asks for (DeltaPos); the change is applied to the position
// after every receiver has run, so a receiver that sets the position sets the base of it.
// Holding an arrow repeats it, with steps of 5 after two seconds and 20 after five.
class CUpDownCtrl : public QWidget {
    Q_OBJECT

  public:
    explicit CUpDownCtrl(QWidget* pParent = nullptr);

    int GetPos() const { return m_nPos; }
    void SetPos(int nPos);

    QToolButton* GetUpButton() const { return m_pUp; }
    QToolButton* GetDownButton() const { return m_pDown; }

    QSize sizeHint() const override;

  signals:
    // A change of the position is requested; nDelta is -1 for the up arrow, +1 for down (larger
    // while an arrow is held).
    void DeltaPos(int nDelta);

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

  private:
    void Step(int nDirection, bool bRepeat);

    QToolButton* m_pUp;
    QToolButton* m_pDown;
    QElapsedTimer m_held;
    int m_nPos = 0;
};

}  // namespace pelkam
