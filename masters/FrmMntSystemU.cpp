/*
 * Builds a modal dialog that loads switches from M_SYSTEM rows and the revision start dates into
 * widgets, and writes them back on save. The first show creates the query ADOQ and calls
 * LoadSystemSettings. That call fills each date picker and keeps the loaded date in its Fsv field,
 * fills the department combo from M_KA, and reads one M_SYSTEM row per code. The update button
 * runs ValidateRevisionStartDay and then SaveSystemSettings. When the 2024 date was changed, the
 * save re-checks the stored date under a lock and calls RedateRevisionR6 inside the same
 * transaction before writing the rows. The two reclaim buttons send VACUUM or VACUUM FULL through
 * the same query.
 */
#include "FrmMntSystemU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "MntMenuLinks.h"
#include "SystemSettingsStore.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"
#include "widgets/plDateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

// Master-menu button "システム設定画面" (administrators only, by the menu).
RIV2_MNT_MENU_SCREEN(bbtn99, MntMenuModal<TFrmMntSystem>());

namespace {
// Shown by SaveSystemSettings when the locked, stored 2024 start no longer equals FsvK06DTE.
// Nothing is written in that case.
const QString kStaleDate = QStringLiteral("この情報は他で更新されました。画面を開き直してください。");
// The bounds serve two purposes: the clamp on the 2024 picker, and the search range and fallback
// for that row in LoadSystemSettings.
const QDate kR6First(2024, 6, 1);
const QDate kR6Last(2024, 10, 1);

// Builds the warning for a revision whose start was not found. The label goes before both fixed
// texts, and extraLine inserts a middle line. For example, "令和6" with false gives two
// CRLF-separated lines, while "平成28" with true gives three.
QString revisionWarning(const QString &label, bool extraLine)
{
    QString t = label + QStringLiteral("年改定対応用更新プログラムの実行がされていません。\r\n");
    if (extraLine)
        t += QStringLiteral("このまま処理するとデータに不具合が発生します。\r\n");
    return t + label + QStringLiteral("年度改定対応用更新プログラムを実行してください。");
}

// Wraps one checkbox in its own titled group box, which is appended to `into`. Only the checkbox
// is returned, because the caller never touches the group box again.
QCheckBox *optionBox(QVBoxLayout *into, QWidget *parent, const QString &group, const QString &caption, const char *name)
{
    auto *g = new QGroupBox(group, parent);
    auto *l = new QVBoxLayout(g);
    auto *cb = new QCheckBox(caption, g);
    cb->setObjectName(QLatin1String(name));
    l->addWidget(cb);
    into->addWidget(g);
    return cb;
}
}  // namespace

TFrmMntSystem::TFrmMntSystem(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntSystem"));
    setWindowTitle(QStringLiteral("システム設定"));
    setTitle(QStringLiteral("システム設定"));

    auto *body = new QHBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("基準評価時刻"), pnlClient));
    pdeKtim = new QLineEdit(pnlClient);
    pdeKtim->setObjectName(QStringLiteral("pdeKtim"));
    pdeKtim->setToolTip(QStringLiteral("評価基準時間を入力してください。"));
    // Accepts partial input while typing: an optional hour from 0 to 23, then an optional colon
    // with up to two minute digits. "9:" and an empty text pass, but "24" does not. A complete
    // time is enforced only at save time.
    pdeKtim->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^([01]?[0-9]|2[0-3])?(:[0-5]?[0-9]?)?$")), pdeKtim));
    pdeKtim->setMaximumWidth(80);
    timeRow->addWidget(pdeKtim);
    timeRow->addStretch(1);
    left->addLayout(timeRow);

    cbShouni = new QCheckBox(QStringLiteral("入院時に15歳未満なら初期値として診療科を小児科にする。"), pnlClient);
    cbShouni->setObjectName(QStringLiteral("cbShouni"));
    left->addWidget(cbShouni);
    auto *kaRow = new QHBoxLayout;
    kaRow->addWidget(new QLabel(QStringLiteral("小児科選択"), pnlClient));
    cmbKA = new QComboBox(pnlClient);
    cmbKA->setObjectName(QStringLiteral("cmbKA"));
    cmbKA->setMaxVisibleItems(15);
    cmbKA->setToolTip(QStringLiteral("診療科を選択してください。"));
    kaRow->addWidget(cmbKA, 1);
    left->addLayout(kaRow);

    bbtnVACUUM = new QPushButton(QStringLiteral("データベース不要領域回収"), pnlClient);
    bbtnVACUUM->setObjectName(QStringLiteral("bbtnVACUUM"));
    bbtnVACUUM->setAutoDefault(false);
    left->addWidget(bbtnVACUUM);
    BitBtn1 = new QPushButton(QStringLiteral("データベース不要領域回収 [FULL]"), pnlClient);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    left->addWidget(BitBtn1);
    auto *vacNote = new QLabel(QStringLiteral("※データベース不要領域回収 [FULL]は他で使用している場合実行しないでください。"), pnlClient);
    vacNote->setWordWrap(true);
    left->addWidget(vacNote);

    auto *opts = new QGroupBox(QStringLiteral("[ オプション機能 ]"), pnlClient);
    auto *ol = new QVBoxLayout(opts);
    cbOption1 = optionBox(ol, opts, QStringLiteral("簡易病床管理"), QStringLiteral("簡易病床管理機能を使用する場合チェックしてください。"), "cbOption1");
    cbOption2 = optionBox(ol, opts, QStringLiteral("看護要約"), QStringLiteral("看護要約機能を使用する場合チェックしてください。"), "cbOption2");
    cbOption3 = optionBox(ol, opts, QStringLiteral("経口摂取回復率"), QStringLiteral("経口摂取回復率管理機能を使用する場合チェックしてください。"), "cbOption3");
    left->addWidget(opts);
    cbDspID = new QCheckBox(QStringLiteral("ログイン画面に前回ログインＩＤを初期表示させない"), pnlClient);
    cbDspID->setObjectName(QStringLiteral("cbDspID"));
    left->addWidget(cbDspID);
    left->addStretch(1);

    right->addWidget(new QLabel(QStringLiteral("診療報酬改定　年度別新評価開始日"), pnlClient));
    PageControl1 = new QTabWidget(pnlClient);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each call adds one tab page that holds a labelled date editor which cannot be emptied, and
    // returns that editor. The tabs are added in year order, so the 2024 page is index 5.
    auto addTab = [this](const QString &caption, const char *name) {
        auto *page = new QWidget(PageControl1);
        auto *pl = new QHBoxLayout(page);
        pl->addWidget(new QLabel(QStringLiteral("開 始 日"), page));
        auto *d = new TplDateEdit(page);
        d->setObjectName(QLatin1String(name));
        d->setAllowEmpty(false);
        d->setDisplayFormat(QStringLiteral("ggee年mm月dd日"));
        pl->addWidget(d, 1);
        PageControl1->addTab(page, caption);
        return d;
    };
    dtmK26DTE = addTab(QStringLiteral("平成26年度"), "dtmK26DTE");
    dtmK28DTE = addTab(QStringLiteral("平成28年度"), "dtmK28DTE");
    dtmK30DTE = addTab(QStringLiteral("平成30年度"), "dtmK30DTE");
    dtmK2020DTE = addTab(QStringLiteral("令和２年度"), "dtmK2020DTE");
    dtmK04DTE = addTab(QStringLiteral("令和４年度"), "dtmK04DTE");
    dtmK06DTE = addTab(QStringLiteral("令和６年度"), "dtmK06DTE");
    // Only the 2024 picker stays editable. The earlier revision dates are display only.
    for (TplDateEdit *d : {dtmK26DTE, dtmK28DTE, dtmK30DTE, dtmK2020DTE, dtmK04DTE})
        d->setReadOnly(true);
    // Opens on the sixth tab, the 2024 one, the only date the user can change.
    PageControl1->setCurrentIndex(5);
    right->addWidget(PageControl1);
    // The 2024 start may only be a day from 2024-06-01 to 2024-10-01.
    connect(dtmK06DTE, &TplDateEdit::dateChanged, this, [this](const QDate &d) {
        // Out-of-range days snap to the nearer bound: 2024-05-15 becomes 2024-06-01, and
        // 2024-11-01 becomes 2024-10-01. The setDate call emits dateChanged again, now in range,
        // so the handler ends there.
        if (d.isValid() && (d < kR6First || d > kR6Last))
            dtmK06DTE->setDate(d < kR6First ? kR6First : kR6Last);
    });

    rgHSEL = new QGroupBox(QStringLiteral("重症度、医療・看護必要度"), pnlClient);
    rgHSEL->setObjectName(QStringLiteral("rgHSEL"));
    auto *hl = new QHBoxLayout(rgHSEL);
    // Button ids 0 and 1 match the item indexes. Load and save map them to NUM1 of row 310.
    rgHSELItems = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Ⅰ"), QStringLiteral("Ⅱ")};
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], rgHSEL);
        rgHSELItems->addButton(b, i);
        hl->addWidget(b);
    }
    right->addWidget(rgHSEL);
    cbACLOCK = new QCheckBox(QStringLiteral("評価入力時自動取込項目（Ａ・Ｃ項目）をロックしない場合はチェック"), pnlClient);
    cbACLOCK->setObjectName(QStringLiteral("cbACLOCK"));
    right->addWidget(cbACLOCK);
    cbCKdsp = new QCheckBox(QStringLiteral("地域包括ケア評価時B項目も含める場合チェック"), pnlClient);
    cbCKdsp->setObjectName(QStringLiteral("cbCKdsp"));
    right->addWidget(cbCKdsp);
    right->addStretch(1);

    bbtnInsert = obase::bottomButton(QStringLiteral("　更　新"), "bbtnInsert", QStringLiteral("登録します。"), pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // Assumes the base form's bottom panel uses a QHBoxLayout. The update button is put first in
    // it.
    bl->insertWidget(0, bbtnInsert, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntSystem::bbtnInsertClick);
    connect(cbShouni, &QCheckBox::clicked, this, &TFrmMntSystem::cbShouniClick);
    connect(bbtnVACUUM, &QPushButton::clicked, this, &TFrmMntSystem::bbtnVACUUMClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmMntSystem::BitBtn1Click);
    resize(900, 560);
}

TFrmMntSystem::~TFrmMntSystem() = default;

void TFrmMntSystem::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Loading runs only on the first show, so hiding and re-showing the dialog does not reload or
    // reinsert rows.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrmMntSystem::FormShow()
{
    // ADOQ exists only after this line. bbtnInsertClick does nothing while it is still null.
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    // Any exception from loading is reported, and the dialog stays open with whatever was filled
    // before the failure.
    try {
        LoadSystemSettings();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMntSystem::LoadSystemSettings()
{
    // One entry per revision tab. Each holds the picker, the field that keeps the loaded date for
    // comparison at save time, the search range, the date used when nothing is found, and an
    // optional warning label.
    struct Revision {
        TplDateEdit *picker;
        QDate *saved;
        QDate from, to, fallback;
        const char16_t *label;  // null: no warning
        bool extraLine;
    };
    const Revision revisions[] = {
        {dtmK26DTE, &FsvK26DTE, QDate(2014, 4, 1), QDate(2014, 10, 1), QDate(2014, 10, 1), nullptr, false},
        {dtmK28DTE, &FsvK28DTE, QDate(2016, 4, 1), QDate(2016, 10, 1), QDate(2016, 10, 1), u"平成28", true},
        {dtmK30DTE, &FsvK30DTE, QDate(2018, 4, 1), QDate(2018, 10, 1), QDate(2018, 10, 1), u"平成30", false},
        {dtmK2020DTE, &FsvK2020DTE, QDate(2020, 4, 1), QDate(2020, 10, 1), QDate(2020, 10, 1), u"令和2", false},
        {dtmK04DTE, &FsvK04DTE, QDate(2022, 1, 1), QDate(2022, 10, 1), QDate(2022, 10, 1), u"令和4", false},
        {dtmK06DTE, &FsvK06DTE, kR6First, kR6Last, kR6Last, u"令和6", false},
    };
    for (const Revision &r : revisions) {
        // An empty result sends the revision to the fallback branch. The stored date is then
        // replaced by the range's end date, and the picker is disabled.
        const std::optional<QDate> d = syssettings::ReadRevisionStart(*ADOQ, r.from, r.to);
        if (d) {
            *r.saved = *d;
            // Only the 2024 picker is switched on here. The older pickers are read-only either
            // way.
            if (r.picker == dtmK06DTE)
                dtmK06DTE->setEnabled(true);
        } else {
            *r.saved = r.fallback;
            // A disabled 2024 picker cannot be changed, so the save then never takes the re-dating
            // path.
            r.picker->setEnabled(false);
            if (r.label)
                Ui::warn(revisionWarning(QString::fromUtf16(r.label), r.extraLine), QStringLiteral("RIV2"), this);
        }
        // For the 2024 picker this setDate also runs the clamp handler, which leaves an in-range
        // date unchanged.
        r.picker->setDate(*r.saved);
    }

    // The query is reset (closed, SQL cleared, parameters cleared) before each new statement,
    // because the same ADOQ object is reused for every read.
    cmbKA->clear();
    ADOQ->close();
    ADOQ->clear();
    ADOQ->clearParams();
    ADOQ->add(QStringLiteral("SELECT \"KACD\", \"KANM\" FROM \"RIV2\".\"M_KA\" WHERE \"DSPKBN\" = 0 ORDER BY \"KACD\""));
    {
        const db::Dataset &d = ADOQ->open();
        for (int i = 0; i < d.recordCount(); ++i)
            cmbKA->addItem(d.value(i, QStringLiteral("KANM")).toString(), d.value(i, QStringLiteral("KACD")).toInt());
    }
    ADOQ->close();

    // One code at a time; an empty result means the row is missing.
    auto readCode = [this](int code) -> bool {
        // Each call closes the previous result and leaves this one open, so the num, asStr and
        // isNull calls that follow read the row just fetched.
        ADOQ->close();
        ADOQ->clear();
        ADOQ->clearParams();
        ADOQ->add(QStringLiteral("SELECT \"NUM1\", \"NUM2\", TO_CHAR(\"DTM1\",'HH24:MI') AS \"KTIM\""));
        ADOQ->add(QStringLiteral(" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = :CODE"));
        ADOQ->setInt(QStringLiteral("CODE"), code);
        return !ADOQ->open().isEmpty();
    };
    // Valid only right after a readCode call that returned true. Each use below relies on &&
    // short-circuiting to guarantee that.
    auto num = [this](const char *f) { return ADOQ->asInt(QLatin1String(f)); };

    // Falls back to "14:00" when row 20 is missing or its DTM1 is null.
    pdeKtim->setText(readCode(20) && !ADOQ->isNull(QStringLiteral("KTIM")) ? ADOQ->asStr(QStringLiteral("KTIM"))
                                                                          : QStringLiteral("14:00"));
    if (readCode(310)) {
        const int idx = num("NUM1");
        (rgHSELItems->button(idx == 1 ? 1 : 0))->setChecked(true);
        cbACLOCK->setChecked(num("NUM2") == 1);
    } else {
        rgHSELItems->button(0)->setChecked(true);
        cbACLOCK->setChecked(false);
    }
    cbCKdsp->setChecked(readCode(320) && num("NUM1") == 1);
    int savedKa = 0;
    if (readCode(30)) {
        cbShouni->setChecked(num("NUM1") == 1);
        savedKa = num("NUM2");
    } else {
        cbShouni->setChecked(false);
    }
    // A missing option row disables its box and leaves it unticked. This matches the save, which
    // only updates these rows and never creates them.
    const std::pair<int, QCheckBox *> options[] = {{1000, cbOption1}, {2000, cbOption2}, {3000, cbOption3}};
    for (const auto &[code, box] : options) {
        const bool present = readCode(code);
        box->setEnabled(present);
        box->setChecked(present && num("NUM1") == 1);
    }
    // The presence of row 40 is remembered because a missing row is inserted just below.
    const bool has40 = readCode(40);
    cbDspID->setChecked(has40 && num("NUM1") == 1);
    ADOQ->close();

    // Inserts a default row 40 with NUM1 0 in a transaction of its own. Its STR1 is the text from
    // SystemRowLabel(40), limited to 255 characters.
    if (!has40) {
        db::Connection &conn = dmMAIN->ADOCPOST;
        try {
            db::TransactionGuard tx(conn);
            ADOQ->clear();
            ADOQ->clearParams();
            ADOQ->add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\""));
            ADOQ->add(QStringLiteral(" (\"CODE\", \"NUM1\", \"NUM2\", \"DBL1\", \"DBL2\", \"STR1\", \"STR2\", \"DTM1\", \"DTM2\")"));
            ADOQ->add(QStringLiteral(" VALUES (40, 0, 0, 0, 0, :STR1, NULL, TO_TIMESTAMP('1899-12-31 00:00:00','YYYY-MM-DD HH24:MI:SS'),"));
            ADOQ->add(QStringLiteral(" TO_TIMESTAMP('1899-12-31 00:00:00','YYYY-MM-DD HH24:MI:SS'))"));
            ADOQ->setStr(QStringLiteral("STR1"), syssettings::SystemRowLabel(40), 255);
            ADOQ->execSql();
            tx.commit();
        } catch (const std::exception &) {
            // The box stays unticked; the save stores the row.
        }
    }

    // The combo follows the checkbox. If no department is listed, the pediatric option is turned
    // off. A stored code not in the list (for example 0) selects the first item.
    cmbKA->setEnabled(cbShouni->isChecked());
    if (cbShouni->isChecked()) {
        if (cmbKA->count() == 0) {
            cbShouni->setChecked(false);
            cmbKA->setEnabled(false);
        } else {
            const int i = cmbKA->findData(savedKa);
            cmbKA->setCurrentIndex(i >= 0 ? i : 0);
        }
    }
    // The time field gets the focus because it is the first input on the screen.
    pdeKtim->setFocus();
}

// QCheckBox::clicked fires only on user action, so the setChecked calls during loading do not pass
// through here.
void TFrmMntSystem::cbShouniClick() { cmbKA->setEnabled(cbShouni->isChecked()); }

bool TFrmMntSystem::ValidateRevisionStartDay()
{
    if (!widgets::entriesRead({dtmK06DTE}))
        return false;
    // An unchanged date passes even when it is not the 1st. A changed date must fall on the 1st:
    // with 2024-06-01 loaded, 2024-07-15 is refused and 2024-07-01 passes.
    if (dtmK06DTE->date() != FsvK06DTE && dtmK06DTE->date().day() != 1) {
        Ui::warn(QStringLiteral("開始日は１日以外設定できません。"), QStringLiteral("RIV2"), this);
        // Switches to the 2024 tab so the picker that gets the focus is visible.
        PageControl1->setCurrentIndex(5);
        dtmK06DTE->setFocus();
        return false;
    }
    // An emptied time would store no reference time at all.
    if (!QTime::fromString(pdeKtim->text().trimmed(), QStringLiteral("H:mm")).isValid()) {
        // The "H:mm" format needs two minute digits: "9:05" is valid, but "9", "9:" and "9:5" fail
        // here even though the validator let them through.
        Ui::warn(QStringLiteral("評価基準時間を入力してください。"), QStringLiteral("RIV2"), this);
        pdeKtim->setFocus();
        return false;
    }
    // currentIndex is negative only when the combo is empty.
    if (cbShouni->isChecked() && cmbKA->currentIndex() < 0) {
        Ui::warn(QStringLiteral("診療科を選択してください。"), QStringLiteral("RIV2"), this);
        cmbKA->setFocus();
        return false;
    }
    return true;
}

bool TFrmMntSystem::RedateRevisionR6()
{
    // oldDay is the loaded date. SaveSystemSettings has just checked that it still equals the
    // stored, locked value.
    const QDate oldDay = FsvK06DTE;
    const QDate newDay = dtmK06DTE->date();
    const syssettings::TRedateRange r = syssettings::RedateRange(oldDay, newDay);
    // A failing look-up ends the save as its own failure.
    if (syssettings::CountCurrentHcuIcu(*ADOQ, r) > 0) {
        // The message spans from the range's first day to the later of the two days. Moving
        // 2024-06-01 to 2024-08-01 names a period ending 2024/08/01.
        const QString q = QStringLiteral("令和６年度開始日が変更された期間に入力された評価(HCU・ICU)があります。\r\n") +
                          r.first.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") +
                          qMax(oldDay, newDay).toString(QStringLiteral("yyyy/MM/dd")) +
                          QStringLiteral("の間に入力された評価(HCU・ICU)は削除されるため再入力（EFファイル再取込）が必要となります。\r\n"
                                         "よろしいですか？");
        // Declining returns false. The caller then leaves its transaction without committing.
        if (!Ui::confirm(q, QStringLiteral("RIV2"), this))
            return false;
        try {
            // A failed delete is reported here and returns false, so the boundaries are not moved.
            syssettings::DeleteHcuIcuEvaluations(*ADOQ, r);
        } catch (const std::exception &) {
            Ui::info(QStringLiteral("評価開始日変更に失敗しました。"), QStringLiteral("RIV2"), this);
            return false;
        }
    }
    try {
        // The boundaries move whether or not any evaluations were counted and deleted.
        syssettings::MoveRevisionBoundaries(*ADOQ, oldDay, newDay);
    } catch (const std::exception &) {
        Ui::info(QStringLiteral("評価開始日変更に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
    return true;
}

bool TFrmMntSystem::SaveSystemSettings()
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    // Validation has already ensured the time parses. "9:05" becomes the text "1899-12-30
    // 09:05:00".
    const QTime t = QTime::fromString(pdeKtim->text().trimmed(), QStringLiteral("H:mm"));
    const QString ktim = QStringLiteral("1899-12-30 ") + t.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
    // Storing 0 when the checkbox is off clears the saved department.
    const int ka = cbShouni->isChecked() ? cmbKA->currentData().toInt() : 0;
    // The flag is kept outside the try so the warning below is shown only after the guard has left
    // scope without commit.
    bool stale = false;
    try {
        db::TransactionGuard tx(conn);
        // Only a changed 2024 date takes the lock and the re-dating path.
        if (dtmK06DTE->date() != FsvK06DTE) {
            // Another workstation may have moved the date since this screen
            // loaded it: the range and the boundaries would then be wrong.
            if (syssettings::LockAndReadR6Start(*ADOQ) != FsvK06DTE)
                stale = true;
            else if (!RedateRevisionR6())
                return false;  // refused or reported; the guard rolls back
        }
        // When stale is set, nothing is written, and control falls past the try to the warning at
        // the end.
        if (!stale) {
            using syssettings::StoreSystemRow;
            StoreSystemRow(*ADOQ, 20, std::nullopt, std::nullopt, ktim);
            // Id 1 stores 1. Id 0, or -1 when no button is checked, stores 0.
            StoreSystemRow(*ADOQ, 310, rgHSELItems->checkedId() == 1 ? 1 : 0, cbACLOCK->isChecked() ? 1 : 0);
            StoreSystemRow(*ADOQ, 320, cbCKdsp->isChecked() ? 1 : 0, std::nullopt);
            StoreSystemRow(*ADOQ, 30, cbShouni->isChecked() ? 1 : 0, ka);
            // Option modules without a row stay off.
            syssettings::UpdateSystemNum1(*ADOQ, 1000, cbOption1->isChecked() ? 1 : 0);
            syssettings::UpdateSystemNum1(*ADOQ, 2000, cbOption2->isChecked() ? 1 : 0);
            syssettings::UpdateSystemNum1(*ADOQ, 3000, cbOption3->isChecked() ? 1 : 0);
            StoreSystemRow(*ADOQ, 40, cbDspID->isChecked() ? 1 : 0, std::nullopt);
            // Commits only after every row has been written, so a failure in any write keeps all
            // of them out.
            tx.commit();
            return true;
        }
    } catch (const std::exception &) {
        // This also catches exceptions that RedateRevisionR6 does not handle itself, such as a
        // failing count query.
        Ui::warn(QStringLiteral("更新に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
    Ui::warn(kStaleDate, QStringLiteral("RIV2"), this);
    return false;
}

void TFrmMntSystem::bbtnInsertClick()
{
    // Without a query, FormShow has not run and no settings were loaded, so there is nothing to
    // save.
    if (!ADOQ)
        return;
    if (!ValidateRevisionStartDay())
        return;
    if (!SaveSystemSettings())
        return;
    Ui::info(QStringLiteral("更新しました。"), QStringLiteral("RIV2"), this);
    // The dialog closes only after validation and the save both succeeded.
    accept();
}

void TFrmMntSystem::reclaim(const QString &statement)
{
    // Each reclaim asks for confirmation first. Declining does nothing.
    if (!Ui::confirm(QStringLiteral("実行しますか？"), QStringLiteral("RIV2"), this))
        return;
    try {
        // The wait cursor lasts for the try block and is restored before any message is shown.
        evalform::WaitCursor wait;
        // VACUUM runs only outside a transaction, as a statement of its own.
        ADOQ->close();
        ADOQ->clear();
        ADOQ->clearParams();
        ADOQ->add(statement);
        ADOQ->execSql();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    Ui::info(QStringLiteral("終了しました。"), QStringLiteral("RIV2"), this);
}

void TFrmMntSystem::bbtnVACUUMClick() { reclaim(QStringLiteral("VACUUM")); }

// The FULL variant shares the same path as bbtnVACUUMClick. Only the statement text differs.
void TFrmMntSystem::BitBtn1Click() { reclaim(QStringLiteral("VACUUM FULL")); }
