/*
 * Entry dialog for one patient's C items on one day. The items, their options and their sub-item
 * owners valid on the chosen date are read from M_HYONM, M_HYOFLD and M_UCHIFLD. They are drawn
 * inside tsC as a frame, a label and a row of option buttons per item, all found again later by
 * their object names. A nonzero FOCKNO opens an existing event, whose rows are locked in a
 * transaction this dialog owns (m_ownTx) until it is saved, closed or destroyed. Saving validates
 * the entry, then checks for a same-day event under the numbering lock, writes and commits. A date
 * change rebuilds every item control.
 */
#include "FrmInpCU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "EvalRulesU.h"
#include "FrmMainSelectU.h"
#include "PatientNumberU.h"
#include "ui/Ui.h"
#include "widgets/FillScreen.h"
#include "widgets/NumberEdit.h"
#include "widgets/ShineSpeedButton.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Ｃ項目該当日入力");
const QString kLocked = QStringLiteral("この入院情報は他で使用中のためロックされています。参照のみとなります。");
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kLightYellow(0xFF, 0xFF, 0xB3);  // $B3FFFF

// Two-digit index used in control names: 3 gives "03" and 12 gives "12".
QString nn(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

}  // namespace

TFrmInpC::TFrmInpC(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmInpC"));
    setWindowTitle(kCaption);
    setTitle(kCaption);

    auto *root = new QVBoxLayout(pnlClient);
    auto *head = new QGridLayout;
    root->addLayout(head);
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), pnlClient); };
    // Patient header values are sunken panels at least 90 pixels wide, filled by nedtIDExit.
    auto value = [this](const char *name) {
        auto *l = new QLabel(pnlClient);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(90);
        return l;
    };
    nedtID = PatientNumberEdit(pnlClient);
    sbSrc = PatientSearchButton(pnlClient, "sbSrc");
    lblANKNM = value("lblANKNM");
    lblKANNM = value("lblKANNM");
    lblBIRTH = value("lblBIRTH");
    lblAGE = value("lblAGE");
    lblSEX = value("lblSEX");
    head->addWidget(label("患者番号"), 0, 0);
    head->addWidget(nedtID, 0, 1);
    head->addWidget(sbSrc, 0, 2);
    head->addWidget(lblANKNM, 0, 3, 1, 2);
    head->addWidget(label("患者氏名"), 1, 0);
    head->addWidget(lblKANNM, 1, 1, 1, 4);
    head->addWidget(label("生年月日"), 2, 0);
    head->addWidget(lblBIRTH, 2, 1, 1, 2);
    head->addWidget(lblAGE, 2, 3);
    head->addWidget(label("才"), 2, 4);
    head->addWidget(label("性別"), 2, 5);
    head->addWidget(lblSEX, 2, 6);

    dtpDte = new TplDateEdit(pnlClient);
    dtpDte->setObjectName(QStringLiteral("dtpDte"));
    dtpDte->setAllowEmpty(false);
    dtpDte->setDisplayFormat(QStringLiteral("ggee年mm月dd日"));
    btnBef = new QPushButton(QStringLiteral("前日"), pnlClient);
    btnBef->setObjectName(QStringLiteral("btnBef"));
    btnToday = new QPushButton(QStringLiteral("本日"), pnlClient);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnAft = new QPushButton(QStringLiteral("翌日"), pnlClient);
    btnAft->setObjectName(QStringLiteral("btnAft"));
    for (QPushButton *b : {btnBef, btnToday, btnAft})
        b->setAutoDefault(false);
    head->addWidget(label("日　付"), 3, 0);
    head->addWidget(dtpDte, 3, 1, 1, 2);
    head->addWidget(btnBef, 3, 3);
    head->addWidget(btnToday, 3, 4);
    head->addWidget(btnAft, 3, 5);
    edtBiko = new QLineEdit(pnlClient);
    edtBiko->setObjectName(QStringLiteral("edtBiko"));
    edtBiko->setMaxLength(kCItemBikoMax);  // what BIKO holds
    // Turning the input method on lets Japanese text be composed in the remark field.
    edtBiko->setAttribute(Qt::WA_InputMethodEnabled, true);
    head->addWidget(label("備　考"), 4, 0);
    head->addWidget(edtBiko, 4, 1, 1, 6);

    auto *split = new QSplitter(Qt::Horizontal, pnlClient);
    auto *page = new QWidget(split);
    auto *pageLay = new QVBoxLayout(page);
    pageLay->setContentsMargins(0, 0, 0, 0);
    pageLay->addWidget(new QLabel(QStringLiteral("Ｃ項目（手術等の医学的状況 ）"), page));
    tsC = new QWidget(page);
    tsC->setObjectName(QStringLiteral("tsC"));
    // BuildCItemControls divides this area by the item count, so its minimum size bounds how small
    // each item row and option can get.
    tsC->setMinimumSize(600, 400);
    pageLay->addWidget(tsC, 1);
    auto *help = new QWidget(split);
    help->setObjectName(QStringLiteral("pnlHelp"));
    auto *helpLay = new QVBoxLayout(help);
    cmbHFld = new QComboBox(help);
    cmbHFld->setObjectName(QStringLiteral("cmbHFld"));
    helpLay->addWidget(cmbHFld);
    auto memo = [help, helpLay](const char *title, const char *name) {
        helpLay->addWidget(new QLabel(QString::fromUtf8(title), help));
        auto *m = new QPlainTextEdit(help);
        m->setObjectName(QString::fromLatin1(name));
        m->setReadOnly(true);
        helpLay->addWidget(m, 1);
        return m;
    };
    memTeigi = memo("項目の定義", "memTeigi");
    memKijun = memo("選択肢の判断基準", "memKijun");
    memRyui = memo("判断に際しての留意点", "memRyui");
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    // The update button is inserted at the front of the bottom panel's row.
    bbtnUpd = obase::bottomButton(QStringLiteral("　更　新"), "bbtnUpd", QString(), pnlBottom);
    static_cast<QHBoxLayout *>(pnlBottom->layout())->insertWidget(0, bbtnUpd);

    connect(bbtnUpd, &QPushButton::clicked, this, &TFrmInpC::bbtnUpdClick);
    connect(btnBef, &QPushButton::clicked, this, &TFrmInpC::btnBefClick);
    connect(btnToday, &QPushButton::clicked, this, &TFrmInpC::btnTodayClick);
    connect(btnAft, &QPushButton::clicked, this, &TFrmInpC::btnAftClick);
    connect(nedtID, &TNumberEdit::exited, this, &TFrmInpC::nedtIDExit);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmInpC::sbSrcClick);
    connect(cmbHFld, &QComboBox::currentIndexChanged, this, &TFrmInpC::cmbHFldChange);
    // 1024 by 748 is the design size; LoadAndLockOperation fills the screen when the available
    // height is smaller.
    resize(1024, 748);
}

TFrmInpC::~TFrmInpC()
{
    // This also covers a dialog destroyed without done, so the row locks of an unsaved correction
    // never outlive it.
    endOwnTransaction();
}

void TFrmInpC::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        // Loading waits for the first show, and later shows don't reload.
        LoadAndLockOperation();
    }
}

void TFrmInpC::resizeEvent(QResizeEvent *e)
{
    TFrmOBase::resizeEvent(e);
    // Item frames, labels and buttons are placed by hand, so they must be moved on each resize.
    RelayoutItemControls();
}

QDate TFrmInpC::minimumDay() const
{
    // The earliest date the screen accepts is the 2016 revision start. setDay clamps every date
    // step to it, so 前日 on that day stays on that day.
    return GetRevisionStartDate(2016).date();
}

void TFrmInpC::setDay(const QDate &d)
{
    const QDate min = minimumDay();
    dtpDte->setDate(d < min ? min : d);
}

void TFrmInpC::LoadAndLockOperation()
{
    evalform::BusyScope busy(this);
    db::Connection &conn = dmMAIN->ADOCPOST;
    db::Query q(conn);
    // A new entry defaults to the server's date, not the workstation's.
    QDate day = GetServerNow().date();
    TCItemEvent ev;
    // A nonzero FOCKNO picks an existing event, whose patient and date replace FID and the server
    // date. When the event is gone, FID becomes 0 and m_deleted later keeps saving off.
    if (FOCKNO != 0) {
        if (LoadCItemEvent(q, FOCKNO, ev)) {
            FID = ev.ID;
            day = ev.DTE;
        } else {
            FID = 0;
            m_deleted = true;
        }
    }
    nedtID->setValue(FID);
    {
        // No dateChanged listener sees this initial date; dtpDteChange is only connected at the
        // end.
        const QSignalBlocker b(dtpDte);
        setDay(day);
    }
    // Controls are built for the date just set, so the options offered are the ones valid on that
    // day.
    BuildCItemControls();
    if (cmbHFld->count() > 0) {
        cmbHFld->setCurrentIndex(0);
        cmbHFldChange();
    }
    if (FOCKNO != 0) {
        LoadOperation(FOCKNO);
        if (m_deleted) {
            // Saving would bring the deleted event back as a current one.
            bbtnUpd->setEnabled(false);
        } else if (conn.inTransaction()) {
            // Another's transaction is never joined nor ended here.
            Ui::warn(kLocked, QStringLiteral("評価入力"), this);
            bbtnUpd->setEnabled(false);
        } else {
            // The transaction starts before the lock so that the locks hold until commit or
            // rollback, and m_ownTx lets SaveOperation reuse it and endOwnTransaction end it.
            conn.beginTrans();
            m_ownTx = true;
            try {
                LockCItemEventRows(q, FOCKNO);
            } catch (const db::DbError &) {
                // A DbError from the lock rolls back this dialog's own transaction and leaves the
                // dialog read-only.
                endOwnTransaction();
                Ui::warn(kLocked, QStringLiteral("評価入力"), this);
                bbtnUpd->setEnabled(false);
            }
        }
    } else if (conn.inTransaction()) {
        // A new entry can't be saved either while a transaction is already open on the connection.
        Ui::warn(kLocked, QStringLiteral("評価入力"), this);
        bbtnUpd->setEnabled(false);
    }
    // Fills the patient header for FID, or clears it when FID is 0 or matches no current patient.
    nedtIDExit();
    // Only a screen shorter than the 748-pixel design height makes the dialog fill it.
    if (const QScreen *s = screen(); s && s->availableGeometry().height() < 748)
        widgets::fillScreen(this);
    // UniqueConnection keeps a second call from wiring the handler twice.
    connect(dtpDte, &TplDateEdit::dateChanged, this, &TFrmInpC::dtpDteChange, Qt::UniqueConnection);
    if (FID != 0)
        dtpDte->setFocus();
    else
        nedtID->setFocus();
}

void TFrmInpC::endOwnTransaction()
{
    if (!m_ownTx)
        return;
    // The flag drops before the rollback, so a failing rollback is not retried. Its error is
    // swallowed because this runs from done and the destructor.
    m_ownTx = false;
    db::Connection &conn = dmMAIN->ADOCPOST;
    if (conn.inTransaction()) {
        try {
            conn.rollbackTrans();
        } catch (const std::exception &) {
        }
    }
}

void TFrmInpC::done(int r)
{
    // Locks of a correction not saved are given back as the dialog closes.
    endOwnTransaction();
    TFrmOBase::done(r);
}

void TFrmInpC::ClearCItemControls()
{
    // Names carry two digits, so indexes go up to 98. The scan stops at the first index past
    // FaryHelpFld's size that had nothing to delete, so FaryHelpFld must still hold the old item
    // count here; BuildCItemControls clears it afterwards.
    for (int i = 0; i < 99; ++i) {
        bool any = false;
        const QString n = nn(i);
        for (const QString &name : {QStringLiteral("shpCFLD") + n, QStringLiteral("lblCFLD") + n}) {
            if (QWidget *w = tsC->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly)) {
                delete w;
                any = true;
            }
        }
        // Each item is searched for up to ten option positions.
        for (int p = 0; p < 10; ++p)
            if (QWidget *b = optionButton(i, p)) {
                delete b;
                any = true;
            }
        if (!any && i >= FaryHelpFld.size())
            break;
    }
}

int TFrmInpC::FindSubItemOwner(int AB, int HYNO, const QString &name, int pos)
{
    // The first owner row matching AB, HYNO and POS takes the button's name in CMPNM, which
    // SaveOperation uses to see whether that owner is pressed. With no match the result is -1, and
    // the button opens no sub-item dialog.
    for (int k = 0; k < FaryUFld.size(); ++k)
        if (FaryUFld[k].AB == AB && FaryUFld[k].HYNO == HYNO && FaryUFld[k].POS == pos) {
            FaryUFld[k].CMPNM = name;
            return k;
        }
    return -1;
}

TShineSpeedButton *TFrmInpC::optionButton(int item, int p) const
{
    // Option buttons are named by item and position: item 3, option 1 is "spbCFLD03_1".
    return tsC->findChild<TShineSpeedButton *>(QStringLiteral("spbCFLD%1_%2").arg(nn(item)).arg(p),
                                               Qt::FindDirectChildrenOnly);
}

void TFrmInpC::BuildCItemControls()
{
    // Signals are blocked so that clearing and refilling fire no cmbHFldChange; the callers select
    // the first item afterwards.
    cmbHFld->blockSignals(true);
    cmbHFld->clear();
    cmbHFld->blockSignals(false);
    FaryHelpFld.clear();
    FaryHelp.clear();
    FaryUFld.clear();
    // The date is passed as text and compared with TO_CHAR of each validity range; strings in this
    // format sort in date order.
    const QString d = dtpDte->date().toString(QStringLiteral("yyyy-MM-dd"));
    db::Query q(dmMAIN->ADOCPOST);
    q.add(QStringLiteral("SELECT \"HYNO\", \"HYNM\", \"HYTEIGI\", \"HYKIJUN\", \"HYRYUI\" FROM \"RIV2\".\"M_HYONM\""));
    q.add(QStringLiteral(" WHERE :D BETWEEN TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD')"));
    q.add(QStringLiteral("   AND \"BKSYU\" = 0 AND \"AB\" = 2 ORDER BY \"AB\", \"HYNO\""));
    q.setStr(QStringLiteral("D"), d);
    db::Dataset items = q.open();
    for (items.first(); !items.eof(); items.next()) {
        // C1..C9 hold at most nine items; further ones are not shown.
        if (FaryHelpFld.size() == 9)
            break;
        // FaryHelpFld and FaryHelp grow together, so one index addresses an item in both arrays
        // and in the combo.
        FaryHelpFld.append({items.asInt(QStringLiteral("HYNO")), items.asStr(QStringLiteral("HYNM"))});
        FaryHelp.append({items.asStr(QStringLiteral("HYTEIGI")), items.asStr(QStringLiteral("HYKIJUN")),
                         items.asStr(QStringLiteral("HYRYUI"))});
    }
    cmbHFld->blockSignals(true);
    for (const THelpFld &h : FaryHelpFld)
        cmbHFld->addItem(h.FLDNM);
    cmbHFld->blockSignals(false);

    q.clear();
    // Every sub-item owner valid on the date; FindSubItemOwner matches option buttons to these
    // rows.
    q.add(QStringLiteral("SELECT DISTINCT \"AB\", \"HYNO\", \"POS\" FROM \"RIV2\".\"M_UCHIFLD\""));
    q.add(QStringLiteral(" WHERE \"BKSYU\" = 0 AND \"AB\" = 2 AND :D BETWEEN TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD')"));
    q.add(QStringLiteral("   AND COALESCE(TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), '9999-12-31') ORDER BY \"AB\", \"HYNO\", \"POS\""));
    q.setStr(QStringLiteral("D"), d);
    db::Dataset owners = q.open();
    for (owners.first(); !owners.eof(); owners.next()) {
        TUFld u;
        u.AB = owners.asInt(QStringLiteral("AB"));
        u.HYNO = owners.asInt(QStringLiteral("HYNO"));
        u.POS = owners.asInt(QStringLiteral("POS"));
        FaryUFld << u;
    }

    const int n = FaryHelpFld.size();
    if (n == 0)
        return;
    // Each item row gets tsC's height divided by the item count, capped at 130 pixels: 400 pixels
    // and 2 items give 130, and 5 items give 80. The left half holds the frame and label, the
    // right half the options.
    const int h = qMin(130, tsC->height() / n);
    const int w = tsC->width() / 2;
    QFont font = obase::screenFont();
    font.setPointSize(11);
    for (int i = 0; i < n; ++i) {
        auto *shp = new QFrame(tsC);
        shp->setObjectName(QStringLiteral("shpCFLD") + nn(i));
        shp->setFrameShape(QFrame::Box);
        // The frame colour tells an edited event (kMoneyGreen) from a new entry (kLightYellow).
        evalform::setBackground(shp, FOCKNO != 0 ? kMoneyGreen : kLightYellow);
        shp->setGeometry(1, h * i + 1, w - 2, h - 2);
        shp->show();
        auto *lbl = new QLabel(FaryHelpFld[i].FLDNM, tsC);
        lbl->setObjectName(QStringLiteral("lblCFLD") + nn(i));
        lbl->setFont(font);
        lbl->setWordWrap(true);
        lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        evalform::setBackground(lbl, kLightYellow);
        lbl->setGeometry(4, h * i + 2, w - 6, h - 4);
        // The event filter turns a click on the label into showing that item's help.
        lbl->installEventFilter(this);
        lbl->show();

        q.clear();
        q.add(QStringLiteral("SELECT \"POS\", \"FLDNM\", \"DSPKBN\" FROM \"RIV2\".\"M_HYOFLD\""));
        q.add(QStringLiteral(" WHERE \"BKSYU\" = 0 AND \"AB\" = 2 AND \"HYNO\" = :HYNO AND :D BETWEEN TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD')"));
        q.add(QStringLiteral("   AND COALESCE(TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), '9999-12-31') ORDER BY \"POS\""));
        q.setInt(QStringLiteral("HYNO"), FaryHelpFld[i].HYNO);
        q.setStr(QStringLiteral("D"), d);
        db::Dataset opts = q.open();
        // An item without a valid option gets no buttons and stores 0.
        const int count = opts.recordCount();
        if (count == 0)
            continue;
        // Options share the right half equally: a half of 300 pixels and 3 options give 100-pixel
        // slots, each drawn 2 pixels narrower.
        const int u = w / count;
        int p = 0;
        for (opts.first(); !opts.eof(); opts.next(), ++p) {
            const QString name = QStringLiteral("spbCFLD%1_%2").arg(nn(i)).arg(p);
            auto *b = new TShineSpeedButton(opts.asStr(QStringLiteral("FLDNM")), tsC);
            b->setObjectName(name);
            // All options of one item share group index i + 1, counted from 1.
            b->setGroupIndex(i + 1);
            // The tag holds the FaryUFld index of the sub-item owner for this position, or -1.
            b->setProperty("tag", FindSubItemOwner(2, FaryHelpFld[i].HYNO, name, p));
            b->setStyleSheet(optionButtonStyle(QStringLiteral("QToolButton")));
            b->setGeometry(w + u * p + 1, h * i + 1, u - 2, h - 2);
            QFont f = font;
            // The font shrinks one point at a time from 11 while the caption is wider than the
            // button, and stops at 8 at the least: too wide at 9 gives 8, and the loop ends.
            while (f.pointSize() >= 9 && QFontMetrics(f).horizontalAdvance(b->text()) > b->width())
                f.setPointSize(f.pointSize() - 1);
            b->setFont(f);
            // A DSPKBN other than 0 hides the option, and SaveOperation never takes a hidden
            // button's position.
            b->setVisible(opts.asInt(QStringLiteral("DSPKBN")) == 0);
            connect(b, &QToolButton::clicked, this, [this, b] { sbFLDClick(b); });
        }
    }
}

void TFrmInpC::RelayoutItemControls()
{
    const int n = FaryHelpFld.size();
    if (n == 0)
        return;
    // Repeats the row and column split for the new size of tsC.
    const int h = tsC->height() / n;
    const int w = tsC->width() / 2;
    for (int i = 0; i < n; ++i) {
        if (QWidget *s = tsC->findChild<QWidget *>(QStringLiteral("shpCFLD") + nn(i)))
            s->setGeometry(1, h * i + 1, w - 2, h - 2);
        if (QWidget *l = tsC->findChild<QWidget *>(QStringLiteral("lblCFLD") + nn(i)))
            l->setGeometry(4, h * i + 2, w - 6, h - 4);
        int count = 0;
        // Buttons are counted up to the first missing position, at most three.
        while (count < 3 && optionButton(i, count))
            ++count;
        if (count == 0)
            continue;
        const int u = w / count;
        for (int p = 0; p < count; ++p)
            optionButton(i, p)->setGeometry(w + u * p + 1, h * i + 1, u - 2, h - 2);
    }
}

void TFrmInpC::LoadOperation(int OCKNO)
{
    db::Query q(dmMAIN->ADOCPOST);
    TCItemEvent ev;
    if (!LoadCItemEvent(q, OCKNO, ev)) {
        Ui::warn(QStringLiteral("入力が削除されています。"), kCaption, this);
        return;
    }
    {
        const QSignalBlocker b(dtpDte);
        dtpDte->setDate(ev.DTE);
    }
    edtBiko->setText(ev.BIKO);
    // ev.C[i] is the option position stored for item i. The button at that position is pressed,
    // and none is pressed when no button has that position.
    for (int i = 0; i < FaryHelpFld.size(); ++i)
        if (TShineSpeedButton *b = optionButton(i, ev.C[i]))
            b->setDown(true);
    // Sub-item values saved with the event are copied to the owner with the same HYNO and POS.
    // Owners without a saved row keep their values.
    for (TUFld &u : FaryUFld)
        for (const TCItemEvent::TSub &s : ev.subs)
            if (s.HYNO == u.HYNO && s.POS == u.POS)
                for (int k = 0; k < 13; ++k)
                    u.USTS.UFld[k] = s.U[k];
    // A loaded event shows every item as answered.
    MarkAllItemsChosen();
}

void TFrmInpC::HighlightItem(QWidget *button)
{
    // Characters 7 and 8 of the button name are the item number: "spbCFLD03_1" gives "03", which
    // names that item's label and frame.
    const QString n = button->objectName().mid(7, 2);
    for (const QString &name : {QStringLiteral("lblCFLD") + n, QStringLiteral("shpCFLD") + n})
        if (QWidget *w = tsC->findChild<QWidget *>(name))
            evalform::setBackground(w, kMoneyGreen);
}

void TFrmInpC::MarkAllItemsChosen()
{
    for (int i = 0; i < FaryHelpFld.size(); ++i)
        for (const QString &name : {QStringLiteral("lblCFLD") + nn(i), QStringLiteral("shpCFLD") + nn(i)})
            if (QWidget *w = tsC->findChild<QWidget *>(name))
                evalform::setBackground(w, kMoneyGreen);
}

void TFrmInpC::sbFLDClick(TShineSpeedButton *b)
{
    HighlightItem(b);
    // An out-of-range tag, such as -1 for an option with no owner, means there is no sub-item
    // dialog to open.
    const int tag = b->property("tag").toInt();
    if (tag < 0 || tag >= FaryUFld.size())
        return;
    TUFld &u = FaryUFld[tag];
    TFrmInpUFld dlg(this);
    dlg.FBKSYU = 0;
    dlg.FAB = u.AB;
    dlg.FHYNO = u.HYNO;
    dlg.FPOS = u.POS;
    dlg.FDTE = dtpDte->date().startOfDay();
    dlg.FUFld = u.USTS;
    // The dialog works on a copy in FUFld, which is written back after it closes.
    Ui::execModal(&dlg);
    u.USTS = dlg.FUFld;
    // Any nonzero sub-item value keeps the clicked option.
    for (int f : u.USTS.UFld)
        if (f != 0)
            return;
    // No sub-item ticked: the item falls back to its first option.
    QString zero = b->objectName();
    // chop(1) drops the option digit, so "spbCFLD03_2" becomes "spbCFLD03_" and then takes "0".
    zero.chop(1);
    if (auto *z = tsC->findChild<TShineSpeedButton *>(zero + QLatin1Char('0')))
        z->setDown(true);
}

bool TFrmInpC::ValidateOperation()
{
    db::Query q(dmMAIN->ADOCPOST);
    // Patient number 0 means none was entered.
    const int id = nedtID->value();
    if (id == 0) {
        Ui::warn(QStringLiteral("患者番号が入力されていません。"), kCaption, this);
        nedtID->setFocus();
        return false;
    }
    q.add(QStringLiteral("SELECT COUNT(*) AS \"CNT\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), id);
    if (q.open().asInt(QStringLiteral("CNT")) == 0) {
        Ui::warn(QStringLiteral("存在しない患者番号です。"), kCaption, this);
        nedtID->setFocus();
        return false;
    }
    // SaveOperation repeats this test under the numbering lock.
    if (HasSameDayCItemEvent(q, id, dtpDte->date(), FOCKNO)) {
        Ui::warn(QStringLiteral("同一日で既に入力がされています。"), kCaption, this);
        dtpDte->setFocus();
        return false;
    }
    QStringList missing;
    for (int i = 0; i < FaryHelpFld.size(); ++i) {
        bool answered = false;
        // An item counts as answered when any of its buttons is down.
        for (int p = 0; TShineSpeedButton *b = optionButton(i, p); ++p)
            if (b->isDown()) {
                answered = true;
                break;
            }
        if (!answered)
            missing << FaryHelpFld[i].FLDNM;
    }
    if (!missing.isEmpty()) {
        // Every unanswered item is listed at once, one per line.
        Ui::warn(QStringLiteral("以下の項目が未選択です。\r\n") + missing.join(QStringLiteral("\r\n")), kCaption, this);
        return false;
    }
    return true;
}

bool TFrmInpC::SaveOperation()
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    TCItemEvent ev;
    ev.OCKNO = FOCKNO;
    ev.ID = nedtID->value();
    ev.DTE = dtpDte->date();
    ev.BIKO = edtBiko->text();
    // The first pressed, visible button of an item gives the position stored for it.
    for (int i = 0; i < FaryHelpFld.size(); ++i)
        for (int p = 0; TShineSpeedButton *b = optionButton(i, p); ++p)
            if (b->isDown() && !b->isHidden()) {
                ev.C[i] = p;
                break;
            }
    for (const TUFld &u : FaryUFld) {
        TCItemEvent::TSub s;
        s.HYNO = u.HYNO;
        s.POS = u.POS;
        // Sub-item values are sent only with an owner button that is pressed; otherwise the row
        // keeps its defaults. Every owner still adds a row.
        auto *owner = u.CMPNM.isEmpty() ? nullptr : tsC->findChild<TShineSpeedButton *>(u.CMPNM);
        if (owner && owner->isDown())
            for (int k = 0; k < 13; ++k)
                s.U[k] = u.USTS.UFld[k];
        ev.subs << s;
    }
    bool sameDay = false;
    try {
        // A transaction this dialog didn't start is never used; throwing sends it to the failure
        // path below.
        if (!m_ownTx && conn.inTransaction())
            throw db::DbError(QString(), QStringLiteral("foreign transaction"));
        if (!m_ownTx) {
            // A new entry, or an edit that holds no transaction of its own, starts one here.
            conn.beginTrans();
            m_ownTx = true;
        }
        db::Query q(conn);
        // Under the numbering lock two workstations cannot both pass the
        // same-day test nor take the same number.
        LockCItemNumbering(q);
        sameDay = HasSameDayCItemEvent(q, ev.ID, ev.DTE, FOCKNO);
        if (!sameDay) {
            WriteCItemEvent(q, ev, gstrUserID);
            conn.commitTrans();
            m_ownTx = false;
            // FOCKNO takes the number that ev holds after writing.
            FOCKNO = ev.OCKNO;
            return true;
        }
    } catch (const std::exception &) {
    }
    // Both a same-day clash and any failure roll back this dialog's transaction, which also gives
    // back the row locks of an edit.
    endOwnTransaction();
    if (sameDay)
        Ui::warn(QStringLiteral("同一日で既に入力がされています。"), kCaption, this);
    else
        Ui::warn(FailureMessage(QStringLiteral("登録に失敗しました。処理を終了します。"), conn), kCaption, this);
    return false;
}

void TFrmInpC::bbtnUpdClick()
{
    // The button is disabled for read-only and deleted events; this check stops a click that
    // arrives anyway.
    if (!bbtnUpd->isEnabled())
        return;
    try {
        if (!ValidateOperation())
            return;
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    // The dialog closes either way: Accepted after a save, 7 after a failed one.
    done(SaveOperation() ? QDialog::Accepted : 7 /* mrNo */);
}

void TFrmInpC::btnBefClick()
{
    setDay(dtpDte->date().addDays(-1));
}

void TFrmInpC::btnTodayClick()
{
    // 本日 takes the server's date and is clamped like the other steps.
    setDay(GetServerNow().date());
}

void TFrmInpC::btnAftClick()
{
    setDay(dtpDte->date().addDays(1));
}

void TFrmInpC::dtpDteChange()
{
    {
        evalform::BusyScope busy(this);
        // Clearing must come before building while FaryHelpFld still holds the old count. Options
        // picked before the date change go away with the old buttons.
        ClearCItemControls();
        BuildCItemControls();
    }
    if (cmbHFld->count() > 0) {
        cmbHFld->setCurrentIndex(0);
        cmbHFldChange();
    }
    // Refreshing the header recomputes the age for the new date.
    nedtIDExit();
}

void TFrmInpC::nedtIDExit()
{
    db::Query q(dmMAIN->ADOCPOST);
    q.add(QStringLiteral("SELECT \"KANA\", \"NAME\", \"SEX\", \"BIRTH\" FROM \"RIV2\".\"M_KANJA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), nedtID->value());
    const db::Dataset &d = q.open();
    // An unknown patient, or 0, clears the header and leaves FBIRTH invalid, so the age stays
    // blank.
    if (d.isEmpty()) {
        for (QLabel *l : {lblANKNM, lblKANNM, lblSEX, lblBIRTH, lblAGE})
            l->clear();
        FBIRTH = QDateTime();
        return;
    }
    lblANKNM->setText(d.asStr(QStringLiteral("KANA")));
    lblKANNM->setText(d.asStr(QStringLiteral("NAME")));
    // SEX 0 shows 男性, and any other value shows 女性.
    lblSEX->setText(d.asInt(QStringLiteral("SEX")) != 0 ? QStringLiteral("女性") : QStringLiteral("男性"));
    FBIRTH = d.asDateTime(QStringLiteral("BIRTH"));
    lblBIRTH->setText(FBIRTH.isValid() ? jpera::format(FBIRTH.date(), QStringLiteral("gg e年(yyyy) m月d日")) : QString());
    ShowAge();
}

void TFrmInpC::ShowAge()
{
    // The age is taken on the entry's date, not on today's.
    lblAGE->setText(FBIRTH.isValid() ? QString::number(CalcAge(FBIRTH, dtpDte->date().startOfDay())) : QString());
}

void TFrmInpC::sbSrcClick()
{
    const auto &search = MainSelectLinks().SrcKanja;
    int id = 0;
    // The search link may be unset. A false result leaves the patient number as it was.
    if (search && search(this, id)) {
        nedtID->setValue(id);
        nedtIDExit();
    }
}

bool TFrmInpC::eventFilter(QObject *o, QEvent *e)
{
    // Only mouse releases on item labels are acted on, and every event still goes on to the base
    // filter.
    if (e->type() == QEvent::MouseButtonRelease && o->objectName().startsWith(QStringLiteral("lblCFLD")))
        lblFLDNMClick(static_cast<QWidget *>(o));
    return TFrmOBase::eventFilter(o, e);
}

void TFrmInpC::lblFLDNMClick(QWidget *label)
{
    auto *l = qobject_cast<QLabel *>(label);
    if (!l)
        return;
    // The label and the combo item are both built from FLDNM, so the label's text finds its item;
    // with repeated names the first one is taken.
    const int i = cmbHFld->findText(l->text());
    if (i >= 0) {
        cmbHFld->setCurrentIndex(i);
        cmbHFldChange();
    }
}

void TFrmInpC::cmbHFldChange()
{
    const int i = cmbHFld->currentIndex();
    // This guards against index -1 from an empty combo and against help arrays that are shorter
    // than the combo.
    if (i < 0 || i >= FaryHelp.size())
        return;
    memTeigi->setPlainText(FaryHelp[i].TEIGI);
    memKijun->setPlainText(FaryHelp[i].KIJUN);
    memRyui->setPlainText(FaryHelp[i].RYUI);
}
