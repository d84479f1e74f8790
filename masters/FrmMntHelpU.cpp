/*
 * Lets the user edit the three help texts of M_HYONM items. A kind radio group and a period combo
 * choose which items are listed, the grid's current row fills the three memos, and 修正 writes the
 * memos back to that row. Nothing is queried until the first show, when InitHelpScreen creates the
 * two queries, fills the periods and loads the list; m_shown, m_periodHooked and m_scrollHooked
 * keep the signal handlers quiet until then. Line ends become LF in the editors and CR LF again on
 * save. A double-click on the title writes all help texts to a CP932 CSV file.
 */
#include "FrmMntHelpU.h"

#include "Codec.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "MntMasterKit.h"
#include "MntMenuLinks.h"
#include "MntScreenKit.h"
#include "TextFile.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Master-menu button "定義・判断基準・留意点メンテ".
RIV2_MNT_MENU_SCREEN(bbtn03, MntMenuModal<TFrmMntHelp>());

namespace {
const QString kCaption = QStringLiteral("定義・判断基準・留意点メンテナンス");

// Adds a caption, then an editor that takes the stretch of its column, so the three memos share
// the height.
QPlainTextEdit *memo(QVBoxLayout *into, QWidget *parent, const QString &label, const char *name)
{
    into->addWidget(new QLabel(label, parent));
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    into->addWidget(m, 1);
    return m;
}

// Memo text with CR LF line ends, as the other screens store it.
QString memoText(const QPlainTextEdit *m)
{
    QString s = m->toPlainText();
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}
// CR LF becomes LF for the editor; memoText turns each LF back into CR LF on save.
void setMemoText(QPlainTextEdit *m, QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m->setPlainText(s);
}
}  // namespace

TFrmMntHelp::TFrmMntHelp(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntHelp"));
    setWindowTitle(kCaption);
    setTitle(kCaption);

    auto *body = new QHBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);
    auto *left = new QVBoxLayout;
    // The left column takes two parts of the width and the memo column three.
    body->addLayout(left, 2);

    rdgBKSYUItems = new QButtonGroup(this);
    // chosenKind uses the checked radio id directly as BKSYU.
    rdgBKSYU = mntmaster::kindRadios(pnlClient, rdgBKSYUItems,
                                     {QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"),
                                      QStringLiteral("包括ケア"), QStringLiteral("回復")});
    left->addWidget(rdgBKSYU);

    auto *pr = new QHBoxLayout;
    pr->addWidget(new QLabel(QStringLiteral("有効期間"), pnlClient));
    cmbKikan = new QComboBox(pnlClient);
    cmbKikan->setObjectName(QStringLiteral("cmbKikan"));
    pr->addWidget(cmbKikan, 1);
    left->addLayout(pr);

    dbgMei = mntmaster::listPanel(pnlClient, pnlMain);
    dbgMei->setColumns(WithColumnForms({{QStringLiteral("ABNM"), QStringLiteral("AB項目"), 60, Qt::AlignCenter},
                        {QStringLiteral("HYNM"), QStringLiteral("項目名"), 240}}));
    left->addWidget(pnlMain, 1);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 3);
    memTeigi = memo(right, pnlClient, QStringLiteral("項目の定義"), "memTeigi");
    memKijun = memo(right, pnlClient, QStringLiteral("選択肢の判断基準"), "memKijun");
    memRyui = memo(right, pnlClient, QStringLiteral("判断に際しての留意点"), "memRyui");

    bbtnUpdate = obase::bottomButton(QStringLiteral("　修　正"), "bbtnUpdate", QString(), pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // Inserting at index 0 places 修正 before the buttons the base already put in the bottom bar.
    bl->insertWidget(0, bbtnUpdate, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmMntHelp::bbtnUpdateClick);
    // Selection changes reach ADOQMeiAfterScroll only after LoadHelpItems has set m_scrollHooked.
    mntmaster::followSelection(this, dbgMei, [this] {
        if (m_scrollHooked)
            ADOQMeiAfterScroll();
    });
    // m_periodHooked is set only after fillPeriods, so filling the combo does not trigger a load.
    connect(cmbKikan, &QComboBox::currentIndexChanged, this, [this] {
        if (m_periodHooked)
            LoadHelpItems();
    });
    // Radio clicks before the first show finishes are ignored; InitHelpScreen loads with whatever
    // kind is checked then.
    connect(rdgBKSYUItems, &QButtonGroup::idClicked, this, [this] {
        if (m_shown)
            LoadHelpItems();
    });
    pnlMain->installEventFilter(this);
    slblTitle->installEventFilter(this);
    resize(980, 640);
}

TFrmMntHelp::~TFrmMntHelp()
{
    // The grid's selection signals are cut first, so a selection change during teardown cannot
    // reach this form's handlers.
    disconnect(dbgMei->selectionModel(), nullptr, this, nullptr);
}

bool TFrmMntHelp::eventFilter(QObject *o, QEvent *e)
{
    if (o == pnlMain && e->type() == QEvent::Resize)
        pnlMainResize();
    // The title's double-click is consumed here and goes no further.
    if (o == slblTitle && e->type() == QEvent::MouseButtonDblClick) {
        slblTitleDblClick();
        return true;
    }
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntHelp::pnlMainResize()
{
    mntmaster::shareColumns(dbgMei, {0.2, 0.8});
}

void TFrmMntHelp::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Setup runs once. m_shown is set after the try block, so a failed setup is not retried on the
    // next show.
    if (m_shown)
        return;
    try {
        InitHelpScreen();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    m_shown = true;
}

// No checked radio (-1) counts as kind 0.
int TFrmMntHelp::chosenKind() const { return qMax(0, rdgBKSYUItems->checkedId()); }

void TFrmMntHelp::InitHelpScreen()
{
    // ADOQMei serves the item list; ADOQ serves the periods, the writes and the CSV export.
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    mntmaster::fillPeriods(cmbKikan, *ADOQ, FPeriods);
    m_periodHooked = true;
    LoadHelpItems();
    pnlMainResize();
    memTeigi->setFocus();
}

void TFrmMntHelp::LoadHelpItems()
{
    // Before InitHelpScreen there is no query, so nothing loads.
    if (!ADOQMei)
        return;
    const int p = cmbKikan->currentIndex();
    db::Dataset d;
    // With no valid period the grid gets an empty dataset, 修正 is disabled, and the memos keep
    // their text.
    if (p >= 0 && p < FPeriods.size()) {
        evalform::WaitCursor wait;
        ADOQMei->close();
        ADOQMei->clear();
        ADOQMei->clearParams();
        ADOQMei->add(QStringLiteral("SELECT \"BKSYU\", \"AB\", \"HYNO\", \"HYNM\", \"HYTEIGI\", \"HYKIJUN\", \"HYRYUI\","));
        ADOQMei->add(QStringLiteral(" CAST(CASE \"AB\" WHEN 0 THEN 'Ａ' WHEN 1 THEN 'Ｂ' ELSE 'Ｃ' END AS varchar(2)) AS \"ABNM\""));
        ADOQMei->add(QStringLiteral(" FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = :BKSYU AND \"DELKBN\" = 0"));
        // The period is matched by its start date as YYYY-MM-DD text, the form
        // FPeriods[p].startText() gives.
        ADOQMei->add(QStringLiteral("   AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR ORDER BY \"AB\", \"HYNO\""));
        ADOQMei->setInt(QStringLiteral("BKSYU"), chosenKind());
        ADOQMei->setStr(QStringLiteral("YDTESTR"), FPeriods[p].startText(), 10);
        d = ADOQMei->open();
    }
    // m_scrollHooked is set before setDataset, so selection changes while the grid is refilled are
    // followed.
    m_scrollHooked = true;
    dbgMei->setDataset(d);
    // ADOQMeiAfterScroll below sets the button again, this time also requiring a current row.
    bbtnUpdate->setEnabled(!d.isEmpty());
    ADOQMeiAfterScroll();
}

void TFrmMntHelp::ADOQMeiAfterScroll()
{
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    // Without a current row only the button changes, so the memos still show the last item's text.
    if (d.isEmpty() || r < 0) {
        bbtnUpdate->setEnabled(false);
        return;  // the memos keep their text
    }
    bbtnUpdate->setEnabled(true);
    setMemoText(memTeigi, d.value(r, QStringLiteral("HYTEIGI")).toString());
    setMemoText(memKijun, d.value(r, QStringLiteral("HYKIJUN")).toString());
    setMemoText(memRyui, d.value(r, QStringLiteral("HYRYUI")).toString());
}

bool TFrmMntHelp::ValidateHelpInput()
{
    if (mntmaster::IsBlankText(memTeigi->toPlainText())) {
        Ui::warn(QStringLiteral("項目の定義未入力です。"), kCaption, this);
        memTeigi->setFocus();
        return false;
    }
    if (mntmaster::IsBlankText(memKijun->toPlainText())) {
        Ui::warn(QStringLiteral("選択肢の判断基準未入力です。"), kCaption, this);
        memKijun->setFocus();
        return false;
    }
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kCaption, this);
}

void TFrmMntHelp::bbtnUpdateClick()
{
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    const int p = cmbKikan->currentIndex();
    // Nothing is written without the query, a current row and a valid period.
    if (!ADOQ || d.isEmpty() || r < 0 || p < 0 || p >= FPeriods.size())
        return;
    if (!ValidateHelpInput())
        return;
    // AB and HYNO are kept so the same item can be found again after the reload.
    const int ab = d.value(r, QStringLiteral("AB")).toInt();
    const int hyno = d.value(r, QStringLiteral("HYNO")).toInt();
    const auto write = [&](db::Query &q) {
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_HYONM\" SET \"HYTEIGI\" = :HYTEIGI, \"HYKIJUN\" = :HYKIJUN, \"HYRYUI\" = :HYRYUI"));
        q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU AND \"AB\" = :AB AND \"HYNO\" = :HYNO"));
        q.add(QStringLiteral("   AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR"));
        // Each memo is sent as long text with CR LF line ends, after CutTrailing.
        q.setParam(QStringLiteral("HYTEIGI"), db::ParamType::LongText, mntmaster::CutTrailing(memoText(memTeigi)));
        q.setParam(QStringLiteral("HYKIJUN"), db::ParamType::LongText, mntmaster::CutTrailing(memoText(memKijun)));
        q.setParam(QStringLiteral("HYRYUI"), db::ParamType::LongText, mntmaster::CutTrailing(memoText(memRyui)));
        // The kind comes from the radios at write time, not from the row.
        q.setInt(QStringLiteral("BKSYU"), chosenKind());
        q.setInt(QStringLiteral("AB"), ab);
        q.setInt(QStringLiteral("HYNO"), hyno);
        q.setStr(QStringLiteral("YDTESTR"), FPeriods[p].startText(), 10);
        q.execSql();
    };
    const auto reload = [this] {
        // m_scrollHooked is cleared before the reload; LoadHelpItems sets it again before the grid
        // is refilled.
        m_scrollHooked = false;
        LoadHelpItems();
    };
    // When writeAndReload reports failure, the handler stops before reselecting.
    if (!mntmaster::writeAndReload(this, kCaption, QStringLiteral("修正に失敗しました。"), *ADOQ, write, reload))
        return;
    // The edited item is found again by AB and HYNO, since the reload may leave a different row
    // current.
    mntmaster::selectRow(dbgMei, [ab, hyno](const db::Dataset &nd, int i) {
        return nd.value(i, QStringLiteral("AB")).toInt() == ab && nd.value(i, QStringLiteral("HYNO")).toInt() == hyno;
    });
    ADOQMeiAfterScroll();
    memRyui->setFocus();
}

void TFrmMntHelp::slblTitleDblClick()
{
    if (!ADOQ)
        return;
    const QString file = Ui::saveFileName(this, Ui::FileKind::Csv, QString(), QStringLiteral("M_HYONM.csv"), QStringLiteral("CSVファイル (*.csv)"));
    // Cancelling the save dialog writes nothing.
    if (file.isEmpty())
        return;
    codec::EncodeResult enc;
    try {
        // HelpExportLines reads through ADOQ. Any exception is shown and no file is written.
        enc = codec::linesToCp932(itemtext::HelpExportLines(*ADOQ));
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (!enc.ok) {
        // A text the file's code page cannot hold: no file rather than a wrong one.
        Ui::warn(QStringLiteral("CSVファイルに出力できない文字が含まれています：") + enc.badChars, kCaption, this);
        return;
    }
    // The file is written only after the whole text has been encoded.
    if (!textfile::writeWhole(file, enc.bytes)) {
        Ui::error(QStringLiteral("ファイルに書き込めません。\r\n") + file, QStringLiteral("RIV2"), this);
        return;
    }
    Ui::info(QStringLiteral("書き出し処理終了"), kCaption, this);
}
