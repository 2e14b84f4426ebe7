// CPlanDlg: the recordings of the coming days as a timeline, and the tape they take.
#include "ui/dialogs/plan_dlg.h"

#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "res/dialog_templates.h"
#include "res/resource.h"
#include "timer/list_model.h"
#include "ui/dialogs/calendar_export.h"
#include "ui/dialogs/list_plan.h"
#include "ui/dialogs/plan_timeline.h"
#include "ui/dialogs/plan_wording.h"
#include "ui/widgets/dialog_builder.h"

namespace pelkam {

namespace {

// Clashes and rows named below the timeline; the rest are counted.
constexpr int kListedClashes = 3;
constexpr int kListedRows = 8;

// What a row's bars say after its name: the channel, as the list's "CH" column holds it.
QString ChannelLabel(const std::string& szCell) {
    if (szCell.empty()) return {};
    const QString sz = QString::fromStdString(szCell);
    return sz.startsWith(QLatin1String("BS")) ? sz : QStringLiteral("CH") + sz;
}

QString LeftOutReason(int nState, int nDays) {
    switch (nState) {
        case PlanRowState::kInvalid:
            return QStringLiteral("送れない行");
        case PlanRowState::kLater:
            return QStringLiteral("%1日より先").arg(nDays);
        default:
            return {};
    }
}

}  // namespace

CPlanDlg::CPlanDlg(CListPlan* pPlan, QWidget* pParent) : QDialog(pParent), m_pPlan(pPlan) {
    setWindowTitle(QStringLiteral("予約の予定"));
    setModal(false);
    setFont(DialogFont(*FindDialogTemplate(IDD_PELKAM_DIALOG)));

    m_pPeriod = new QLabel(this);
    m_pTimeline = new CPlanTimeline;
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidget(m_pTimeline);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setBackgroundRole(QPalette::Base);
    m_pTape = new QLabel(this);
    m_pClashes = new QLabel(this);
    QPalette pal = m_pClashes->palette();
    pal.setColor(QPalette::WindowText, QColor(kPlanClashRed));
    m_pClashes->setPalette(pal);
    m_pLeftOut = new QLabel(this);
    m_pLeftOut->setWordWrap(true);
    auto* pClose = new QPushButton(QStringLiteral("閉じる"), this);
    connect(pClose, &QPushButton::clicked, this, &QDialog::close);
    auto* pExport = new QPushButton(QStringLiteral("カレンダーに書き出す..."), this);
    pExport->setAutoDefault(false);
    connect(pExport, &QPushButton::clicked, this, &CPlanDlg::OnExportCalendar);
    // "閉じる" stays the first button the dialog makes; Tab still goes from left to right.
    setTabOrder(pExport, pClose);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pExport);
    pButtons->addStretch();
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pPeriod);
    pLayout->addWidget(m_pScroll, 1);
    pLayout->addWidget(m_pTape);
    pLayout->addWidget(m_pClashes);
    pLayout->addWidget(m_pLeftOut);
    pLayout->addLayout(pButtons);

    connect(m_pPlan, &CListPlan::PlanChanged, this, [this] {
        if (isVisible()) Refresh();
    });
    Refresh();
}

void CPlanDlg::Refresh() {
    std::shared_ptr<const RecordingPlan> pPlan = m_pPlan->GetPlan();
    const RecordingPlan& plan = *pPlan;
    const ListModel& list = m_pPlan->GetList();

    std::vector<QString> labels(plan.rows.size());
    QStringList leftOut;
    int nLeftOut = 0;
    for (int i = 0; i < static_cast<int>(plan.rows.size()); ++i) {
        const int nState = plan.rows[i].nState;
        if (nState == PlanRowState::kPlanned) {
            labels[i] = ChannelLabel(list.GetCell(i, kChannelColumn));
        } else if (nState != PlanRowState::kSeparator && ++nLeftOut <= kListedRows) {
            leftOut << QStringLiteral("%1 (%2)").arg(PlanRowName(i),
                                                     LeftOutReason(nState, plan.nDays));
        }
    }
    m_pTimeline->SetPlan(pPlan, std::move(labels));

    m_pPeriod->setText(QStringLiteral("%1 %2 から%3日間の録画")
                           .arg(FormatPlanDate(plan.dates.front()),
                                FormatPlanClock(plan.now.tm_hour * 60 + plan.now.tm_min))
                           .arg(plan.nDays));
    m_pTape->setText(QStringLiteral("合計: ") + PlanTapeText(plan.total));
    const QString szClashes = PlanClashCountText(plan);
    m_pClashes->setText(szClashes.isEmpty()
                            ? QString()
                            : szClashes + QStringLiteral(": ") +
                                  PlanClashLines(plan, kListedClashes)
                                      .replace(QLatin1Char('\n'), QStringLiteral("、")));
    m_pClashes->setVisible(!szClashes.isEmpty());
    if (nLeftOut > kListedRows) leftOut << QStringLiteral("ほか%1行").arg(nLeftOut - kListedRows);
    m_pLeftOut->setText(leftOut.isEmpty() ? QString()
                                          : QStringLiteral("予定に入らない行: ") +
                                                leftOut.join(QStringLiteral("、")));
    m_pLeftOut->setVisible(!leftOut.isEmpty());
}

void CPlanDlg::OnExportCalendar() {
    // The plan as of now, the one the timeline shows once the list's last change is drawn.
    ExportPlanCalendar(this, *m_pPlan->GetPlan(), m_pPlan->GetList(), &m_szCalendarPath);
}

QString CPlanDlg::GetPeriodText() const { return m_pPeriod->text(); }
QString CPlanDlg::GetTapeText() const { return m_pTape->text(); }
QString CPlanDlg::GetClashText() const { return m_pClashes->text(); }
QString CPlanDlg::GetLeftOutText() const { return m_pLeftOut->text(); }

void CPlanDlg::showEvent(QShowEvent* pEvent) {
    Refresh();
    if (!m_bSized) {
        m_bSized = true;
        FitToPlan();
    }
    QDialog::showEvent(pEvent);
}

void CPlanDlg::FitToPlan() {
    // The scroll area asks for a part of the timeline only; the dialog opens with room for all
    // of it and a whole day at the width the timeline asks for, as far as the screen allows.
    layout()->activate();
    const QSize sizeTimeline = m_pTimeline->sizeHint();
    const QSize sizeScroll = m_pScroll->sizeHint();
    const int nFrame = 2 * m_pScroll->frameWidth();
    const int nBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pScroll);
    QSize sizeWanted = sizeHint();
    sizeWanted.rwidth() += std::max(0, sizeTimeline.width() + nFrame + nBar - sizeScroll.width());
    sizeWanted.rheight() += std::max(
        0, std::max(sizeTimeline.height(), m_pTimeline->height()) + nFrame - sizeScroll.height());
    if (const QScreen* pScreen = screen()) {
        sizeWanted = sizeWanted.boundedTo(pScreen->availableGeometry().size() * 9 / 10);
    }
    resize(sizeWanted);
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_plan_dlg.cpp"
