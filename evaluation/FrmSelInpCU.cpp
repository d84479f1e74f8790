/*
 * Lists C-item events for one patient number, or for all patients, inside a date range, and edits
 * them. The opener sets FintID before showing. On first show, InitOperationList copies FintID into
 * the number edit, builds the columns and runs the first load. Every change goes through
 * LoadOperationList, which reopens the dataset from the edits and refreshes the count. Add and
 * correct open TFrmInpC modally, then reload and move back to the affected OCKNO. Delete runs in a
 * transaction and reloads only on success. Title clicks record the sort field and direction in
 * FOldField and FSortAsc.
 */
#include "FrmSelInpCU.h"

#include "CItemStore.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmInpCU.h"
#include "FrmMainMenuU.h"
#include "FrmMainSelectU.h"
#include "ListColumnsU.h"
#include "PatientNumberU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Registers this list as the main-menu entry named bbtn22.
RIV2_MAIN_MENU_SCREEN(bbtn22, MainMenuModal<TFrmSelInpC>());

namespace {

const QString kCaption = QStringLiteral("Ｃ項目該当日入力");

// The daily screen and the monthly grid open the list with their patient.
const bool kLinked = [] {
    // The patient number passed in becomes FintID and reaches the edit on first show. The dialog
    // lives only for the duration of execModal.
    MainSelectLinks().SelInpC = [](QWidget *owner, int FintID) {
        TFrmSelInpC f(owner);
        f.FintID = FintID;
        Ui::execModal(&f);
    };
    return true;
}();

}  // namespace

TFrmSelInpC::TFrmSelInpC(QWidget *owner) : TFrmOBase(owner)
{
    Q_UNUSED(kLinked);
    setObjectName(QStringLiteral("FrmSelInpC"));
    setWindowTitle(kCaption);
    setTitle(kCaption);

    auto *root = new QVBoxLayout(pnlClient);
    auto *head = new QGridLayout;
    root->addLayout(head);
    nedtID = PatientNumberEdit(pnlClient);
    sbSrc = PatientSearchButton(pnlClient, "sbSrc");
    head->addWidget(new QLabel(QStringLiteral("患者番号"), pnlClient), 0, 0);
    head->addWidget(nedtID, 0, 1);
    head->addWidget(sbSrc, 0, 2);

    // The helper builds one date edit with 前日, 本日 and 翌日 buttons. Each button moves the date and
    // reloads at once, so the grid always matches the shown range. 本日 uses the server's clock, not
    // the local one.
    auto dateRow = [this](const char *edit, const char *bef, const char *today, const char *aft, TplDateEdit *&e,
                          QPushButton *&b1, QPushButton *&b2, QPushButton *&b3) {
        auto *row = new QHBoxLayout;
        e = new TplDateEdit(pnlClient);
        e->setObjectName(QString::fromLatin1(edit));
        e->setAllowEmpty(false);
        e->setDisplayFormat(QStringLiteral("ggee年mm月dd日"));
        auto make = [this](const char *name, const QString &caption) {
            auto *b = new QPushButton(caption, pnlClient);
            b->setObjectName(QString::fromLatin1(name));
            b->setAutoDefault(false);
            return b;
        };
        b1 = make(bef, QStringLiteral("前日"));
        b2 = make(today, QStringLiteral("本日"));
        b3 = make(aft, QStringLiteral("翌日"));
        row->addWidget(e);
        row->addWidget(b1);
        row->addWidget(b2);
        row->addWidget(b3);
        TplDateEdit *edt = e;
        connect(b1, &QPushButton::clicked, this, [this, edt] { edt->setDate(edt->date().addDays(-1)); LoadOperationList(); });
        connect(b2, &QPushButton::clicked, this, [this, edt] { edt->setDate(GetServerNow().date()); LoadOperationList(); });
        connect(b3, &QPushButton::clicked, this, [this, edt] { edt->setDate(edt->date().addDays(1)); LoadOperationList(); });
        return row;
    };
    head->addWidget(new QLabel(QStringLiteral("表示期間"), pnlClient), 1, 0);
    head->addLayout(dateRow("dtpDteF", "btnFBef", "btnFToday", "btnFAft", dtpDteF, btnFBef, btnFToday, btnFAft), 1, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("～"), pnlClient), 1, 4);
    head->addLayout(dateRow("dtpDteT", "btnTBef", "btnTToday", "btnTAft", dtpDteT, btnTBef, btnTToday, btnTAft), 1, 5, 1, 3);
    // These wide defaults make the first load cover every event of the patient whatever its date.
    dtpDteF->setDate(QDate(2000, 1, 1));
    dtpDteT->setDate(QDate(2100, 12, 31));
    bbtnRequery = new QPushButton(QStringLiteral("最新の情報に更新"), pnlClient);
    bbtnRequery->setObjectName(QStringLiteral("bbtnRequery"));
    bbtnRequery->setAutoDefault(false);
    head->addWidget(bbtnRequery, 1, 8);
    head->addWidget(new QLabel(QStringLiteral("表示件数"), pnlClient), 0, 7);
    lblKENSU = new QLabel(pnlClient);
    lblKENSU->setObjectName(QStringLiteral("lblKENSU"));
    lblKENSU->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(lblKENSU, 0, 8);
    lblMsg = new QLabel(QStringLiteral("※現在は入力されたC項目該当日から評価時に自動入力する設定にはなっていません。"), pnlClient);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setStyleSheet(QStringLiteral("color: red; background: yellow;"));
    lblMsg->hide();
    root->addWidget(lblMsg);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    root->addWidget(dbgMei, 1);

    // This relies on the base class having given pnlBottom a QHBoxLayout. Inserting each button at
    // position 0 in reverse leaves the order 登録, 修正, 削除 ahead of the base class's own buttons.
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnAdd = obase::bottomButton(QStringLiteral("　登　録"), "bbtnAdd", QString(), pnlBottom);
    bbtnUpd = obase::bottomButton(QStringLiteral(" 修　正"), "bbtnUpd", QString(), pnlBottom);
    bbtnDel = obase::bottomButton(QStringLiteral(" 削　除"), "bbtnDel", QString(), pnlBottom);
    bl->insertWidget(0, bbtnDel);
    bl->insertWidget(0, bbtnUpd);
    bl->insertWidget(0, bbtnAdd);

    connect(bbtnRequery, &QPushButton::clicked, this, &TFrmSelInpC::LoadOperationList);
    connect(bbtnAdd, &QPushButton::clicked, this, &TFrmSelInpC::bbtnAddClick);
    connect(bbtnUpd, &QPushButton::clicked, this, &TFrmSelInpC::bbtnUpdClick);
    connect(bbtnDel, &QPushButton::clicked, this, &TFrmSelInpC::bbtnDelClick);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmSelInpC::sbSrcClick);
    // Activating a row acts like 修正.
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { bbtnUpdClick(); });
    connect(dbgMei, &TDBGridEx::titleClicked, this, [this](int c, const QString &) { dbgMeiTitleClick(c); });
    resize(1100, 640);
}

void TFrmSelInpC::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        InitOperationList();
    }
}

void TFrmSelInpC::resizeEvent(QResizeEvent *e)
{
    TFrmOBase::resizeEvent(e);
    setWidths();
}

void TFrmSelInpC::InitOperationList()
{
    // step records the stage reached, so the catch can report it; for example, a throw inside
    // setColumns shows "Step-4 Error". Only std::exception is caught.
    int step = 1;
    try {
        FOldField.clear();
        FSortAsc = true;
        nedtID->setValue(FintID);
        step = 2;
        // Processing events lets the window paint before the column setup and the first query run.
        QApplication::processEvents();
        step = 3;
        QList<TGridColumn> cols;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        const Qt::Alignment centre = Qt::AlignCenter;
        cols << TGridColumn(QStringLiteral("OCKNO"), QStringLiteral("№"), 54, right)
             << TGridColumn(QStringLiteral("ID"), QStringLiteral("患者ID"), 84, right)
             << TGridColumn(QStringLiteral("NAME"), QStringLiteral("氏名"), 120)
             << TGridColumn(QStringLiteral("KANA"), QStringLiteral("かな"), 80)
             << TGridColumn(QStringLiteral("SEXNM"), QStringLiteral("性別"), 38)
             << TGridColumn(QStringLiteral("KAGE"), QStringLiteral("年齢"), 36, right);
        TGridColumn dte(QStringLiteral("DTE"), QStringLiteral("日付"), 112);
        dte.display = [](const QVariant &v) { return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd")); };
        cols << dte;
        // This produces nine narrow centred columns C1N..C9N titled C1..C9, making 17 columns in
        // all together with the seven before and BIKO after. setWidths depends on that count.
        for (int j = 1; j <= 9; ++j)
            cols << TGridColumn(QStringLiteral("C%1N").arg(j), QStringLiteral("C%1").arg(j), 32, centre);
        cols << TGridColumn(QStringLiteral("BIKO"), QStringLiteral("備考"), 200);
        step = 4;
        dbgMei->setColumns(WithColumnForms(cols));
        step = 5;
        LoadOperationList();
        // The sort field is cleared again after the first load, so the list opens with no
        // remembered title click.
        FOldField.clear();
        setWidths();
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("Step-%1 Error").arg(step), this);
    }
}

void TFrmSelInpC::LoadOperationList()
{
    evalform::WaitCursor wait;
    // Both edits are committed before their dates are read, so the query uses the range they
    // display.
    dtpDteF->commitText();
    dtpDteT->commitText();
    db::Query q(dmMAIN->ADOCPOST);
    db::Dataset &d = OpenCItemEventList(q, nedtID->value(), dtpDteF->date(), dtpDteT->date());
    // The grid sorts the new rows again by its last title click.
    dbgMei->setDataset(d);
    // An empty result turns title sorting off, and a non-empty one turns it back on keeping the
    // last direction; dbgMeiTitleClick ignores clicks on an empty list to match.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::KeepDirection);
    showCount();
}

void TFrmSelInpC::showCount()
{
    const int n = dbgMei->dataset().recordCount();
    // An empty list shows nothing rather than 0. The English locale adds group separators, so 1234
    // shows as 1,234.
    lblKENSU->setText(n == 0 ? QString() : QLocale(QLocale::English).toString(n));
}

void TFrmSelInpC::setWidths()
{
    // fixed is the sum of the widths of the 16 columns before BIKO, which is 812.
    const int fixed = 54 + 84 + 120 + 80 + 38 + 36 + 112 + 9 * 32;
    // Only BIKO (index 16) stretches, and only while the model has exactly 17 columns. With a
    // 1000-pixel viewport it gets 1000 − 812 − 22 = 166. At 850 the result would be 16, so the
    // floor of 40 applies.
    if (dbgMei->model() && dbgMei->model()->columnCount() == 17)
        dbgMei->setColumnWidth(16, qMax(40, dbgMei->viewport()->width() - fixed - 22));
}

int TFrmSelInpC::currentOCKNO() const
{
    TDBGridEx *g = dbgMei;
    const int r = g->currentRecNo();
    // No current row returns 0, which every caller treats as "nothing to act on".
    if (r < 0)
        return 0;
    return g->dataset().value(r, QStringLiteral("OCKNO")).toInt();
}

// This is a linear search by OCKNO; when nothing matches, the current row is left where the reload
// put it.
void TFrmSelInpC::reselect(int OCKNO)
{
    const db::Dataset &d = dbgMei->dataset();
    for (int i = 0; i < d.recordCount(); ++i)
        if (d.value(i, QStringLiteral("OCKNO")).toInt() == OCKNO) {
            dbgMei->setCurrentRecNo(i);
            return;
        }
}

void TFrmSelInpC::bbtnAddClick()
{
    TFrmInpC f(this);
    f.FID = nedtID->value();
    // An FOCKNO of 0 asks TFrmInpC for a new event. After acceptance, the value the form leaves in
    // FOCKNO is used to find the new row.
    f.FOCKNO = 0;
    if (Ui::execModal(&f) != QDialog::Accepted)
        return;
    LoadOperationList();
    reselect(f.FOCKNO);
}

void TFrmSelInpC::bbtnUpdClick()
{
    const int no = currentOCKNO();
    if (no == 0)
        return;
    TFrmInpC f(this);
    // The patient comes from the row rather than from the number edit, because the list can hold
    // events of several patients.
    f.FID = dbgMei->dataset().value(dbgMei->currentRecNo(), QStringLiteral("ID")).toInt();
    f.FOCKNO = no;
    if (Ui::execModal(&f) != QDialog::Accepted)
        return;
    // The list is reloaded before reselect because the dataset object is replaced, so the row is
    // found again by OCKNO.
    LoadOperationList();
    reselect(no);
}

void TFrmSelInpC::bbtnDelClick()
{
    const int no = currentOCKNO();
    if (no == 0)
        return;
    if (!Ui::confirm(QStringLiteral("削除します。よろしいですか？"), kCaption, this))
        return;
    DeleteOperation(no);
    // DeleteOperation already reloads on success; on failure the count is simply refreshed from
    // the unchanged dataset.
    showCount();
}

bool TFrmSelInpC::DeleteOperation(int OCKNO)
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        // The guard's commit is reached only if DeleteCItemEvent returns normally. Any
        // std::exception leaves the transaction uncommitted, shows the warning and skips the
        // reload.
        db::TransactionGuard tx(conn);
        db::Query q(conn);
        // A correction open elsewhere holds the rows: refuse at once.
        DeleteCItemEvent(q, OCKNO, gstrUserID);
        tx.commit();
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("削除に失敗しました。"), kCaption, this);
        return false;
    }
    LoadOperationList();
    return true;
}

void TFrmSelInpC::sbSrcClick()
{
    const auto &search = MainSelectLinks().SrcKanja;
    int id = 0;
    // The SrcKanja hook may be unset. If it is unset or the search is cancelled, the number stays
    // as it was, but the list is reloaded either way.
    if (search && search(this, id))
        nedtID->setValue(id);
    LoadOperationList();
}

void TFrmSelInpC::dbgMeiTitleClick(int column)
{
    if (dbgMei->dataset().isEmpty() || column < 0)
        return;
    // Called before the grid applies the click; the same rule.
    const int was = dbgMei->sortColumn();
    // With no sort column yet (was < 0), the first click sorts ascending. Clicking the sorted
    // column again flips its direction. Clicking a different column while a sort exists sets
    // descending.
    FSortAsc = column == was ? !dbgMei->sortAscending() : was < 0;
    FOldField = dbgMei->gridModel()->columns().value(column).fieldName;
}
