/*
 * Patient search dialog. filter() collects the filter row, and SearchPatients hands it to
 * SearchPatientRows and shows the rows in the grid. After a search the last sort chosen by a title
 * click (FOldField, FSortAsc) is applied again; the first search sorts by ID. OK, Enter or a
 * double click stores the current row's ID in FintID and accepts. ChoosePatient runs the dialog
 * modally and returns FintID only on OK, and a static initializer registers it in MainSelectLinks.
 * The first four column widths follow the grid width on each resize.
 */
#include "FrmSrcKanjaU.h"

#include "FrmMainSelectU.h"
#include "FrmOBaseU.h"
#include "ListColumnsU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FillScreen.h"
#include "widgets/FitText.h"
#include "widgets/ShadowLabel.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// 0 is 男性 and 1 is 女性; null or any other value shows nothing.
QString sexText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const int s = v.toInt();
    return s == 0 ? QStringLiteral("男性") : s == 1 ? QStringLiteral("女性") : QString();
}

QString birthText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Converted to local time before the date is taken, so the day shown is the local one.
    const QDate d = v.toDateTime().toLocalTime().date();
    if (!d.isValid() || d.year() < 1900)  // the zero date-time shows nothing
        return QString();
    // Shown in Japanese era form through jpera::format.
    return jpera::format(d, QStringLiteral("gge年m月d日"));
}

// Restores the cursor when the scope ends, whether it ends normally or not.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TFrmSrcKanja::TFrmSrcKanja(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmSrcKanja"));
    setWindowTitle(QStringLiteral("RIV2"));
    setFont(obase::screenFont(15));
    setMinimumSize(780, 300);
    fit::keepWindowWhole(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(32);
    auto *tl = new QHBoxLayout(pnlTop);
    tl->setContentsMargins(0, 0, 0, 0);
    slblTitle = new TShadowLabel(QStringLiteral("患者検索"), pnlTop);
    slblTitle->setObjectName(QStringLiteral("slblTitle"));
    slblTitle->setFont(obase::screenFont(16));
    tl->addWidget(slblTitle);
    root->addWidget(pnlTop);

    auto *filters = new QWidget(this);
    auto *fl = new QHBoxLayout(filters);
    // Adds a caption and an edit to the filter row and stores the new edit through the pointer
    // reference.
    auto edit = [&](QLineEdit *&e, const char *name, const QString &label, const QString &hint) {
        fl->addWidget(new QLabel(label, filters));
        e = new QLineEdit(filters);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        fl->addWidget(e);
    };
    edit(edtName, "edtName", QStringLiteral("患者カナ"), QStringLiteral("検索したい患者カナ名を入力してください。"));
    edit(edtAdr, "edtAdr", QStringLiteral("住　　所"), QStringLiteral("検索したい患者住所を入力してください。"));
    edit(edtTel, "edtTel", QStringLiteral("電話番号"), QStringLiteral("検索したい電話番号を入力してください。"));
    // Input method off, so digits are typed directly.
    edtTel->setAttribute(Qt::WA_InputMethodEnabled, false);
    fl->addWidget(new QLabel(QStringLiteral("生年月日"), filters));
    cbBirth = new QCheckBox(QStringLiteral("生年月日を条件に使用する"), filters);
    cbBirth->setObjectName(QStringLiteral("cbBirth"));
    fl->addWidget(cbBirth);
    dtpBirth = new TplDateEdit(filters);
    dtpBirth->setObjectName(QStringLiteral("dtpBirth"));
    // Never empty, starting at today, and enabled only while cbBirth is checked (see
    // cbBirthClick).
    dtpBirth->setAllowEmpty(false);
    dtpBirth->setDate(QDate::currentDate());
    dtpBirth->setEnabled(false);
    fl->addWidget(dtpBirth);
    auto *grp = new QGroupBox(QStringLiteral("　性　別　"), filters);
    grp->setObjectName(QStringLiteral("rdgSex"));
    auto *gl = new QHBoxLayout(grp);
    const QStringList sexes = {QStringLiteral("全て"), QStringLiteral("男性"), QStringLiteral("女性")};
    // Button ids equal the rdgSex indexes, and filter() passes the checked index as the sex: 0 全て,
    // 1 男性, 2 女性.
    auto *bg = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        rdgSex[i] = new QRadioButton(sexes[i], grp);
        bg->addButton(rdgSex[i], i);
        gl->addWidget(rdgSex[i]);
    }
    rdgSex[0]->setChecked(true);
    fl->addWidget(grp);
    bbtnSrc = new QPushButton(QStringLiteral(" 絞込"), filters);
    bbtnSrc->setObjectName(QStringLiteral("bbtnSrc"));
    bbtnSrc->setToolTip(QStringLiteral("絞込みを行います。"));
    bbtnSrc->setAutoDefault(false);
    fl->addWidget(bbtnSrc);
    fl->addStretch(1);
    root->addWidget(filters);

    dbgMei = new TDBGridEx(this);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setProperty("handlesEnter", true);
    // The grid's own title sort is off; dbgMeiTitleClick sorts so the field and direction can be
    // remembered.
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    root->addWidget(dbgMei, 1);

    auto *bottom = new QWidget(this);
    auto *bl = new QHBoxLayout(bottom);
    bl->addStretch(1);
    bbtnOk = new QPushButton(QStringLiteral("OK"), bottom);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setToolTip(QStringLiteral("患者を選択します。"));
    bbtnOk->setAutoDefault(false);
    // Enabled only after a search returns rows.
    bbtnOk->setEnabled(false);
    bbtnCancel = new QPushButton(QStringLiteral("キャンセル"), bottom);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    bbtnCancel->setToolTip(QStringLiteral("キャンセルします。"));
    bbtnCancel->setAutoDefault(false);
    bl->addWidget(bbtnOk);
    bl->addWidget(bbtnCancel);
    root->addWidget(bottom);

    obase::installKeyRules(this);

    connect(bbtnSrc, &QPushButton::clicked, this, &TFrmSrcKanja::bbtnSrcClick);
    connect(bbtnOk, &QPushButton::clicked, this, &TFrmSrcKanja::bbtnOkClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbBirth, &QCheckBox::toggled, this, &TFrmSrcKanja::cbBirthClick);
    // Enter on a record and a double click both choose, like OK.
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { bbtnOkClick(); });
    connect(dbgMei, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { bbtnOkClick(); });
    connect(dbgMei, &TDBGridEx::titleClicked, this, [this](int c, const QString &) { dbgMeiTitleClick(c); });
    // Called here so the grid has its columns and no rows before the first search.
    InitSearchForm();
}

void TFrmSrcKanja::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        // Filled to the screen only on the first show; the widths are then set for the new size.
        widgets::fillScreen(this);
        pnlMainResize();
    }
}

void TFrmSrcKanja::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    pnlMainResize();
}

void TFrmSrcKanja::InitSearchForm()
{
    // Clears the remembered sort, so the next search sorts by ID again.
    FOldField.clear();
    FSortAsc = true;
    QList<TGridColumn> cols;
    cols << TGridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 80, Qt::AlignRight | Qt::AlignVCenter);
    cols << TGridColumn(QStringLiteral("NAME"), QStringLiteral("患者名"));
    cols << TGridColumn(QStringLiteral("KANA"), QStringLiteral("カナ"));
    TGridColumn sex(QStringLiteral("SEX"), QStringLiteral("性別"), 80, Qt::AlignCenter);
    sex.display = sexText;
    cols << sex;
    TGridColumn birth(QStringLiteral("BIRTH"), QStringLiteral("生年月日"));
    birth.display = birthText;
    cols << birth;
    cols << TGridColumn(QStringLiteral("POSTCD"), QStringLiteral("郵便番号"));
    cols << TGridColumn(QStringLiteral("ADR"), QStringLiteral("住所"));
    cols << TGridColumn(QStringLiteral("TEL"), QStringLiteral("電話番号"));
    cols << TGridColumn(QStringLiteral("KEITAI"), QStringLiteral("携帯番号"));
    dbgMei->setColumns(WithColumnForms(cols));
    dbgMei->setDataset(db::Dataset());
}

TPatientFilter TFrmSrcKanja::filter() const
{
    TPatientFilter f;
    f.kana = edtName->text();
    f.adr = edtAdr->text();
    f.tel = edtTel->text();
    f.useBirth = cbBirth->isChecked();
    f.birth = dtpBirth->date();
    // With the exclusive button group only one index is checked; that index becomes the sex.
    for (int i = 0; i < 3; ++i)
        if (rdgSex[i]->isChecked())
            f.sex = i;
    return f;
}

void TFrmSrcKanja::SearchPatients()
{
    db::Dataset rows;
    {
        WaitCursor wait;
        // Emptied before the query, so the old rows are gone while the search runs.
        dbgMei->setDataset(db::Dataset());
        rows = SearchPatientRows(filter());
    }
    dbgMei->setDataset(rows);
    bbtnOk->setEnabled(!rows.isEmpty());
    if (rows.isEmpty())
        return;
    // The first search goes through dbgMeiTitleClick(0), which remembers "ID" ascending. Later
    // searches apply the remembered field and direction without flipping them.
    if (FOldField.isEmpty()) {
        dbgMeiTitleClick(0);
    } else {
        const auto &cols = dbgMei->gridModel()->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].fieldName == FOldField)
                dbgMei->gridModel()->sortByColumn(i, FSortAsc);
    }
    // The first row is made current so OK or Enter picks it at once.
    dbgMei->setCurrentIndex(dbgMei->gridModel()->index(0, 0));
}

void TFrmSrcKanja::bbtnSrcClick()
{
    SearchPatients();
    dbgMei->setFocus();
}

void TFrmSrcKanja::bbtnOkClick()
{
    if (dbgMei->dataset().isEmpty())
        return;
    // With no current row, row 0 is chosen.
    const int row = dbgMei->currentRecNo() < 0 ? 0 : dbgMei->currentRecNo();
    FintID = dbgMei->dataset().value(row, QStringLiteral("ID")).toInt();
    accept();
}

// Clicking the same column again flips the direction. For example, ID gives ascending, ID again
// gives descending, then カナ gives ascending.
void TFrmSrcKanja::dbgMeiTitleClick(int column)
{
    const auto &cols = dbgMei->gridModel()->columns();
    if (column < 0 || column >= cols.size())
        return;
    const QString field = cols[column].fieldName;
    if (field == FOldField) {
        FSortAsc = !FSortAsc;
    } else {
        FOldField = field;
        FSortAsc = true;
    }
    dbgMei->gridModel()->sortByColumn(column, FSortAsc);
}

void TFrmSrcKanja::cbBirthClick()
{
    dtpBirth->setEnabled(cbBirth->isChecked());
}

void TFrmSrcKanja::pnlMainResize()
{
    // Only the first four columns are sized: ID 10%, name 14%, reading 11% and sex 5% of W. A grid
    // 1021 wide gives W = 1000 and widths 100, 140, 110 and 50.
    const int W = dbgMei->width() - 21;
    const double shares[4] = {0.10, 0.14, 0.11, 0.05};
    for (int i = 0; i < 4; ++i)
        dbgMei->setColumnWidth(i, int(W * shares[i]));
}

// On cancel false is returned and FintID is left unchanged.
bool ChoosePatient(QWidget *owner, int &FintID)
{
    TFrmSrcKanja f(owner);
    if (Ui::execModal(&f) != QDialog::Accepted)
        return false;
    FintID = f.FintID;
    return true;
}

namespace {
// The daily screen's patient search.
const bool kSrcKanjaLinked = [] {
    // Runs during static initialization, so the link is in place before any screen can call it.
    MainSelectLinks().SrcKanja = ChoosePatient;
    return true;
}();
}  // namespace
