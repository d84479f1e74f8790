/*
 * Edits one patient's five rehabilitation unit counts for one day in either ward mode. The
 * constructor only builds the widgets and opens a query on the post connection. The opener's
 * inputs on the public fields are read on first show by InitUnitInput. Leaving the patient number
 * box, changing the day or using the day buttons reloads the patient, the age, the stored units
 * and the ward labels through the shared ADOQ. Registering validates the patient, the day and the
 * stay, then saves only when the units differ from the stored ones.
 */
#include "FrmInpTaniU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmSrcKanjaU.h"
#include "PatientNumberU.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("単位入力");

// Sunken panel label used for the read-only patient and ward values.
QLabel *valueLabel(QWidget *parent, const char *name, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    return l;
}
}  // namespace

TFrmInpTani::TFrmInpTani(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmInpTani"));
    setWindowTitle(kCaption);
    setTitle(kCaption);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *client = new QVBoxLayout(pnlClient);
    auto *grid = new QGridLayout;
    client->addLayout(grid);
    int row = 0;

    nedtID = PatientNumberEdit(pnlClient, 110);
    sbSrc = PatientSearchButton(pnlClient, "sbSrc");
    auto *idBox = new QHBoxLayout;
    idBox->addWidget(nedtID);
    idBox->addWidget(sbSrc);
    idBox->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("患者番号"), pnlClient), row, 0);
    grid->addLayout(idBox, row++, 1, 1, 3);

    lblKana = valueLabel(pnlClient, "lblKana", 200);
    lblName = valueLabel(pnlClient, "lblName", 200);
    lblSex = valueLabel(pnlClient, "lblSex", 60);
    lblBirth = valueLabel(pnlClient, "lblBirth", 200);
    lblAge = valueLabel(pnlClient, "lblAge", 60);
    lblByo = valueLabel(pnlClient, "lblByo", 150);
    lblRoom = valueLabel(pnlClient, "lblRoom", 100);
    lblSyu = valueLabel(pnlClient, "lblSyu", 100);
    grid->addWidget(new QLabel(QStringLiteral("かな"), pnlClient), row, 0);
    grid->addWidget(lblKana, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("性別"), pnlClient), row, 2);
    grid->addWidget(lblSex, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("氏名"), pnlClient), row, 0);
    grid->addWidget(lblName, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("生年月日"), pnlClient), row, 0);
    grid->addWidget(lblBirth, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("年齢"), pnlClient), row, 2);
    auto *ageBox = new QHBoxLayout;
    ageBox->addWidget(lblAge);
    ageBox->addWidget(new QLabel(QStringLiteral("才"), pnlClient));
    grid->addLayout(ageBox, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("病　棟"), pnlClient), row, 0);
    grid->addWidget(lblByo, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("病　室"), pnlClient), row, 2);
    grid->addWidget(lblRoom, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("種別"), pnlClient), row, 0);
    grid->addWidget(lblSyu, row++, 1);

    dtpDTE = new TplDateEdit(pnlClient);
    dtpDTE->setObjectName(QStringLiteral("dtpDTE"));
    dtpDTE->setAllowEmpty(false);
    dtpDTE->setDisplayFormat(QStringLiteral("yyyy年m月d日"));
    dtpDTE->setFixedWidth(150);
    lblYobi = valueLabel(pnlClient, "lblYobi", 30);
    const evalform::TDayButtons days = evalform::dayButtons(pnlClient);
    btnBef = days.bef;
    btnToday = days.today;
    btnAft = days.aft;
    btnBef->setObjectName(QStringLiteral("btnBef"));
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnAft->setObjectName(QStringLiteral("btnAft"));
    auto *dayBox = new QHBoxLayout;
    dayBox->addWidget(dtpDTE);
    dayBox->addWidget(lblYobi);
    dayBox->addWidget(btnBef);
    dayBox->addWidget(btnToday);
    dayBox->addWidget(btnAft);
    dayBox->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("対象日付"), pnlClient), row, 0);
    grid->addLayout(dayBox, row++, 1, 1, 3);

    // Five unit boxes, each 0 to 999 and at most three digits. The fifth caption is kept in
    // lblTAN5 because InitUnitInput relabels it by mode.
    static const char *const captions[] = {"心大血管", "脳血管等", "運動器", "呼吸器", "がん"};
    auto *units = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        nedtTAN[i] = new TNumberEdit(pnlClient);
        nedtTAN[i]->setObjectName(QStringLiteral("nedtTAN%1").arg(i + 1));
        nedtTAN[i]->setRange(0, 999);
        nedtTAN[i]->setMaxLength(3);
        nedtTAN[i]->setFixedWidth(60);
        auto *cap = new QLabel(QString::fromUtf8(captions[i]), pnlClient);
        if (i == 4) {
            lblTAN5 = cap;
            lblTAN5->setObjectName(QStringLiteral("lblTAN5"));
        }
        units->addWidget(cap, 0, i);
        auto *box = new QHBoxLayout;
        box->addWidget(nedtTAN[i]);
        box->addWidget(new QLabel(QStringLiteral("単位"), pnlClient));
        units->addLayout(box, 1, i);
    }
    client->addLayout(units);
    client->addStretch(1);

    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnGetBefInp = evalform::bottomButton(pnlBottom, "bbtnGetBefInp", QStringLiteral("前回入力呼出"), 120);
    bbtnUpdate = evalform::bottomButton(pnlBottom, "bbtnUpdate", QStringLiteral("　登　録"), 105);
    // The two buttons are placed in front of whatever the bottom layout already holds.
    bl->insertWidget(0, bbtnGetBefInp);
    bl->insertWidget(1, bbtnUpdate);

    connect(nedtID, &TNumberEdit::exited, this, &TFrmInpTani::nedtIDExit);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmInpTani::sbSrcClick);
    // setDay raises m_settingDate around its own setDate, so a date set by the code does not
    // reload here. Each caller of setDay then calls dtpDTEChange once itself, while a date picked
    // by the user reloads through this lambda.
    connect(dtpDTE, &TplDateEdit::dateChanged, this, [this] {
        if (!m_settingDate)
            dtpDTEChange();
    });
    connect(btnBef, &QPushButton::clicked, this, &TFrmInpTani::btnBefClick);
    connect(btnToday, &QPushButton::clicked, this, &TFrmInpTani::btnTodayClick);
    connect(btnAft, &QPushButton::clicked, this, &TFrmInpTani::btnAftClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmInpTani::bbtnUpdateClick);
    connect(bbtnGetBefInp, &QPushButton::clicked, this, &TFrmInpTani::bbtnGetBefInpClick);
    resize(620, 400);
}

TFrmInpTani::~TFrmInpTani() = default;

void TFrmInpTani::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Runs the setup only on the first show, so hiding and showing the form again does not reset
    // the patient or the day.
    if (!m_shown) {
        m_shown = true;
        try {
            InitUnitInput();
        } catch (const std::exception &ex) {
            evalform::showFailure(ex, this);
        }
    }
}

QDate TFrmInpTani::day() const
{
    // Commits text still being typed, so the date read matches what is shown.
    dtpDTE->commitText();
    return dtpDTE->date();
}

wards::TUnits TFrmInpTani::units() const
{
    wards::TUnits u{};
    for (int i = 0; i < 5; ++i)
        u[i] = nedtTAN[i]->value();
    return u;
}

void TFrmInpTani::setUnits(const wards::TUnits &u)
{
    for (int i = 0; i < 5; ++i)
        nedtTAN[i]->setValue(u[i]);
}

void TFrmInpTani::setDay(const QDate &d)
{
    m_settingDate = true;
    dtpDTE->setDate(d);
    m_settingDate = false;
}

QString TFrmInpTani::outOfStayMessage() const
{
    return FCKKBN == 1 ? QStringLiteral("この日は回復期リハ入院期間内ではありません。")
                       : QStringLiteral("この日は地域包括ケア入院期間内ではありません。");
}

void TFrmInpTani::InitUnitInput()
{
    // FCKKBN 1 relabels the fifth unit box; any other value keeps the community-care caption.
    lblTAN5->setText(FCKKBN == 1 ? QStringLiteral("廃用") : QStringLiteral("がん"));
    setDay(FdtmDTE.isValid() ? FdtmDTE : GetServerNow().date());
    dtpDTEChange();
    nedtID->setValue(FintID);
    // Resetting FintID to 0 defeats nedtIDExit's early return for an unchanged number, so the
    // opener's patient is loaded. Afterwards FintID is nonzero only if that patient was found,
    // which decides where focus goes.
    FintID = 0;
    nedtIDExit();
    if (FintID != 0)
        nedtTAN[0]->setFocus();
    else
        nedtID->setFocus();
}

void TFrmInpTani::nedtIDExit()
{
    const int id = nedtID->value();
    // Leaving the box without changing the number does nothing.
    if (id == FintID)
        return;
    try {
        ADOQ->clear();
        ADOQ->add(QStringLiteral("SELECT \"KANA\", \"NAME\", \"SEX\", \"BIRTH\" FROM \"RIV2\".\"M_KANJA\""));
        ADOQ->add(QStringLiteral("WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
        ADOQ->setInt(QStringLiteral("ID"), id);
        db::Dataset &d = ADOQ->open();
        // An unknown number clears the patient labels, zeroes the unit boxes and forgets the birth
        // date and FintID. The ward labels are refreshed below in either case.
        if (d.eof()) {
            for (QLabel *l : {lblKana, lblName, lblSex, lblBirth, lblAge})
                l->clear();
            setUnits(wards::TUnits{});
            FdtmBIRTH = QDateTime();
            FintID = 0;
        } else {
            lblKana->setText(d.asStr(QStringLiteral("KANA")));
            lblName->setText(d.asStr(QStringLiteral("NAME")));
            lblSex->setText(d.asInt(QStringLiteral("SEX")) == 0 ? QStringLiteral("男性") : QStringLiteral("女性"));
            FdtmBIRTH = d.isNull(QStringLiteral("BIRTH")) ? QDateTime() : d.asDateTime(QStringLiteral("BIRTH"));
            lblBirth->setText(FdtmBIRTH.isValid()
                                  ? jpera::format(FdtmBIRTH.date(), QStringLiteral("gg e年(yyyy) m月d日"))
                                  : QString());
            // The patient row is closed before LoadUnits, because that call reuses the same ADOQ.
            ADOQ->close();
            ShowAge();
            FintID = id;
            LoadUnits();
        }
        ADOQ->close();
        ShowWardInfo();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmInpTani::dtpDTEChange()
{
    static const char *const days[] = {"日", "月", "火", "水", "木", "金", "土"};
    const QDate d = day();
    // QDate counts Monday 1 to Sunday 7, so % 7 turns Sunday into index 0 (日) and Wednesday 3 into
    // 水.
    lblYobi->setText(d.isValid() ? QString::fromUtf8(days[d.dayOfWeek() % 7]) : QString());
    // The age is recomputed for the newly chosen day.
    if (FdtmBIRTH.isValid())
        ShowAge();
    else
        lblAge->clear();
    try {
        LoadUnits();
        ShowWardInfo();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmInpTani::btnBefClick()
{
    setDay(day().addDays(-1));
    dtpDTEChange();
    nedtTAN[0]->setFocus();
}

void TFrmInpTani::btnTodayClick()
{
    try {
        setDay(GetServerNow().date());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        // If the server time cannot be read, the day stays as it was and nothing reloads.
        return;
    }
    dtpDTEChange();
    nedtTAN[0]->setFocus();
}

void TFrmInpTani::btnAftClick()
{
    setDay(day().addDays(1));
    dtpDTEChange();
    nedtTAN[0]->setFocus();
}

void TFrmInpTani::ShowAge()
{
    // Age on the chosen day, counted from that day's start.
    const int age = CalcAge(FdtmBIRTH, day().startOfDay());
    lblAge->setText(QString::number(age));
}

void TFrmInpTani::LoadUnits()
{
    // Reads the stored units for the number in the box, the mode's kind and the chosen day.
    setUnits(wards::LoadUnits(*ADOQ, nedtID->value(), kind(), day()));
}

void TFrmInpTani::ShowWardInfo()
{
    // Passes -1 as the kind, unlike validation and recall, which pass kind(). A result with NTKNO
    // 0 clears the ward labels.
    const wards::TStayOfDay s = wards::FindStayOfDay(*ADOQ, nedtID->value(), -1, day());
    if (s.NTKNO == 0) {
        lblByo->clear();
        lblRoom->clear();
        lblSyu->clear();
        return;
    }
    lblByo->setText(s.BYONM);
    lblRoom->setText(s.ROOMNM);
    lblSyu->setText(wards::UnitKindLabel(s.BKSYU));
}

void TFrmInpTani::sbSrcClick()
{
    int id = 0;
    if (ChoosePatient(this, id)) {
        nedtID->setValue(id);
        nedtIDExit();
    }
}

bool TFrmInpTani::ValidateUnitInput()
{
    // The checks run in order and stop at the first failure, focusing the field to fix: a number
    // is entered, the patient is active and not deleted, the day is not fixed, a stay of this mode
    // covers the day, and the day has no outing entry.
    const int id = nedtID->value();
    if (id == 0) {
        Ui::warn(QStringLiteral("患者番号未入力です。"), kCaption, this);
        nedtID->setFocus();
        return false;
    }
    ADOQ->clear();
    ADOQ->add(QStringLiteral("SELECT COUNT(*) AS \"CNT\" FROM \"RIV2\".\"M_KANJA\""));
    ADOQ->add(QStringLiteral("WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    ADOQ->setInt(QStringLiteral("ID"), id);
    const bool known = ADOQ->open().asInt(QStringLiteral("CNT")) > 0;
    ADOQ->close();
    if (!known) {
        Ui::warn(QStringLiteral("存在しない患者番号です。"), kCaption, this);
        nedtID->setFocus();
        return false;
    }
    if (IsFixedDate(day().startOfDay())) {
        Ui::warn(QStringLiteral("確定日以前の情報は更新できません。"), kCaption, this);
        dtpDTE->setFocus();
        return false;
    }
    const wards::TStayOfDay s = wards::FindStayOfDay(*ADOQ, id, kind(), day());
    if (s.NTKNO == 0) {
        Ui::warn(outOfStayMessage(), kCaption, this);
        dtpDTE->setFocus();
        return false;
    }
    // FintNTKNO holds the stay that HasUnitChanges and SaveUnits use afterwards; bbtnUpdateClick
    // reaches them only after this method returns true.
    FintNTKNO = s.NTKNO;
    if (wards::HasOutingPlaceholder(*ADOQ, FintNTKNO, day())) {
        Ui::warn(QStringLiteral("この日は外泊の入力がされています。"), kCaption, this);
        dtpDTE->setFocus();
        return false;
    }
    return true;
}

bool TFrmInpTani::HasUnitChanges()
{
    return wards::HasUnitChanges(*ADOQ, FintNTKNO, day(), units());
}

bool TFrmInpTani::SaveUnits()
{
    try {
        // Saves through the main post connection. Only db::DbError is turned into a message here;
        // other exceptions reach bbtnUpdateClick's handler.
        wards::SaveUnits(dmMAIN->ADOCPOST, FintNTKNO, kind(), day(), units(), gstrUserID);
        return true;
    } catch (const db::DbError &) {
        Ui::error(QStringLiteral("登録に失敗しました。"), kCaption, this);
        return false;
    }
}

void TFrmInpTani::bbtnUpdateClick()
{
    try {
        if (!ValidateUnitInput())
            return;
        // Unchanged units are not saved but still end with the success message. A failed save
        // returns without it.
        if (HasUnitChanges() && !SaveUnits())
            return;
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    Ui::info(QStringLiteral("更新しました。"), kCaption, this);
}

void TFrmInpTani::bbtnGetBefInpClick()
{
    try {
        const wards::TStayOfDay s = wards::FindStayOfDay(*ADOQ, nedtID->value(), kind(), day());
        if (s.NTKNO == 0) {
            Ui::warn(outOfStayMessage(), kCaption, this);
            dtpDTE->setFocus();
            return;
        }
        // Recall is keyed on the found stay's NNTKNO rather than its NTKNO. The recalled units
        // only fill the boxes and are stored only by a later register.
        const std::optional<wards::TUnits> u = wards::RecallUnits(*ADOQ, s.NNTKNO, kind(), day());
        if (!u) {
            Ui::info(QStringLiteral("この患者の有効な過去入力はありません。"), kCaption, this);
            return;
        }
        setUnits(*u);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmInpTani::FormClose()
{
    // The screen begins no transaction of its own outside the save, which
    // ends what it began; one left open belongs to its caller.
}

void TFrmInpTani::closeEvent(QCloseEvent *e)
{
    // FormClose runs before the base class closes the form.
    FormClose();
    TFrmOBase::closeEvent(e);
}
