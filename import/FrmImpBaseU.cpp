/*
 * Implements the shared CSV import dialog. The constructor lays out one caption, list and rule row
 * per spec item, plus optional check boxes. On the first show, InitImportForm restores the path,
 * the list choices and the boxes from the spec's settings section. Naming a file reads its first
 * line into every list behind a leading "対象項目無し" entry, so list index 0 means unmapped and index k
 * the k-th CSV field. ImportCsv rereads the file, hands each data line to the derived testLine,
 * then calls writeRecords inside one transaction; while it runs, m_running blocks closing, Esc and
 * a second start.
 */
#include "FrmImpBaseU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "FrmDspErrLogU.h"
#include "TextFile.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Entry 0 of every list; column() returning 0 is read as "item not mapped".
const QString kNoItem = QStringLiteral("対象項目無し");
const QString kNoWard = QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。");

// Settings key of the 0-based item i; for example, item 0 is stored under "FLD1".
QString fldKey(int i) { return QStringLiteral("FLD") + QString::number(i + 1); }

}  // namespace

TFrmImpBase::TFrmImpBase(const TImpSpec &spec, QWidget *owner) : TFrmOBaseDlg(owner), m_spec(spec)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setTitle(spec.title);
    setFont(obase::screenFont(14));

    auto *grid = new QGridLayout(pnlClient);
    grid->setContentsMargins(16, 10, 16, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("CSVファイル"), pnlClient), row, 0);
    edtPath = new QLineEdit(pnlClient);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    grid->addWidget(edtPath, row, 1, 1, 2);
    SpeedButton1 = new QToolButton(pnlClient);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(SpeedButton1, row, 3);
    ++row;
    auto *legend = new QLabel(QStringLiteral("青色の項目は必須、緑色の項目は任意の項目です。"), pnlClient);
    grid->addWidget(legend, row++, 0, 1, 4);

    for (int i = 0; i < spec.items.size(); ++i) {
        const TImpItem &it = spec.items[i];
        auto *lbl = new QLabel(it.caption, pnlClient);
        lbl->setObjectName(QStringLiteral("lblFld%1").arg(i + 1));
        // Required items are navy and optional ones dark green, matching the legend line above.
        lbl->setStyleSheet(it.required ? QStringLiteral("color: navy;") : QStringLiteral("color: darkgreen;"));
        auto *cmb = new QComboBox(pnlClient);
        cmb->setObjectName(QStringLiteral("cmbFld%1").arg(i + 1));
        cmb->setMinimumWidth(220);
        cmb->setProperty("handlesEnter", false);
        auto *rule = new QLabel(it.rules.join(QLatin1Char('\n')), pnlClient);
        rule->setObjectName(QStringLiteral("lblRule%1").arg(i + 1));
        grid->addWidget(lbl, row, 0);
        grid->addWidget(cmb, row, 1);
        grid->addWidget(rule, row, 2, 1, 2);
        lblFld << lbl;
        cmbFld << cmb;
        ++row;
    }
    for (const QString &n : spec.notes) {
        auto *l = new QLabel(n, pnlClient);
        l->setWordWrap(true);
        grid->addWidget(l, row++, 0, 1, 4);
    }
    cbHead = new QCheckBox(QStringLiteral("ヘッダ有りの場合チェックしてください"), pnlClient);
    cbHead->setObjectName(QStringLiteral("cbHead"));
    grid->addWidget(cbHead, row++, 0, 1, 4);
    // Created only when the spec gives a caption; otherwise the pointer stays nullptr, which is
    // why later code tests cbClear and cbUpd before use.
    if (!spec.clearCaption.isEmpty()) {
        cbClear = new QCheckBox(spec.clearCaption, pnlClient);
        cbClear->setObjectName(QStringLiteral("cbClear"));
        cbClear->setToolTip(spec.clearHint);
        grid->addWidget(cbClear, row++, 0, 1, 4);
    }
    if (!spec.updCaption.isEmpty()) {
        cbUpd = new QCheckBox(spec.updCaption, pnlClient);
        cbUpd->setObjectName(QStringLiteral("cbUpd"));
        cbUpd->setToolTip(spec.updHint);
        grid->addWidget(cbUpd, row++, 0, 1, 4);
    }
    grid->setColumnStretch(2, 1);

    QFrame *pnlBottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, rootLayout, pnlBottom);
    pbRun = new QProgressBar(pnlBottom);
    pbRun->setObjectName(QStringLiteral("pbRun"));
    // The bar stays hidden with a dummy range until setRunning and progress set the real one.
    pbRun->setRange(0, 1);
    pbRun->setValue(0);
    pbRun->setVisible(false);
    bl->insertWidget(0, pbRun, 1);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　取　込"), "bbtnUpdate", QStringLiteral("CSV取込を行います。"), pnlBottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QStringLiteral("終了します。"), pnlBottom);
    bl->addWidget(bbtnUpdate);
    bl->addWidget(bbtnClose);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmImpBase::SpeedButton1Click);
    // editingFinished also fires when focus leaves during a run or while hidden; the guard keeps
    // edtPathExit from warning or rereading the file then.
    connect(edtPath, &QLineEdit::editingFinished, this, [this] {
        if (isVisible() && !m_running)
            edtPathExit();
    });
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmImpBase::bbtnUpdateClick);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmImpBase::bbtnCloseClick);
    // Until a file is read, each list holds only the kNoItem entry.
    resetLists();
}

TFrmImpBase::~TFrmImpBase() = default;

int TFrmImpBase::column(int item) const
{
    // An item index outside the lists counts as unmapped.
    if (item < 0 || item >= cmbFld.size())
        return 0;
    // qMax turns the -1 of an emptied list into 0, so it too reads as unmapped.
    return qMax(0, cmbFld[item]->currentIndex());
}

QVector<bool> TFrmImpBase::mappedItems() const
{
    QVector<bool> r;
    for (int i = 0; i < cmbFld.size(); ++i)
        r << mapped(i);
    return r;
}

void TFrmImpBase::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Later shows keep the current entries; only the first runs FormShow.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrmImpBase::closeEvent(QCloseEvent *e)
{
    // Ignoring the event keeps the dialog open until the run has ended.
    if (m_running) {
        e->ignore();
        return;
    }
    TFrmOBaseDlg::closeEvent(e);
}

void TFrmImpBase::reject()
{
    if (!m_running)
        TFrmOBaseDlg::reject();
}

void TFrmImpBase::FormShow()
{
    // The result of InitImportForm is not used here; only exceptions are reported.
    try {
        InitImportForm();
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
    }
}

void TFrmImpBase::resetLists()
{
    fillLists(QStringList());
}

void TFrmImpBase::fillLists(const QStringList &fields)
{
    for (QComboBox *c : cmbFld) {
        c->clear();
        c->addItem(kNoItem);
        c->addItems(fields);
        c->setCurrentIndex(0);
    }
}

bool TFrmImpBase::InitImportForm()
{
    FstrlCsv.clear();
    FstrlLog.clear();
    // With wardCheck, at least one row must exist in M_BYOTO; otherwise the dialog warns and
    // restores no settings.
    if (m_spec.wardCheck) {
        db::Query q(dmMAIN->ADOCPOST);
        q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"M_BYOTO\" LIMIT 1"));
        if (q.open().isEmpty()) {
            Ui::warn(kNoWard, QStringLiteral("RIV2"), this);
            return false;
        }
    }
    QString path;
    ReadIniStr(m_spec.section, m_spec.fileKey, path);
    // Settings are restored only while the saved path still names a file.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        FstrFileName = path;
        edtPath->setText(path);
        // Setting FstrPath keeps a later edtPathExit on the same path from reading the file again.
        FstrPath = path;
        LoadCsvHeader();
        for (int i = 0; i < cmbFld.size(); ++i) {
            int k = 0;
            // A stored index that no longer fits the list falls back to 0; for example, a stored 7
            // with a five-entry list gives 0 (unmapped).
            ReadIniInt(m_spec.section, fldKey(i), k);
            cmbFld[i]->setCurrentIndex(k >= 0 && k < cmbFld[i]->count() ? k : 0);
        }
        // A missing box is skipped, and only a stored value of 1 checks a box.
        auto tick = [this](QCheckBox *cb, const char *key) {
            if (!cb)
                return;
            int v = 0;
            ReadIniInt(m_spec.section, QString::fromLatin1(key), v);
            cb->setChecked(v == 1);
        };
        tick(cbHead, "CBHEAD");
        tick(cbUpd, "CBUPD");
        tick(cbClear, "CBCLEAR");
        if (!cmbFld.isEmpty())
            cmbFld[0]->setFocus();
    } else {
        FstrFileName.clear();
        edtPath->clear();
        FstrPath.clear();
        // The lists are emptied fully here; edtPathExit below sees the cleared path and calls
        // resetLists, which puts the kNoItem entry back.
        for (QComboBox *c : cmbFld)
            c->clear();
        for (QCheckBox *cb : {cbHead, cbUpd, cbClear})
            if (cb)
                cb->setChecked(false);
        edtPathExit();
        edtPath->setFocus();
    }
    return true;
}

void TFrmImpBase::SpeedButton1Click()
{
    // A cancelled dialog returns an empty name and leaves everything as it was.
    const QString f = Ui::openFileName(this, Ui::FileKind::Csv, m_spec.dialogTitle, edtPath->text(), m_spec.filter);
    if (f.isEmpty())
        return;
    FstrFileName = f;
    edtPath->setText(f);
    // FstrPath is not updated here, so a later edtPathExit on this path reads the file again and
    // resets the choices.
    LoadCsvHeader();
}

void TFrmImpBase::edtPathExit()
{
    const QString path = edtPath->text();
    // An empty path forgets the file and leaves every list with only kNoItem.
    if (path.isEmpty()) {
        FstrFileName.clear();
        resetLists();
        return;
    }
    if (QFileInfo(path).isFile()) {
        // Naming the path that was last read successfully keeps the user's current list choices.
        if (path != FstrPath) {
            FstrFileName = path;
            // A file that could not be read is read again when named again.
            if (LoadCsvHeader())
                FstrPath = path;
        }
        return;
    }
    // The text of a path that is not a file is left in place for correction.
    Ui::warn(QStringLiteral("不正なパスです。"), QStringLiteral("RIV2"), this);
    edtPath->setFocus();
}

bool TFrmImpBase::LoadCsvHeader()
{
    FstrlCsv.clear();
    QStringList lines;
    textfile::TReadResult r = textfile::readLines(FstrFileName, lines);
    // A readable file with no lines, or whose first line is blank after trimming, is treated as
    // empty.
    if (r == textfile::TReadResult::Ok && (lines.isEmpty() || csvimp::TrimValue(lines.first()).isEmpty()))
        r = textfile::TReadResult::Empty;
    if (r != textfile::TReadResult::Ok) {
        // An empty file gets a plain message; any other read failure gets a warning.
        if (r == textfile::TReadResult::Empty)
            Ui::plain(textfile::message(r, FstrFileName), this);
        else
            Ui::warn(textfile::message(r, FstrFileName), QStringLiteral("RIV2"), this);
        // The lists no longer come from any file: naming the same path again,
        // once the file is mended, reads it again.
        FstrFileName.clear();
        FstrPath.clear();
        edtPath->clear();
        resetLists();
        return false;
    }
    FstrlCsv = lines;
    // The lists show the first line's fields; without a header, these are the first data line's
    // values.
    fillLists(csvimp::SplitCsvLine(lines.first()));
    return true;
}

bool TFrmImpBase::ValidateColumnSelection()
{
    // This tests FstrFileName, the last file actually read, not the edit's current text.
    if (FstrFileName.trimmed().isEmpty()) {
        Ui::plain(QStringLiteral("CSVファイルが指定されていません。"), this);
        return false;
    }
    for (int i = 0; i < m_spec.items.size(); ++i) {
        // The first required item left unmapped gets the focus.
        if (m_spec.items[i].required && column(i) == 0) {
            Ui::warn(QStringLiteral("必須項目未選択です。項目を選択してください。"), QStringLiteral("RIV2"), this);
            cmbFld[i]->setFocus();
            return false;
        }
    }
    return true;
}

void TFrmImpBase::bbtnUpdateClick()
{
    if (m_running || !ValidateColumnSelection())
        return;
    if (!Ui::confirm(QStringLiteral("取り込みを行います。よろしいですか？"), QStringLiteral("RIV2"), this))
        return;
    ImportCsv();
}

void TFrmImpBase::bbtnCloseClick()
{
    if (!m_running)
        close();
}

void TFrmImpBase::setRunning(bool on)
{
    // Disabling pnlClient freezes the path, the lists and the boxes for the whole run.
    m_running = on;
    bbtnUpdate->setEnabled(!on);
    bbtnClose->setEnabled(!on);
    pnlClient->setEnabled(!on);
    pbRun->setVisible(on);
    if (on) {
        pbRun->setRange(0, 1);
        pbRun->setValue(0);
        // Paired with restoreOverrideCursor in setRunning(false); a start without a matching stop
        // would leave the wait cursor stacked.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TFrmImpBase::progress(int done, int total)
{
    // Redraws only at multiples of 100 and when done equals total; ImportCsv passes done from 0 to
    // total-1, so 250 lines redraw at 0, 100 and 200.
    if (done % 100 != 0 && done != total)
        return;
    // qMax keeps the range at least 0..1 for an empty file, since a 0..0 range would not show
    // progress.
    pbRun->setRange(0, qMax(1, total));
    pbRun->setValue(qMin(done, qMax(1, total)));
    // Excluding user input keeps the window painted without letting clicks or keys reach it
    // mid-run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmImpBase::saveSettings()
{
    EnsureAppFolder();
    WriteIniStr(m_spec.section, m_spec.fileKey, edtPath->text());
    // The stored value is the list index, the same number InitImportForm puts back.
    for (int i = 0; i < cmbFld.size(); ++i)
        WriteIniInt(m_spec.section, fldKey(i), column(i));
    WriteIniInt(m_spec.section, QStringLiteral("CBHEAD"), cbHead->isChecked() ? 1 : 0);
    if (cbClear)
        WriteIniInt(m_spec.section, QStringLiteral("CBCLEAR"), cbClear->isChecked() ? 1 : 0);
    if (cbUpd)
        WriteIniInt(m_spec.section, QStringLiteral("CBUPD"), cbUpd->isChecked() ? 1 : 0);
}

bool TFrmImpBase::ImportCsv()
{
    if (m_running)
        return false;
    FstrlLog.clear();
    // Each run starts with an empty log and no records kept by the derived class.
    clearRecords();
    setRunning(true);
    QString failure;
    try {
        QStringList lines;
        // The file is reread from the edit's text, so the chosen columns apply to its current
        // content.
        const textfile::TReadResult r = textfile::readLines(edtPath->text(), lines);
        if (r != textfile::TReadResult::Ok) {
            setRunning(false);
            Ui::warn(textfile::message(r, edtPath->text()), QStringLiteral("RIV2"), this);
            return false;
        }
        FstrlCsv = lines;
        // The lookup masters are reloaded on every run, so master changes since the last run are
        // seen.
        m_lookup.load(dmMAIN->ADOCPOST);
        QVector<int> cols;
        for (int i = 0; i < cmbFld.size(); ++i)
            cols << column(i);
        const int total = int(FstrlCsv.size());
        int N = 0;
        for (int i = 0; i < total; ++i) {
            progress(i, total);
            // Only the very first line is skipped as a header, and it gets no N.
            if (i == 0 && cbHead->isChecked())
                continue;
            // N counts every data line, including refused ones, so logged numbers match the file;
            // with a header, the file's fifth line is N = 4.
            ++N;
            // A NUL would end the line where it stands and cut a quoted
            // value short on its way to the server: the line is refused.
            if (FstrlCsv[i].contains(QChar(0))) {
                FstrlLog << csvimp::LogPlain(N, csvimp::kNulInLine);
                continue;
            }
            QStringList values;
            // A line that cannot supply all the chosen columns is logged as short and dropped.
            if (!csvimp::ReadDataLine(FstrlCsv[i], cols, values)) {
                FstrlLog << csvimp::LogPlain(N, csvimp::kShortLine);
                continue;
            }
            testLine(N, values);
        }
        // An exception from writeRecords leaves the guard before commit, so per the run rules
        // nothing of the file stays written.
        db::TransactionGuard tx(dmMAIN->ADOCPOST);
        writeRecords(dmMAIN->ADOCPOST);
        tx.commit();
    } catch (const csvimp::ImportFailure &f) {
        failure = f.message();
    } catch (const std::exception &e) {
        failure = FailureMessage(QStringLiteral("更新に失敗しました。"), e);
    }
    if (!failure.isEmpty()) {
        setRunning(false);
        Ui::warn(failure, QStringLiteral("RIV2"), this);
        return false;
    }
    // Settings are saved only after the commit; if saving fails, the error is shown but true is
    // still returned, because the data is already in.
    try {
        saveSettings();
    } catch (const std::exception &ex) {
        setRunning(false);
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
        return true;
    }
    setRunning(false);
    // The dialog shows only the completion message when no line was logged; otherwise the log
    // window opens on FstrlLog.
    if (FstrlLog.isEmpty()) {
        Ui::info(QStringLiteral("取込終了しました。"), QStringLiteral("RIV2"), this);
    } else {
        Ui::warn(QStringLiteral("取込時にエラーがありました。エラーログを表示します。"), QStringLiteral("RIV2"), this);
        TFrmDspErrLog dlg(this);
        dlg.FslErrLog = &FstrlLog;
        Ui::execModal(&dlg);
    }
    return true;
}
