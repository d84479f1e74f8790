/*
 * Builds and runs the stay-history viewer: a panel of value labels and status badges above a grid
 * of history rows, with two check boxes that filter the query. On the first show the saved
 * settings set the boxes, the grid gets its columns and the query runs; clicking either box runs
 * it again with the boxes' current states. Each change of the grid's current row refills the panel
 * from StayDetail and repaints the grid, because the current row's text colour differs from the
 * rest. Row backgrounds come from StayHistoryRowColour through the grid model's rowStyle hook.
 * When the dialog ends, the boxes' states are written back once; OpenDispInfo runs the dialog
 * modally, and a static initializer registers it as the main-select link.
 */
#include "FrmDispInfoU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainSelectU.h"
#include "ListColumnsU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using evalform::valueLabel;

// Makes a centred label that fills its own background and starts hidden, so it shows only once
// paintBadge or setVisible turns it on.
QLabel *badgeLabel(QWidget *parent, const char *name, const QString &caption = QString())
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(60);
    l->setAutoFillBackground(true);
    l->setVisible(false);
    return l;
}

// A badge that is not visible is only hidden: its old text and palette stay until the next visible
// badge overwrites them. Text is white unless the caller passes another colour.
void paintBadge(QLabel *l, const TBadge &b, const QColor &textColour = Qt::white)
{
    l->setVisible(b.visible);
    if (!b.visible)
        return;
    l->setText(b.text);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, b.ground);
    p.setColor(QPalette::WindowText, textColour);
    l->setPalette(p);
}

// For badges whose text never changes: the colours are set once here, and afterwards only their
// visibility is switched.
void fixedBadge(QLabel *l, const QColor &ground)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
}

// Grid columns and their shares of the grid's width less 28 pixels.
struct ColumnDef {
    const char *title;
    const char *field;
    // Fraction of the grid's width less 28 pixels; the six shares add up to 1.0 (0.08 + 0.3 + 0.08
    // + 0.3 + 0.12 + 0.12).
    double share;
};
// The order here is both the grid's column order and the column index that pnlMainResize sizes.
const ColumnDef kColumns[] = {
    {"入", "NKNM", 0.08},   {"入室日時", "NYUDTM", 0.3}, {"退", "TKNM", 0.08},
    {"退室日時", "TAIDTM", 0.3}, {"病棟", "BYONM", 0.12},  {"病室", "ROOMNM", 0.12},
};

}  // namespace

TFrmDispInfo::TFrmDispInfo(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmDispInfo"));
    setWindowTitle(QStringLiteral("入院履歴情報"));
    setTitle(QStringLiteral("入院履歴情報"));
    setMinimumSize(760, 560);
    resize(820, 640);
    // The history query runs on dmMAIN->ADOCPOST; the form owns the query object.
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 4);
    client->setSpacing(4);

    // Detail panel.
    auto *detail = new QGridLayout;
    detail->setHorizontalSpacing(6);
    auto caption = [this](const QString &t) -> QWidget * { return new QLabel(t, pnlClient); };
    lblNTKNO = valueLabel(pnlClient, "lblNTKNO", 70);
    lblUpd = badgeLabel(pnlClient, "lblUpd");
    lblNSts = badgeLabel(pnlClient, "lblNSts");
    lblKaikbn = badgeLabel(pnlClient, "lblKaikbn");
    lblTSts = badgeLabel(pnlClient, "lblTSts");
    lblZaikbn = badgeLabel(pnlClient, "lblZaikbn");
    lblBKSYU = valueLabel(pnlClient, "lblBKSYU", 50);
    lblDkbn = badgeLabel(pnlClient, "lblDkbn", QStringLiteral("死亡"));
    fixedBadge(lblDkbn, dispinfo::kRed);
    lblJOGAI = badgeLabel(pnlClient, "lblJOGAI", QStringLiteral("評価集計除外"));
    lblJOGAI->setMinimumWidth(100);
    fixedBadge(lblJOGAI, dispinfo::kNavy);
    lblID = valueLabel(pnlClient, "lblID");
    lblSEX = valueLabel(pnlClient, "lblSEX", 50);
    lblBIRTH = valueLabel(pnlClient, "lblBIRTH", 130);
    lblAGE = valueLabel(pnlClient, "lblAGE", 40);
    lblANKNM = valueLabel(pnlClient, "lblANKNM", 200);
    lblKANNM = valueLabel(pnlClient, "lblKANNM", 200);
    lblKA = valueLabel(pnlClient, "lblKA", 120);
    lblNDTM = valueLabel(pnlClient, "lblNDTM", 130);
    lblTDTM = valueLabel(pnlClient, "lblTDTM", 130);
    lblBYO = valueLabel(pnlClient, "lblBYO", 120);
    lblROOM = valueLabel(pnlClient, "lblROOM", 120);
    lblBIKO = valueLabel(pnlClient, "lblBIKO", 300);
    lblINSUSERID = valueLabel(pnlClient, "lblINSUSERID");
    lblINSUSERNM = valueLabel(pnlClient, "lblINSUSERNM", 140);
    lblINSDTM = valueLabel(pnlClient, "lblINSDTM", 150);
    lblUPDUSERID = valueLabel(pnlClient, "lblUPDUSERID");
    lblUPDUSERNM = valueLabel(pnlClient, "lblUPDUSERNM", 140);
    lblUPDDTM = valueLabel(pnlClient, "lblUPDDTM", 150);

    // A line of widgets, left-aligned.
    auto line = [](std::initializer_list<QWidget *> widgets) {
        auto *l = new QHBoxLayout;
        for (QWidget *w : widgets)
            l->addWidget(w);
        l->addStretch(1);
        return l;
    };
    // Row 0 carries the row number and every badge on one left-aligned line across all six grid
    // columns; a hidden badge takes no room in the line.
    detail->addLayout(line({lblNTKNO, lblUpd, lblNSts, lblKaikbn, lblTSts, lblZaikbn, lblDkbn, lblJOGAI}), 0, 0, 1, 6);
    detail->addWidget(caption(QStringLiteral("患者番号")), 1, 0);
    detail->addWidget(lblID, 1, 1);
    detail->addWidget(caption(QStringLiteral("性別")), 1, 2);
    detail->addWidget(lblSEX, 1, 3);
    detail->addWidget(caption(QStringLiteral("生年月日")), 1, 4);
    detail->addLayout(line({lblBIRTH, lblAGE, caption(QStringLiteral("才"))}), 1, 5);
    detail->addWidget(caption(QStringLiteral("患者氏名")), 2, 0);
    auto *names = new QVBoxLayout;
    names->addWidget(lblANKNM);
    names->addWidget(lblKANNM);
    detail->addLayout(names, 2, 1, 1, 3);
    detail->addWidget(caption(QStringLiteral("診療科")), 2, 4);
    detail->addWidget(lblKA, 2, 5);
    detail->addWidget(caption(QStringLiteral("退室入室")), 3, 0);
    detail->addLayout(line({caption(QStringLiteral("病　棟")), lblBYO, caption(QStringLiteral("病　室")), lblROOM,
                            caption(QStringLiteral("入室日時")), lblNDTM, caption(QStringLiteral("～")), lblTDTM}),
                      3, 1, 1, 5);
    detail->addWidget(caption(QStringLiteral("評価")), 4, 0);
    detail->addWidget(lblBKSYU, 4, 1);
    detail->addWidget(caption(QStringLiteral("備　考")), 5, 0);
    detail->addWidget(lblBIKO, 5, 1, 1, 5);
    detail->addWidget(caption(QStringLiteral("登録情報")), 6, 0);
    detail->addLayout(line({lblINSUSERID, lblINSUSERNM, lblINSDTM}), 6, 1, 1, 5);
    detail->addWidget(caption(QStringLiteral("更新情報")), 7, 0);
    detail->addLayout(line({lblUPDUSERID, lblUPDUSERNM, lblUPDDTM}), 7, 1, 1, 5);
    // Only column 5 takes extra width, so the captions in columns 0, 2 and 4 keep their natural
    // size.
    detail->setColumnStretch(5, 1);
    client->addLayout(detail);

    auto *checks = new QHBoxLayout;
    cbRireki = new QCheckBox(QStringLiteral("変更履歴情報も表示する"), pnlClient);
    cbRireki->setObjectName(QStringLiteral("cbRireki"));
    cbNTOnly = new QCheckBox(QStringLiteral("入院・退院情報のみ表示する"), pnlClient);
    cbNTOnly->setObjectName(QStringLiteral("cbNTOnly"));
    checks->addWidget(cbRireki);
    checks->addWidget(cbNTOnly);
    checks->addStretch(1);
    client->addLayout(checks);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    // The grid model asks this hook for each row and role; see rowStyle.
    dbgMei->gridModel()->rowStyle = [this](int row, int role) { return rowStyle(row, role); };
    dbgMei->setPlainSelection(true);
    client->addWidget(dbgMei, 1);

    QHBoxLayout *bl = obase::buildBottomPanel(this, rootLayout, pnlBottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QStringLiteral("処理を終了します。"), pnlBottom);
    bl->addWidget(bbtnClose, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::close);
    // The viewport is repainted after the panel refill because the text colour depends on the
    // current row, so the old and the new current rows must both be redrawn.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowStayDetail();
        dbgMei->viewport()->update();
    });
}

TFrmDispInfo::~TFrmDispInfo() = default;

db::Dataset &TFrmDispInfo::list()
{
    return dbgMei->dataset();
}

void TFrmDispInfo::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // m_shown keeps a later show after a hide from reading the settings and running the query
    // again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmDispInfo::resizeEvent(QResizeEvent *e)
{
    TFrmOBaseDlg::resizeEvent(e);
    // Column widths follow the grid's width; pnlMainResize does nothing until the columns exist.
    pnlMainResize();
}

void TFrmDispInfo::FormShow()
{
    InitHistoryViewer();
}

void TFrmDispInfo::InitHistoryViewer()
{
    // The boxes are set before their handlers are attached, so no query runs.
    const TDispInfoSettings s = ReadDispInfoSettings();
    cbRireki->setChecked(s.rireki);
    cbNTOnly->setChecked(s.ntonly);
    // Qt::UniqueConnection stops a second call of this method from attaching the handler twice.
    // Both boxes share one handler.
    connect(cbRireki, &QCheckBox::clicked, this, &TFrmDispInfo::cbRirekiClick, Qt::UniqueConnection);
    connect(cbNTOnly, &QCheckBox::clicked, this, &TFrmDispInfo::cbRirekiClick, Qt::UniqueConnection);

    QList<TGridColumn> cols;
    for (const ColumnDef &c : kColumns) {
        cols << TGridColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
    }
    dbgMei->setColumns(WithColumnForms(cols));
    // Sized here because the earlier resize calls found no columns yet.
    pnlMainResize();
    QueryStayHistory();
}

void TFrmDispInfo::QueryStayHistory()
{
    // The filter comes from the boxes' states at this moment, not from the settings file.
    TDispInfoSettings s;
    s.rireki = cbRireki->isChecked();
    s.ntonly = cbNTOnly->isChecked();
    {
        // The wait cursor lasts only for the query and the grid load.
        evalform::WaitCursor wait;
        db::Dataset &d = OpenStayHistory(*ADOQMei, FintNNTKNO, FintID, s);
        dbgMei->setDataset(d);
        ADOQMei->close();
    }
    // On an empty result the detail panel keeps whatever it showed before.
    if (!list().isEmpty()) {
        dbgMei->setCurrentRecNo(0);
        // Called directly so the panel is filled even if selecting row 0 raises no row change.
        ShowStayDetail();
    }
}

void TFrmDispInfo::ShowStayDetail()
{
    const int row = dbgMei->currentRecNo();
    // row is negative when the grid has no current row.
    if (list().isEmpty() || row < 0)
        return;
    const TStayDetail d = StayDetail(list(), row);
    lblNTKNO->setText(d.NTKNO);
    // lblUpd is the only badge with blue text; the others use the white default.
    paintBadge(lblUpd, d.upd, dispinfo::kBlue);
    paintBadge(lblNSts, d.nsts);
    paintBadge(lblKaikbn, d.kaikbn);
    paintBadge(lblTSts, d.tsts);
    paintBadge(lblZaikbn, d.zaikbn);
    lblBKSYU->setText(d.BKSYU);
    // The death and exclusion badges have fixed text and colours, so only their visibility follows
    // the row.
    lblDkbn->setVisible(d.dkbn);
    lblJOGAI->setVisible(d.jogai);
    lblID->setText(d.ID);
    lblSEX->setText(d.SEX);
    lblBIRTH->setText(d.BIRTH);
    lblAGE->setText(d.AGE);
    lblANKNM->setText(d.ANKNM);
    lblKANNM->setText(d.KANNM);
    lblKA->setText(d.KA);
    lblNDTM->setText(d.NDTM);
    lblTDTM->setText(d.TDTM);
    lblBYO->setText(d.BYO);
    lblROOM->setText(d.ROOM);
    lblBIKO->setText(d.BIKO);
    lblINSUSERID->setText(d.INSUSERID);
    lblINSUSERNM->setText(d.INSUSERNM);
    lblINSDTM->setText(d.INSDTM);
    lblUPDUSERID->setText(d.UPDUSERID);
    lblUPDUSERNM->setText(d.UPDUSERNM);
    lblUPDDTM->setText(d.UPDDTM);
}

void TFrmDispInfo::cbRirekiClick()
{
    // A failing query is shown to the user instead of leaving the click handler as an exception.
    try {
        QueryStayHistory();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// Background comes from the store's colour rule; text is blue on the current row and black
// elsewhere; any other role returns an empty QVariant so the grid's default applies.
QVariant TFrmDispInfo::rowStyle(int row, int role) const
{
    if (role == Qt::BackgroundRole)
        return StayHistoryRowColour(dbgMei->gridModel()->dataset(), row);
    if (role == Qt::ForegroundRole)
        return QColor(dbgMei->currentRecNo() == row ? Qt::blue : Qt::black);
    return {};
}

void TFrmDispInfo::pnlMainResize()
{
    // Skips calls that come before InitHistoryViewer has set the columns, such as resizes while
    // the dialog is first laid out.
    if (dbgMei->gridModel()->columnCount() < int(std::size(kColumns)))
        return;
    // Example: a grid 1028 pixels wide gives W = 1000, so the two date-time columns get int(1000 ×
    // 0.3) = 300 each, the two mark columns 80, and ward and room 120. std::max keeps widths at 0
    // when the grid is narrower than 28 pixels.
    const int W = dbgMei->width() - 28;
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        dbgMei->setColumnWidth(i, std::max(0, int(W * kColumns[i].share)));
}

void TFrmDispInfo::FormClose()
{
    // m_closed makes the settings write happen once, however many times done is reached.
    if (m_closed)
        return;
    m_closed = true;
    TDispInfoSettings s;
    s.rireki = cbRireki->isChecked();
    s.ntonly = cbNTOnly->isChecked();
    // A failed write is reported but does not stop the dialog from ending.
    try {
        WriteDispInfoSettings(s);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmDispInfo::done(int r)
{
    // Settings are written before the base class ends the dialog.
    FormClose();
    TFrmOBaseDlg::done(r);
}

void OpenDispInfo(QWidget *owner, int FintNNTKNO, int FintID)
{
    // The inputs are set before the modal run, so the first showEvent queries with them.
    TFrmDispInfo f(owner);
    f.FintNNTKNO = FintNNTKNO;
    f.FintID = FintID;
    Ui::execModal(&f);
}

namespace {
// The daily and monthly screens' "入院情報".
const bool kDispInfoLinked = [] {
    // Runs during static initialisation. The link passes only a chain number, so FintID stays 0.
    MainSelectLinks().DispInfo = [](QWidget *owner, int FintNNTKNO) { OpenDispInfo(owner, FintNNTKNO); };
    return true;
}();
}  // namespace
