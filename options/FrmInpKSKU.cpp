/*
 * Builds and runs the oral-intake case entry dialog. On first show it resets all dates to the
 * server's today. For an existing case (FintKNO nonzero) it begins a transaction if none is open,
 * locks the case row and fills the fields from it. Patient labels follow the number through
 * nedtIDExit, and ShowAge works out the age on the referral date when its box is ticked, or else
 * on the gastrostomy date. Update validates through ksk::CheckIntakeCase, then inserts or updates
 * in the dialog's own transaction and commits it. m_ownTx records that the dialog began the
 * transaction and m_locked that it holds the row; endOwnTransaction, reached on failure, from done
 * and from the destructor, rolls back only a transaction the dialog began.
 */
#include "FrmInpKSKU.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "FrmSrcKanjaU.h"
#include "StayStore.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using ksk::kCaption;

namespace {

// Shown when locking an existing case fails; the dialog stays open with Update disabled.
const QString kLocked = QStringLiteral("この情報は他で使用中のためロックされています。参照のみとなります。");
// Shown for any failure while validating or saving; the exception's own text is not shown.
const QString kSaveFailed = QStringLiteral("更新に失敗しました。");

// Framed value label for the patient's name, kana, sex, birth date and age; the frame keeps an
// empty value visible as a box.
QLabel *frameLabel(QWidget *parent, const char *name, int minWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(minWidth);
    return l;
}

// Navy explanatory line, placed under the control it explains.
QLabel *note(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #000080;"));
    return l;
}

}  // namespace

TFrmInpKSK::TFrmInpKSK(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmInpKSK"));
    setWindowTitle(QStringLiteral("経口摂取回復率管理入力"));
    setTitle(QStringLiteral("経口摂取回復率管理入力"));

    // Rows are added top to bottom: each caption goes in column 0 at `row`, and its control goes
    // in column 1 as `row` is incremented.
    auto *g = new QGridLayout(pnlClient);
    int row = 0;
    nedtID = new TNumberEdit(pnlClient);
    nedtID->setObjectName(QStringLiteral("nedtID"));
    // Accepts up to nine digits; 0 means no patient, and nedtIDExit then clears the patient
    // labels.
    nedtID->setRange(0, 999999999);
    nedtID->setMaxLength(9);
    sbSrc = new QToolButton(pnlClient);
    sbSrc->setObjectName(QStringLiteral("sbSrc"));
    sbSrc->setText(QStringLiteral("患者検索"));
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(nedtID);
    idRow->addWidget(sbSrc);
    idRow->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("患者番号"), pnlClient), row, 0);
    g->addLayout(idRow, row++, 1);

    lblKANNM = frameLabel(pnlClient, "lblKANNM", 220);
    lblANKNM = frameLabel(pnlClient, "lblANKNM", 220);
    lblSEX = frameLabel(pnlClient, "lblSEX", 60);
    lblBIRTH = frameLabel(pnlClient, "lblBIRTH", 200);
    lblAGE = frameLabel(pnlClient, "lblAGE", 40);
    auto *who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("氏名"), pnlClient));
    who->addWidget(lblKANNM);
    who->addWidget(new QLabel(QStringLiteral("ｶﾅ"), pnlClient));
    who->addWidget(lblANKNM);
    who->addStretch(1);
    g->addLayout(who, row++, 1);
    auto *who2 = new QHBoxLayout;
    who2->addWidget(new QLabel(QStringLiteral("性別"), pnlClient));
    who2->addWidget(lblSEX);
    who2->addWidget(new QLabel(QStringLiteral("生年月日"), pnlClient));
    who2->addWidget(lblBIRTH);
    who2->addWidget(lblAGE);
    who2->addWidget(new QLabel(QStringLiteral("才"), pnlClient));
    who2->addStretch(1);
    g->addLayout(who2, row++, 1);

    cbJKBN = new QCheckBox(QStringLiteral("自院にて摂食機能療法を実施した場合チェックしてください"), pnlClient);
    cbJKBN->setObjectName(QStringLiteral("cbJKBN"));
    g->addWidget(new QLabel(QStringLiteral("自院摂食機能療法"), pnlClient), row, 0);
    g->addWidget(cbJKBN, row++, 1);

    // One date line: [box] date 前日 本日 翌日.
    auto dateLine = [this, g, &row](int tag, const QString &caption, const char *name, QCheckBox **box,
                                    const QStringList &notes) {
        auto *line = new QHBoxLayout;
        // Only the optional dates get a box. The box name comes from the date name, e.g.
        // "dtpSDTE".mid(3) is "SDTE", giving "cbxSDTE". A null `box` (the gastrostomy date) leaves
        // that date always in use.
        if (box) {
            *box = new QCheckBox(pnlClient);
            (*box)->setObjectName(QStringLiteral("cbx") + QString::fromLatin1(name).mid(3));
            line->addWidget(*box);
        }
        auto *e = new TplDateEdit(pnlClient);
        e->setObjectName(QString::fromLatin1(name));
        e->setAllowEmpty(false);
        line->addWidget(e);
        const struct {
            const char *prefix;
            QString caption;
            int step;
        } buttons[] = {{"btnJBef", QStringLiteral("前日"), -1}, {"btnJToday", QStringLiteral("本日"), 0},
                       {"btnJAft", QStringLiteral("翌日"), 1}};
        for (const auto &b : buttons) {
            auto *btn = new QPushButton(b.caption, pnlClient);
            // The button names carry the tag, e.g. "btnJBef2" is the 前日 button of the referral
            // date.
            btn->setObjectName(QString::fromLatin1(b.prefix) + QString::number(tag));
            btn->setAutoDefault(false);
            // Copies the step out of the local array, so the slot captures a value and not a
            // reference into a table that goes away when the lambda returns.
            const int step = b.step;
            connect(btn, &QPushButton::clicked, this, [this, tag, step] { stepDate(tag, step); });
            line->addWidget(btn);
        }
        line->addStretch(1);
        auto *col = new QVBoxLayout;
        col->addLayout(line);
        for (const QString &n : notes)
            col->addWidget(note(pnlClient, n));
        // Top alignment keeps the caption level with the date line when notes are stacked below
        // it.
        g->addWidget(new QLabel(caption, pnlClient), row, 0, Qt::AlignTop);
        g->addLayout(col, row++, 1);
        return e;
    };
    // Tags match dateOf and boxOf (1 IDTE, 2 SDTE, 3 KDTE, 4 DDTE); screen order is referral,
    // death, removal, gastrostomy whatever the tag.
    dtpSDTE = dateLine(2, QStringLiteral("紹介日付"), "dtpSDTE", &cbxSDTE,
                       {QStringLiteral("※紹介の場合チェックチェックボックスにチェックし紹介日付を入力してください。")});
    dtpDDTE = dateLine(4, QStringLiteral("死亡日付"), "dtpDDTE", &cbxDDTE,
                       {QStringLiteral("※死亡の場合チェックチェックボックスにチェックし死亡日付を入力してください。")});
    dtpKDTE = dateLine(3, QStringLiteral("抜去・閉鎖日付"), "dtpKDTE", &cbxKDTE,
                       {QStringLiteral("※経口摂取となった場合チェックチェックボックスにチェックし"),
                        QStringLiteral("経鼻経管を抜去、又は胃瘻を抜去もしくは閉鎖した日付を入力してください。"),
                        QStringLiteral("（抜去又は閉鎖した日から少なくとも１ヶ月は経口摂取のみであることを確認すること）")});
    dtpIDTE = dateLine(1, QStringLiteral("胃瘻造設日"), "dtpIDTE", nullptr,
                       {QStringLiteral("※鼻腔栄養を導入又は胃瘻増設した日付を入力してください。")});

    edtBYOMEI = new QLineEdit(pnlClient);
    edtBYOMEI->setObjectName(QStringLiteral("edtBYOMEI"));
    edtBYOMEI->setMaxLength(64);
    g->addWidget(new QLabel(QStringLiteral("病名"), pnlClient), row, 0);
    g->addWidget(edtBYOMEI, row++, 1);
    g->addWidget(note(pnlClient, QStringLiteral("※以下に該当する場合はチェックしてください。")), row++, 1);
    // Each reason box routes its clicks to reasonBoxClick, which keeps at most one of the three
    // ticked.
    auto reason = [this, g, &row](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, pnlClient);
        c->setObjectName(QString::fromLatin1(name));
        g->addWidget(c, row++, 1);
        connect(c, &QCheckBox::clicked, this, [this, c] { reasonBoxClick(c); });
        return c;
    };
    cbB6 = reason("cbB6", QStringLiteral("消化器疾患等の患者であって、減圧ドレナージ目的で胃瘻造設を行った"));
    cbB7 = reason("cbB7", QStringLiteral("炎症性腸疾患の患者であって、成分栄養剤の経路として胃瘻造設が必要だった"));
    cbB8 = reason("cbB8", QStringLiteral("食堂、胃噴門部の狭窄、食堂穿孔等の食堂や胃噴門部の疾患によって胃瘻造設が必要だった"));
    edtBIKO = new QLineEdit(pnlClient);
    edtBIKO->setObjectName(QStringLiteral("edtBIKO"));
    edtBIKO->setMaxLength(64);
    g->addWidget(new QLabel(QStringLiteral("備考"), pnlClient), row, 0);
    g->addWidget(edtBIKO, row++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbtnUpdate = obase::bottomButton(QStringLiteral(" 更　新"), "bbtnUpdate", QString(), this);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), this);
    buttons->addWidget(bbtnUpdate);
    buttons->addWidget(bbtnClose);
    rootLayout->addLayout(buttons);

    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmInpKSK::bbtnUpdateClick);
    // Closing rejects, which passes through done() and so ends the dialog's own transaction.
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(nedtID, &TNumberEdit::exited, this, &TFrmInpKSK::nedtIDExit);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmInpKSK::sbSrcClick);
    // Ticking or unticking the referral box clears or frees the reason boxes and moves the age
    // reference between the referral and gastrostomy dates.
    connect(cbxSDTE, &QCheckBox::clicked, this, [this] {
        dtpDDTEClick();
        ShowAge();
    });
    connect(cbxDDTE, &QCheckBox::clicked, this, &TFrmInpKSK::dtpDDTEClick);
    // The age follows both dates that ShowAge can measure from.
    connect(dtpIDTE, &TplDateEdit::dateChanged, this, &TFrmInpKSK::ShowAge);
    connect(dtpSDTE, &TplDateEdit::dateChanged, this, &TFrmInpKSK::ShowAge);
}

// Releases the lock when the dialog is destroyed without passing through done().
TFrmInpKSK::~TFrmInpKSK() { endOwnTransaction(); }

void TFrmInpKSK::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Loading and locking happen only on the first show, so showing the dialog again neither
    // reloads nor locks again.
    if (!m_shown) {
        m_shown = true;
        LoadIntakeCase();
    }
}

// Any tag outside 1 to 3 falls to the death date.
TplDateEdit *TFrmInpKSK::dateOf(int tag) const
{
    switch (tag) {
    case 1: return dtpIDTE;
    case 2: return dtpSDTE;
    case 3: return dtpKDTE;
    default: return dtpDDTE;
    }
}

// Tag 1, the gastrostomy date, has no box and gets null.
QCheckBox *TFrmInpKSK::boxOf(int tag) const
{
    switch (tag) {
    case 2: return cbxSDTE;
    case 3: return cbxKDTE;
    case 4: return cbxDDTE;
    default: return nullptr;
    }
}

void TFrmInpKSK::stepDate(int tag, int step)
{
    QCheckBox *box = boxOf(tag);
    // An optional date whose box is unticked counts as not given, so its day buttons do nothing.
    if (box && !box->isChecked())
        return;
    TplDateEdit *e = dateOf(tag);
    // Step 0 takes the server's date; -1 and +1 move one day from the date shown.
    e->setDate(step == 0 ? GetServerNow().date() : e->date().addDays(step));
}

void TFrmInpKSK::LoadIntakeCase()
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        // Every date starts at today and every box unticked, so a new case shows today with no
        // optional dates given.
        const QDate today = GetServerNow().date();
        for (TplDateEdit *e : {dtpIDTE, dtpSDTE, dtpKDTE, dtpDDTE})
            e->setDate(today);
        for (QCheckBox *b : {cbxSDTE, cbxKDTE, cbxDDTE})
            b->setChecked(false);
        if (FintKNO != 0) {
            // Begins a transaction only when none is open and records that in m_ownTx, so only a
            // transaction the dialog began is ever ended here.
            if (!conn.inTransaction()) {
                conn.beginTrans();
                m_ownTx = true;
            }
            db::Query q(conn);
            ksk::TIntakeCase c;
            bool found = false;
            try {
                // A missing row comes back as false; a lock failure comes back as a thrown
                // DbError.
                found = ksk::LockIntakeCase(q, FintKNO, c);
            } catch (const db::DbError &e) {
                // Any other database error goes on to the outer handler.
                if (!e.isLockFailure())
                    throw;
                // On a lock failure the transaction is released and Update is disabled; the fields
                // keep the defaults set above.
                endOwnTransaction();
                Ui::warn(kLocked, kCaption, this);
                bbtnUpdate->setEnabled(false);
                return;
            }
            if (!found) {
                endOwnTransaction();
                Ui::warn(QStringLiteral("データが削除されています。"), kCaption, this);
                bbtnUpdate->setEnabled(false);
                // Closing from inside the show would come before the modal loop runs.
                QTimer::singleShot(0, this, &QDialog::reject);
                return;
            }
            // From here the row stays locked in the open transaction until a save commits it or
            // endOwnTransaction rolls it back.
            m_locked = true;
            nedtID->setValue(c.ID);
            edtBYOMEI->setText(c.BYOMEI);
            dtpIDTE->setDate(c.IDTE);
            cbB6->setChecked(c.B6);
            cbB7->setChecked(c.B7);
            cbB8->setChecked(c.B8);
            cbJKBN->setChecked(c.JKBN == 1);
            // For each optional date the box is ticked exactly when the stored date is valid; a
            // null date leaves today's default in the edit.
            const std::pair<QCheckBox *, TplDateEdit *> dates[] = {{cbxSDTE, dtpSDTE}, {cbxKDTE, dtpKDTE}, {cbxDDTE, dtpDDTE}};
            const QDate values[] = {c.SDTE, c.KDTE, c.DDTE};
            for (int i = 0; i < 3; ++i) {
                dates[i].first->setChecked(values[i].isValid());
                if (values[i].isValid())
                    dates[i].second->setDate(values[i]);
            }
            edtBIKO->setText(c.BIKO);
            // Re-applies the referral/death rule to the reason boxes after the loaded ticks are in
            // place.
            dtpDDTEClick();
        }
        // Fills the patient labels from the loaded ID; for a new case the ID is 0 and the labels
        // are cleared.
        nedtIDExit();
    } catch (const std::exception &ex) {
        endOwnTransaction();
        bbtnUpdate->setEnabled(false);
        Ui::warn(QString::fromUtf8(ex.what()), kCaption, this);
    }
    nedtID->setFocus();
}

void TFrmInpKSK::nedtIDExit()
{
    stay::TPatient p;
    // A zero or unknown patient clears every label and FBIRTH; an invalid FBIRTH makes ShowAge
    // clear the age.
    if (nedtID->value() == 0 || !stay::LoadPatient(nedtID->value(), p)) {
        for (QLabel *l : {lblKANNM, lblANKNM, lblSEX, lblBIRTH, lblAGE})
            l->clear();
        FBIRTH = QDateTime();
        return;
    }
    lblANKNM->setText(p.KANA);
    lblKANNM->setText(p.NAME);
    // A nonzero SEX shows female and zero shows male.
    lblSEX->setText(p.SEX != 0 ? QStringLiteral("女性") : QStringLiteral("男性"));
    FBIRTH = p.BIRTH;
    lblBIRTH->setText(stay::BirthLabel(p.BIRTH));
    ShowAge();
}

void TFrmInpKSK::ShowAge()
{
    if (!FBIRTH.isValid()) {
        lblAGE->clear();
        return;
    }
    // Measures the age on the referral date when its box is ticked, or else on the gastrostomy
    // date; the birth time is converted to local time before its date is taken.
    const QDate on = cbxSDTE->isChecked() ? dtpSDTE->date() : dtpIDTE->date();
    lblAGE->setText(QString::number(CalcAge(FBIRTH.toLocalTime().date().startOfDay(), on.startOfDay())));
}

void TFrmInpKSK::sbSrcClick()
{
    int id = 0;
    // The number changes only when the search returns a patient, but the labels are refreshed
    // either way.
    if (ChoosePatient(this, id))
        nedtID->setValue(id);
    nedtIDExit();
}

void TFrmInpKSK::dtpDDTEClick()
{
    // A death or a referral leaves no reason for the gastrostomy to record.
    const bool off = cbxDDTE->isChecked() || cbxSDTE->isChecked();
    // When a death or a referral is ticked, all three reasons are unticked and disabled. Clearing
    // both boxes only re-enables the reasons; they stay unticked.
    for (QCheckBox *b : {cbB6, cbB7, cbB8}) {
        if (off)
            b->setChecked(false);
        b->setEnabled(!off);
    }
}

void TFrmInpKSK::reasonBoxClick(QCheckBox *clicked)
{
    // Unticking does nothing. Ticking one reason unticks the other two: ticking cbB7 while cbB6 is
    // ticked leaves only cbB7.
    if (!clicked->isChecked())
        return;
    for (QCheckBox *b : {cbB6, cbB7, cbB8})
        if (b != clicked)
            b->setChecked(false);
}

ksk::TIntakeCase TFrmInpKSK::Entered() const
{
    ksk::TIntakeCase c;
    c.KNO = FintKNO;
    c.ID = nedtID->value();
    c.IDTE = dtpIDTE->date();
    // An unticked optional date stays an invalid QDate in the case, whatever the edit shows.
    if (cbxSDTE->isChecked())
        c.SDTE = dtpSDTE->date();
    if (cbxKDTE->isChecked())
        c.KDTE = dtpKDTE->date();
    if (cbxDDTE->isChecked())
        c.DDTE = dtpDDTE->date();
    c.JKBN = cbJKBN->isChecked() ? 1 : 0;
    c.B6 = cbB6->isChecked();
    c.B7 = cbB7->isChecked();
    c.B8 = cbB8->isChecked();
    c.BYOMEI = edtBYOMEI->text();
    c.BIKO = edtBIKO->text();
    return c;
}

bool TFrmInpKSK::ValidateIntakeCase()
{
    // Stops before any database work when widgets::entriesRead rejects the four date edits.
    if (!widgets::entriesRead({dtpIDTE, dtpSDTE, dtpKDTE, dtpDDTE}))
        return false;
    const ksk::TIntakeCase c = Entered();
    db::Query q(dmMAIN->ADOCPOST);
    // CheckIntakeCase uses the database. Its focus field chooses the control to return to, and
    // anything other than the three optional dates goes to the patient number.
    const ksk::TIntakeCheck r = ksk::CheckIntakeCase(q, c);
    if (!r.ok) {
        Ui::warn(r.message, kCaption, this);
        switch (r.focus) {
        case ksk::TIntakeField::SDTE: dtpSDTE->setFocus(); break;
        case ksk::TIntakeField::KDTE: dtpKDTE->setFocus(); break;
        case ksk::TIntakeField::DDTE: dtpDDTE->setFocus(); break;
        default: nedtID->setFocus(); break;
        }
        return false;
    }
    // A missing diagnosis asks for confirmation; declining returns the focus to the diagnosis.
    if (ksk::DiagnosisMissing(c) && !Ui::confirm(QStringLiteral("病名未入力ですが更新してよろしいですか？"), kCaption, this)) {
        edtBYOMEI->setFocus();
        return false;
    }
    return true;
}

bool TFrmInpKSK::SaveIntakeCase()
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    ksk::TIntakeCase c = Entered();
    // True only when the dialog holds no transaction of its own and none is open. A transaction
    // begun by LoadIntakeCase keeps m_ownTx set and is reused here.
    const bool began = !m_ownTx && !conn.inTransaction();
    try {
        if (began) {
            conn.beginTrans();
            m_ownTx = true;
        }
        db::Query q(conn);
        // A KNO of 0 means a new case and is inserted; otherwise the locked row is updated.
        if (c.KNO == 0) {
            ksk::InsertIntakeCase(q, c, gstrUserID);
        } else {
            // After a failed save the lock is gone: take it again, and a case
            // deleted meanwhile is a failure, never a silent success.
            ksk::TIntakeCase stored;
            // The lock is taken again only when m_locked is false, as after a failed save; a row
            // that is no longer found is turned into a thrown error.
            if (!m_locked && !ksk::LockIntakeCase(q, c.KNO, stored))
                throw db::DbError(QString(), QStringLiteral("case vanished"));
            m_locked = true;
            // Exactly one row must change; zero rows counts as a vanished case and fails the save.
            if (ksk::UpdateIntakeCase(q, c, gstrUserID) != 1)
                throw db::DbError(QString(), QStringLiteral("case vanished"));
        }
        // Commits only a transaction the dialog began, which also releases the row; a caller's
        // transaction is left open for the caller.
        if (m_ownTx) {
            conn.commitTrans();
            m_ownTx = false;
            m_locked = false;
        }
        FintKNO = c.KNO;
        return true;
    } catch (const std::exception &) {
        // Rolls back only the dialog's own transaction and clears m_locked, so the next save locks
        // the row again.
        endOwnTransaction();
        Ui::warn(kSaveFailed, kCaption, this);
        return false;
    }
}

void TFrmInpKSK::bbtnUpdateClick()
{
    // Refuses when Update was disabled by a lock or load failure.
    if (!bbtnUpdate->isEnabled())
        return;
    // Validation queries the database and can throw; that is reported as a save failure.
    try {
        if (!ValidateIntakeCase())
            return;
    } catch (const std::exception &) {
        Ui::warn(kSaveFailed, kCaption, this);
        return;
    }
    // The dialog closes as accepted only after a successful save; after a failure it stays open
    // with the entries.
    if (SaveIntakeCase())
        done(QDialog::Accepted);
}

void TFrmInpKSK::endOwnTransaction()
{
    // m_locked is cleared even when the transaction belongs to a caller, since the dialog no
    // longer counts on the lock.
    m_locked = false;
    if (!m_ownTx)
        return;
    m_ownTx = false;
    // Nothing is pending in it: ending it only gives the row lock back.
    dmMAIN->ADOCPOST.rollbackQuietly();
}

// Every close path, Update's accept and the close button's reject alike, ends the dialog's own
// transaction before the dialog closes.
void TFrmInpKSK::done(int r)
{
    endOwnTransaction();
    TFrmOBaseDlg::done(r);
}
