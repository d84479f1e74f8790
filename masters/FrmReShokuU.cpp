#include "FrmReShokuU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmReUserU.h"
#include "PeopleKit.h"
#include "StaffStore.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString stamp(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
}  // namespace

TFrmReShoku::TFrmReShoku(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmReShoku"));
    setWindowTitle(QStringLiteral("職員メンテナンス履歴"));
    setTitle(QStringLiteral("職員メンテナンス履歴"));
    auto *root = new QVBoxLayout(pnlClient);
    auto *top = new QHBoxLayout;
    nedtCD = new TNumberEdit(pnlClient);
    nedtCD->setObjectName(QStringLiteral("nedtCD"));
    bbtnFilter = new QPushButton(QStringLiteral("抽出"), pnlClient);
    bbtnFilter->setObjectName(QStringLiteral("bbtnFilter"));
    shpSts = new QFrame(pnlClient);
    shpSts->setObjectName(QStringLiteral("shpSts"));
    shpSts->setFrameShape(QFrame::Box);
    auto *sl = new QHBoxLayout(shpSts);
    lblSts = new QLabel(shpSts);
    lblSts->setObjectName(QStringLiteral("lblSts"));
    sl->addWidget(lblSts);
    shpSts->hide();
    lblSts->hide();
    top->addWidget(peoplekit::caption(pnlClient, QStringLiteral("職員コード")));
    top->addWidget(nedtCD);
    top->addWidget(bbtnFilter);
    top->addStretch(1);
    top->addWidget(shpSts);
    root->addLayout(top);

    auto *mid = new QHBoxLayout;
    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Toggle);
    QList<TGridColumn> cols{TGridColumn(QStringLiteral("SHOCD"), QStringLiteral("職員CD")),
                            TGridColumn(QStringLiteral("RNO"), QStringLiteral("連番")),
                            TGridColumn(QStringLiteral("SHOKNM"), QStringLiteral("カナ")),
                            TGridColumn(QStringLiteral("SHONM"), QStringLiteral("氏名")),
                            TGridColumn(QStringLiteral("DELNM"), QStringLiteral("削除"), 80, Qt::AlignCenter),
                            TGridColumn(QStringLiteral("INSDTM"), QStringLiteral("登録日時")),
                            TGridColumn(QStringLiteral("INSUSERID"), QStringLiteral("登録ﾕｰｻﾞｰID"))};
    cols[5].display = stamp;
    dbgMei->setColumns(cols);
    mid->addWidget(dbgMei, 3);
    history::installVersionColours(dbgMei);
    peoplekit::installShareWidths(dbgMei, {0.15, 0.08, 0.12, 0.25, 0.07, 0.18, 0.15});

    auto *g = new QGridLayout;
    const char *const keys[] = {"SHOCD", "SHOKNM", "SHONM", "BIRTH", "SEX", "POSTCD", "ADR1", "ADR2",
                                "TEL",   "KEITAI", "FAX",   "MAIL",  "BIKO", "INS",  "UPD"};
    const char *const caps[] = {"職員コード", "", "氏　名", "生年月日", "性　別", "郵便番号", "住所１", "住所２",
                                "TEL", "携帯", "FAX", "Email", "備　考", "登　録", "更　新"};
    for (int i = 0; i < 15; ++i) {
        g->addWidget(peoplekit::caption(pnlClient, QString::fromUtf8(caps[i])), i, 0);
        auto *l = new QLabel(pnlClient);
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(keys[i]));
        details.insert(QString::fromLatin1(keys[i]), l);
        g->addWidget(l, i, 1);
    }
    mid->addLayout(g, 2);
    root->addLayout(mid, 1);

    connect(bbtnFilter, &QPushButton::clicked, this, &TFrmReShoku::bbtnFilterClick);
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this]() { ADOQMeiAfterScroll(); });
    resize(1100, 600);
}

void TFrmReShoku::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmReShoku::FormShow()
{
    InitStaffHistory();
}

void TFrmReShoku::InitStaffHistory()
{
    dbgMei->clearSort();
    nedtCD->setValue(FintCD);
    LoadStaffHistory();
    ApplyStaffFilter();
    if (!list().isEmpty())
        dbgMei->titleClick(0);
    ADOQMeiAfterScroll();
}

void TFrmReShoku::LoadStaffHistory()
{
    evalform::WaitCursor wait;
    m_all = staffstore::LoadStaffHistory(dmMAIN->ADOCPOST);
}

void TFrmReShoku::ApplyStaffFilter()
{
    const int code = nedtCD->value();
    db::Dataset d;
    d.fieldNames = m_all.fieldNames;
    for (int i = 0; i < m_all.recordCount(); ++i)
        if (code == 0 || m_all.value(i, QStringLiteral("SHOCD")).toInt() == code)
            d.rows << m_all.rows[i];
    dbgMei->setDataset(d);
}

void TFrmReShoku::bbtnFilterClick()
{
    LoadStaffHistory();
    ApplyStaffFilter();
    ADOQMeiAfterScroll();
}

const db::Dataset &TFrmReShoku::list() const
{
    return dbgMei->gridModel()->dataset();
}

void TFrmReShoku::ADOQMeiAfterScroll()
{
    const int r = dbgMei->currentRecNo();
    if (list().isEmpty() || r < 0) {
        shpSts->hide();
        lblSts->hide();
        for (QLabel *l : details)
            l->clear();
        return;
    }
    history::showStatus(shpSts, lblSts, history::VersionState(list(), r), true);
    const db::Dataset &d = list();
    auto v = [&](const char *f) { return d.value(r, QString::fromLatin1(f)); };
    for (const char *f : {"SHOCD", "SHOKNM", "SHONM", "POSTCD", "ADR1", "ADR2", "TEL", "KEITAI", "FAX", "MAIL", "BIKO"})
        details[QString::fromLatin1(f)]->setText(v(f).toString());
    details[QStringLiteral("BIRTH")]->setText(v("BIRTH").isNull() ? QString()
                                                                 : peoplekit::EraDate(v("BIRTH").toDateTime().date()));
    details[QStringLiteral("SEX")]->setText(!v("SEX").isNull() && v("SEX").toInt() != 0 ? QStringLiteral("女性")
                                                                                       : QStringLiteral("男性"));
    details[QStringLiteral("INS")]->setText(stamp(v("INSDTM")) + QLatin1Char(' ') + v("INSUSERID").toString());
    details[QStringLiteral("UPD")]->setText(stamp(v("UPDDTM")) + QLatin1Char(' ') + v("UPDUSERID").toString());
}
