/*
 * Shows every stored version of the people in the spec's table. LoadVersions reads them all into
 * m_all, and ApplyCodeFilter puts the versions of the typed number, or all of them for 0, into the
 * grid. ADOQMeiAfterScroll fills the status box and detail labels from the grid's current row. The
 * number, reading and name columns take their field names from the table; the other columns have
 * fixed names. The subclass's FormShow runs once on first show, and "抽出" reads the table again and
 * refilters.
 */
#include "FrmRePeopleU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "PeopleKit.h"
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
// Null gives an empty text; otherwise year-month-day and 24-hour time to the second.
QString stamp(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
}  // namespace

TFrmRePeople::TFrmRePeople(const TPeopleHistorySpec &spec, QWidget *owner) : TFrmOBase(owner), m_table(*spec.table)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setTitle(spec.title);
    // The table gives its field names as Latin-1 C strings; these become the column keys for the
    // grid and details.
    const QString code = QString::fromLatin1(m_table.code), kana = QString::fromLatin1(m_table.kana),
                  name = QString::fromLatin1(m_table.name);
    auto *root = new QVBoxLayout(pnlClient);
    auto *top = new QHBoxLayout;
    codeEdit = new TNumberEdit(pnlClient);
    codeEdit->setObjectName(QString::fromLatin1(spec.codeName));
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
    // Hidden until a row is current; ADOQMeiAfterScroll shows it.
    shpSts->hide();
    lblSts->hide();
    top->addWidget(peoplekit::caption(pnlClient, spec.codeCaption));
    top->addWidget(codeEdit);
    top->addWidget(bbtnFilter);
    top->addStretch(1);
    top->addWidget(shpSts);
    root->addLayout(top);

    auto *mid = new QHBoxLayout;
    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setToolTip(QStringLiteral("履歴一覧です。"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Toggle);
    QList<TGridColumn> cols{TGridColumn(code, spec.codeHeader),
                            TGridColumn(QStringLiteral("RNO"), QStringLiteral("連番")),
                            TGridColumn(kana, QStringLiteral("カナ")),
                            TGridColumn(name, QStringLiteral("氏名")),
                            TGridColumn(QStringLiteral("DELNM"), QStringLiteral("削除"), 80, Qt::AlignCenter),
                            TGridColumn(QStringLiteral("INSDTM"), QStringLiteral("登録日時")),
                            TGridColumn(QStringLiteral("INSUSERID"), QStringLiteral("登録ﾕｰｻﾞｰID"))};
    // Index 5 is INSDTM, shown through stamp; moving the columns means moving this index.
    cols[5].display = stamp;
    dbgMei->setColumns(WithColumnForms(cols));
    mid->addWidget(dbgMei, 3);
    history::installVersionColours(dbgMei);
    // Seven shares, one per column in order, adding up to 1.0.
    peoplekit::installShareWidths(dbgMei, {0.15, 0.08, 0.12, 0.25, 0.07, 0.18, 0.15});

    auto *g = new QGridLayout;
    // keys and caps run in parallel: row i shows caps[i] beside the label stored in details under
    // keys[i]. The reading row has no caption.
    const QString keys[] = {code,
                            kana,
                            name,
                            QStringLiteral("BIRTH"),
                            QStringLiteral("SEX"),
                            QStringLiteral("POSTCD"),
                            QStringLiteral("ADR1"),
                            QStringLiteral("ADR2"),
                            QStringLiteral("TEL"),
                            QStringLiteral("KEITAI"),
                            QStringLiteral("FAX"),
                            QStringLiteral("MAIL"),
                            QStringLiteral("BIKO"),
                            QStringLiteral("INS"),
                            QStringLiteral("UPD")};
    const QString caps[] = {spec.codeCaption,
                            QString(),
                            QStringLiteral("氏　名"),
                            QStringLiteral("生年月日"),
                            QStringLiteral("性　別"),
                            QStringLiteral("郵便番号"),
                            QStringLiteral("住所１"),
                            QStringLiteral("住所２"),
                            QStringLiteral("TEL"),
                            QStringLiteral("携帯"),
                            QStringLiteral("FAX"),
                            QStringLiteral("Email"),
                            QStringLiteral("備　考"),
                            QStringLiteral("登　録"),
                            QStringLiteral("更　新")};
    // 15 is the length of both arrays.
    for (int i = 0; i < 15; ++i) {
        g->addWidget(peoplekit::caption(pnlClient, caps[i]), i, 0);
        auto *l = new QLabel(pnlClient);
        l->setObjectName(QStringLiteral("lbl") + keys[i]);
        details.insert(keys[i], l);
        g->addWidget(l, i, 1);
    }
    mid->addLayout(g, 2);
    root->addLayout(mid, 1);

    connect(bbtnFilter, &QPushButton::clicked, this, &TFrmRePeople::bbtnFilterClick);
    // Connected to the selection model, so the details follow the current row by keyboard or
    // mouse.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this]() { ADOQMeiAfterScroll(); });
    resize(1100, 600);
}

void TFrmRePeople::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The preset goes into codeEdit before the filter, because ApplyCodeFilter reads the number from
// there.
void TFrmRePeople::InitHistory(int preset)
{
    dbgMei->clearSort();
    codeEdit->setValue(preset);
    LoadVersions();
    ApplyCodeFilter();
    if (!list().isEmpty())
        dbgMei->titleClick(0);
    ADOQMeiAfterScroll();
}

void TFrmRePeople::LoadVersions()
{
    evalform::WaitCursor wait;
    // Replaces m_all; the grid keeps its old rows until ApplyCodeFilter runs.
    m_all = people::LoadHistory(dmMAIN->ADOCPOST, m_table);
}

void TFrmRePeople::ApplyCodeFilter()
{
    // 0 keeps every row. 12 keeps the rows whose number field is 12, that is, every version of
    // person 12.
    const int code = codeEdit->value();
    const QString field = QString::fromLatin1(m_table.code);
    db::Dataset d;
    d.fieldNames = m_all.fieldNames;
    for (int i = 0; i < m_all.recordCount(); ++i)
        if (code == 0 || m_all.value(i, field).toInt() == code)
            d.rows << m_all.rows[i];
    // m_all is left whole, so another number can be filtered from it.
    dbgMei->setDataset(d);
}

void TFrmRePeople::bbtnFilterClick()
{
    LoadVersions();
    ApplyCodeFilter();
    // The grid's rows changed, so the details are refreshed.
    ADOQMeiAfterScroll();
}

const db::Dataset &TFrmRePeople::list() const
{
    return dbgMei->gridModel()->dataset();
}

void TFrmRePeople::ADOQMeiAfterScroll()
{
    const int r = dbgMei->currentRecNo();
    // A negative record number means no row is current; the status and every detail label are then
    // cleared.
    if (list().isEmpty() || r < 0) {
        shpSts->hide();
        lblSts->hide();
        for (QLabel *l : details)
            l->clear();
        return;
    }
    // The state of version r in the shown list decides the status box.
    history::showStatus(shpSts, lblSts, history::VersionState(list(), r), true);
    const db::Dataset &d = list();
    auto v = [&](const QString &f) { return d.value(r, f); };
    // Plain fields are shown as stored; BIRTH, SEX and the two stamps are formatted below.
    for (const QString &f : {QString::fromLatin1(m_table.code), QString::fromLatin1(m_table.kana),
                             QString::fromLatin1(m_table.name), QStringLiteral("POSTCD"), QStringLiteral("ADR1"),
                             QStringLiteral("ADR2"), QStringLiteral("TEL"), QStringLiteral("KEITAI"),
                             QStringLiteral("FAX"), QStringLiteral("MAIL"), QStringLiteral("BIKO")})
        details[f]->setText(v(f).toString());
    const QVariant birth = v(QStringLiteral("BIRTH")), sex = v(QStringLiteral("SEX"));
    details[QStringLiteral("BIRTH")]->setText(birth.isNull() ? QString() : peoplekit::EraDate(birth.toDateTime().date()));
    // A null or 0 shows 男性; any other number shows 女性.
    details[QStringLiteral("SEX")]->setText(!sex.isNull() && sex.toInt() != 0 ? QStringLiteral("女性")
                                                                             : QStringLiteral("男性"));
    // The stamp, a space, then the user ID; a null time leaves just the space before the ID.
    details[QStringLiteral("INS")]->setText(stamp(v(QStringLiteral("INSDTM"))) + QLatin1Char(' ') +
                                            v(QStringLiteral("INSUSERID")).toString());
    details[QStringLiteral("UPD")]->setText(stamp(v(QStringLiteral("UPDDTM"))) + QLatin1Char(' ') +
                                            v(QStringLiteral("UPDUSERID")).toString());
}
