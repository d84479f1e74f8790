/*
 * Lists intake cases from ksk::OpenIntakeCaseList for a patient number and a date range in dbgMei,
 * and opens the entry dialog to add or edit a case by its KNO. Set-up waits for the first show:
 * the end date becomes the server date, the grid columns are built from kCols plus a trailing 備考
 * column, and the first load runs. FOldField and FSortAsc track the sort the grid applies after
 * each title click; the first load defaults them to DTE descending. setWidths gives 備考 the space
 * left after the fixed columns on every resize. Deletion runs in one transaction, and the two
 * print buttons open their own modal dialogs.
 */
#include "FrmOpt3MainU.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "EvalFormKit.h"
#include "FrmInpKSKU.h"
#include "FrmMainMenuU.h"
#include "FrmOutOpt3U.h"
#include "FrmSrcKanjaU.h"
#include "IntakeStore.h"
#include "ListColumnsU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

RIV2_MAIN_MENU_SCREEN(bbtnOpt3, MainMenuModal<TFrmOpt3Main>());

namespace {

// Columns before 備考, with their widths; 備考 takes the rest.
struct TCol {
    const char *field;
    const char *title;
    int width;
    Qt::Alignment align;
};
const Qt::Alignment kL = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kR = Qt::AlignRight | Qt::AlignVCenter;
// The array order is the grid column order, and setWidths sums these widths to size 備考.
const TCol kCols[] = {
    {"KNO", "№", 50, kR},          {"ID", "患者ID", 80, kR},         {"NAME", "氏名", 130, kL},
    {"KANA", "かな", 80, kL},      {"SEXNM", "性別", 40, kL},        {"DTE", "実績日付", 130, kL},
    {"SKBNNM", "紹介区分", 60, kL}, {"B3NM", "③", 32, Qt::AlignCenter}, {"B4NM", "④", 32, Qt::AlignCenter},
    {"B5NM", "⑤", 32, Qt::AlignCenter}, {"B6NM", "⑥", 32, Qt::AlignCenter}, {"B7NM", "⑦", 32, Qt::AlignCenter},
    {"B8NM", "⑧", 32, Qt::AlignCenter}, {"JKBNNM", "摂食機能療法", 68, Qt::AlignCenter},
    {"KUMUNM", "経口摂取回復", 68, Qt::AlignCenter}, {"BYOMEI", "病名", 140, kL},
};
// This must stay the index of "DTE" in kCols (KNO 0 through SEXNM 4, then DTE 5), since the
// default sort uses it.
constexpr int kDteColumn = 5;

// The six texts are in the order of tabs ③ to ⑧; the constructor loop reads exactly six entries.
const QString kHelp[] = {
    QStringLiteral("　鼻腔栄養を導入した日又は胃瘻を増設した日から起算して１年以内に死亡した患者（栄養方法が経口摂取のみの状態に回復した患者を除く）"),
    QStringLiteral("　鼻腔栄養を導入した日又は胃瘻を増設した日から起算して1か月以内に栄養方法が経口摂取のみである状態へ回復した患者"),
    QStringLiteral("　①に該当する患者であって、当該保健医療機関に紹介された時点で、鼻腔栄養を導入した日又は胃瘻を増設した日から起算して１年以上が経過している患者"),
    QStringLiteral("　消化器疾患等の患者であって、減圧ドレナージ目的で胃瘻造設を行った患者"),
    QStringLiteral("　炎症性腸疾患の患者であって、成分栄養剤の経路として胃瘻造設が必要だった患者"),
    QStringLiteral("　食堂、胃噴門部の狭窄、食堂穿孔等の食堂や胃噴門部の疾患によって胃瘻増健が必要だった患者"),
};

}  // namespace

TFrmOpt3Main::TFrmOpt3Main(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmOpt3Main"));
    setWindowTitle(ksk::kCaption);
    setTitle(ksk::kCaption);

    auto *root = new QVBoxLayout(pnlClient);
    auto *head = new QGridLayout;
    root->addLayout(head);
    nedtID = new TNumberEdit(pnlClient);
    nedtID->setObjectName(QStringLiteral("nedtID"));
    nedtID->setRange(0, 999999999);
    nedtID->setMaxLength(9);
    sbSrc = new QToolButton(pnlClient);
    sbSrc->setObjectName(QStringLiteral("sbSrc"));
    sbSrc->setText(QStringLiteral("検索"));
    head->addWidget(new QLabel(QStringLiteral("患者番号"), pnlClient), 0, 0);
    head->addWidget(nedtID, 0, 1);
    head->addWidget(sbSrc, 0, 2);
    auto date = [this](const char *name, const QDate &d) {
        auto *e = new TplDateEdit(pnlClient);
        e->setObjectName(QString::fromLatin1(name));
        e->setAllowEmpty(false);
        e->setDate(d);
        return e;
    };
    // Both dates start at 2000-01-01; InitIntakeMain replaces only the end date with the server
    // date.
    dtpDteF = date("dtpDteF", QDate(2000, 1, 1));
    dtpDteT = date("dtpDteT", QDate(2000, 1, 1));
    head->addWidget(new QLabel(QStringLiteral("対象期間"), pnlClient), 1, 0);
    head->addWidget(dtpDteF, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("～"), pnlClient), 1, 2);
    head->addWidget(dtpDteT, 1, 3);
    bbtnRequery = new QPushButton(QStringLiteral("最新の情報に更新"), pnlClient);
    bbtnRequery->setObjectName(QStringLiteral("bbtnRequery"));
    bbtnRequery->setAutoDefault(false);
    head->addWidget(bbtnRequery, 1, 4);
    head->addWidget(new QLabel(QStringLiteral("表示件数"), pnlClient), 0, 5);
    lblKENSU = new QLabel(pnlClient);
    lblKENSU->setObjectName(QStringLiteral("lblKENSU"));
    lblKENSU->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(lblKENSU, 0, 6);
    head->setColumnStretch(7, 1);

    root->addWidget(new QLabel(QStringLiteral("※一覧内　③ ～ ⑧　項目説明"), pnlClient));
    pgcHelp = new QTabWidget(pnlClient);
    pgcHelp->setObjectName(QStringLiteral("pgcHelp"));
    static const char *const tabs[] = {"③", "④", "⑤", "⑥", "⑦", "⑧"};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(kHelp[i]);
        l->setWordWrap(true);
        pgcHelp->addTab(l, QString::fromUtf8(tabs[i]));
    }
    pgcHelp->setMaximumHeight(90);
    root->addWidget(pgcHelp);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::KeepDirection);
    root->addWidget(dbgMei, 1);

    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnAdd = obase::bottomButton(QStringLiteral(" 登　録"), "bbtnAdd", QString(), pnlBottom);
    bbtnDelete = obase::bottomButton(QStringLiteral(" 削　除"), "bbtnDelete", QString(), pnlBottom);
    bbtnPrnKR = obase::bottomButton(QStringLiteral("経口摂取回復率"), "bbtnPrnKR", QString(), pnlBottom);
    bbtnPrintSR = obase::bottomButton(QStringLiteral("　症例一覧"), "bbtnPrintSR", QString(), pnlBottom);
    // Each button is inserted at index 0, so doing it in reverse leaves 登録, 削除, 経口摂取回復率 and 症例一覧
    // in that order ahead of the base form's buttons.
    bl->insertWidget(0, bbtnPrintSR);
    bl->insertWidget(0, bbtnPrnKR);
    bl->insertWidget(0, bbtnDelete);
    bl->insertWidget(0, bbtnAdd);

    connect(bbtnRequery, &QPushButton::clicked, this, &TFrmOpt3Main::LoadIntakeCases);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmOpt3Main::sbSrcClick);
    connect(bbtnAdd, &QPushButton::clicked, this, &TFrmOpt3Main::bbtnAddClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmOpt3Main::bbtnDeleteClick);
    connect(bbtnPrnKR, &QPushButton::clicked, this, &TFrmOpt3Main::bbtnPrnKRClick);
    connect(bbtnPrintSR, &QPushButton::clicked, this, &TFrmOpt3Main::bbtnPrintSRClick);
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { dbgMeiDblClick(); });
    connect(dbgMei, &TDBGridEx::titleClicked, this, [this](int c, const QString &) { dbgMeiTitleClick(c); });
    resize(1180, 640);
}

void TFrmOpt3Main::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        InitIntakeMain();
    }
}

void TFrmOpt3Main::resizeEvent(QResizeEvent *e)
{
    TFrmOBase::resizeEvent(e);
    // 備考 is resized after every resize of the form, and again after the first load.
    setWidths();
}

void TFrmOpt3Main::InitIntakeMain()
{
    // The message reports the last step reached: 3 while reading the server date, 4 while building
    // columns, and 5 while loading or sizing.
    int step = 3;
    try {
        dtpDteT->setDate(GetServerNow().date());
        step = 4;
        QList<TGridColumn> cols;
        for (const TCol &c : kCols) {
            TGridColumn g(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width, c.align);
            // The DTE column shows only the date part of its value.
            if (QLatin1String(c.field) == QLatin1String("DTE"))
                g.display = [](const QVariant &v) { return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd")); };
            cols << g;
        }
        // 備考 starts at 40 pixels; setWidths later widens it to fill the viewport.
        cols << TGridColumn(QStringLiteral("BIKO"), QStringLiteral("備考"), 40);
        dbgMei->setColumns(WithColumnForms(cols));
        step = 5;
        LoadIntakeCases();
        setWidths();
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("Step-%1 Error").arg(step), this);
    }
}

void TFrmOpt3Main::LoadIntakeCases()
{
    evalform::WaitCursor wait;
    // Both date edits commit their typed text before their dates are read for the query.
    dtpDteF->commitText();
    dtpDteT->commitText();
    db::Query q(dmMAIN->ADOCPOST);
    const db::Dataset &d = ksk::OpenIntakeCaseList(q, nedtID->value(), dtpDteF->date(), dtpDteT->date());
    // The grid sorts the new rows again by the column chosen last.
    dbgMei->setDataset(d);
    // Only the first load sets the default sort; later loads keep the user's last sort, which the
    // grid applies again to the new rows.
    if (FOldField.isEmpty()) {
        dbgMei->setSort(kDteColumn, false);
        FOldField = QStringLiteral("DTE");
        FSortAsc = false;
    }
    const int n = d.recordCount();
    // An empty result leaves the count blank, and the English locale groups digits, so 1234 shows
    // as 1,234.
    lblKENSU->setText(n == 0 ? QString() : QLocale(QLocale::English).toString(n));
}

void TFrmOpt3Main::setWidths()
{
    int fixed = 0;
    for (const TCol &c : kCols)
        fixed += c.width;
    // 備考 is at index 16, after the sixteen kCols entries, and is sized only once the model has all
    // seventeen columns.
    const int last = int(std::size(kCols));
    if (dbgMei->model() && dbgMei->model()->columnCount() == last + 1)
        dbgMei->setColumnWidth(last, qMax(40, dbgMei->viewport()->width() - 22 - fixed));
}

int TFrmOpt3Main::currentKNO() const
{
    const int r = dbgMei->currentRecNo();
    // Without a current record this returns 0, which every caller treats as no case chosen.
    return r < 0 ? 0 : dbgMei->dataset().value(r, QStringLiteral("KNO")).toInt();
}

void TFrmOpt3Main::dbgMeiTitleClick(int column)
{
    if (column < 0)
        return;
    // Called before the grid applies the click; the same rule.
    const int was = dbgMei->sortColumn();
    // Clicking the current sort column flips its direction; a different column sorts ascending
    // only when no column was sorted before. So with DTE descending, clicking DTE gives ascending,
    // while clicking 氏名 gives descending.
    FSortAsc = column == was ? !dbgMei->sortAscending() : was < 0;
    // value() gives a default column for an index out of range, which leaves FOldField empty.
    FOldField = dbgMei->gridModel()->columns().value(column).fieldName;
}

void TFrmOpt3Main::sbSrcClick()
{
    int id = 0;
    if (ChoosePatient(this, id))
        nedtID->setValue(id);
    // The list is reloaded even when the patient search is cancelled, using the number already in
    // nedtID.
    LoadIntakeCases();
}

void TFrmOpt3Main::openEntry(int KNO)
{
    // A KNO of 0 opens an empty entry, which is what bbtnAddClick passes.
    TFrmInpKSK f(this);
    f.FintKNO = KNO;
    if (Ui::execModal(&f) != QDialog::Accepted)
        return;
    // After an accepted dialog the list is reloaded and the row whose KNO matches the dialog's
    // FintKNO is made current; if none matches, the grid keeps its own current row.
    LoadIntakeCases();
    const db::Dataset &d = dbgMei->dataset();
    for (int i = 0; i < d.recordCount(); ++i)
        if (d.value(i, QStringLiteral("KNO")).toInt() == f.FintKNO) {
            dbgMei->setCurrentRecNo(i);
            break;
        }
}

void TFrmOpt3Main::bbtnAddClick() { openEntry(0); }

void TFrmOpt3Main::dbgMeiDblClick()
{
    if (const int no = currentKNO())
        openEntry(no);
}

void TFrmOpt3Main::bbtnDeleteClick()
{
    const int no = currentKNO();
    if (no == 0)
        return;
    if (!Ui::confirm(QStringLiteral("№ %1を削除します。よろしいですか？").arg(no), QStringLiteral("RIV2"), this))
        return;
    // The list is reloaded only after a delete that committed.
    if (DeleteIntakeCase(no))
        LoadIntakeCases();
}

bool TFrmOpt3Main::DeleteIntakeCase(int KNO)
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        db::Query q(conn);
        ksk::DeleteIntakeCase(q, KNO);
        tx.commit();
        return true;
    } catch (const db::DbError &e) {
        // A lock failure gets its own message; any other error gets the generic one, and the
        // method returns false without a reload.
        Ui::warn(e.isLockFailure() ? QStringLiteral("この情報は他で使用中のためロックされています。")
                                   : QStringLiteral("更新に失敗しました。"),
                 QStringLiteral("RIV2"), this);
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("更新に失敗しました。"), QStringLiteral("RIV2"), this);
    }
    return false;
}

void TFrmOpt3Main::bbtnPrintSRClick()
{
    // The print dialogs run modally and the list is not reloaded after them.
    TFrmOutOpt3SR f(this);
    Ui::execModal(&f);
}

void TFrmOpt3Main::bbtnPrnKRClick()
{
    TFrmOutOpt3KR f(this);
    Ui::execModal(&f);
}
