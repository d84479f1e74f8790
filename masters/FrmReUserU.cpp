/*
 * Shows every stored version of the user master, read only, with a status frame for the current
 * row. The constructor builds the ID filter row, the status frame and the grid. On first show,
 * InitUserHistory loads all versions into m_all, copies the matching rows into the grid, sorts on
 * the first column and shows the status. The filter button reloads from the database before
 * filtering again, and each change of current row refreshes the status through
 * history::showStatus.
 */
#include "FrmReUserU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "PeopleKit.h"
#include "UserStore.h"
#include "widgets/DBGridEx.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A null value gives an empty cell; any other value is read as a date-time and shown as yyyy/MM/dd
// hh:mm:ss. Used for the INSDTM and UPDDTM columns.
QString stamp(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}
}  // namespace

TFrmReUser::TFrmReUser(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmReUser"));
    setWindowTitle(QStringLiteral("ユーザーメンテナンス履歴"));
    setTitle(QStringLiteral("ユーザーメンテナンス履歴"));
    auto *root = new QVBoxLayout(pnlClient);
    auto *top = new QHBoxLayout;
    edtID = peoplekit::lineEdit(pnlClient, "edtID", 24);
    bbtnFilter = new QPushButton(QStringLiteral("抽出"), pnlClient);
    bbtnFilter->setObjectName(QStringLiteral("bbtnFilter"));
    bbtnFilter->setAutoDefault(false);
    shpSts = new QFrame(pnlClient);
    shpSts->setObjectName(QStringLiteral("shpSts"));
    shpSts->setFrameShape(QFrame::Box);
    auto *sl = new QHBoxLayout(shpSts);
    lblSts = new QLabel(shpSts);
    lblSts->setObjectName(QStringLiteral("lblSts"));
    sl->addWidget(lblSts);
    // Stays hidden until a current row exists; ADOQMeiAfterScroll shows or hides it on each row
    // change.
    lblSts->hide();
    top->addWidget(peoplekit::caption(pnlClient, QStringLiteral("ユーザーID")));
    top->addWidget(edtID);
    top->addWidget(bbtnFilter);
    top->addStretch(1);
    top->addWidget(shpSts);
    root->addLayout(top);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Toggle);
    const Qt::Alignment C = Qt::AlignCenter;
    // Column positions matter: the display overrides below use indices 2, 9 and 11, and the share
    // list passed to installShareWidths has one entry per column, in this order, so adding or
    // moving a column means updating both.
    QList<TGridColumn> cols{TGridColumn(QStringLiteral("USERID"), QStringLiteral("ID")),
                            TGridColumn(QStringLiteral("RNO"), QStringLiteral("連番")),
                            TGridColumn(QStringLiteral("PASSW"), QStringLiteral("パスワード")),
                            TGridColumn(QStringLiteral("USERKANA"), QStringLiteral("かな")),
                            TGridColumn(QStringLiteral("USERNM"), QStringLiteral("ユーザー名")),
                            TGridColumn(QStringLiteral("RANKNM"), QStringLiteral("権限"), 80, C),
                            TGridColumn(QStringLiteral("DELNM"), QStringLiteral("削除"), 80, C),
                            TGridColumn(QStringLiteral("SHOCD"), QStringLiteral("紐づけ職員番号")),
                            TGridColumn(QStringLiteral("SHONM"), QStringLiteral("紐づけ職員")),
                            TGridColumn(QStringLiteral("INSDTM"), QStringLiteral("登録日時")),
                            TGridColumn(QStringLiteral("INSUSERID"), QStringLiteral("登録ﾕｰｻﾞｰID")),
                            TGridColumn(QStringLiteral("UPDDTM"), QStringLiteral("更新日時")),
                            TGridColumn(QStringLiteral("UPDUSERID"), QStringLiteral("更新ﾕｰｻﾞｰID"))};
    // The history carries no password: the column stays empty.
    cols[2].display = [](const QVariant &) { return QString(); };
    cols[9].display = stamp;
    cols[11].display = stamp;
    dbgMei->setColumns(WithColumnForms(cols));
    root->addWidget(dbgMei, 1);
    history::installVersionColours(dbgMei);
    // Thirteen shares, one for each column in the order of cols.
    peoplekit::installShareWidths(dbgMei, {0.10, 0.05, 0.10, 0.10, 0.10, 0.05, 0.05, 0.05, 0.10, 0.10, 0.05, 0.10, 0.05});

    connect(bbtnFilter, &QPushButton::clicked, this, &TFrmReUser::bbtnFilterClick);
    // The status frame follows the current row, so moving through the grid recolours it.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this]() { ADOQMeiAfterScroll(); });
    resize(1100, 600);
}

void TFrmReUser::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // FormShow runs only on the first show, so later shows keep the filter text, rows and sort as
    // they were left.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmReUser::FormShow()
{
    InitUserHistory();
}

void TFrmReUser::InitUserHistory()
{
    // Clearing the sort first means the titleClick(0) below always starts from an unsorted grid.
    dbgMei->clearSort();
    // A caller sets FstrUserID before showing the screen to preset the filter; left empty, every
    // user's versions are shown.
    edtID->setText(FstrUserID);
    LoadUserHistory();
    ApplyUserFilter();
    // The sort click is skipped when no row matches.
    if (!list().isEmpty())
        dbgMei->titleClick(0);
    ADOQMeiAfterScroll();
}

void TFrmReUser::LoadUserHistory()
{
    evalform::WaitCursor wait;
    // Every version of every user is loaded; the ID filter is applied afterwards on the client, in
    // ApplyUserFilter.
    m_all = userstore::LoadUserHistory(dmMAIN->ADOCPOST);
}

void TFrmReUser::ApplyUserFilter()
{
    // The text is trimmed, so "u01 " matches USERID "u01"; an empty box keeps every row. Otherwise
    // the match is exact string equality.
    const QString id = edtID->text().trimmed();
    db::Dataset d;
    // The field names are copied even when no row matches, so the grid columns still find their
    // fields in an empty result.
    d.fieldNames = m_all.fieldNames;
    for (int i = 0; i < m_all.recordCount(); ++i)
        if (id.isEmpty() || m_all.value(i, QStringLiteral("USERID")).toString() == id)
            d.rows << m_all.rows[i];
    dbgMei->setDataset(d);
}

void TFrmReUser::bbtnFilterClick()
{
    // Reloads rather than only filtering, so versions written since the screen opened appear as
    // well.
    LoadUserHistory();
    ApplyUserFilter();
    ADOQMeiAfterScroll();
}

const db::Dataset &TFrmReUser::list() const
{
    return dbgMei->gridModel()->dataset();
}

void TFrmReUser::ADOQMeiAfterScroll()
{
    // r is negative when the grid has no current row; both that and an empty list hide the status.
    const int r = dbgMei->currentRecNo();
    if (list().isEmpty() || r < 0) {
        lblSts->hide();
        return;
    }
    history::showStatus(shpSts, lblSts, history::VersionState(list(), r), false);
}
