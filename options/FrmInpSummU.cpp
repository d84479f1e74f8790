/*
 * Builds and runs the nursing-summary entry screen for one stay number, FintNTKNO. Each data
 * control is made by a builder that records it in m_fields under its column name and appends the
 * column to m_order. showValues and Entered walk that registry to move values between a TSummary
 * and the controls. On first show LoadSummaryEntry fills the lists and the patient header and
 * loads the current summary if there is one. Update and delete read the completion flag again from
 * the database before writing, and 最新転記 copies the chosen section groups from the patient's latest
 * other summary.
 */
#include "FrmInpSummU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "FrmCopySummU.h"
#include "PeopleKit.h"
#include "SummCtrlStore.h"
#include "SummaryLinksU.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using summ::TSummary;
namespace it = summ::items;

namespace {

const QString kTitle = QStringLiteral("看護要約入力");
// Also shown when the ward or department is missing, before anything is written.
const QString kSaveFailed = QStringLiteral("登録に失敗しました。処理を終了します。");
const QString kRetireFailed = QStringLiteral("更新履歴の書込に失敗しました。");
const QString kDeleteFailed = QStringLiteral("削除に失敗しました。処理を終了します。");
const QString kCompletedElsewhere =
    QStringLiteral("入力中に他端末で作成済にされました。管理者権限のない利用者は更新できなくなりました。");
const QString kReadOnlySave = QStringLiteral("作成済の看護要約は管理者権限のない利用者は更新できません。");
const QString kReadOnlyDelete = QStringLiteral("作成済の看護要約は管理者権限のない利用者は削除できません。");

// The lists open the entry through their link.
const bool kLinked = [] {
    // Runs during static initialisation. It registers a function in SummaryLinks that opens this
    // screen modally for a stay number and reports whether the screen closed as accepted.
    SummaryLinks().InpSumm = [](QWidget *owner, int ntkno) {
        TFrmInpSumm f(owner);
        f.FintNTKNO = ntkno;
        return Ui::execModal(&f) == QDialog::Accepted;
    };
    return true;
}();

QLabel *caption(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}

int codeOf(const QComboBox *cmb)
{
    // Returns the current item's data as an int, or 0 when nothing is selected.
    return cmb->currentIndex() >= 0 ? cmb->currentData().toInt() : 0;
}

void selectCode(QComboBox *cmb, int code)
{
    // findData gives -1 for an unknown code, which leaves the box with no selection.
    cmb->setCurrentIndex(cmb->findData(code));
}

}  // namespace

TFrmInpSumm::TFrmInpSumm(QWidget *owner) : TFrmOBase(owner)
{
    // Refers to kLinked so the registering variable counts as used.
    Q_UNUSED(kLinked);
    setObjectName(QStringLiteral("FrmInpSumm"));
    setWindowTitle(kTitle);
    setTitle(kTitle);
    setMinimumSize(1000, 750);

    auto *body = new QVBoxLayout(pnlClient);
    body->setContentsMargins(6, 6, 6, 6);

    // Patient and stay.
    auto *head = new QGridLayout;
    auto value = [this](const char *name, int minWidth) { return evalform::valueLabel(pnlClient, name, minWidth); };
    lblID = value("lblID", 90);
    lblNAME = value("lblNAME", 180);
    lblKANA = value("lblKANA", 180);
    lblSEX = value("lblSEX", 50);
    lblBIRTH = value("lblBIRTH", 200);
    lblAGE = value("lblAGE", 40);
    lblADR = value("lblADR", 360);
    lblTEL = value("lblTEL", 140);
    lblBIKO = value("lblBIKO", 360);
    lblKIKAN = value("lblKIKAN", 360);
    // The first header row holds four caption/value pairs across columns 0 to 7, with c advancing
    // by one per widget.
    int c = 0;
    for (auto [cap, w] : std::initializer_list<std::pair<const char *, QLabel *>>{
             {"患者番号", lblID}, {"患者氏名", lblNAME}, {"かな", lblKANA}, {"性別", lblSEX}}) {
        head->addWidget(caption(pnlClient, QString::fromUtf8(cap)), 0, c++);
        head->addWidget(w, 0, c++);
    }
    head->addWidget(caption(pnlClient, QStringLiteral("生年月日")), 1, 0);
    head->addWidget(lblBIRTH, 1, 1, 1, 2);
    auto *age = new QHBoxLayout;
    age->addWidget(lblAGE);
    age->addWidget(caption(pnlClient, QStringLiteral("才")));
    age->addStretch(1);
    head->addLayout(age, 1, 3);
    head->addWidget(caption(pnlClient, QStringLiteral("Tel")), 1, 4);
    head->addWidget(lblTEL, 1, 5);
    head->addWidget(caption(pnlClient, QStringLiteral("住所")), 2, 0);
    head->addWidget(lblADR, 2, 1, 1, 3);
    head->addWidget(caption(pnlClient, QStringLiteral("備考")), 2, 4);
    head->addWidget(lblBIKO, 2, 5, 1, 3);
    head->addWidget(caption(pnlClient, QStringLiteral("入院期間")), 3, 0);
    head->addWidget(lblKIKAN, 3, 1, 1, 3);
    body->addLayout(head);

    // Created date, ward, department, author, completion.
    auto *doc = new QHBoxLayout;
    dtpSDTE = new TplDateEdit(pnlClient);
    dtpSDTE->setObjectName(QStringLiteral("dtpSDTE"));
    dtpSDTE->setAllowEmpty(false);
    const evalform::TDayButtons days = evalform::dayButtons(pnlClient);
    btnFBef = days.bef;
    btnFToday = days.today;
    btnFAft = days.aft;
    cmbByo = new QComboBox(pnlClient);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    cmbKa = new QComboBox(pnlClient);
    cmbKa->setObjectName(QStringLiteral("cmbKa"));
    cmbSho = new QComboBox(pnlClient);
    cmbSho->setObjectName(QStringLiteral("cmbSho"));
    cmbSho->setMinimumWidth(140);
    doc->addWidget(caption(pnlClient, QStringLiteral("作成日")));
    doc->addWidget(dtpSDTE);
    doc->addWidget(btnFBef);
    doc->addWidget(btnFToday);
    doc->addWidget(btnFAft);
    doc->addWidget(caption(pnlClient, QStringLiteral("病棟")));
    doc->addWidget(cmbByo);
    doc->addWidget(caption(pnlClient, QStringLiteral("診療科")));
    doc->addWidget(cmbKa);
    doc->addWidget(caption(pnlClient, QStringLiteral("作成者")));
    doc->addWidget(cmbSho);
    doc->addStretch(1);
    body->addLayout(doc);
    auto *done = new QHBoxLayout;
    lblKFLG = new QLabel(QStringLiteral("作成済"), pnlClient);
    lblKFLG->setObjectName(QStringLiteral("lblKFLG"));
    lblKFLG->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    cbKFLG = new QCheckBox(QStringLiteral("作成完了したらチェックして更新ボタンをクリックしてください。"), pnlClient);
    cbKFLG->setObjectName(QStringLiteral("cbKFLG"));
    done->addWidget(lblKFLG);
    done->addWidget(cbKFLG);
    done->addWidget(caption(pnlClient, QStringLiteral("チェック後は管理者権限をもった利用者以外更新できません。")));
    done->addStretch(1);
    body->addLayout(done);

    pgcMain = new QTabWidget(pnlClient);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(buildPage1(), QStringLiteral("要約入力項目１"));
    pgcMain->addTab(buildPage2(), QStringLiteral("要約入力項目２"));
    pgcMain->addTab(buildPage3(), QStringLiteral("要約入力項目３"));
    body->addWidget(pgcMain, 1);

    // The new buttons are inserted at positions 0 to 2 of the bottom panel's horizontal layout,
    // ahead of the inherited ones.
    auto *bottom = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnTenki = obase::bottomButton(QStringLiteral("最新転記"), "bbtnTenki", QString(), pnlBottom);
    bbtnUpdate = obase::bottomButton(QStringLiteral("更　新"), "bbtnUpdate", QString(), pnlBottom);
    bbtnDelete = obase::bottomButton(QStringLiteral("削　除"), "bbtnDelete", QString(), pnlBottom);
    bottom->insertWidget(0, bbtnTenki, 0, Qt::AlignLeft | Qt::AlignTop);
    bottom->insertWidget(1, bbtnUpdate, 0, Qt::AlignRight | Qt::AlignTop);
    bottom->insertWidget(2, bbtnDelete, 0, Qt::AlignRight | Qt::AlignTop);

    // The inherited close button closes through this screen's own handler.
    disconnect(bbtnClose, &QPushButton::clicked, nullptr, nullptr);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmInpSumm::bbtnCloseClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmInpSumm::bbtnUpdateClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmInpSumm::bbtnDeleteClick);
    connect(bbtnTenki, &QPushButton::clicked, this, &TFrmInpSumm::bbtnTenkiClick);
    connect(btnFBef, &QPushButton::clicked, this, &TFrmInpSumm::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmInpSumm::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmInpSumm::btnFAftClick);
    // m_ready stays false while loading, so filling and selecting the ward does not reload the
    // author list; LoadSummaryEntry loads it itself.
    connect(cmbByo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_ready)
            cmbByoChange();
    });
    // field() finds a control only after the pages are built, so these connections must follow
    // buildPage1.
    connect(static_cast<QComboBox *>(field(QStringLiteral("IHOKEN"))), &QComboBox::currentIndexChanged, this,
            &TFrmInpSumm::cmbIHOKENChange);
    connect(static_cast<QComboBox *>(field(QStringLiteral("KHOKEN"))), &QComboBox::currentIndexChanged, this,
            &TFrmInpSumm::cmbKHOKENChange);
    resize(1000, 750);
}

// ---------------------------------------------------------------- building

QComboBox *TFrmInpSumm::indexList(QWidget *parent, const QString &column, const QStringList &items, int start)
{
    // Index fields store the list position, not the text; `start` is the initial position, and -1
    // means no choice.
    auto *b = new QComboBox(parent);
    b->setObjectName(QStringLiteral("cmb") + column);
    b->addItems(items);
    b->setCurrentIndex(start);
    m_fields.insert(column, {FieldKind::Index, b, 0});
    m_order << column;
    return b;
}

QComboBox *TFrmInpSumm::textList(QWidget *parent, const QString &column, const QStringList &items, int limit)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QStringLiteral("cmb") + column);
    b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    b->setMinimumContentsLength(6);
    b->setEditable(true);
    // NoInsert keeps typed text out of the list; the stored value is whatever text the box shows.
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    b->setCurrentIndex(-1);
    // Clears the edit text so the box starts empty and not on its first item.
    b->setEditText(QString());
    b->lineEdit()->setMaxLength(limit);
    m_fields.insert(column, {FieldKind::ListText, b, limit});
    m_order << column;
    return b;
}

QLineEdit *TFrmInpSumm::edit(QWidget *parent, const QString &column, int limit)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edt") + column);
    e->setMaxLength(limit);
    // Limits above 16 get a wider box.
    e->setMinimumWidth(limit > 16 ? 130 : 80);
    m_fields.insert(column, {FieldKind::Edit, e, limit});
    m_order << column;
    return e;
}

QPlainTextEdit *TFrmInpSumm::memo(QWidget *parent, const QString &column)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QStringLiteral("mem") + column);
    // Tab moves the focus instead of typing a tab character.
    m->setTabChangesFocus(true);
    m_fields.insert(column, {FieldKind::Memo, m, 0});
    m_order << column;
    return m;
}

peoplekit::TCheckedDate *TFrmInpSumm::careDate(QWidget *parent, const QString &column)
{
    auto *d = new peoplekit::TCheckedDate(parent);
    d->setObjectName(QStringLiteral("dtp") + column);
    d->edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // Date fields store a null value when the date is unticked (see Entered).
    m_fields.insert(column, {FieldKind::Date, d, 0});
    m_order << column;
    return d;
}

QCheckBox *TFrmInpSumm::check(QWidget *parent, const QString &column, const QString &text)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QStringLiteral("cb") + column);
    m_fields.insert(column, {FieldKind::Check, b, 0});
    m_order << column;
    return b;
}

QGroupBox *TFrmInpSumm::section(QWidget *parent, int id, const QString &title)
{
    // Each section gets an "出力対象" mark in lblOut[id]; LoadSummaryEntry shows or hides it from the
    // print control. The ids used run from 1 to 15.
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QStringLiteral("grpSection%1").arg(id));
    lblOut[id] = new QLabel(QStringLiteral("出力対象"), box);
    lblOut[id]->setObjectName(QStringLiteral("lblOut%1").arg(id));
    lblOut[id]->setStyleSheet(QStringLiteral("color: blue;"));
    return box;
}

QWidget *TFrmInpSumm::field(const QString &column) const
{
    const auto i = m_fields.constFind(column);
    // Unknown columns give null.
    return i == m_fields.constEnd() ? nullptr : i->w;
}

namespace {
// Caption and control pairs, `perRow` pairs to a line, the mark at the top right.
class Rows {
public:
    // The mark goes in column 2*perRow and the control columns (the odd ones) stretch. With perRow
    // 2, the captions are in columns 0 and 2, the controls in 1 and 3, and the mark in 4.
    Rows(QGroupBox *box, QLabel *mark, int perRow) : m_box(box), m_grid(new QGridLayout(box)), m_perRow(perRow)
    {
        m_grid->addWidget(mark, 0, 2 * perRow, Qt::AlignRight | Qt::AlignTop);
        for (int c = 1; c < 2 * perRow; c += 2)
            m_grid->setColumnStretch(c, 1);
    }
    // Adds a pair; returns the caption label.
    QLabel *add(const QString &text, QWidget *w, int span = 1)
    {
        // A null text adds no caption; the control still goes in column m_col+1, so the caption
        // cell stays empty.
        QLabel *l = text.isNull() ? nullptr : new QLabel(text, m_box);
        if (l)
            m_grid->addWidget(l, m_row, m_col, Qt::AlignRight | Qt::AlignVCenter);
        // A span of n pairs covers 2n-1 control columns: span 3 with perRow 3 fills columns 1 to
        // 5.
        m_grid->addWidget(w, m_row, m_col + 1, 1, 2 * span - 1);
        m_col += 2 * span;
        // Wraps when the row is full: with perRow 2, after the second pair m_col is 4 and the next
        // pair starts on the next line.
        if (m_col >= 2 * m_perRow)
            newLine();
        return l;
    }
    void newLine()
    {
        // Acts only in the middle of a row, so calling it just after a wrap adds no empty line.
        if (m_col > 0) {
            m_col = 0;
            ++m_row;
        }
    }
    QGridLayout *grid() const { return m_grid; }

private:
    QGroupBox *m_box;
    QGridLayout *m_grid;
    int m_perRow;
    int m_row = 0;
    int m_col = 0;
};

QWidget *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}
}  // namespace

QWidget *TFrmInpSumm::buildPage1()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    QGroupBox *b1 = section(page, 1, QStringLiteral("担当情報"));
    Rows r1(b1, lblOut[1], 2);
    r1.add(QStringLiteral("主治医"), edit(b1, QStringLiteral("DR"), 36));
    r1.add(QStringLiteral("担当看護師"), edit(b1, QStringLiteral("NS"), 36));
    // After DR and NS the row has wrapped to 1, so the note sits below the NS control.
    r1.grid()->addWidget(new QLabel(QStringLiteral("※未入力の場合、担当=作成者"), b1), 1, 3);

    QGroupBox *b2 = section(page, 2, QStringLiteral("病名・既往歴"));
    Rows r2(b2, lblOut[2], 1);
    r2.add(QStringLiteral("病名"), memo(b2, QStringLiteral("BYOMEI")));
    r2.add(QStringLiteral("既往歴"), memo(b2, QStringLiteral("KIOUREKI")));

    QGroupBox *b4 = section(page, 4, QStringLiteral("術式"));
    Rows r4(b4, lblOut[4], 1);
    r4.add(QStringLiteral("術式"), memo(b4, QStringLiteral("OPENM")));

    QGroupBox *b3 = section(page, 3, QStringLiteral("血液・感染・アレルギー"));
    Rows r3(b3, lblOut[3], 3);
    r3.add(QStringLiteral("血液型"), indexList(b3, QStringLiteral("BLOOD"), it::kBlood));
    r3.add(QStringLiteral("ＲＨ"), indexList(b3, QStringLiteral("RH"), it::kRh));
    // Blood type and RH fill two of the three pairs; the transfusion pair starts a new line.
    r3.newLine();
    r3.add(QStringLiteral("輸血歴"), indexList(b3, QStringLiteral("YUKETU"), it::kAriNashi));
    // Starting at column 2 with no caption, the free text covers columns 3 to 5 and ends the line.
    r3.add(QString(), edit(b3, QStringLiteral("YUKETUETC"), 48), 2);
    const std::pair<const char *, const char *> infections[] = {
        {"MRSA", "ＭＲＳＡ"}, {"WASI", "ワ氏"}, {"HCV", "ＨＣＶ"}, {"HBS1", "ＨＢｓ抗原"}, {"HBS2", "ＨＢｓ抗体"}};
    for (const auto &[col, cap] : infections)
        r3.add(QString::fromUtf8(cap), indexList(b3, QString::fromLatin1(col), it::kInfection));
    r3.add(QStringLiteral("感染その他"), edit(b3, QStringLiteral("KANETC"), 48));
    r3.add(QStringLiteral("ｱﾚﾙｷﾞｰ(食物)"), edit(b3, QStringLiteral("ALLERF"), 48), 3);
    r3.add(QStringLiteral("ｱﾚﾙｷﾞｰ(薬品)"), edit(b3, QStringLiteral("ALLERD"), 48), 3);

    QGroupBox *b5 = section(page, 5, QStringLiteral("保険情報"));
    Rows r5(b5, lblOut[5], 2);
    // Starts with no choice; the free-text box beside it is hidden until cmbIHOKENChange finds the
    // last item chosen.
    r5.add(QStringLiteral("医療保険"), indexList(b5, QStringLiteral("IHOKEN"), it::kIhoken, -1));
    QLineEdit *etc = edit(b5, QStringLiteral("IHOKENETC"), 36);
    etc->setVisible(false);
    r5.add(QString(), etc);
    r5.add(QStringLiteral("介護保険"), indexList(b5, QStringLiteral("KHOKEN"), it::kKhoken, -1));
    r5.add(QStringLiteral("介護度"), indexList(b5, QStringLiteral("KHOKENLBL"), it::kKaigodo));
    r5.add(QStringLiteral("居宅支援事業者"), edit(b5, QStringLiteral("SIENJMEI"), 48), 2);
    r5.add(QStringLiteral("身障手帳（級）"), indexList(b5, QStringLiteral("SINTEKYU"), it::kSinteKyu));
    r5.add(QStringLiteral("障害名"), edit(b5, QStringLiteral("SINTEMEI"), 36));
    r5.add(QStringLiteral("特定疾患医療給付"), indexList(b5, QStringLiteral("TOKUKYU"), it::kTokuKyu, -1));

    QGroupBox *b6 = section(page, 6, QStringLiteral("家族構成"));
    Rows r6(b6, lblOut[6], 4);
    r6.add(QStringLiteral("家族構成"), memo(b6, QStringLiteral("KAZOKU")), 4);
    for (int n = 1; n <= 2; ++n) {
        const QString p = QStringLiteral("R%1").arg(n);
        r6.add(QStringLiteral("連絡先%1 氏名").arg(n == 1 ? QStringLiteral("１") : QStringLiteral("２")),
               edit(b6, p + QStringLiteral("NAME"), 48));
        const std::pair<const char *, int> details[] = {{"ZOKU", 16}, {"ADR", 48}, {"TEL", 16}};
        const char *captions[] = {"続柄", "住所", "Tel"};
        for (int i = 0; i < 3; ++i) {
            QLineEdit *e = edit(b6, p + QString::fromLatin1(details[i].first), details[i].second);
            // Both the detail controls and their captions go into contactDetails, so
            // LoadSummaryEntry can hide them together.
            contactDetails << e << r6.add(QString::fromUtf8(captions[i]), e);
        }
    }
    r6.add(QStringLiteral("キーパーソン"), edit(b6, QStringLiteral("KEYP1"), 48), 2);
    r6.add(QString(), edit(b6, QStringLiteral("KEYP2"), 48), 2);

    grid->addWidget(b1, 0, 0);
    grid->addWidget(b5, 0, 1, 2, 1);
    grid->addWidget(b2, 1, 0);
    grid->addWidget(b4, 2, 0);
    grid->addWidget(b3, 2, 1);
    grid->addWidget(b6, 3, 0, 1, 2);
    return scrolled(page);
}

QWidget *TFrmInpSumm::buildPage2()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    QGroupBox *b7 = section(page, 7, QStringLiteral("身体状況"));
    Rows r7(b7, lblOut[7], 2);
    // newLine after the single pair puts the paralysis pair at the start of the next line.
    r7.add(QStringLiteral("寝たきり度"), indexList(b7, QStringLiteral("NELBL"), it::kNetakiri, -1));
    r7.newLine();
    r7.add(QStringLiteral("麻　痺"), textList(b7, QStringLiteral("MAHI"), it::kMahi, 48));
    r7.add(QStringLiteral("程度"), indexList(b7, QStringLiteral("MAHILBL"), it::kMahiLevel));
    r7.add(QStringLiteral("移　乗"), textList(b7, QStringLiteral("IDOU"), it::kIdou, 48));
    r7.add(QStringLiteral("移　動"), textList(b7, QStringLiteral("HOKOU"), it::kHokou, 48));
    r7.add(QStringLiteral("視力障害"), edit(b7, QStringLiteral("SHOSI"), 48));
    // No screen limit: at most what the column holds.
    r7.add(QStringLiteral("眼鏡等"), textList(b7, QStringLiteral("GLASS"), it::kGlass, 24));
    r7.add(QStringLiteral("聴力障害"), textList(b7, QStringLiteral("SHOCHI"), it::kShochi, 48));
    r7.add(QStringLiteral("意思の伝達"), textList(b7, QStringLiteral("ISIDEN"), it::kIsiden, 48));
    r7.add(QStringLiteral("認知症"), edit(b7, QStringLiteral("NINCHI"), 48));

    QGroupBox *b8 = section(page, 8, QStringLiteral("生活支援の必要性"));
    Rows r8(b8, lblOut[8], 2);
    r8.add(QStringLiteral("排　泄"), textList(b8, QStringLiteral("HAISE1"), it::kHaise1, 48));
    r8.add(QString(), textList(b8, QStringLiteral("HAISE2"), it::kHaise2, 48));
    r8.add(QStringLiteral("最終排便日"), careDate(b8, QStringLiteral("HAISEDTE")));
    r8.newLine();
    r8.add(QStringLiteral("清　潔"), textList(b8, QStringLiteral("SEIKETU"), it::kSeiketu, 48));
    r8.add(QStringLiteral("最終清潔日"), careDate(b8, QStringLiteral("SEIKEDTE")));
    r8.add(QStringLiteral("更　衣"), textList(b8, QStringLiteral("KOUI"), it::kKoui, 48));
    r8.newLine();
    r8.add(QStringLiteral("食　事"), textList(b8, QStringLiteral("SHOKU1"), it::kShoku1, 48));
    r8.add(QString(), textList(b8, QStringLiteral("SHOKU2"), it::kShoku2, 48));

    QGroupBox *b9 = section(page, 9, QStringLiteral("医療処置の必要性"));
    auto *g9 = new QGridLayout(b9);
    g9->addWidget(lblOut[9], 0, 4, Qt::AlignRight | Qt::AlignTop);
    for (int i = 0; i < 20; ++i)
        g9->addWidget(check(b9, QStringLiteral("IH%1").arg(i + 1), it::kProcedures[i]), 1 + i / 4, i % 4);
    g9->addWidget(new QLabel(QStringLiteral("主な内服薬"), b9), 6, 0);
    g9->addWidget(edit(b9, QStringLiteral("IHNAIHU"), 48), 6, 1, 1, 3);
    g9->addWidget(new QLabel(QStringLiteral("コメント"), b9), 7, 0);
    g9->addWidget(edit(b9, QStringLiteral("IHCOMM"), 48), 7, 1, 1, 3);

    // A single-memo section without a caption, used for ids 10, 14 and 15.
    auto memoSection = [this, page](int id, const QString &title, const char *column) {
        QGroupBox *b = section(page, id, title);
        Rows r(b, lblOut[id], 1);
        r.add(QString(), memo(b, QString::fromLatin1(column)));
        return b;
    };
    grid->addWidget(b7, 0, 0);
    grid->addWidget(b8, 0, 1);
    grid->addWidget(b9, 1, 0, 1, 2);
    grid->addWidget(memoSection(10, QStringLiteral("社会的・介護力情報"), "KAIGOJOHO"), 2, 0);
    grid->addWidget(memoSection(14, QStringLiteral("退院時処方"), "TAISHO"), 2, 1);
    grid->addWidget(memoSection(15, QStringLiteral("特記事項"), "TOKKI"), 3, 0, 1, 2);
    return scrolled(page);
}

QWidget *TFrmInpSumm::buildPage3()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    const std::pair<const char *, const char *> sections[] = {
        {"入院中の経過", "NKEIKA"}, {"看護問題点", "KMONDAI"}, {"病名・症状に対する説明と理解", "SETURIKA"}};
    // The page 3 sections take ids 11 to 13 in the order listed.
    int id = 11;
    for (const auto &[title, column] : sections) {
        QGroupBox *b = section(page, id, QString::fromUtf8(title));
        Rows r(b, lblOut[id], 1);
        r.add(QString(), memo(b, QString::fromLatin1(column)));
        v->addWidget(b, 1);
        ++id;
    }
    // This page is not wrapped in a scroll area; its three memos share the height.
    return page;
}

// ------------------------------------------------------------------ opening

void TFrmInpSumm::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Ui::placeCentred(this, parentWidget());
    // Runs only on the first show, after the screen is centred on its parent.
    FormShow();
}

void TFrmInpSumm::FormShow()
{
    try {
        LoadSummaryEntry();
    } catch (const std::exception &ex) {
        // A load failure is reported and the screen stays open.
        evalform::showFailure(ex, this);
    }
}

void TFrmInpSumm::LoadSummaryEntry()
{
    evalform::BusyScope busy(this);
    db::Query q(dmMAIN->ADOCPOST);

    const summctrl::TSummPrintControl ctrl = summctrl::LoadSummaryPrintControl(q);
    for (const summctrl::TSummGroupLine &g : ctrl.groups) {
        // Group codes 2101 to 2115 map to sections 1 to 15, e.g. 2104 to section 4's mark; other
        // codes are ignored.
        const int id = g.code - 2100;
        if (id >= 1 && id <= 15)
            lblOut[id]->setVisible(!g.excluded);
    }
    // The print leaves these out; they still load and save unchanged.
    for (QWidget *w : contactDetails)
        w->setVisible(!ctrl.contactsByNameOnly);

    // The lists are filled before any selection so that selectCode can find the codes; m_ready is
    // still false, so changing the ward does not reload the authors.
    cmbKa->clear();
    for (const summ::TCodeItem &k : summ::LoadDepartments(q))
        cmbKa->addItem(k.name, k.code);
    cmbByo->clear();
    for (const summ::TCodeItem &b : summ::LoadWards(q))
        cmbByo->addItem(b.name, b.code);

    const summ::TSummHeader h = summ::LoadSummaryHeader(q, FintNTKNO);
    m_patientID = h.ID;
    // A header that is not found leaves the ID and the stay period empty.
    lblID->setText(h.found ? QString::number(h.ID) : QString());
    lblNAME->setText(h.NAME);
    lblKANA->setText(h.KANA);
    lblSEX->setText(summ::SexText(h.SEX));
    lblBIRTH->setText(summ::BirthText(h.BIRTH));
    const QDate today = GetServerNow().date();
    const int age = summ::SummaryAge(h, today);
    // A negative age is shown as empty.
    lblAGE->setText(age >= 0 ? QString::number(age) : QString());
    lblADR->setText(h.ADR1.trimmed() + h.ADR2.trimmed());
    lblTEL->setText(h.TEL);
    lblBIKO->setText(h.BIKO);
    lblKIKAN->setText(h.found ? summ::StayPeriodText(h.NYUDTM, h.TAIDTM) : QString());

    for (const QString &col : {QStringLiteral("HAISEDTE"), QStringLiteral("SEIKEDTE")}) {
        auto *d = static_cast<peoplekit::TCheckedDate *>(field(col));
        // The care dates start at the local date, unticked, so they store nothing unless ticked or
        // loaded.
        d->setDate(QDate::currentDate());
        d->setChecked(false);
    }

    const std::optional<TSummary> cur = summ::LoadCurrentSummary(q, FintNTKNO);
    m_hasCurrent = cur.has_value();
    // A new summary gets the server's today, the header's default ward and department, no author,
    // no lock, and a disabled Delete. cmbKHOKENChange disables the care level while 介護保険 has no
    // choice.
    if (!cur) {
        setDayOf(today);
        selectCode(cmbByo, h.defaultBYOCD);
        selectCode(cmbKa, h.defaultKACD);
        showCompleted(false);
        FintSHOCD = 0;
        FstrSHONM.clear();
        LoadWardStaff(0, QString());
        FblnLock = false;
        bbtnDelete->setEnabled(false);
        cmbKHOKENChange();
    } else {
        // A completion flag of 1 sets FblnLock, which both Update and Delete check.
        FblnLock = cur->KFLG == 1;
        LoadCurrentSummary(*cur);
    }
    m_ready = true;
    dtpSDTE->setFocus();
}

void TFrmInpSumm::LoadCurrentSummary(const TSummary &s)
{
    setDayOf(s.SDTE);
    selectCode(cmbByo, s.BYOCD);
    selectCode(cmbKa, s.KACD);
    FintSHOCD = s.SHOCD;
    FstrSHONM = s.SHONM;
    showCompleted(s.KFLG != 0);
    // A completed summary opened by a user whose rank is below 2 becomes read-only.
    if (s.KFLG != 0 && gintUserRank < 2)
        lockForReader();
    // The author list depends on the ward and the created date, so it loads after both are set.
    LoadWardStaff(FintSHOCD, FstrSHONM);
    showValues(s, m_order);
}

void TFrmInpSumm::showCompleted(bool completed)
{
    lblKFLG->setVisible(completed);
    cbKFLG->setChecked(completed);
}

// A completed summary is read-only for a user below 管理者.
void TFrmInpSumm::lockForReader()
{
    cbKFLG->setEnabled(false);
    bbtnUpdate->setEnabled(false);
    bbtnDelete->setEnabled(false);
}

void TFrmInpSumm::setDayOf(const QDate &d)
{
    dtpSDTE->setDate(d);
}

void TFrmInpSumm::showValues(const TSummary &s, const QStringList &columns)
{
    for (const QString &col : columns) {
        const auto b = m_fields.constFind(col);
        if (b == m_fields.constEnd())
            continue;
        // Columns that are not registered are skipped, and each value is read from the summary by
        // column name.
        const QVariant v = s.value(col);
        switch (b->kind) {
        case FieldKind::Index: {
            auto *cmb = static_cast<QComboBox *>(b->w);
            // A null value becomes -1, which means no selection.
            int i = v.isNull() ? -1 : v.toInt();
            // The stored manual-insurance code maps to the last list item; Entered maps it back.
            if (col == QLatin1String("IHOKEN") && i == summ::kIhokenManual)
                i = cmb->count() - 1;
            // Setting KHOKEN runs cmbKHOKENChange, which resets the care level, so the level is
            // set after the loop.
            if (col == QLatin1String("KHOKENLBL"))
                continue;  // after KHOKEN, below
            // A position outside the list leaves no selection.
            cmb->setCurrentIndex(i >= 0 && i < cmb->count() ? i : -1);
            break;
        }
        case FieldKind::ListText: {
            auto *cmb = static_cast<QComboBox *>(b->w);
            const QString t = v.toString();
            // The limit rises to the stored length, so a longer stored value is not cut: a limit
            // of 48 and a 60-character value give 60.
            cmb->lineEdit()->setMaxLength(std::max(b->limit, int(t.size())));
            cmb->setCurrentIndex(-1);
            cmb->setEditText(t);
            break;
        }
        case FieldKind::Edit: {
            auto *e = static_cast<QLineEdit *>(b->w);
            const QString t = v.toString();
            e->setMaxLength(std::max(b->limit, int(t.size())));
            e->setText(t);
            break;
        }
        case FieldKind::Memo:
            static_cast<QPlainTextEdit *>(b->w)->setPlainText(v.toString());
            break;
        case FieldKind::Date: {
            auto *d = static_cast<peoplekit::TCheckedDate *>(b->w);
            const QDate day = v.toDate();
            // An invalid date shows today and stays unticked.
            d->setDate(day.isValid() ? day : QDate::currentDate());
            d->setChecked(day.isValid());
            break;
        }
        case FieldKind::Check:
            // Only 1 ticks the box; any other value, null included, unticks it.
            static_cast<QCheckBox *>(b->w)->setChecked(v.toInt() == 1);
            break;
        }
    }
    // The care level is applied only when it is among the columns. It keeps its stored position
    // only when KHOKEN is certified; a position out of range gives 0.
    if (columns.contains(QStringLiteral("KHOKENLBL"))) {
        auto *lbl = static_cast<QComboBox *>(field(QStringLiteral("KHOKENLBL")));
        cmbKHOKENChange();
        if (s.asInt(QStringLiteral("KHOKEN")) == summ::kKhokenCertified) {
            const int i = s.asInt(QStringLiteral("KHOKENLBL"));
            lbl->setCurrentIndex(i >= 0 && i < lbl->count() ? i : 0);
        }
    }
    // Shows or hides the insurance free text for the choice just loaded.
    cmbIHOKENChange();
}

void TFrmInpSumm::LoadWardStaff(int shocd, const QString &shonm)
{
    // The authors come from the chosen ward as of the created date; with no ward the list is
    // empty.
    cmbSho->clear();
    const int ward = codeOf(cmbByo);
    if (ward != 0) {
        db::Query q(dmMAIN->ADOCPOST);
        for (const summ::TStaffItem &s : summ::LoadWardStaff(q, ward, dtpSDTE->date()))
            cmbSho->addItem(s.SHONM, s.SHOCD);
    }
    if (shocd != 0) {
        // A saved author who is not in the ward's list is appended under the saved name so the
        // author stays selected.
        if (cmbSho->findData(shocd) < 0)
            cmbSho->addItem(shonm, shocd);
        selectCode(cmbSho, shocd);
    } else {
        cmbSho->setCurrentIndex(-1);
    }
}

// ------------------------------------------------------------------ changes

void TFrmInpSumm::cmbByoChange()
{
    try {
        // Keeps the author only while the selection is still FintSHOCD; otherwise the new list has
        // no selection.
        const bool keep = FintSHOCD != 0 && cmbSho->currentIndex() >= 0 && codeOf(cmbSho) == FintSHOCD;
        LoadWardStaff(keep ? FintSHOCD : 0, FstrSHONM);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmInpSumm::cmbIHOKENChange()
{
    auto *cmb = static_cast<QComboBox *>(field(QStringLiteral("IHOKEN")));
    // The free text shows only when the last item is chosen; an empty list hides it.
    field(QStringLiteral("IHOKENETC"))->setVisible(cmb->count() > 0 && cmb->currentIndex() == cmb->count() - 1);
}

void TFrmInpSumm::cmbKHOKENChange()
{
    auto *cmb = static_cast<QComboBox *>(field(QStringLiteral("KHOKEN")));
    auto *lbl = static_cast<QComboBox *>(field(QStringLiteral("KHOKENLBL")));
    // Compares the list position with kKhokenCertified; any other choice resets the care level to
    // 0 and disables it.
    const bool certified = cmb->currentIndex() == summ::kKhokenCertified;
    if (!certified)
        lbl->setCurrentIndex(0);
    lbl->setEnabled(certified);
}

void TFrmInpSumm::btnFBefClick()
{
    setDayOf(dtpSDTE->date().addDays(-1));
}

void TFrmInpSumm::btnFTodayClick()
{
    // 本日 uses the server's date, not the workstation's.
    setDayOf(GetServerNow().date());
}

void TFrmInpSumm::btnFAftClick()
{
    setDayOf(dtpSDTE->date().addDays(1));
}

// ---------------------------------------------------------------- the entry

TSummary TFrmInpSumm::Entered() const
{
    TSummary s;
    s.NTKNO = FintNTKNO;
    s.KFLG = cbKFLG->isChecked() ? 1 : 0;
    s.KACD = codeOf(cmbKa);
    s.BYOCD = codeOf(cmbByo);
    // With no author selected, SHOCD is 0.
    s.SHOCD = codeOf(cmbSho);
    s.SDTE = dtpSDTE->date();
    for (const QString &col : m_order) {
        const Binding &b = m_fields[col];
        QVariant v;
        switch (b.kind) {
        case FieldKind::Index: {
            auto *cmb = static_cast<QComboBox *>(b.w);
            int i = cmb->currentIndex();
            // The last item is stored as the manual-insurance code, the inverse of showValues.
            if (col == QLatin1String("IHOKEN") && i == cmb->count() - 1)
                i = summ::kIhokenManual;
            v = i;
            break;
        }
        case FieldKind::ListText:
            v = static_cast<QComboBox *>(b.w)->currentText();
            break;
        case FieldKind::Edit:
            v = static_cast<QLineEdit *>(b.w)->text();
            break;
        case FieldKind::Memo:
            v = static_cast<QPlainTextEdit *>(b.w)->toPlainText();
            break;
        case FieldKind::Date: {
            const QDate d = static_cast<peoplekit::TCheckedDate *>(b.w)->value();
            // An unticked care date is stored as null.
            v = d.isValid() ? QVariant(d) : QVariant();
            break;
        }
        case FieldKind::Check:
            v = static_cast<QCheckBox *>(b.w)->isChecked() ? 1 : 0;
            break;
        }
        s.values.insert(col, v);
    }
    // The dependent values are forced whatever their boxes hold: the insurance free text becomes
    // null unless the choice is manual, and the care level becomes 0 unless 介護保険 is certified.
    if (s.asInt(QStringLiteral("IHOKEN")) != summ::kIhokenManual)
        s.values.insert(QStringLiteral("IHOKENETC"), QVariant());
    if (s.asInt(QStringLiteral("KHOKEN")) != summ::kKhokenCertified)
        s.values.insert(QStringLiteral("KHOKENLBL"), 0);
    return s;
}

bool TFrmInpSumm::ConfirmSummarySave()
{
    // An author is required before anything else is checked.
    if (cmbSho->currentIndex() < 0) {
        Ui::warn(QStringLiteral("作成者が選択されていません。"), kTitle, this);
        cmbSho->setFocus();
        return false;
    }
    // Without a ward or department the codes cannot be written: refuse
    // before anything is written, keeping the entry.
    if (cmbByo->currentIndex() < 0 || cmbKa->currentIndex() < 0) {
        Ui::warn(kSaveFailed, kTitle, this);
        (cmbByo->currentIndex() < 0 ? cmbByo : cmbKa)->setFocus();
        return false;
    }
    // Last step before the completion recheck: the user confirms the save.
    return Ui::confirm(QStringLiteral("更新します。よろしいですか？"), kTitle, this);
}

bool TFrmInpSumm::recheckCompletion(bool forDelete, std::optional<int> &kflg)
{
    // The buttons are not the only guard: the handlers refuse too.
    if (FblnLock && !summ::MayChangeSummary(1, gintUserRank)) {
        lockForReader();
        Ui::warn(forDelete ? kReadOnlyDelete : kReadOnlySave, kTitle, this);
        return false;
    }
    try {
        db::Query q(dmMAIN->ADOCPOST);
        // Reads the stored completion flag; an empty result lets the write go ahead.
        kflg = summ::ReadCurrentKflg(q, FintNTKNO);
    } catch (const db::DbError &) {
        Ui::warn(forDelete ? kDeleteFailed : kSaveFailed, kTitle, this);
        return false;
    }
    // Goes ahead when no flag is stored, when the screen already knew the summary was completed,
    // or when it is not completed.
    if (!kflg || FblnLock || *kflg != 1)
        return true;
    // Completed on another workstation since the screen opened.
    FblnLock = true;
    lblKFLG->setVisible(true);
    const QString caption = forDelete ? kTitle : QStringLiteral("RIV2");
    // For a delete, or for a user who may not change a completed summary, the box is ticked to
    // match; a save by a permitted user keeps the user's own tick.
    if (forDelete || !summ::MayChangeSummary(1, gintUserRank))
        cbKFLG->setChecked(true);
    if (!summ::MayChangeSummary(1, gintUserRank)) {
        lockForReader();
        Ui::warn(kCompletedElsewhere, caption, this);
        return false;
    }
    // A permitted user decides whether to go ahead over the other workstation's completion.
    return Ui::confirm(forDelete ? QStringLiteral("入力中に他端末で作成済にされました。")
                                 : QStringLiteral("入力中に他端末で作成済にされました。現在表示されている内容で更新してよろしいですか？"),
                       caption, this);
}

void TFrmInpSumm::bbtnUpdateClick()
{
    // The lock is known and the user lacks the right: recheckCompletion locks the controls and
    // warns, and its flag result is not used.
    if (FblnLock && !summ::MayChangeSummary(1, gintUserRank)) {
        std::optional<int> none;
        recheckCompletion(false, none);
        return;
    }
    if (!ConfirmSummarySave())
        return;
    std::optional<int> kflg;
    // Runs after the user's confirmation so the flag is read just before writing; ChooseSaveWay
    // uses it together with FblnLock.
    if (!recheckCompletion(false, kflg))
        return;
    finishWrite(summ::WriteSummary(dmMAIN->ADOCPOST, Entered(), summ::ChooseSaveWay(kflg, FblnLock), gstrUserID),
                QStringLiteral("更新しました。"), kSaveFailed);
}

void TFrmInpSumm::finishWrite(summ::WriteResult r, const QString &done, const QString &failed)
{
    // On success the screen tells the user and closes as accepted.
    if (r == summ::WriteResult::Done) {
        Ui::info(done, kTitle, this);
        accept();
        return;
    }
    // The screen stays open with everything entered, so it can be saved again.
    Ui::warn(FailureMessage(r == summ::WriteResult::RetireFailed ? kRetireFailed : failed, dmMAIN->ADOCPOST), kTitle, this);
}

void TFrmInpSumm::bbtnDeleteClick()
{
    // Nothing to delete when no summary was loaded.
    if (!m_hasCurrent)
        return;
    std::optional<int> kflg;
    if (!recheckCompletion(true, kflg))
        return;
    if (!Ui::confirm(QStringLiteral("削除してよろしいですか？"), kTitle, this))
        return;
    // Completion is judged from the flag just read, not from the screen.
    const bool completed = kflg && *kflg == 1;
    finishWrite(summ::RemoveSummary(dmMAIN->ADOCPOST, FintNTKNO, completed, gstrUserID),
                QStringLiteral("正常に削除しました。"), kDeleteFailed);
}

void TFrmInpSumm::bbtnTenkiClick()
{
    try {
        db::Query q(dmMAIN->ADOCPOST);
        // Checked before the choice dialog opens, so nobody is asked to choose when there is
        // nothing to copy.
        if (!summ::FindCopySource(q, m_patientID, FintNTKNO)) {
            Ui::warn(QStringLiteral("この患者の転記可能な看護要約がありません。"), kTitle, this);
            return;
        }
        TFrmCopySumm dlg(this);
        if (Ui::execModal(&dlg) != QDialog::Accepted)
            return;
        // FblnFLD[1] to FblnFLD[9] take the groups chosen in the dialog.
        for (int g = 1; g <= 9; ++g)
            FblnFLD[g] = dlg.chosen(g);
        CopyFromLatestSummary();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmInpSumm::CopyFromLatestSummary()
{
    db::Query q(dmMAIN->ADOCPOST);
    // Looked up again, since the earlier lookup only checked that a source exists.
    const std::optional<TSummary> src = summ::FindCopySource(q, m_patientID, FintNTKNO);
    if (!src)
        return;
    QStringList columns;
    for (int g = 1; g <= 9; ++g)
        if (FblnFLD[g])
            columns << summ::CopyGroupColumns(g);
    showValues(*src, columns);
}

void TFrmInpSumm::bbtnCloseClick()
{
    // Ends no transaction: the screen leaves none of its own open.
    reject();
}
