/*
 * Drives the evaluation-sheet dialog for one stay and day. The dialog loads the stay header and
 * settings, then builds option-button rows for groups A, B and C from the item masters. It either
 * reloads a stored entry or applies defaults, then shows totals from JudgeCriteria and locks pages
 * by revision and kind. Controls made at run time are found again by name through registerControl
 * and FindComponent, so the names (for example "spbAFLD06_2" or "cmbBKON3") are the only link
 * between rows and their buttons. A save runs bbtnUpdateClick, then ValidateAndLock, which begins
 * the form's own transaction and locks the stay, then InsertEvaluation or ReviseEvaluation, which
 * commit it or roll it back.
 */
#include "FrmInpHyoukaU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "InpHyoukaStore.h"
#include "TimeEditU.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"
#include "widgets/FillScreen.h"
#include "widgets/ShadowLabel.h"
#include "widgets/ShineSpeedButton.h"
#include "widgets/plDateEdit.h"

#include <QAbstractItemView>
#include <algorithm>
#include <functional>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Title of every message box the form raises.
const QString kCaption = QStringLiteral("評価入力");
// Row colour of a new entry; rows turn kMoneyGreen once chosen, and a correction starts all rows
// in kMoneyGreen.
const QColor kYellow(255, 255, 179);
const QColor kMoneyGreen(192, 220, 192);
const QColor kCream(255, 251, 240);
// Indexed by group 0 to 2 to build the control names of that group.
const QChar kGroupLetter[3] = {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C')};
// Row caps per group: BuildItemControls drops items past them, and the loops over stored and
// collected values stop at them.
constexpr int kGroupSize[3] = {15, 13, 9};

// Zero-pads a row number so names sort and parse by position: 6 gives "06", so a button is named
// "spbAFLD06_2".
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Empty-date marker: FdtmYstr and FdtmYend both equal to it mean no option validity window has
// been taken yet.
QDateTime zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

using evalform::BusyScope;
using evalform::setBackground;

// Returns -1 when the widget has no "Tag" property, which callers read as "owns no sub-items" or
// "not a group button".
int tagOf(const QWidget *w)
{
    const QVariant v = w->property("Tag");
    return v.isValid() ? v.toInt() : -1;
}

// Suspends painting of a form for one scope.
class UpdatesScope {
public:
    // Keeps the previous state so that an inner scope restores what an outer one set, rather than
    // forcing updates on.
    explicit UpdatesScope(QWidget *w) : m_w(w), m_updates(w->updatesEnabled()) { m_w->setUpdatesEnabled(false); }
    ~UpdatesScope() { m_w->setUpdatesEnabled(m_updates); }

private:
    QWidget *m_w;
    bool m_updates;
};

// Runs a handler from the event loop, which an exception must not cross:
// a database failure is shown and the handler ends.
void guarded(QWidget *parent, const std::function<void()> &fn)
{
    // Any other exception type still propagates; only database and standard errors are shown and
    // swallowed.
    try {
        fn();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kCaption, parent);
    } catch (const std::exception &e) {
        Ui::error(QString::fromLocal8Bit(e.what()), kCaption, parent);
    }
}

// Basis combo: widens its list before it drops down.
class TBasisCombo : public QComboBox {
public:
    // Keeps the form so that the drop-down can ask it to size the list.
    TBasisCombo(TFrmInpHyouka *form, QWidget *parent) : QComboBox(parent), m_form(form) {}
    void showPopup() override
    {
        // Runs before the base popup so the new minimum width applies to this opening, not the
        // next.
        m_form->cmbBKONDropDown(this);
        QComboBox::showPopup();
    }

private:
    TFrmInpHyouka *m_form;
};

// Raised, fixed-width caption cell used on the header's even columns.
QLabel *captionBox(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    setBackground(l, QColor(200, 208, 232));
    l->setFixedWidth(72);
    return l;
}

// White framed value cell; the name is set here so registerControl can key it.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    setBackground(l, Qt::white);
    return l;
}

}  // namespace

// ================================================================= building

TFrmInpHyouka::TFrmInpHyouka(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmInpHyouka"));
    // All three dates start at the empty marker; BuildItemControls reads the FdtmYstr/FdtmYend
    // pair to decide whether group B may set the window.
    FdtmKIJUN = zeroDate();
    FdtmYstr = zeroDate();
    FdtmYend = zeroDate();
    buildForm();
}

// Runs only when the form still flags its own transaction, for example when it is destroyed
// without passing through done.
TFrmInpHyouka::~TFrmInpHyouka()
{
    // A form torn down in the middle of its own save leaves nothing open.
    if (m_ownTrans && dmMAIN)
        rollbackOwnTransaction();
}

// Lays out the fixed controls (header grid, item pages with help panel, bottom buttons) and
// registers each by name; item rows are added later by BuildItemControls.
void TFrmInpHyouka::buildForm()
{
    setTitle(QStringLiteral("重症度、医療・看護必要度に係る評価票"));
    resize(1008, 709);
    setMinimumSize(800, 580);

    // pnlClient and pnlBottom come from the base form; the header and the splitter stack inside
    // the client area.
    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header.
    pnlKihon = new QFrame(pnlClient);
    pnlKihon->setObjectName(QStringLiteral("pnlKihon"));
    pnlKihon->setFixedHeight(118);
    setBackground(pnlKihon, kCream);
    auto *g = new QGridLayout(pnlKihon);
    g->setContentsMargins(4, 3, 4, 3);
    g->setHorizontalSpacing(3);
    g->setVerticalSpacing(3);

    lblID = valueLabel(QStringLiteral("lblID"), pnlKihon);
    lblID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBIRTH = valueLabel(QStringLiteral("lblBIRTH"), pnlKihon);
    lblAGE = valueLabel(QStringLiteral("lblAGE"), pnlKihon);
    lblAGE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSEX = valueLabel(QStringLiteral("lblSEX"), pnlKihon);
    lblKA = valueLabel(QStringLiteral("lblKA"), pnlKihon);
    lblBKSYU = valueLabel(QStringLiteral("lblBKSYU"), pnlKihon);
    // Stays hidden until LoadEvaluationHeader finds the stay excluded from totals.
    lblJOGAI = new QLabel(QStringLiteral("評価集計除外"), pnlKihon);
    lblJOGAI->setObjectName(QStringLiteral("lblJOGAI"));
    lblJOGAI->setStyleSheet(QStringLiteral("color: red;"));
    lblJOGAI->hide();
    lblBYO = valueLabel(QStringLiteral("lblBYO"), pnlKihon);
    lblROOM = valueLabel(QStringLiteral("lblROOM"), pnlKihon);
    lblANKNM = valueLabel(QStringLiteral("lblANKNM"), pnlKihon);
    {
        QFont f = lblANKNM->font();
        f.setPixelSize(11);
        lblANKNM->setFont(f);
    }
    lblKANNM = valueLabel(QStringLiteral("lblKANNM"), pnlKihon);
    {
        QFont f = lblKANNM->font();
        f.setPixelSize(18);
        lblKANNM->setFont(f);
    }
    lblBIKO = valueLabel(QStringLiteral("lblBIKO"), pnlKihon);
    lblBKSYUNew = valueLabel(QStringLiteral("lblBKSYUNew"), pnlKihon);
    lblNDTE = valueLabel(QStringLiteral("lblNDTE"), pnlKihon);
    pdeNtim = new TTimeEdit(pnlKihon);
    pdeNtim->setObjectName(QStringLiteral("pdeNtim"));
    // The message is shown by widgets::entriesRead when the time cannot be read at save.
    widgets::setEntryMessage(pdeNtim, QStringLiteral("評価時間が正しくありません。時:分で入力してください。"));
    pdeNtim->setFixedWidth(60);
    cmbSHO = new QComboBox(pnlKihon);
    cmbSHO->setObjectName(QStringLiteral("cmbSHO"));
    cmbSHO->setMinimumWidth(160);
    // Its hidden state is read as a flag by ApplyAutomaticDefaults and ApplySubItemDefaults, not
    // only shown.
    lblCLRKBN = new QLabel(QStringLiteral("無菌治療室"), pnlKihon);
    lblCLRKBN->setObjectName(QStringLiteral("lblCLRKBN"));
    lblCLRKBN->setStyleSheet(QStringLiteral("color: white; background: #c00000; padding: 2px 6px;"));
    lblCLRKBN->hide();

    // Line 1.
    g->addWidget(captionBox(QStringLiteral("患者番号"), pnlKihon), 0, 0);
    // Captions sit in even columns and values in odd ones; the stretches set below fall on value
    // columns only.
    g->addWidget(lblID, 0, 1);
    g->addWidget(captionBox(QStringLiteral("生年月日"), pnlKihon), 0, 2);
    {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(lblBIRTH, 1);
        h->addWidget(lblAGE);
        lblAGE->setFixedWidth(36);
        h->addWidget(new QLabel(QStringLiteral("才"), pnlKihon));
        g->addLayout(h, 0, 3);
    }
    g->addWidget(captionBox(QStringLiteral("性別"), pnlKihon), 0, 4);
    g->addWidget(lblSEX, 0, 5);
    g->addWidget(captionBox(QStringLiteral("診療科"), pnlKihon), 0, 6);
    g->addWidget(lblKA, 0, 7);
    g->addWidget(captionBox(QStringLiteral("評価対象"), pnlKihon), 0, 8);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(lblBKSYU, 1);
        h->addWidget(lblJOGAI);
        g->addLayout(h, 0, 9);
    }
    // Lines 2 and 3: the name at the left, ward, room and remark at the right.
    g->addWidget(captionBox(QStringLiteral("患者氏名"), pnlKihon), 1, 0, 2, 1);
    {
        auto *v = new QVBoxLayout;
        v->setSpacing(0);
        v->addWidget(lblANKNM);
        v->addWidget(lblKANNM, 1);
        g->addLayout(v, 1, 1, 2, 5);
    }
    g->addWidget(captionBox(QStringLiteral("病　棟"), pnlKihon), 1, 6);
    g->addWidget(lblBYO, 1, 7);
    g->addWidget(captionBox(QStringLiteral("病　室"), pnlKihon), 1, 8);
    g->addWidget(lblROOM, 1, 9);
    g->addWidget(captionBox(QStringLiteral("備　考"), pnlKihon), 2, 6);
    g->addWidget(lblBIKO, 2, 7, 1, 3);
    // Line 4.
    g->addWidget(captionBox(QStringLiteral("今回評価"), pnlKihon), 3, 0);
    g->addWidget(lblBKSYUNew, 3, 1);
    g->addWidget(captionBox(QStringLiteral("評価日時"), pnlKihon), 3, 2);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(lblNDTE, 1);
        h->addWidget(pdeNtim);
        g->addLayout(h, 3, 3);
    }
    g->addWidget(captionBox(QStringLiteral("評価者"), pnlKihon), 3, 4);
    g->addWidget(cmbSHO, 3, 5, 1, 3);
    g->addWidget(lblCLRKBN, 3, 9, Qt::AlignRight);
    // Extra width goes to the ID, birth, ward and kind/room/remark columns in a 1:2:2:2 ratio.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(7, 2);
    g->setColumnStretch(9, 2);
    root->addWidget(pnlKihon);

    // Item pages and help panel.
    Splitter1 = new QSplitter(Qt::Horizontal, pnlClient);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(0, 0, 0, 0);
    pcInp = new QTabWidget(Panel1);
    pcInp->setObjectName(QStringLiteral("pcInp"));
    // Pages are made without a parent; addTab reparents them into the tab widget.
    tbsA = new QWidget;
    tbsA->setObjectName(QStringLiteral("tbsA"));
    tbsB = new QWidget;
    tbsB->setObjectName(QStringLiteral("tbsB"));
    tbsC = new QWidget;
    tbsC->setObjectName(QStringLiteral("tbsC"));
    pcInp->addTab(tbsA, QStringLiteral("Ａ項目（モニタリング及び処置等）"));
    pcInp->addTab(tbsB, QStringLiteral("Ｂ項目（患者の状況等）"));
    pcInp->addTab(tbsC, QStringLiteral("Ｃ項目（手術等の医学的状況 ）"));
    // Each page filters its own events so a resize relays its rows; the help panel has no layout
    // either and is filtered below for the same reason.
    for (QWidget *pg : {tbsA, tbsB, tbsC}) {
        pg->setStyleSheet(optionButtonStyle(QStringLiteral("TShineSpeedButton"),
                                            QStringLiteral("border: 1px solid #808080; background: #f0f0f0;")));
        pg->installEventFilter(this);
    }
    pl->addWidget(pcInp);

    pnlHelp = new QWidget(Splitter1);
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    pnlHelp->setMinimumWidth(200);
    cmbHFld = new QComboBox(pnlHelp);
    cmbHFld->setObjectName(QStringLiteral("cmbHFld"));
    // Fixed 22-pixel headings; pnlHelpResize relies on these heights when it shares out the memo
    // space.
    auto makeTitle = [this](const QString &name, const QString &text) {
        auto *l = new TShadowLabel(text, pnlHelp);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setFixedHeight(22);
        return l;
    };
    auto makeMemo = [this](const QString &name) {
        auto *m = new QPlainTextEdit(pnlHelp);
        m->setObjectName(name);
        m->setReadOnly(true);
        // Read-only: Enter moves on here too.
        m->installEventFilter(this);
        return m;
    };
    slblTeigi = makeTitle(QStringLiteral("slblTeigi"), QStringLiteral("項目の定義"));
    memTeigi = makeMemo(QStringLiteral("memTeigi"));
    slblKijun = makeTitle(QStringLiteral("slblKijun"), QStringLiteral("選択肢の判断基準"));
    memKijun = makeMemo(QStringLiteral("memKijun"));
    slblRyui = makeTitle(QStringLiteral("slblRyui"), QStringLiteral("判断に際しての留意点"));
    memRyui = makeMemo(QStringLiteral("memRyui"));
    slblA = makeTitle(QStringLiteral("slblA"), QStringLiteral("Ａ計"));
    slblB = makeTitle(QStringLiteral("slblB"), QStringLiteral("Ｂ計"));
    slblC = makeTitle(QStringLiteral("slblC"), QStringLiteral("Ｃ計"));
    // Large bold cells for the A, B and C totals and the criterion text.
    auto makeTotal = [this](const QString &name) {
        auto *l = valueLabel(name, pnlHelp);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPixelSize(20);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lblAten = makeTotal(QStringLiteral("lblAten"));
    lblBten = makeTotal(QStringLiteral("lblBten"));
    lblCten = makeTotal(QStringLiteral("lblCten"));
    lblKIJO = makeTotal(QStringLiteral("lblKIJO"));
    pnlHelp->installEventFilter(this);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(pnlHelp);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // Starts the help panel at 350 pixels and gives the pages the rest of the 1008-pixel width
    // less 4 for the handle.
    Splitter1->setSizes({1008 - 350 - 4, 350});
    root->addWidget(Splitter1, 1);

    // Bottom panel: copy and zero buttons at the left, delete and save before
    // the close button at the right.
    auto *bl = qobject_cast<QHBoxLayout *>(pnlBottom->layout());
    auto makeButton = [this](const QString &name, const QString &text, const QString &hint, int width) {
        auto *b = new QPushButton(text, pnlBottom);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFixedSize(width, 35);
        b->setAutoDefault(false);
        return b;
    };
    bbtnSet = makeButton(QStringLiteral("bbtnSet"), QStringLiteral("最新調査セット"),
                         QStringLiteral("最新日付の入力情報をセットします。"), 130);
    bbtnZenSet = makeButton(QStringLiteral("bbtnZenSet"), QStringLiteral("前日調査セット"),
                            QStringLiteral("前日情報をセットします。"), 130);
    bbtnAzero = makeButton(QStringLiteral("bbtnAzero"), QStringLiteral("A項目全0点セット"),
                           QStringLiteral("A項目全てを０点にセットします。"), 150);
    // bbtnAzeroClick reads this Tag as the group passed to SetGroupZero; the B button below
    // carries 1.
    bbtnAzero->setProperty("Tag", 0);
    bbtnBzero = makeButton(QStringLiteral("bbtnBzero"), QStringLiteral("B項目全0点セット"),
                           QStringLiteral("B項目全てを０点にセットします。"), 150);
    bbtnBzero->setProperty("Tag", 1);
    bbtnDelete = makeButton(QStringLiteral("bbtnDelete"), QStringLiteral(" 削　除"),
                            QStringLiteral("入力情報を削除します。"), 105);
    bbtnUpdate = makeButton(QStringLiteral("bbtnUpdate"), QStringLiteral(" 更　新"),
                            QStringLiteral("入力情報を登録します。"), 105);
    if (bl) {
        bl->insertWidget(0, bbtnSet);
        bl->insertWidget(1, bbtnZenSet);
        bl->insertWidget(2, bbtnAzero);
        bl->insertWidget(3, bbtnBzero);
        // Inserting at the close button's index pushes it right, so delete lands before update and
        // both sit left of close.
        const int closeAt = bl->indexOf(bbtnClose);
        bl->insertWidget(closeAt, bbtnDelete);
        bl->insertWidget(closeAt + 1, bbtnUpdate);
    }
    // Every handler goes through guarded, so a database error ends that click with a message
    // instead of leaving the event loop.
    connect(bbtnSet, &QPushButton::clicked, this, [this] { guarded(this, [this] { bbtnSetClick(); }); });
    connect(bbtnZenSet, &QPushButton::clicked, this, [this] { guarded(this, [this] { bbtnZenSetClick(); }); });
    connect(bbtnAzero, &QPushButton::clicked, this, [this] { guarded(this, [this] { bbtnAzeroClick(bbtnAzero); }); });
    connect(bbtnBzero, &QPushButton::clicked, this, [this] { guarded(this, [this] { bbtnAzeroClick(bbtnBzero); }); });
    connect(bbtnDelete, &QPushButton::clicked, this, [this] { guarded(this, [this] { bbtnDeleteClick(); }); });
    connect(bbtnUpdate, &QPushButton::clicked, this, [this] { guarded(this, [this] { bbtnUpdateClick(); }); });

    // slblTitle and bbtnClose belong to the base form; registering them lets FindComponent reach
    // them by name like the rest.
    for (QWidget *w : std::initializer_list<QWidget *>{
             bbtnSet, bbtnZenSet, bbtnAzero, bbtnBzero, bbtnDelete, bbtnUpdate, bbtnClose, pnlKihon, lblID,
             lblBIRTH, lblAGE, lblSEX, lblKA, lblBKSYU, lblJOGAI, lblBYO, lblROOM, lblANKNM, lblKANNM, lblBIKO,
             lblBKSYUNew, lblNDTE, lblCLRKBN, pdeNtim, cmbSHO, Splitter1, Panel1, pcInp, tbsA, tbsB, tbsC, pnlHelp,
             cmbHFld, slblTeigi, slblKijun, slblRyui, memTeigi, memKijun, memRyui, slblA, slblB, slblC, lblAten,
             lblBten, lblCten, lblKIJO, slblTitle})
        registerControl(w);
}

// Keyed by the object name at the time of the call, so the name must be set first.
void TFrmInpHyouka::registerControl(QWidget *w)
{
    m_controls.insert(w->objectName(), w);
}

// Returns null for an unknown name; the row loops use that null as the end of a row or group.
QWidget *TFrmInpHyouka::FindComponent(const QString &name) const
{
    return m_controls.value(name, nullptr);
}

// Any group other than 0 or 1 falls to the C page.
QWidget *TFrmInpHyouka::page(int group) const
{
    return group == 0 ? tbsA : group == 1 ? tbsB : tbsC;
}

// Group 0, item 6, ordinal 2 gives "spbAFLD06_2"; returns null when no such button was built.
TShineSpeedButton *TFrmInpHyouka::optionButton(int group, int item, int ordinal) const
{
    return qobject_cast<TShineSpeedButton *>(
        FindComponent(QStringLiteral("spb%1FLD%2_%3").arg(kGroupLetter[group]).arg(two(item)).arg(ordinal)));
}

QLabel *TFrmInpHyouka::itemLabel(int group, int item) const
{
    return qobject_cast<QLabel *>(FindComponent(QStringLiteral("lbl%1FLD%2").arg(kGroupLetter[group]).arg(two(item))));
}

QFrame *TFrmInpHyouka::itemShape(int group, int item) const
{
    return qobject_cast<QFrame *>(FindComponent(QStringLiteral("shp%1FLD%2").arg(kGroupLetter[group]).arg(two(item))));
}

// Unlike the item names, the combo number is not zero-padded: row 3 is "cmbBKON3".
QComboBox *TFrmInpHyouka::basisCombo(int item) const
{
    return qobject_cast<QComboBox *>(FindComponent(QStringLiteral("cmbBKON%1").arg(item)));
}

// ================================================================= events

void TFrmInpHyouka::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // The start-up load runs once, on the first show only, not on every re-show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TFrmInpHyouka::eventFilter(QObject *o, QEvent *e)
{
    // Pages resize when the splitter or the form moves; hidden pages report too, and all three are
    // laid out again.
    if (e->type() == QEvent::Resize) {
        if (o == tbsA || o == tbsB || o == tbsC)
            Panel1Resize();
        else if (o == pnlHelp)
            pnlHelpResize();
    } else if (e->type() == QEvent::KeyPress && (o == memTeigi || o == memKijun || o == memRyui)) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        // Only labels marked by BuildItemControls carry "itemLabel", so header labels are not
        // treated as item names.
        if (auto *l = qobject_cast<QLabel *>(o); l && l->property("itemLabel").toBool())
            lblFLDNMClick(l);
    }
    // Every event still reaches the base filter, including those handled above.
    return TFrmOBase::eventFilter(o, e);
}

void TFrmInpHyouka::FormShow()
{
    bool ok = false;
    // An exception in the load leaves ok false, so a failed load closes the form just like a
    // missing stay.
    guarded(this, [&] { ok = LoadEvaluationHeader(); });
    if (!ok) {
        FblnClosing = true;
        setResult(QDialog::Rejected);
        // Closed once the show has finished; a dialog cannot hide inside it.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
}

void TFrmInpHyouka::done(int r)
{
    // Only a transaction this form began is ended here; another screen's
    // work on the shared connection is never committed by it.
    if (m_ownTrans && dmMAIN && dmMAIN->ADOCPOST.inTransaction()) {
        try {
            // A failing commit falls back to a quiet rollback so that done itself never throws.
            commitOwnTransaction();
        } catch (...) {
            rollbackOwnTransaction();
        }
    }
    m_ownTrans = false;
    TFrmOBase::done(r);
}

void TFrmInpHyouka::bbtnCloseClick()
{
    TFrmOBase::bbtnCloseClick();
}

// ================================================================= start

void TFrmInpHyouka::applyCaptions()
{
    struct Row {
        const char16_t *kind, *title, *tabB, *totalB, *tabC;
    };
    static const Row rows[5] = {
        {u"一般", u"一般病棟用の重症度、医療・看護必要度に係る評価票", u"Ｂ項目（患者の状況等）", u"Ｂ計",
         u"Ｃ項目（手術等の医学的状況）"},
        {u"ＨＣＵ", u"ハイケアユニット用の重症度、医療・看護必要度に係る評価票", u"Ｂ項目（患者の状況等）", u"Ｂ計", nullptr},
        {u"ＩＣＵ", u"特定集中治療室用の重症度、医療に係る評価票", u"Ｂ項目（患者の状況等）", u"Ｂ計", nullptr},
        {u"ケア", u"重症度、医療・看護必要度に係る評価票", nullptr, u"Ｂ計", nullptr},
        {u"回復", u"重症度、医療・看護必要度に係る評価票Ａ項目・日常生活機能評価", u"日常生活機能評価", u"生機計", nullptr},
    };
    if (FintBKSYU < 0 || FintBKSYU > 4)
        return;
    const Row &r = rows[FintBKSYU];
    lblBKSYUNew->setText(QString::fromUtf16(r.kind));
    setTitle(QString::fromUtf16(r.title));
    if (r.tabB)
        pcInp->setTabText(pcInp->indexOf(tbsB), QString::fromUtf16(r.tabB));
    slblB->setText(QString::fromUtf16(r.totalB));
    if (r.tabC)
        pcInp->setTabText(pcInp->indexOf(tbsC), QString::fromUtf16(r.tabC));
}

// Order matters here: settings and the stay come first, m_correcting is set before rows are built
// because it picks their colour, and FrecKIJUN is set before ShowTotals reads it. Returns false
// when the stay or the stored entry is gone, which makes FormShow close the form.
bool TFrmInpHyouka::LoadEvaluationHeader()
{
    BusyScope busy(this);
    db::Query ADOQ(dmMAIN->ADOCPOST);

    // The revision index of the evaluation day drives most of the branches below and in
    // applyLocks.
    FKptn = GetRevisionIndex(FdtmNDTE);
    applyCaptions();
    lblNDTE->setText(FdtmNDTE.toString(QStringLiteral("yyyy/MM/dd")));

    const inphyouka::TInpSettings s = inphyouka::LoadInpSettings(ADOQ);
    // Only the time of day is kept; setDefaultTime joins it to the evaluation day.
    FdtmKIJUN = QDateTime(QDate(1899, 12, 30), s.kijunTime);
    FHY2 = s.HY2;
    FACLOCK = s.ACLOCK;
    FCKBDSP = s.CKBDSP;

    const inphyouka::TStayHeader h = inphyouka::LoadStayHeader(ADOQ, FintNTKNO);
    if (!h.found) {
        Ui::warn(QStringLiteral("対象データが削除されています。"), QStringLiteral("RIV2"), this);
        return false;
    }
    lblJOGAI->setVisible(h.JOGAI == 1);
    static const char16_t *kinds[5] = {u"一般", u"HCU", u"ICU", u"ケア", u"回復"};
    // A kind outside 0 to 4 shows an empty cell rather than reading past the table.
    lblBKSYU->setText(h.BKSYU >= 0 && h.BKSYU <= 4 ? QString::fromUtf16(kinds[h.BKSYU]) : QString());
    FintDefBKSYU = h.BKSYU;
    FintID = h.ID;
    lblID->setText(QString::number(h.ID));
    lblKA->setText(h.KANM);
    lblKANNM->setText(h.NAME);
    lblANKNM->setText(h.KANA);
    lblBIRTH->setText(h.BIRTH.isValid() ? jpera::format(h.BIRTH.date(), QStringLiteral("gg e年(yyyy) m月d日"))
                                        : QString());
    lblAGE->setText(h.BIRTH.isValid() ? QString::number(CalcAge(h.BIRTH, FdtmNDTE)) : QString());
    lblSEX->setText(h.SEX == 0 ? QStringLiteral("男性") : h.SEX == 1 ? QStringLiteral("女性") : QString());
    lblBYO->setText(h.BYONM);
    lblROOM->setText(h.ROOMNM);
    lblBIKO->setText(h.BIKO);
    // True only when the stay ends on the evaluation day itself; setDefaultTime uses it.
    FblnTAI = h.TAIDTM.isValid() && h.TAIDTM.date() == FdtmNDTE.date();
    FdtmTAIDTM = h.TAIDTM;
    lblCLRKBN->setVisible(h.CLRKBN == 1);

    // Evaluators assigned to the ward on the day.
    cmbSHO->clear();
    const QVector<inphyouka::TStaffEntry> staff = inphyouka::LoadWardStaff(ADOQ, h.BYOCD, FdtmNDTE.date());
    for (const inphyouka::TStaffEntry &e : staff)
        cmbSHO->addItem(e.SHONM, e.SHOCD);
    // No evaluator is preselected; the new-entry path below chooses the user's, and the correction
    // path chooses the stored one.
    cmbSHO->setCurrentIndex(-1);
    // With no staff, every action that writes or copies is disabled, and only closing remains.
    if (staff.isEmpty()) {
        Ui::warn(QStringLiteral("この病棟で有効な職員が配置されていません。登録できません。"), kCaption, this);
        bbtnUpdate->setEnabled(false);
        bbtnDelete->setEnabled(false);
        bbtnZenSet->setEnabled(false);
        bbtnSet->setEnabled(false);
    }

    m_correcting = FintINPKNO != 0;
    BuildItemControls();

    // Connected after the list is filled, so the explicit call below fills the notes;
    // UniqueConnection keeps a second load from doubling the slot.
    connect(cmbHFld, &QComboBox::currentIndexChanged, this, &TFrmInpHyouka::cmbHFldChange, Qt::UniqueConnection);
    if (cmbHFld->count() > 0) {
        cmbHFld->setCurrentIndex(0);
        cmbHFldChange();
    }

    // Groups without items hide their tab and total.
    const struct {
        QWidget *pg;
        QWidget *cap;
        QWidget *total;
    } groups[3] = {{tbsA, slblA, lblAten}, {tbsB, slblB, lblBten}, {tbsC, slblC, lblCten}};
    // Group totals are hidden as well as tabs, so an empty group shows no zero total.
    for (int gi = 0; gi < 3; ++gi)
        if (FaryHelpFld[gi].isEmpty()) {
            pcInp->setTabVisible(pcInp->indexOf(groups[gi].pg), false);
            groups[gi].cap->hide();
            groups[gi].total->hide();
        }
    if (!FaryHelpFld[0].isEmpty())
        pcInp->setCurrentWidget(tbsA);

    if (FintINPKNO != 0) {
        bbtnDelete->setEnabled(true);
        if (!LoadEvaluation(FintINPKNO, true))
            return false;
    } else {
        setDefaultTime();
        bbtnDelete->setEnabled(false);
        const int at = cmbSHO->findData(gintUserShoCD);
        // A user code of 0 means no preset; a user not on the ward's list gives findData -1 and so
        // no selection.
        cmbSHO->setCurrentIndex(gintUserShoCD != 0 ? at : -1);

        // For example: revision 3, kind 0, FHY2 0 presses the automatic defaults and then zeroes
        // all of group C. With FHY2 1 and kind 3 with FCKBDSP 0, groups A, B and C are all zeroed.
        const bool generalOrCare = FintBKSYU == 0 || FintBKSYU == 3;
        if (FKptn >= 2 && generalOrCare) {
            if (FHY2 == 0) {
                ApplyAutomaticDefaults();
                ApplySubItemDefaults();
                if (FintBKSYU == 3 && FCKBDSP == 0)
                    SetGroupZero(1);
                if (FKptn >= 3)
                    SetGroupZero(2);
            } else if (FKptn >= 3) {
                SetGroupZero(0);
                if (FintBKSYU == 3 && FCKBDSP == 0)
                    SetGroupZero(1);
                SetGroupZero(2);
            }
        }
        // Kind 2 from revision 5 with FHY2 set starts with every A row at option 0.
        if (FKptn >= 5 && FintBKSYU == 2 && FHY2 != 0)
            SetGroupZero(0);
    }

    // Copy buttons: not where A and C come from EF data without hand entry.
    if ((FKptn >= 3 && (FintBKSYU == 0 || FintBKSYU == 3) && FACLOCK == 0)
        || (FKptn == 5 && FintBKSYU == 2 && FACLOCK == 0)) {
        bbtnSet->setEnabled(false);
        bbtnZenSet->setEnabled(false);
    }

    FrecKIJUN = GetKijun(FintBKSYU, FdtmNDTE);
    ShowTotals();

    // Locks come after the values are set: a disabled page still carries pressed buttons that
    // totals and the save read.
    applyLocks();
    // Checked after applyLocks, which may have hidden the B tab.
    bbtnBzero->setEnabled(pcInp->isTabVisible(pcInp->indexOf(tbsB)));

    // A form taller than the available screen is stretched to fit it instead.
    if (QScreen *sc = screen(); sc && sc->availableGeometry().height() < height())
        widgets::fillScreen(this);
    pdeNtim->setFocus();
    return true;
}

// Uses the settings' reference time on the evaluation day; if the patient leaves that day at or
// before it, the leave time without seconds is used. For example, a reference of 10:00 and a leave
// at 08:45:30 give 08:45.
void TFrmInpHyouka::setDefaultTime()
{
    QDateTime t(FdtmNDTE.date(), FdtmKIJUN.time());
    if (FblnTAI && FdtmTAIDTM.isValid() && !(t < FdtmTAIDTM)) {
        const QTime tt = FdtmTAIDTM.time();
        t = QDateTime(FdtmTAIDTM.date(), QTime(tt.hour(), tt.minute(), 0));
    }
    pdeNtim->setTime(t.time());
}

void TFrmInpHyouka::applyLocks()
{
    // A and C are re-enabled first so each call starts from an open form and applies only the
    // current rules.
    tbsA->setEnabled(true);
    tbsC->setEnabled(true);
    const int R = FKptn;
    const int k = FintBKSYU;
    auto lockA = [this] {
        tbsA->setEnabled(false);
        bbtnAzero->setEnabled(false);
    };
    auto lockC = [this] { tbsC->setEnabled(false); };
    auto hideB = [this] {
        pcInp->setTabVisible(pcInp->indexOf(tbsB), false);
        slblB->hide();
        lblBten->hide();
    };
    auto openB = [this] {
        if (pcInp->isTabVisible(pcInp->indexOf(tbsB)))
            pcInp->setCurrentWidget(tbsB);
    };
    const bool generalOrCare = k == 0 || k == 3;
    // For example, revision 4, kind 0, FACLOCK 0 and FHY2 1 lock C and A, then bring the B tab to
    // the front.
    if (R == 3) {
        if (generalOrCare && FHY2 == 1) {
            if (FACLOCK == 0) {
                lockA();
                lockC();
                if (k == 0 || FCKBDSP != 0)
                    openB();
                else
                    hideB();
            }
        } else if (k == 3 && FCKBDSP == 0) {
            hideB();
        }
    } else if (R >= 4) {
        if (generalOrCare) {
            if (FACLOCK == 0) {
                lockC();
                if (FHY2 == 1)
                    lockA();
            }
            if (k == 3 && FCKBDSP == 0)
                hideB();
            else if (FHY2 == 1)
                openB();
        } else if ((R == 5 && k == 2) || (R >= 6 && (k == 1 || k == 2))) {
            if (FACLOCK == 0 && FHY2 == 1) {
                lockA();
                openB();
            }
        }
    }
}

// fullLoad is true for the form's own entry, which also sets the evaluator and time; copies pass
// false and take only item values and sub-item flags.
bool TFrmInpHyouka::LoadEvaluation(int INPKNO, bool fullLoad)
{
    db::Query ADOQFree(dmMAIN->ADOCPOST);
    const inphyouka::TStoredEvaluation e = inphyouka::LoadStoredEvaluation(ADOQFree, INPKNO);
    if (!e.found) {
        Ui::warn(QStringLiteral("入力が削除されています。"), kCaption, this);
        return false;
    }
    if (fullLoad) {
        int at = cmbSHO->findData(e.SHOCD);
        // An evaluator no longer posted to the ward is added at the end so that the stored choice
        // still shows.
        if (at < 0) {
            cmbSHO->addItem(e.SHONM, e.SHOCD);
            at = cmbSHO->count() - 1;
        }
        cmbSHO->setCurrentIndex(at);
        pdeNtim->setTime(e.NDTM.time());
    }
    // Only the entry being corrected updates the saved time and revision, so a copy never changes
    // what the save compares against.
    if (INPKNO == FintINPKNO) {
        FdtmSvNDTM = e.NDTM;
        FintRNO = e.RNO;
    }
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < FaryHelpFld[g].size() && i < kGroupSize[g]; ++i) {
            // The stored value is the ordinal of the pressed option; a value with no matching
            // button presses nothing in that row.
            const int v = g == 0 ? e.A[i] : g == 1 ? e.B[i] : e.C[i];
            if (TShineSpeedButton *b = optionButton(g, i, v))
                b->setDown(true);
        }
    if (e.hasBasis)
        for (int i = 0; i < FaryHelpFld[1].size() && i < 13; ++i)
            if (QComboBox *cmb = basisCombo(i))
                cmb->setEditText(e.BKON[i]);
    for (TUFld &u : FaryUFld) {
        std::array<int, 13> flags{};
        // Flags are replaced only when rows are found, so an owner without stored flags keeps what
        // it had.
        if (inphyouka::LoadSubItemFlags(ADOQFree, INPKNO, e.RNO, FintBKSYU, u.AB, u.HYNO, u.POS, flags))
            u.USTS.UFld = flags;
    }
    // Paints every row as chosen, including rows where no button matched.
    MarkAllItemsChosen();
    return true;
}

// ================================================================= item pages

void TFrmInpHyouka::BuildItemControls()
{
    cmbHFld->clear();
    for (auto &a : FaryHelpFld)
        a.clear();
    FaryHelp.clear();
    FaryUFld.clear();

    db::Query ADOQ(dmMAIN->ADOCPOST);
    const inphyouka::TItemMasters m = inphyouka::LoadItemMasters(ADOQ, FintBKSYU, FdtmNDTE.date());
    QVector<const inphyouka::TItemDef *> defs[3];
    for (const inphyouka::TItemDef &it : m.items) {
        // Items with a group outside 0 to 2, or past their group's cap, get no row, no help entry
        // and no list line.
        if (it.AB < 0 || it.AB > 2 || FaryHelpFld[it.AB].size() >= kGroupSize[it.AB])
            continue;
        FaryHelpFld[it.AB].push_back({it.HYNO, it.HYNM});
        // These pointers point into m, which lives until the end of this function, and they are
        // used only below.
        defs[it.AB].push_back(&it);
        cmbHFld->addItem(it.HYNM);
        FaryHelp.push_back({it.HYTEIGI, it.HYKIJUN, it.HYRYUI});
    }
    // CMPNM stays empty until FindSubItemOwner matches a built button to the owner.
    for (const inphyouka::TSubItemOwner &o : m.owners) {
        TUFld u;
        u.AB = o.AB;
        u.HYNO = o.HYNO;
        u.POS = o.POS;
        FaryUFld.push_back(u);
    }

    // Every page gets the size of the one on view before rows are laid out.
    const QSize pageSize = pcInp->currentWidget()->size();
    for (QWidget *pg : {tbsA, tbsB, tbsC})
        if (pg->size() != pageSize)
            pg->resize(pageSize);

    const QColor rowColour = m_correcting ? kMoneyGreen : kYellow;
    for (int g = 0; g < 3; ++g) {
        QWidget *pg = page(g);
        for (int i = 0; i < defs[g].size(); ++i) {
            const inphyouka::TItemDef &it = *defs[g][i];
            auto *shp = new QFrame(pg);
            shp->setObjectName(QStringLiteral("shp%1FLD%2").arg(kGroupLetter[g]).arg(two(i)));
            shp->setFrameShape(QFrame::Box);
            setBackground(shp, rowColour);
            shp->setVisible(true);  // children made after the form is shown start hidden
            registerControl(shp);

            auto *lbl = new QLabel(it.HYNM, pg);
            lbl->setObjectName(QStringLiteral("lbl%1FLD%2").arg(kGroupLetter[g]).arg(two(i)));
            QFont lf = lbl->font();
            lf.setPointSize(g == 1 ? 10 : 11);
            lbl->setFont(lf);
            setBackground(lbl, rowColour);
            QPalette lp = lbl->palette();
            lp.setColor(QPalette::WindowText, Qt::black);
            lbl->setPalette(lp);
            lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            lbl->setWordWrap(true);
            // The marker eventFilter tests before it opens the help for a clicked item name.
            lbl->setProperty("itemLabel", true);
            lbl->installEventFilter(this);
            lbl->setVisible(true);
            registerControl(lbl);

            // Group B rows get an editable basis field: no insertion into the list, no completer,
            // at most 48 characters, and it starts empty.
            if (g == 1) {
                auto *cmb = new TBasisCombo(this, pg);
                cmb->setObjectName(QStringLiteral("cmbBKON%1").arg(i));
                QFont cf = cmb->font();
                cf.setPointSize(11);
                cmb->setFont(cf);
                cmb->setEditable(true);
                cmb->setInsertPolicy(QComboBox::NoInsert);
                cmb->setCompleter(nullptr);
                cmb->lineEdit()->setMaxLength(48);
                cmb->addItems(it.phrases);
                cmb->setCurrentIndex(-1);
                cmb->setEditText(QString());
                cmb->setVisible(true);
                registerControl(cmb);
            }

            // Validity window of the option master version in force.
            if (g != 1 || (FdtmYstr == zeroDate() && FdtmYend == zeroDate())) {
                if (!it.options.isEmpty()) {
                    FdtmYstr = it.options.first().YDTESTR;
                    FdtmYend = it.options.first().YDTEEND;
                } else {
                    FdtmYstr = zeroDate();
                    FdtmYend = QDateTime(QDate(2900, 12, 31), QTime(0, 0));
                }
            }

            for (int p = 0; p < it.options.size(); ++p) {
                const inphyouka::TItemOption &o = it.options[p];
                auto *b = new TShineSpeedButton(o.FLDNM, pg);
                b->setObjectName(QStringLiteral("spb%1FLD%2_%3").arg(kGroupLetter[g]).arg(two(i)).arg(p));
                QFont bf = b->font();
                bf.setPointSize(11);
                b->setFont(bf);
                // Row-wise grouping: group index i + 1 ties the options of one row together.
                b->setGroupIndex(i + 1);
                // Options marked DSPKBN 1 are built but hidden, and CollectItemValues skips them.
                b->setVisible(o.DSPKBN != 1);
                // The Tag is the index into FaryUFld of the sub-items this option owns, or -1.
                b->setProperty("Tag", FindSubItemOwner(g, it.HYNO, b->objectName(), p));
                connect(b, &QToolButton::clicked, this, [this, b] { guarded(this, [this, b] { sbFLDClick(b); }); });
                registerControl(b);
            }
        }
        layoutPage(g, true);
    }
}

// Row height is the page height over the row count, capped at 130 for C. A and C labels take the
// left half and B labels a quarter, with B's basis field in the last quarter, and the buttons
// share half the width. For example, a 800x600 A page with 10 rows gives 60-pixel rows and three
// 133-pixel buttons from x 401.
void TFrmInpHyouka::layoutPage(int g, bool build)
{
    QWidget *pg = page(g);
    const int n = FaryHelpFld[g].size();
    if (n == 0)
        return;
    int h = pg->height() / n;
    if (g == 2 && h > 130)
        h = 130;
    const int w = pg->width() / 2;
    const int q = pg->width() / 4;
    const int colW = g == 1 ? q : w;
    for (int i = 0; i < n; ++i) {
        if (QFrame *shp = itemShape(g, i))
            shp->setGeometry(1, h * i + 1, colW - 2, h - 2);
        if (QLabel *lbl = itemLabel(g, i))
            lbl->setGeometry(4, h * i + 2, colW - 6, h - 4);
        if (g == 1)
            if (QComboBox *cmb = basisCombo(i))
                cmb->setGeometry(3 * q + 1, h * i + 2, q - 2, cmb->sizeHint().height());
        int m = 0;
        // Building places every button of a row, while a resize counts and places at most the
        // first three.
        if (build) {
            while (optionButton(g, i, m))
                ++m;
        } else {
            while (m < 3 && optionButton(g, i, m))
                ++m;
        }
        if (m == 0)
            continue;
        const int bw = (pg->width() / 2) / m;
        for (int p = 0; p < m; ++p) {
            TShineSpeedButton *b = optionButton(g, i, p);
            b->setGeometry(bw * p + colW + 1, h * i + 1, bw - 2, h - 2);
            if (build)
                FitCaption(b);
        }
    }
}

// Shrinks the font one point at a time until the caption fits. Below 9 points the text is instead
// split into two lines, the first taking the extra character of an odd length (5 characters give 3
// then 2), and the loop ends.
void TFrmInpHyouka::FitCaption(TShineSpeedButton *b)
{
    QFont f = b->font();
    while (QFontMetrics(f).horizontalAdvance(b->text()) > b->width()) {
        if (f.pointSize() < 9) {
            const QString t = b->text();
            const int n = t.size();
            const int first = n % 2 == 0 ? n / 2 : n / 2 + 1;
            b->setText(t.left(first) + QLatin1Char('\n') + t.mid(first));
            break;
        }
        f.setPointSize(f.pointSize() - 1);
        b->setFont(f);
    }
}

void TFrmInpHyouka::RelayoutItemControls()
{
    for (int g = 0; g < 3; ++g)
        layoutPage(g, false);
}

void TFrmInpHyouka::Panel1Resize()
{
    RelayoutItemControls();
}

// Takes the first owner matching group, item number and option position, and records the button's
// name in it so collectRecord can check later whether that option is pressed.
int TFrmInpHyouka::FindSubItemOwner(int AB, int HYNO, const QString &name, int ordinal)
{
    for (int i = 0; i < FaryUFld.size(); ++i)
        if (FaryUFld[i].AB == AB && FaryUFld[i].HYNO == HYNO && FaryUFld[i].POS == ordinal) {
            FaryUFld[i].CMPNM = name;
            return i;
        }
    return -1;
}

void TFrmInpHyouka::HighlightItem(TShineSpeedButton *btn)
{
    // "spbAFLD06_2": characters 4 to 7 are "AFLD", 8 and 9 the row.
    const QString key = btn->objectName().mid(3, 4) + btn->objectName().mid(7, 2);
    // The key (for example "AFLD06") names both the label and the frame of the button's row.
    if (QWidget *l = FindComponent(QStringLiteral("lbl") + key))
        setBackground(l, kMoneyGreen);
    if (QWidget *s = FindComponent(QStringLiteral("shp") + key))
        setBackground(s, kMoneyGreen);
}

void TFrmInpHyouka::MarkAllItemsChosen()
{
    // Walks rows until a label is missing, so it covers exactly the rows built.
    for (int g = 0; g < 3; ++g)
        for (int i = 0;; ++i) {
            QLabel *l = itemLabel(g, i);
            if (!l)
                break;
            setBackground(l, kMoneyGreen);
            if (QFrame *s = itemShape(g, i))
                setBackground(s, kMoneyGreen);
        }
}

void TFrmInpHyouka::cmbBKONDropDown(QComboBox *cmb)
{
    // The width is the widest item plus 6, plus a scroll bar when there are more items than fit,
    // and never narrower than the field.
    const QFontMetrics fm(cmb->font());
    int widest = 0;
    for (int i = 0; i < cmb->count(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(cmb->itemText(i)));
    int w = widest + 6;
    if (cmb->count() > cmb->maxVisibleItems())
        w += cmb->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    cmb->view()->setMinimumWidth(qMax(w, cmb->width()));
}

// ================================================================= help panel

void TFrmInpHyouka::cmbHFldChange()
{
    // The list index is also the FaryHelp index, as both were filled in the same loop.
    const int i = cmbHFld->currentIndex();
    if (i < 0 || i >= FaryHelp.size())
        return;
    memTeigi->setPlainText(FaryHelp[i].TEIGI);
    memKijun->setPlainText(FaryHelp[i].KIJUN);
    memRyui->setPlainText(FaryHelp[i].RYUI);
}

void TFrmInpHyouka::lblFLDNMClick(QLabel *lbl)
{
    // Matches on exact text; two items with the same name both open the first one's help.
    const int i = cmbHFld->findText(lbl->text(), Qt::MatchExactly);
    if (i < 0)
        return;
    cmbHFld->setCurrentIndex(i);
    cmbHFldChange();
}

// Places the help panel by hand: the item list at the top, then three heading/note pairs, then a
// 66-pixel band at the bottom with the three totals on one 24-pixel line and the criterion cell
// below it.
void TFrmInpHyouka::pnlHelpResize()
{
    const int W = pnlHelp->width();
    const int H = pnlHelp->height();
    const int totalsH = 26 + 40;  // one line of totals, the criterion box
    const int totalsTop = H - totalsH;
    const int cw = W / 3;
    const int capW = 48;
    const struct {
        QWidget *cap, *val;
    } totals[3] = {{slblA, lblAten}, {slblB, lblBten}, {slblC, lblCten}};
    for (int i = 0; i < 3; ++i) {
        totals[i].cap->setGeometry(cw * i, totalsTop, capW, 24);
        totals[i].val->setGeometry(cw * i + capW + 1, totalsTop, cw - capW - 3, 24);
    }
    lblKIJO->setGeometry(0, totalsTop + 26, W, 38);

    cmbHFld->setGeometry(0, 0, W, cmbHFld->sizeHint().height());
    const int y0 = cmbHFld->height();
    // A third each of what the list, the totals caption and the three
    // headings leave; the notes take the rest down to the totals.
    const int h = qMax(0, (H - y0 - slblA->height() - slblTeigi->height() - slblKijun->height() - slblRyui->height()) / 3);
    int y = y0;
    slblTeigi->setGeometry(0, y, W, slblTeigi->height());
    y += slblTeigi->height();
    memTeigi->setGeometry(0, y, W, h);
    y += h;
    slblKijun->setGeometry(0, y, W, slblKijun->height());
    y += slblKijun->height();
    memKijun->setGeometry(0, y, W, h);
    y += h;
    slblRyui->setGeometry(0, y, W, slblRyui->height());
    y += slblRyui->height();
    // The last note takes what is left down to 2 pixels above the totals, rather than a third.
    memRyui->setGeometry(0, y, W, qMax(0, totalsTop - 2 - y));
}

// ================================================================= scoring

TJudgeResult TFrmInpHyouka::CollectItemValues()
{
    // For callers that need only the judgement and not the values.
    TItemValues v;
    return CollectItemValues(v);
}

TJudgeResult TFrmInpHyouka::CollectItemValues(TItemValues &v)
{
    v = TItemValues();
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < FaryHelpFld[g].size() && i < kGroupSize[g]; ++i) {
            // Sums the ordinals of visible pressed buttons: one pressed gives its ordinal, and
            // none pressed gives 0.
            int value = 0;
            for (int p = 0;; ++p) {
                TShineSpeedButton *b = optionButton(g, i, p);
                if (!b)
                    break;
                if (!b->isHidden() && b->isDown())
                    value += p;
            }
            (g == 0 ? v.A[i] : g == 1 ? v.B[i] : v.C[i]) = value;
        }
    // Sub-item flags count only from revision 6 for kinds 0 and 3, and only those of the first
    // owner.
    if (FKptn >= 6 && (FintBKSYU == 0 || FintBKSYU == 3) && !FaryUFld.isEmpty())
        v.U = FaryUFld.first().USTS.UFld;
    // The judgement may raise A06 by the 2024 bonus; the values stay as chosen.
    std::array<int, 15> a = v.A;
    TJudgeResult r;
    JudgeCriteria(FKptn, FintBKSYU, a, v.B, v.C, v.U, FrecKIJUN, r);
    return r;
}

// Shows the group totals and the criterion reached. The cell turns green when any criterion flag
// is set.
void TFrmInpHyouka::ShowTotals()
{
    const TJudgeResult r = CollectItemValues();
    lblAten->setText(QString::number(r.A));
    lblBten->setText(QString::number(r.B));
    lblCten->setText(QString::number(r.C));
    setBackground(lblKIJO, (r.Meets || r.Crit1 || r.Crit2) ? kMoneyGreen : QColor(Qt::white));
    QString text;
    // Later assignments win, so for kind 0 from revision 6 Crit1 shows over Crit2, and Crit2 over
    // Meets.
    if (FKptn >= 6 && FintBKSYU == 0) {
        if (r.Meets)
            text = QStringLiteral("基準以上");
        if (r.Crit2)
            text = QStringLiteral("基準(2)以上");
        if (r.Crit1)
            text = QStringLiteral("基準(1)以上");
    } else if (FKptn >= 6 && FintBKSYU == 1) {
        if (r.Crit2)
            text = QStringLiteral("基準(2)以上");
        if (r.Crit1)
            text = QStringLiteral("基準(1)以上");
    } else if (r.Meets) {
        text = QStringLiteral("基準以上");
    }
    lblKIJO->setText(text);
}

// Presses option 0 of each row from row 0 and stops at the first row without one, then refreshes
// the totals.
void TFrmInpHyouka::SetGroupZero(int group)
{
    for (int i = 0;; ++i) {
        TShineSpeedButton *b = optionButton(group, i, 0);
        if (!b)
            break;
        b->setDown(true);
        HighlightItem(b);
    }
    ShowTotals();
}

// Presses default options from the stay's state; missing buttons are skipped by press.
void TFrmInpHyouka::ApplyAutomaticDefaults()
{
    const bool generalOrCare = FintBKSYU == 0 || FintBKSYU == 3;
    auto press = [this](int g, int i, int p) {
        if (TShineSpeedButton *b = optionButton(g, i, p)) {
            b->setDown(true);
            HighlightItem(b);
        }
    };
    // Revisions 2 to 4, FHY2 0 and kinds 0/3 with the clean-room label visible press option 2 of A
    // row 6.
    if (FKptn >= 2 && FKptn <= 4 && FHY2 == 0 && generalOrCare && !lblCLRKBN->isHidden())
        press(0, 6, 2);
    // With A and C from EF data there is no state to work from.
    if (FHY2 != 0)
        return;
    // The first element rules the emergency row, and elements 1 to 9 the C rows 0 to 8; -9 as the
    // first element stops here.
    const std::array<int, 10> st = GetEmergencyAdmissionState(GetAutoInputMode(), FintNTKNO, FintBKSYU, FintID, FdtmNDTE);
    if (st[0] == -9)
        return;
    // The emergency item is A row 7 up to revision 4 and row 6 after; ValidateAndLock uses the
    // same choice.
    const int emergency = FKptn <= 4 ? 7 : 6;
    if (st[0] == -1 || st[0] == 0)
        press(0, emergency, 0);
    else if (st[0] == 1)
        press(0, emergency, 2);
    for (int k = 1; k <= 9; ++k) {
        // Up to revision 3 the C rows follow the state, and later revisions set them all to option
        // 0.
        if (FKptn <= 3) {
            if (st[k] == -1 || st[k] == 0)
                press(2, k - 1, 0);
            else if (st[k] == 1)
                press(2, k - 1, 1);
        } else {
            press(2, k - 1, 0);
        }
    }
}

void TFrmInpHyouka::ApplySubItemDefaults()
{
    // Acts only when at least two owners exist, so flag 10 of the second owner is never set past
    // the end of the list.
    if ((FKptn == 2 || FKptn == 3) && !lblCLRKBN->isHidden() && FaryUFld.size() >= 2)
        FaryUFld[1].USTS.UFld[10] = 1;
}

// Looks for a source within the option master's validity window and offers it; the copy takes
// values only, not the evaluator or time.
void TFrmInpHyouka::CopyLatestEvaluation()
{
    db::Query ADOQ(dmMAIN->ADOCPOST);
    const int no = inphyouka::FindCopySource(ADOQ, FintNTKNO, FintBKSYU, FdtmYstr.date(), FdtmYend.date(), FintINPKNO);
    if (no == 0) {
        Ui::info(QStringLiteral("今回入室後のこの評価種別の有効な入力がありませんでした。"), kCaption, this);
        return;
    }
    if (Ui::confirm(QStringLiteral("最新評価をセットしますか？"), kCaption, this))
        LoadEvaluation(no, false);
}

void TFrmInpHyouka::CopyPreviousDayEvaluation()
{
    db::Query ADOQ(dmMAIN->ADOCPOST);
    const QDate prev = FdtmNDTE.date().addDays(-1);
    // The search is the previous day clipped to the window. For a window starting on the
    // evaluation day, from passes to, so there is no search and the "none" message shows.
    const QDate from = qMax(prev, FdtmYstr.date());
    const QDate to = qMin(prev, FdtmYend.date());
    const int no = from <= to ? inphyouka::FindCopySource(ADOQ, FintNTKNO, FintBKSYU, from, to, FintINPKNO) : 0;
    if (no == 0) {
        Ui::info(QStringLiteral("今回入室後のこの評価種別の有効な入力がありませんでした。"), kCaption, this);
        return;
    }
    if (Ui::confirm(QStringLiteral("前日最新評価をセットしますか？"), kCaption, this))
        LoadEvaluation(no, false);
}

void TFrmInpHyouka::bbtnAzeroClick(QPushButton *btn)
{
    SetGroupZero(tagOf(btn));
}

// Defaults are pressed again after the copy, and A and C return to zero when they come from EF
// data, so a copy never overrides them.
void TFrmInpHyouka::bbtnSetClick()
{
    CopyLatestEvaluation();
    ApplyAutomaticDefaults();
    if (FKptn >= 3 && (FintBKSYU == 0 || FintBKSYU == 3) && FHY2 == 1 && FACLOCK == 0) {
        SetGroupZero(0);
        SetGroupZero(2);
    }
    ShowTotals();
}

void TFrmInpHyouka::bbtnZenSetClick()
{
    CopyPreviousDayEvaluation();
    ApplyAutomaticDefaults();
    if (FKptn >= 3 && (FintBKSYU == 0 || FintBKSYU == 3) && FHY2 == 1 && FACLOCK == 0) {
        SetGroupZero(0);
        SetGroupZero(2);
    }
    ShowTotals();
}

// Option 0 of a row clears the sub-item flags owned by options 1 and 2 of that row. An option that
// owns sub-items opens their dialog with the current flags and takes the result back. If every
// flag is then zero, option 0 of the row is pressed.
void TFrmInpHyouka::sbFLDClick(TShineSpeedButton *btn)
{
    HighlightItem(btn);
    const QString name = btn->objectName();
    const QString rowPrefix = name.left(name.lastIndexOf(QLatin1Char('_')) + 1);  // "spbAFLD06_"
    if (name.endsWith(QLatin1Char('0'))) {
        for (int p = 1; p <= 2; ++p)
            if (QWidget *o = FindComponent(rowPrefix + QString::number(p))) {
                const int t = tagOf(o);
                if (t >= 0 && t < FaryUFld.size())
                    FaryUFld[t].USTS.UFld.fill(0);
            }
    }
    const int tag = tagOf(btn);
    if (tag >= 0 && tag < FaryUFld.size()) {
        // Painting stays off while the modal dialog runs and is restored when the scope ends.
        UpdatesScope frozen(this);
        TUFld &u = FaryUFld[tag];
        TFrmInpUFld dlg(this);
        dlg.FBKSYU = FintBKSYU;
        dlg.FAB = u.AB;
        dlg.FHYNO = u.HYNO;
        dlg.FPOS = u.POS;
        dlg.FDTE = FdtmNDTE;
        dlg.FUFld = u.USTS;
        Ui::execModal(&dlg);
        u.USTS = dlg.FUFld;
        const bool none = std::all_of(u.USTS.UFld.begin(), u.USTS.UFld.end(), [](int f) { return f == 0; });
        if (none)
            if (auto *zero = qobject_cast<TShineSpeedButton *>(FindComponent(rowPrefix + QStringLiteral("0"))))
                zero->setDown(true);
    }
    ShowTotals();
}

// ================================================================= entry values

QDateTime TFrmInpHyouka::entryDateTime() const
{
    // An unread time counts as midnight of the evaluation day.
    const QTime t = pdeNtim->time().isNull() ? QTime(0, 0, 0) : pdeNtim->time();
    return QDateTime(FdtmNDTE.date(), t);
}

// The text form is both what is stored and what the duplicate-time check compares, seconds
// included.
QString TFrmInpHyouka::storedTimeText() const
{
    return entryDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ================================================================= save and delete

namespace {

// Drops seconds and milliseconds so the stay window test works on whole minutes.
QDateTime toMinute(const QDateTime &dt)
{
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

QString failureText(const QString &operation, const std::exception &e)
{
    if (auto *d = dynamic_cast<const db::DbError *>(&e))
        return operation + QStringLiteral("\r\n") + d->text();
    return operation + QStringLiteral("\r\n") + QString::fromLocal8Bit(e.what());
}

}  // namespace

// The flag is set only after the begin returns; a failing begin is answered by the caller's
// rollback, which clears it again.
bool TFrmInpHyouka::beginOwnTransaction()
{
    dmMAIN->ADOCPOST.beginTrans();
    m_ownTrans = true;
    return true;
}

void TFrmInpHyouka::commitOwnTransaction()
{
    // Cleared before the commit, so a commit that throws is not retried by done or the destructor;
    // the caller rolls back.
    m_ownTrans = false;
    dmMAIN->ADOCPOST.commitTrans();
}

void TFrmInpHyouka::rollbackOwnTransaction()
{
    m_ownTrans = false;
    dmMAIN->ADOCPOST.rollbackQuietly();
}

TDayChoice TFrmInpHyouka::dayChoice() const
{
    TDayChoice c;
    c.NTKNO = FintNTKNO;
    c.BKSYU = FintBKSYU;
    c.Day = FdtmNDTE.date();
    c.Kptn = FKptn;
    c.Kijun = FrecKIJUN;
    return c;
}

bool TFrmInpHyouka::OutranksBest(const TJudgeResult &Cand, const TJudgeResult &Best) const
{
    return ::OutranksBest(Cand, Best);
}

TDayBest TFrmInpHyouka::FindDayBestEvaluation()
{
    db::Query ADOQ(dmMAIN->ADOCPOST);
    return ::FindDayBestEvaluation(ADOQ, dayChoice());
}

// Fills the record from the controls. A sub-item set takes its flags only when its owner option is
// pressed; otherwise it keeps the flags TSub starts with.
TSaveChoice TFrmInpHyouka::collectRecord(TEvalRecord &r)
{
    TItemValues v;
    TSaveChoice c;
    c.judge = CollectItemValues(v);
    // Only an entry of the stretch's own kind takes part in the day's choice.
    c.choose = FintBKSYU == FintDefBKSYU;
    c.day = dayChoice();
    r.NTKNO = FintNTKNO;
    r.BKSYU = FintBKSYU;
    r.ACTKBN = 0;
    r.SHOCD = cmbSHO->currentData().toInt();
    r.NDTM = storedTimeText();
    r.A = v.A;
    r.B = v.B;
    r.C = v.C;
    for (int i = 0; i < 13; ++i)
        if (QComboBox *cmb = basisCombo(i))
            r.BKON[i] = cmb->currentText();
    r.subs.clear();
    for (const TUFld &u : FaryUFld) {
        TEvalRecord::TSub s;
        s.AB = u.AB;
        s.HYNO = u.HYNO;
        s.POS = u.POS;
        auto *owner = qobject_cast<TShineSpeedButton *>(FindComponent(u.CMPNM));
        if (owner && owner->isDown())
            s.U = u.USTS.UFld;
        r.subs.push_back(s);
    }
    return c;
}

// Reads the time first, then validates and locks, then writes; a true from ValidateAndLock leaves
// the form's transaction open for the write.
void TFrmInpHyouka::bbtnUpdateClick()
{
    if (!widgets::entriesRead({pdeNtim}))
        return;
    if (!ValidateAndLock())
        return;
    const bool ok = FintINPKNO == 0 ? InsertEvaluation() : ReviseEvaluation();
    // A failed write keeps the form open with the nurse's entry.
    if (ok)
        done(QDialog::Accepted);
}

// Checks cheap rules before touching the transaction: fixed date, evaluator, then a connection
// already in use. Every false after the begin goes through a rollback (refuse, ask, or an explicit
// one). On true the stay row is locked and the transaction stays open.
bool TFrmInpHyouka::ValidateAndLock()
{
    db::Connection &conn = dmMAIN->ADOCPOST;

    try {
        if (IsFixedDate(FdtmNDTE)) {
            Ui::warn(QStringLiteral("確定日以前の情報は更新できません。"), kCaption, this);
            return false;
        }
    } catch (const std::exception &e) {
        // The server cannot be reached: nothing begun, the entry stays.
        Ui::error(failureText(QStringLiteral("登録に失敗しました。"), e), kCaption, this);
        return false;
    }
    if (cmbSHO->currentIndex() < 0) {
        Ui::warn(QStringLiteral("評価者が選択されていません。"), kCaption, this);
        cmbSHO->setFocus();
        return false;
    }
    // An open transaction here belongs to other work on the shared connection, so this form
    // neither joins nor ends it.
    if (conn.inTransaction()) {
        Ui::warn(QStringLiteral("この入院情報は他で使用中のためロックされています。更新できません。"),
                 QStringLiteral("入院入力"), this);
        bbtnUpdate->setEnabled(false);
        return false;
    }
    try {
        beginOwnTransaction();
    } catch (const std::exception &e) {
        rollbackOwnTransaction();
        Ui::error(failureText(QStringLiteral("登録に失敗しました。"), e), kCaption, this);
        return false;
    }

    // Rolls back before the message so that no lock is held while it is shown.
    auto refuse = [&](const QString &text, QWidget *focus = nullptr) {
        rollbackOwnTransaction();
        Ui::warn(text, kCaption, this);
        if (focus)
            focus->setFocus();
        return false;
    };
    // A refused question rolls back; an accepted one keeps the transaction for the write.
    auto ask = [&](const QString &text) {
        if (Ui::confirm(text, kCaption, this))
            return true;
        rollbackOwnTransaction();
        return false;
    };

    db::Query ADOQ(conn);
    int nntkno = 0;
    // Step 5: the stay row under lock.
    try {
        const db::Dataset &d = LockStayStretch(ADOQ, FintNTKNO);
        // The locked row must still exist and still have the kind and patient the form was opened
        // with.
        if (d.isEmpty())
            return refuse(QStringLiteral("入院情報が削除され、この病室に存在しない状態となりました。画面を閉じて必要に応じて再処理してください。"));
        if (d.asInt(QStringLiteral("BKSYU")) != FintDefBKSYU)
            return refuse(QStringLiteral("入力中に入院情報の評価種別が変更されました。画面を閉じて必要に応じて再処理してください。"));
        if (d.asInt(QStringLiteral("ID")) != FintID)
            return refuse(QStringLiteral("入力中に入院情報の患者が変更されました。画面を閉じて必要に応じて再処理してください。"));
        // The stay test works on hours and minutes.
        const QDateTime T = toMinute(entryDateTime());
        const QDateTime nyu = d.isNull(QStringLiteral("NYUDTM")) ? QDateTime()
                                                                 : toMinute(d.asDateTime(QStringLiteral("NYUDTM")));
        const QDateTime tai = d.isNull(QStringLiteral("TAIDTM")) ? QDateTime()
                                                                 : toMinute(d.asDateTime(QStringLiteral("TAIDTM")));
        // For a stay that has ended, the time must fall between admission and leave. Otherwise
        // only a time before admission is refused, with focus on the time: for example, admission
        // at 09:30 and an entry at 09:15.
        if (d.asInt(QStringLiteral("TAIKBN")) > 0) {
            if ((nyu.isValid() && T < nyu) || (tai.isValid() && T > tai))
                return refuse(QStringLiteral("入力中に入院情報が変更又は削除され、この病室に存在しない状態となりました。画面を閉じて必要に応じて再処理してください。"));
        } else if (nyu.isValid() && T < nyu) {
            return refuse(QStringLiteral("入室前の時間です。評価時間を修正してください。"), pdeNtim);
        }
        nntkno = d.asInt(QStringLiteral("NNTKNO"));
        // A correction also locks the stretch's evaluations before it is revised.
        if (FintINPKNO != 0)
            LockStretchEvaluations(ADOQ, FintNTKNO);
    } catch (const db::DbError &e) {
        // A lost connection is reported as a failed save; any other database error is taken as a
        // lock held elsewhere.
        if (e.isConnectionLost()) {
            rollbackOwnTransaction();
            Ui::error(failureText(QStringLiteral("登録に失敗しました。"), e), kCaption, this);
            return false;
        }
        return refuse(QStringLiteral("他で使用中のためロックされています。現在登録できません。"));
    }

    try {
        // Step 6: duplicate time of the same kind.
        const bool timeChanged = FintINPKNO == 0
            || storedTimeText() != FdtmSvNDTM.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (timeChanged && HasEvaluationAtTime(ADOQ, FintNTKNO, FintBKSYU, storedTimeText(), FintINPKNO))
            return refuse(QStringLiteral("同一評価時間で既に入力がされています。"), pdeNtim);

        // Step 7: items without a choice.
        QStringList missing;
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < FaryHelpFld[g].size(); ++i) {
                bool chosen = false;
                // Any pressed button counts, hidden ones included, so a row is missing only when
                // none is down.
                for (int p = 0;; ++p) {
                    TShineSpeedButton *b = optionButton(g, i, p);
                    if (!b)
                        break;
                    if (b->isDown()) {
                        chosen = true;
                        break;
                    }
                }
                if (!chosen)
                    missing << FaryHelpFld[g][i].FLDNM;
            }
        if (!missing.isEmpty())
            return refuse(QStringLiteral("以下の項目が未選択です。\r\n") + missing.join(QStringLiteral("\r\n")));

        // Step 8: emergency transport against the admission's flag.
        if (FKptn > 1 && (FintBKSYU == 0 || FintBKSYU == 3)) {
            const int state = GetEmergencyAdmissionState(GetAutoInputMode(), FintNTKNO, FintBKSYU, FintID, FdtmNDTE)[0];
            const int row = FKptn <= 4 ? 7 : 6;
            TShineSpeedButton *b = optionButton(0, row, 2);
            // A missing option 2 means the rows do not match this revision, so the save is
            // refused.
            if (!b)
                return refuse(QStringLiteral("評価項目チェック時に異常が検出されました。一度終了し再処理してください。\r\n"));
            const bool pressed = b->isDown();
            if (pressed && state == -1) {
                const QString name = row < FaryHelpFld[0].size() ? FaryHelpFld[0][row].FLDNM : QString();
                if (!ask(name + QStringLiteral("は超過等対象外期間ですがよろしいですか？")))
                    return false;
            } else if (pressed && state == 0) {
                if (!Ui::confirm(QStringLiteral("この患者は入院日当日に救急搬送がチェックされていませんが救急搬送患者としてよろしいですか？"),
                                 kCaption, this)) {
                    rollbackOwnTransaction();
                    Ui::info(QStringLiteral("救急搬送チェックを外してください。"), kCaption, this);
                    return false;
                }
                // Written in the same open transaction, so a later failure rolls the mark back
                // with the evaluation.
                if (!MarkEmergencyAdmission(nntkno))
                    return refuse(QStringLiteral("入院情報の救急搬送区分更新に失敗しました。"));
            } else if (!pressed && state == 1) {
                if (!ask(QStringLiteral("この患者は救急搬送患者ですがよろしいですか？")))
                    return false;
            }
        }

        // Step 9: a state item "自立" with assistance given.
        if (FKptn >= 4 && FintBKSYU >= 0 && FintBKSYU <= 2) {
            // Pairs B rows 1 to 4, option 0, with B rows 7 to 10, option 1, and asks for each pair
            // where both are pressed.
            for (int k = 1; k <= 4; ++k) {
                TShineSpeedButton *state = optionButton(1, k, 0);
                TShineSpeedButton *help = optionButton(1, k + 6, 1);
                if (state && help && state->isDown() && help->isDown()) {
                    QLabel *lbl = itemLabel(1, k);
                    if (!ask((lbl ? lbl->text() : QString()) + QStringLiteral("は自立ですが介助の実施ありです。よろしいですか？")))
                        return false;
                }
            }
        }
    } catch (const std::exception &e) {
        // Nothing is written yet; the locks go with the rollback.
        rollbackOwnTransaction();
        Ui::error(failureText(QStringLiteral("登録に失敗しました。"), e), kCaption, this);
        return false;
    }
    return true;
}

// Writes, commits and keeps the new number; the first revision of a new entry is 1.
bool TFrmInpHyouka::InsertEvaluation()
{
    try {
        db::Query ADOQ(dmMAIN->ADOCPOST);
        TEvalRecord r;
        const TSaveChoice c = collectRecord(r);
        const int no = SaveNewEvaluation(ADOQ, r, c);
        commitOwnTransaction();
        FintINPKNO = no;
        FintRNO = 1;
        return true;
    } catch (const std::exception &e) {
        rollbackOwnTransaction();
        Ui::error(ExceptionFailureText(e), kCaption, this);
        return false;
    }
}

bool TFrmInpHyouka::ReviseEvaluation()
{
    try {
        db::Query ADOQ(dmMAIN->ADOCPOST);
        TEvalRecord r;
        const TSaveChoice c = collectRecord(r);
        // A revision number of 0 means the stored rows no longer match what was loaded, so nothing
        // is committed.
        const int rno = SaveEvaluationCorrection(ADOQ, FintINPKNO, FintRNO, r, c);
        if (rno == 0) {
            rollbackOwnTransaction();
            Ui::warn(QStringLiteral("データ矛盾が発生しました。再処理が必要です。"), kCaption, this);
            return false;
        }
        commitOwnTransaction();
        FintRNO = rno;
        return true;
    } catch (const std::exception &e) {
        rollbackOwnTransaction();
        Ui::error(ExceptionFailureText(e), kCaption, this);
        return false;
    }
}

// DeleteEvaluation returns 0 when deleted (close accepted), 9 when failed (close rejected), and 1
// when busy (stay open).
void TFrmInpHyouka::bbtnDeleteClick()
{
    if (IsFixedDate(FdtmNDTE)) {
        Ui::warn(QStringLiteral("確定日以前の情報は更新できません。"), kCaption, this);
        return;
    }
    if (!Ui::confirm(QStringLiteral("削除してよろしいですか？"), kCaption, this))
        return;
    const int r = DeleteEvaluation();
    if (r == 0)
        done(QDialog::Accepted);
    else if (r == 9)
        done(QDialog::Rejected);
}

int TFrmInpHyouka::DeleteEvaluation()
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    // Returns 1 without starting anything when the connection is already in a transaction.
    if (conn.inTransaction()) {
        Ui::warn(QStringLiteral("この評価入力は他の不明な処理で使用中のため削除できません。"), kCaption, this);
        bbtnUpdate->setEnabled(false);
        return 1;
    }
    db::Query ADOQ(conn);
    try {
        beginOwnTransaction();
        // The day's valid evaluation is chosen again below: not while another
        // workstation saves a new one on the stretch (it holds the stay row).
        LockStayStretch(ADOQ, FintNTKNO);
        LockStretchEvaluations(ADOQ, FintNTKNO);
    } catch (const std::exception &e) {
        rollbackOwnTransaction();
        // A lost session is no lock held elsewhere: told as a failed delete.
        const bool lost = !db::lostSessionText(e).isEmpty();
        Ui::warn(lost ? QStringLiteral("削除に失敗しました。処理を終了します。")
                      : QStringLiteral("この評価入力は現在他で使用中のため削除できません。"),
                 kCaption, this);
        return lost ? 9 : 1;
    }
    try {
        // A false result means no row was marked; the form closes rejected after the rollback.
        if (!MarkEvaluationDeleted(ADOQ, FintINPKNO, FintRNO)) {
            rollbackOwnTransaction();
            Ui::warn(QStringLiteral("削除に失敗しました。処理を終了します。"), kCaption, this);
            return 9;
        }
        // As in collectRecord, only an entry of the stay's own kind takes part in choosing the
        // day's valid evaluation again.
        if (FintBKSYU == FintDefBKSYU)
            ChooseDayValidAtDelete(ADOQ, dayChoice());
        commitOwnTransaction();
        return 0;
    } catch (const std::exception &) {
        rollbackOwnTransaction();
        Ui::warn(QStringLiteral("削除に失敗しました。処理を終了します。"), kCaption, this);
        return 9;
    }
}

// Uses the shared connection and so joins the transaction ValidateAndLock opened. Its warning is
// shown before the caller's refuse rolls back.
bool TFrmInpHyouka::MarkEmergencyAdmission(int NTKNO)
{
    try {
        db::Query ADOQ(dmMAIN->ADOCPOST);
        return WriteEmergencyAdmissionVersion(ADOQ, NTKNO);
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("救急搬送区分更新に失敗しました。"), kCaption, this);
        return false;
    }
}
